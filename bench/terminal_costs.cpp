/*
 * Expands a terminal's profile once, at construction, and answers each query from it. The entry is
 * checked before it is expanded, so a constructed object has cup, setaf, setab and at least 16
 * colours. Colour queries turn PC palette order into terminal order before they index the tables.
 */
#include "terminal_costs.hpp"

#include <stdexcept>

#include "console/text_screen.hpp"
#include "screen_renderer.hpp"
#include "terminfo.hpp"

namespace bench {

namespace {

console::Terminfo entryWithCosts(const std::string& terminalType) {
    console::Terminfo entry = console::Terminfo::load(terminalType);
    // A missing colors number counts as 0 and so fails the check.
    if (entry.string("cup").empty() || entry.string("setaf").empty() ||
        entry.string("setab").empty() || entry.number("colors").value_or(0) < 16) {
        throw std::runtime_error(terminalType + " lacks cup, setaf, setab or 16 colours");
    }
    return entry;
}

}  // namespace

TerminalCosts::TerminalCosts(const std::string& terminalType)
    : profile_(
          console::profileFor(entryWithCosts(terminalType), console::LocaleFacts::utf8Locale())) {}

std::string TerminalCosts::cursorAddress(int row, int column) const {
    return profile_.cursorAddress(row, column);
}

// On a terminal of 16 colours or more the bright half of the palette has
// colours of its own, 8 above the plain ones.
const std::string& TerminalCosts::foreground(int paletteColor) const {
    const int bright = paletteColor >= 8 ? 8 : 0;
    // Palette colour 1 (blue) adds 0 and reads entry 4, blue's place in the terminal's order.
    return profile_.foreground.at(static_cast<std::size_t>(console::terminalColorOf(paletteColor)) +
                                  static_cast<std::size_t>(bright));
}

const std::string& TerminalCosts::background(int paletteColor) const {
    // Backgrounds get no bright offset; at() throws std::out_of_range for an index outside the
    // table.
    return profile_.background.at(static_cast<std::size_t>(console::terminalColorOf(paletteColor)));
}

}  // namespace bench

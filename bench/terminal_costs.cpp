#include "terminal_costs.hpp"

#include <unistd.h>

#include <stdexcept>

// The terminfo layer of ncurses only.
#include <term.h>
#undef columns
#undef lines

#include "console/text_screen.hpp"

namespace bench {

namespace {

std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    return value;
}

std::string expanded(const std::string& capability, int first, int second = 0) {
    const char* result = tiparm(capability.c_str(), first, second);
    return result == nullptr ? std::string{} : std::string{result};
}

}  // namespace

int terminalColorOf(int paletteColor) {
    static constexpr int terminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return terminalOrder[paletteColor & 7] + (paletteColor >= 8 ? 8 : 0);
}

TerminalCosts::TerminalCosts(const std::string& terminalType) {
    int status = 0;
    if (setupterm(terminalType.c_str(), STDOUT_FILENO, &status) != 0) {
        throw std::runtime_error("no terminfo entry for " + terminalType);
    }
    const std::string cup = capability("cup");
    const std::string setaf = capability("setaf");
    const std::string setab = capability("setab");
    if (cup.empty() || setaf.empty() || setab.empty() || tigetnum("colors") < 16) {
        throw std::runtime_error(terminalType + " lacks cup, setaf, setab or 16 colours");
    }
    using console::TextScreen;
    for (int row = 0; row < TextScreen::rows; ++row) {
        for (int column = 0; column < TextScreen::columns; ++column) {
            cursorAddress_.push_back(expanded(cup, row, column));
        }
    }
    for (int color = 0; color < 16; ++color) {
        foreground_[static_cast<std::size_t>(color)] = expanded(setaf, terminalColorOf(color));
    }
    for (int color = 0; color < 8; ++color) {
        background_[static_cast<std::size_t>(color)] = expanded(setab, terminalColorOf(color));
    }
}

const std::string& TerminalCosts::cursorAddress(int row, int column) const {
    return cursorAddress_.at(static_cast<std::size_t>(row - 1) * console::TextScreen::columns +
                             static_cast<std::size_t>(column - 1));
}

const std::string& TerminalCosts::foreground(int paletteColor) const {
    return foreground_.at(static_cast<std::size_t>(paletteColor));
}

const std::string& TerminalCosts::background(int paletteColor) const {
    return background_.at(static_cast<std::size_t>(paletteColor));
}

}  // namespace bench

#include "terminal_caps.hpp"

#include <algorithm>
#include <stdexcept>

#include "terminfo/terminfo.hpp"

namespace bench {

namespace {

// A motion string the tty's output processing would change (a newline
// becomes CR LF under ONLCR) is of no use.
bool usable(const std::string& bytes) {
    return !bytes.empty() && bytes.find('\n') == std::string::npos;
}

int sizeOf(const std::string& bytes) {
    return usable(bytes) ? static_cast<int>(bytes.size()) : TerminalCaps::none;
}

}  // namespace

TerminalCaps::TerminalCaps(const std::string& terminalType) : name(terminalType) {
    const console::Terminfo entry = console::Terminfo::load(terminalType);
    const auto plain = [&entry](const char* capability) {
        return sizeOf(entry.output(entry.string(capability)));
    };
    const auto with = [&entry](const std::string& pattern, int first, int second = 0) {
        return pattern.empty() ? none : sizeOf(entry.outputWith(pattern, first, second));
    };
    const std::string cupPattern = entry.string("cup");
    colors = entry.number("colors").value_or(0);
    if (cupPattern.empty() || colors < 8 || entry.string("setaf").empty() ||
        entry.string("setab").empty()) {
        throw std::runtime_error(terminalType + " lacks cup, setaf, setab or 8 colours");
    }
    eraseUsesBackground = entry.flag("bce");

    cup.reserve(static_cast<std::size_t>(rows) * columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            cup.push_back(with(cupPattern, row, column));
        }
    }
    const auto table = [&](const char* capability, int origin, int last) {
        const std::string pattern = entry.string(capability);
        std::vector<int> costs(columns + 1, none);
        for (int n = 1; n <= last; ++n) {
            costs[static_cast<std::size_t>(n)] = with(pattern, n - origin);
        }
        return costs;
    };
    columnAddress = table("hpa", 1, columns);
    rowAddress = table("vpa", 1, rows);
    forward = table("cuf", 0, columns);
    backward = table("cub", 0, columns);
    eraseCharacters = table("ech", 0, columns);
    forward[1] = std::min(forward[1], plain("cuf1"));
    // Backspace moves one left where the entry says so (bs, or cub1 = ^H).
    const std::string cub1 = entry.output(entry.string("cub1"));
    const int backspace = entry.flag("bs") || cub1 == "\b" ? 1 : none;
    backward[1] = std::min(backward[1], sizeOf(cub1));
    for (int n = 1; n <= columns && backspace != none; ++n) {
        backward[static_cast<std::size_t>(n)] = std::min(backward[static_cast<std::size_t>(n)], n);
    }
    repeat.assign(columns + 1, none);
    if (const std::string rep = entry.string("rep"); !rep.empty()) {
        for (int n = 1; n <= columns; ++n) {
            repeat[static_cast<std::size_t>(n)] = with(rep, 'x', n);
        }
    }
    insertOne = std::min(plain("ich1"), with(entry.string("ich"), 1));
    deleteOne = std::min(plain("dch1"), with(entry.string("dch"), 1));
    home = plain("home");
    carriageReturn = plain("cr");
    tab = plain("ht");
    tabWidth = tab == none ? 0 : entry.number("it").value_or(8);
    clearToEndOfLine = plain("el");
    clearToEndOfScreen = plain("ed");
    clearScreen = plain("clear");
    resetAttributes = plain("sgr0");
    originalPair = plain("op");
    bold = plain("bold");
    const std::string setaf = entry.string("setaf");
    const std::string setab = entry.string("setab");
    for (int color = 0; color < 16; ++color) {
        foreground[static_cast<std::size_t>(color)] =
            color < std::min(colors, 16) ? with(setaf, color) : none;
    }
    for (int color = 0; color < 8; ++color) {
        background[static_cast<std::size_t>(color)] = with(setab, color);
    }
}

}  // namespace bench

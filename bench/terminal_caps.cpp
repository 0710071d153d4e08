#include "terminal_caps.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "terminfo/terminfo.hpp"

namespace bench {

namespace {

// A string the tty's output processing would change (a newline becomes
// CR LF under ONLCR) moves the cursor in a way of its own: it is used only
// where that is known (lineStart).
bool usable(const std::string& bytes) {
    return !bytes.empty() && bytes.find('\n') == std::string::npos;
}

int sizeOf(const std::string& bytes) {
    return usable(bytes) ? static_cast<int>(bytes.size()) : TerminalCaps::none;
}

// What the terminal receives for a string whose newlines the tty turns into
// CR LF.
int sizeWithCarriageReturns(const std::string& bytes) {
    return bytes.empty() ? TerminalCaps::none
                         : static_cast<int>(bytes.size() + static_cast<std::size_t>(std::count(
                                                               bytes.begin(), bytes.end(), '\n')));
}

// The glyph the DEC line-drawing set shows for an acsc name, where it has one.
char32_t graphicOf(char name) {
    static constexpr char32_t set[] = {
        0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B, 0x2518,
        0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524,
        0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};
    switch (name) {
    case '+':
        return 0x2192;
    case ',':
        return 0x2190;
    case '-':
        return 0x2191;
    case '.':
        return 0x2193;
    case '0':
        return 0x25AE;
    default:
        return name >= '`' && name <= '~' ? set[name - '`'] : 0;
    }
}

// Bytes that reach the terminal, newlines as CR LF; none for no string.
int lengthOf(const std::string& bytes) {
    return bytes.empty() ? TerminalCaps::none : sizeWithCarriageReturns(bytes);
}

// The least of the strings that may leave the cursor in a row of their own
// whatever row it stood in: those that address a row or the top left
// (with every parameter a row or column can take), those that reset the
// terminal, and moves up or down that run into the edge: one string of 24
// rows or more, or shorter ones that add up to 24 rows, priced at their
// cheapest bytes a row. Writing on past the last row scrolls to it only
// after 24 rows' wraps, which a repeat may write in one string.
int leastToARow(const console::Terminfo& entry, const TerminalCaps& caps) {
    constexpr int rows = TerminalCaps::rows;
    constexpr int columns = TerminalCaps::columns;
    int least = TerminalCaps::none;
    for (const char* capability : {"home", "clear", "ll", "smcup", "rmcup", "mgc", "rs1", "rs2",
                                   "rs3", "is1", "is2", "is3"}) {
        least = std::min(least, lengthOf(entry.output(entry.string(capability))));
    }
    for (const char* capability : {"cup", "vpa", "csr", "smglr", "smgtb", "smgtp", "smgbp", "smglp",
                                   "smgrp", "smgt", "smgb", "smgl", "smgr"}) {
        const std::string pattern = entry.string(capability);
        for (int first = 0; first < rows && !pattern.empty(); ++first) {
            for (int second = 0; second < columns; ++second) {
                least = std::min(least, lengthOf(entry.outputWith(pattern, first, second)));
            }
        }
    }
    double perRow = TerminalCaps::none;
    for (const std::vector<int>* table : {&caps.rowsUp, &caps.rowsDown}) {
        for (int n = 1; n < rows; ++n) {
            const int bytes = (*table)[static_cast<std::size_t>(n)];
            if (bytes < TerminalCaps::none) {
                perRow = std::min(perRow, static_cast<double>(bytes) / n);
            }
        }
        least = std::min(least, (*table)[rows - 1]);
        least = std::min(least, (*table)[rows]);
    }
    for (const char* capability : {"cuu1", "cud1", "ri", "ind", "nel"}) {
        perRow =
            std::min(perRow, static_cast<double>(lengthOf(entry.output(entry.string(capability)))));
    }
    perRow = std::min(perRow, static_cast<double>(caps.lineStart));
    for (const char* capability : {"cuu", "cud", "indn", "rin"}) {
        const std::string pattern = entry.string(capability);
        for (int n = rows - 1; n < 1000 && !pattern.empty(); ++n) {
            least = std::min(least, lengthOf(entry.outputWith(pattern, n)));
        }
    }
    if (perRow < TerminalCaps::none) {
        least = std::min(least, static_cast<int>(std::ceil(perRow * (rows - 1) - 1e-9)));
    }
    if (const std::string rep = entry.string("rep"); !rep.empty() && caps.autoMargins) {
        least = std::min(least, lengthOf(entry.outputWith(rep, 'x', (rows - 1) * columns + 1)));
    }
    return least;
}

}  // namespace

TerminalCaps::TerminalCaps(const std::string& terminalType, bool newlineStartsLine)
    : name(terminalType) {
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
    autoMargins = entry.flag("am");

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
    rowsUp = table("cuu", 0, rows);
    rowsDown = table("cud", 0, rows);
    rowsUp[1] = std::min({rowsUp[1], plain("cuu1"), plain("ri")});
    rowsDown[1] = std::min(rowsDown[1], plain("cud1"));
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
    marginTable.assign(static_cast<std::size_t>(columns + 1) * (columns + 1), none);
    if (const std::string smglr = entry.string("smglr");
        !smglr.empty() && !entry.string("mgc").empty()) {
        for (int left = 1; left <= columns; ++left) {
            for (int right = left + 1; right <= columns; ++right) {
                marginTable[static_cast<std::size_t>(left) * (columns + 1) +
                            static_cast<std::size_t>(right)] = with(smglr, left - 1, right - 1);
            }
        }
    }
    insertOne = std::min(plain("ich1"), with(entry.string("ich"), 1));
    deleteOne = std::min(plain("dch1"), with(entry.string("dch"), 1));
    home = plain("home");
    carriageReturn = plain("cr");
    tab = plain("ht");
    backTab = plain("cbt");
    eraseToLineStart = plain("el1");
    insertLine = std::min(plain("il1"), with(entry.string("il"), 1));
    deleteLine = std::min(plain("dl1"), with(entry.string("dl"), 1));
    // A newline goes to the next row's start only where the tty makes it
    // CR LF; nel does wherever it is sent unchanged.
    lineStart = plain("nel");
    for (const char* capability : {"cud1", "ind", "nel"}) {
        const std::string bytes = entry.output(entry.string(capability));
        const bool startsLine = bytes == "\n" || bytes == "\r\n";
        if (newlineStartsLine && startsLine) {
            lineStart = std::min(lineStart, sizeWithCarriageReturns(bytes));
        }
    }
    // The program writes UTF-8, which the terminal then decodes: an entry
    // with U8 (ncurses' own extension) says its line-drawing set is not
    // honoured then, so those glyphs cost their UTF-8 bytes there.
    const bool graphicsInUtf8 = entry.number("U8").value_or(0) <= 0;
    if (const std::string smacs = entry.output(entry.string("smacs"));
        graphicsInUtf8 && usable(smacs)) {
        enterGraphics = static_cast<int>(smacs.size());
        const std::string acsc = entry.string("acsc");
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            if (const char32_t glyph = graphicOf(acsc[i]); glyph != 0) {
                graphicGlyphs.push_back(glyph);
            }
        }
    }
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
    rowFromAnywhere = leastToARow(entry, *this);
    for (const char* capability : {"rs1", "rs2", "rs3", "is1", "is2", "is3"}) {
        resetTerminal = std::min(resetTerminal, lengthOf(entry.output(entry.string(capability))));
    }
    clearsScreen = clearScreen < none || resetTerminal < none;
    insertMode = plain("smir");
    const auto leastOf = [&](const char* capability, int most) {
        const std::string pattern = entry.string(capability);
        int least = none;
        for (int n = 1; n <= most && !pattern.empty(); ++n) {
            least = std::min(least, with(pattern, n));
        }
        return least;
    };
    eraseLeast = leastOf("ech", columns);
    insertLeast = std::min(plain("ich1"), leastOf("ich", columns));
    deleteLeast = std::min(plain("dch1"), leastOf("dch", columns));
    // A line edit that leaves the cursor at the row's start saves at most
    // the cheapest other way there.
    int toRowStart = std::min(carriageReturn, columnAddress[1]);
    if (toRowStart >= none) {
        toRowStart = 0;
        for (int row = 1; row <= rows; ++row) {
            toRowStart = std::max(toRowStart, cursorAddress(row, 1));
        }
    }
    const int lineEdit =
        std::min({plain("il1"), plain("dl1"), leastOf("il", rows), leastOf("dl", rows)});
    lineEditBeyondMotion = lineEdit < none ? std::max(0, lineEdit - toRowStart) : none;
    otherMaking = std::min({clearToEndOfLine, clearToEndOfScreen, eraseToLineStart, eraseLeast,
                            insertLeast, deleteLeast, insertMode, lineEditBeyondMotion});
}

}  // namespace bench

/*
 * Checks, for tests that run a program on a terminal, that the terminal comes back in the state it
 * should. terminalStringsFor loads the control strings of a terminal type, and the endsWith checks
 * build the expected closing bytes from them and compare these with the tail of the output. The
 * checks on termios settings compare two snapshots or look at one, and leavesTheWholeWidth replays
 * the output in an emulator instead of comparing bytes. Failures come back as gtest results whose
 * messages show the bytes escaped or the flags that differ.
 */
#include "terminal_hand_back.hpp"

#include <cstdio>
#include <sstream>

#include "escaped_bytes.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminfo.hpp"

namespace e2e {

namespace {

using testing_support::escapedBytes;

constexpr int gridRows = 25;
constexpr int gridColumns = 80;
// The grid's rows and the one below it, where a run whose input ran out
// leaves the cursor on a larger window.
constexpr int addressedRows = gridRows + 1;

// The length counts raw bytes, before escaping makes them longer; an output shorter than that is
// shown whole.
std::string endOf(std::string_view output, std::size_t length) {
    return escapedBytes(output.substr(output.size() > length ? output.size() - length : 0));
}

std::string hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%#lx", value);
    return text;
}

}  // namespace

// Cells are 1-based and stored row by row, so row 2, column 3 is entry (2 - 1) * 80 + 3 - 1 = 82.
// A row past the addressed ones makes at() throw.
const std::string& TerminalStrings::cursorAddressOf(int row, int column) const {
    return cursorAddress.at(static_cast<std::size_t>((row - 1) * gridColumns + column - 1));
}

TerminalStrings terminalStringsFor(const std::string& terminalType) {
    const console::Terminfo entry = console::Terminfo::load(terminalType);
    TerminalStrings strings;
    strings.resetAttributes = entry.string("sgr0");
    strings.showCursor = entry.string("cnorm");
    strings.hideCursor = entry.string("civis");
    strings.keypadTransmit = entry.string("smkx");
    strings.keypadLocal = entry.string("rmkx");
    strings.clearScreen = entry.string("clear");
    strings.exitAlternateCharset = entry.string("rmacs");
    // cup takes 0-based parameters, so the entry for cell 1,1 is expanded with 0,0. The loops must
    // keep this order, row outside and column inside, because cursorAddressOf computes its index
    // from it; 26 rows of 80 give 2080 strings.
    for (int row = 0; row < addressedRows; ++row) {
        for (int column = 0; column < gridColumns; ++column) {
            strings.cursorAddress.push_back(entry.expand("cup", row, column));
        }
    }
    return strings;
}

::testing::AssertionResult endsWithHandBack(std::string_view output, const TerminalStrings& strings,
                                            int row, int column) {
    // The comparison is byte for byte, so the order here is part of what is checked: the same
    // strings sent in another order fail.
    const std::string expected = strings.resetAttributes + strings.cursorAddressOf(row, column) +
                                 strings.showCursor + strings.keypadLocal;
    if (output.ends_with(expected)) {
        return ::testing::AssertionSuccess();
    }
    // The tail shown is 40 bytes longer than the expected string, so that a few stray bytes after
    // the hand-back do not push it out of the message.
    return ::testing::AssertionFailure()
           << "the output does not end with the hand-back to " << row << "," << column << " \""
           << escapedBytes(expected) << "\"; it ends with \"" << endOf(output, expected.size() + 40)
           << "\"";
}

::testing::AssertionResult endsWithHandBackAfterClear(std::string_view output,
                                                      const TerminalStrings& strings) {
    const std::string expected =
        strings.resetAttributes + strings.clearScreen + strings.showCursor + strings.keypadLocal;
    if (output.ends_with(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the output does not end with the clear and the hand-back \""
           << escapedBytes(expected) << "\"; it ends with \"" << endOf(output, expected.size() + 40)
           << "\"";
}

::testing::AssertionResult endsWithHandBack(std::string_view output,
                                            const TerminalStrings& strings) {
    // Tries the 25 * 80 cells of the grid in turn through the check for one cell, and names the
    // one that matched in the success message. The row below the grid is not tried, although its
    // addresses are stored.
    for (int row = 1; row <= gridRows; ++row) {
        for (int column = 1; column <= gridColumns; ++column) {
            if (endsWithHandBack(output, strings, row, column)) {
                return ::testing::AssertionSuccess() << "cursor at " << row << "," << column;
            }
        }
    }
    return ::testing::AssertionFailure()
           << "the output does not end with a hand-back \"" << escapedBytes(strings.resetAttributes)
           << "<cup>" << escapedBytes(strings.showCursor) << escapedBytes(strings.keypadLocal)
           << "\"; it ends with \"" << endOf(output, 60) << "\"";
}

::testing::AssertionResult sameTerminalState(const TerminalState& before,
                                             const TerminalState& after) {
    std::ostringstream differences;
    // Collects each difference instead of stopping at the first, so one failure message lists all
    // the settings that changed.
    const auto compare = [&](const char* what, unsigned long was, unsigned long is) {
        if (was != is) {
            differences << "\n  " << what << " was " << hex(was) << ", is " << hex(is);
        }
    };
    compare("c_iflag", before.modes.c_iflag, after.modes.c_iflag);
    compare("c_oflag", before.modes.c_oflag, after.modes.c_oflag);
    compare("c_lflag", before.modes.c_lflag, after.modes.c_lflag);
    compare("c_cflag", before.modes.c_cflag, after.modes.c_cflag);
    // Control characters are compared by index, so a changed VMIN or VTIME shows up as its c_cc
    // slot number.
    for (std::size_t i = 0; i < NCCS; ++i) {
        const std::string name = "c_cc[" + std::to_string(i) + "]";
        compare(name.c_str(), before.modes.c_cc[i], after.modes.c_cc[i]);
    }
    compare("file status flags", static_cast<unsigned long>(before.statusFlags),
            static_cast<unsigned long>(after.statusFlags));
    if (differences.str().empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the terminal was not given back as it was:" << differences.str();
}

::testing::AssertionResult inProgramModes(const termios& modes) {
    std::ostringstream still;
    // Notes a flag that is still on; for the flags passed here, being on is what fails the check.
    const auto check = [&](const char* name, tcflag_t flags, tcflag_t flag) {
        if ((flags & flag) != 0) {
            still << " " << name;
        }
    };
    check("ICANON", modes.c_lflag, ICANON);
    check("ECHO", modes.c_lflag, ECHO);
    check("ISIG", modes.c_lflag, ISIG);
    check("IEXTEN", modes.c_lflag, IEXTEN);
    check("IXON", modes.c_iflag, IXON);
    check("ICRNL", modes.c_iflag, ICRNL);
    // IGNBRK is tested the other way round from the flags above: it has to be on, so its absence
    // is what gets noted.
    if ((modes.c_iflag & IGNBRK) == 0) {
        still << " read a BREAK (IGNBRK off)";
    }
    if (still.str().empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the terminal is still set to" << still.str();
}

// Only adds flags to those already in modes and clears none, so the caller should pass settings
// read from a terminal or otherwise initialized.
void userTerminalModes(termios& modes) {
    modes.c_iflag |= ICRNL | IXON | IXANY | IUTF8;
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | ISIG | IEXTEN;
    modes.c_cc[VERASE] = 0x08;  // Backspace as Ctrl+H
    modes.c_cc[VKILL] = 0x15;
    // Unused in canonical mode, and not what a new terminal has.
    modes.c_cc[VMIN] = 3;
    modes.c_cc[VTIME] = 7;
}

::testing::AssertionResult leavesTheWholeWidth(std::string_view output) {
    // The replay starts from a fresh emulator of the grid's size, so margins found at the end can
    // come only from the output itself.
    TerminalScreen terminal(gridRows, gridColumns);
    terminal.feed(output);
    // To the bottom row, a line across it, and one more line: margins
    // would scroll only what lies between them.
    terminal.feed(std::string(gridRows, '\n') + "\r" + std::string(gridColumns, 'x') + "\r\n");
    // The line was written on row 25, and the newline after it scrolled it up by one, so it is
    // looked for on row 24.
    const std::string line = terminal.rowText(gridRows - 1);
    if (line == std::string(gridColumns, 'x')) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "a line scrolled up from the bottom row shows as \""
                                         << line << "\": margins are still set";
}

}  // namespace e2e

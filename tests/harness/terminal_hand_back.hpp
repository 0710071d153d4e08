#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty_session.hpp"

namespace e2e {

// The strings of a terminal type's terminfo entry with which a program
// takes the terminal over and hands it back.
struct TerminalStrings {
    std::string resetAttributes;       // sgr0
    std::string showCursor;            // cnorm
    std::string hideCursor;            // civis
    std::string keypadTransmit;        // smkx
    std::string keypadLocal;           // rmkx
    std::string clearScreen;           // clear
    std::string exitAlternateCharset;  // rmacs
    // cup for each cell of the 80x25 grid and of the row below it, row by
    // row.
    std::vector<std::string> cursorAddress;

    const std::string& cursorAddressOf(int row, int column) const;
};

// Throws when the terminfo database does not know the type.
TerminalStrings terminalStringsFor(const std::string& terminalType);

// After the output, replayed in libvterm, the terminal holds no left or
// right margins: a line the width of the bottom row scrolls up whole, as a
// shell's would.
::testing::AssertionResult leavesTheWholeWidth(std::string_view output);

// The output ends with the hand-back of the terminal and nothing after it:
// colours reset, the cursor addressed to the given cell and shown, the
// keypad back in its local mode.
::testing::AssertionResult endsWithHandBack(std::string_view output, const TerminalStrings& strings,
                                            int row, int column);
// The output ends with the screen cleared in the terminal's own colours
// and the terminal handed back with nothing sent again that the clear left
// so (colours reset, the cursor at the top left): the cursor shown, the
// keypad back in its local mode, and nothing after it.
::testing::AssertionResult endsWithHandBackAfterClear(std::string_view output,
                                                      const TerminalStrings& strings);
// The same, with the cursor addressed to any cell of the grid.
::testing::AssertionResult endsWithHandBack(std::string_view output,
                                            const TerminalStrings& strings);

// Line settings (input, output, local and control flags, control
// characters) and file status flags are the same.
::testing::AssertionResult sameTerminalState(const TerminalState& before,
                                             const TerminalState& after);

// The line settings the program runs with: bytes come as typed, one at a
// time, with no echo, no signals from keys and no flow control, and a BREAK
// is ignored rather than read as a NUL.
::testing::AssertionResult inProgramModes(const termios& modes);

// Cooked modes as a user's shell leaves them, with a few settings of the
// user's own, which a program must give back as they were rather than as a
// new terminal has them.
void userTerminalModes(termios& modes);

}  // namespace e2e

// The cursor motion's moves replayed in a terminal emulator: each lands in
// the cell it says it does and scrolls nothing, from a cell just written
// and from a write in the last column, where the cursor waits to wrap.

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.hpp"
#include "render/cursor_motion.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"
#include "through_the_tty.hpp"

namespace {

using console::CursorMotion;
using console::TextScreen;

using testing_support::throughTheTty;

struct ReplayCase {
    const char* terminal;
    bool newline;  // the tty sends a newline as CR LF
};

class CursorMotionReplay : public testing::TestWithParam<ReplayCase> {};

// The start is made by writing a mark before it ('o' in the column to its
// left, or in the last column for the place past the end), the move is
// followed by an 'x': the 'x' shows in the cell moved to and the mark
// stays where it was written.
TEST_P(CursorMotionReplay, EveryMoveLandsWhereItSaysAndScrollsNothing) {
    const ReplayCase& c = GetParam();
    console::TerminalProfile profile = console::profileFor(console::Terminfo::load(c.terminal),
                                                           console::LocaleFacts::utf8Locale());
    if (c.newline) {
        profile.newline = "\n";
    }
    const CursorMotion motion(profile);
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    const int rows[] = {1, 2, 3, 5, 12, 13, 24, 25};
    const int columns[] = {1, 2, 7, 40, 41, 79, 80};
    // Column -1: past the end of the row, after a write in its last column.
    const int fromColumns[] = {-1, 1, 2, 7, 40, 41, 79, 80};
    int moves = 0;
    for (const int fromRow : rows) {
        for (const int fromColumn : fromColumns) {
            const int markColumn = fromColumn < 0 ? TextScreen::columns : fromColumn - 1;
            for (const int row : rows) {
                for (const int column : columns) {
                    std::string bytes = profile.clearScreen;
                    if (markColumn >= 1) {
                        bytes += motion.cursorAddress(fromRow, markColumn) + "o";
                    } else {
                        bytes += motion.cursorAddress(fromRow, fromColumn);
                    }
                    CursorMotion::Place at{fromRow, fromColumn};
                    motion.moveTo(bytes, row, column, at);
                    bytes += "x";
                    terminal.feed(throughTheTty(bytes));
                    const std::string where = std::string(c.terminal) + " from " +
                                              std::to_string(fromRow) + "," +
                                              std::to_string(fromColumn) + " to " +
                                              std::to_string(row) + "," + std::to_string(column);
                    ASSERT_EQ(terminal.cell(row, column).glyph, U'x') << where;
                    if (markColumn >= 1 && (fromRow != row || markColumn != column)) {
                        ASSERT_EQ(terminal.cell(fromRow, markColumn).glyph, U'o') << where;
                    }
                    ++moves;
                }
            }
        }
    }
    EXPECT_EQ(moves, 8 * 8 * 8 * 7);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorMotionReplay,
                         testing::Values(ReplayCase{"xterm-256color", false},
                                         ReplayCase{"xterm-256color", true},
                                         ReplayCase{"linux", true},
                                         ReplayCase{"screen-256color", true},
                                         ReplayCase{"vt100", false}),
                         [](const testing::TestParamInfo<ReplayCase>& replay) {
                             std::string name = replay.param.terminal;
                             for (char& ch : name) {
                                 ch = ch == '-' ? '_' : ch;
                             }
                             return name + (replay.param.newline ? "_newline" : "");
                         });

}  // namespace

// The cursor motion's moves replayed in a terminal emulator: each lands in
// the cell it says it does and scrolls nothing, from a cell just written
// and from a write in the last column, where the cursor waits to wrap;
// with tabs where the tty sends them as they are (libvterm's stops are
// every 8 columns, as the entries' it#8 says).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
    bool tabs;     // the tty sends tabs as they are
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
    profile.tabsKept = c.tabs;
    const CursorMotion motion(profile);
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    const int rows[] = {1, 2, 3, 5, 12, 13, 24, 25};
    // Around the tab stops (1, 9, ..., 65, 73) too.
    const int columns[] = {1, 2, 7, 8, 9, 24, 25, 40, 41, 73, 74, 79, 80};
    // Column -1: past the end of the row, after a write in its last column.
    const int fromColumns[] = {-1, 1, 2, 7, 8, 9, 24, 25, 33, 40, 41, 73, 74, 79, 80};
    int moves = 0;
    int tabMoves = 0;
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
                    const std::size_t moveStart = bytes.size();
                    motion.moveTo(bytes, row, column, at);
                    const std::string_view move = std::string_view(bytes).substr(moveStart);
                    tabMoves += move.find('\t') != std::string_view::npos ||
                                        (!profile.backTab.empty() &&
                                         move.find(profile.backTab) != std::string_view::npos)
                                    ? 1
                                    : 0;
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
    EXPECT_EQ(moves, 8 * 15 * 8 * 13);
    // The tabs are there where they are a motion, and only there.
    if (c.tabs) {
        EXPECT_GT(tabMoves, 0);
    } else {
        EXPECT_EQ(tabMoves, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CursorMotionReplay,
    testing::Values(ReplayCase{"xterm-256color", false, false},
                    ReplayCase{"xterm-256color", true, false}, ReplayCase{"linux", true, false},
                    ReplayCase{"screen-256color", true, false}, ReplayCase{"vt100", false, false},
                    ReplayCase{"xterm-256color", false, true},
                    ReplayCase{"xterm-256color", true, true}, ReplayCase{"linux", true, true},
                    ReplayCase{"screen-256color", true, true}, ReplayCase{"vt100", false, true}),
    [](const testing::TestParamInfo<ReplayCase>& replay) {
        std::string name = replay.param.terminal;
        for (char& ch : name) {
            ch = ch == '-' ? '_' : ch;
        }
        return name + (replay.param.newline ? "_newline" : "") + (replay.param.tabs ? "_tabs" : "");
    });

}  // namespace

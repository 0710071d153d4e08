// A turn of the prompt on a slow line: its bytes reach the terminal one at
// a time, and after every one of them each cell outside the prompt bar
// shows what the screen holds (the same before and after the turn). Whole
// cycles of the program, replayed in a terminal emulator through real
// entries, with and without left and right margins and character edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "model/cp437.hpp"
#include "picker/lottery_program.hpp"
#include "recording_sink.hpp"
#include "render/deferred_paint.hpp"
#include "render/screen_renderer.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"

namespace {

using console::TextScreen;
using Cells = std::array<console::Cell, TextScreen::cellCount>;

constexpr int promptRow = 23;
const int promptLength = static_cast<int>(std::strlen(picker::promptText));
const int barFirst = (TextScreen::columns - promptLength) / 2;
const int barLast = barFirst + promptLength - 1;

bool inBar(int row, int column) {
    return row == promptRow && column >= barFirst && column <= barLast;
}

// At every wait: the paint held back goes out, and the screen and the bytes
// sent for it are kept.
class WaitRecorder : public testing_support::ScriptedKeyboard {
public:
    WaitRecorder(std::deque<console::KeyText> keys, const TextScreen& screen,
                 console::DeferredPaint& paint, testing_support::RecordingSink& out)
        : ScriptedKeyboard(testing_support::endedByN(std::move(keys))),
          screen_(screen),
          paint_(paint),
          out_(out) {}

    void awaitInput(std::chrono::milliseconds) override {
        paint_.flush(screen_);
        screens.push_back(screen_.cells());
        spans.push_back(out_.take());
    }

    std::vector<Cells> screens;
    std::vector<std::string> spans;

private:
    const TextScreen& screen_;
    console::DeferredPaint& paint_;
    testing_support::RecordingSink& out_;
};

// A whole run: turns of the prompt, a new round, more turns; the "n" that
// ends it clears the screen after the last wait, which is not painted, so
// that the last turn's margins are still held.
// With marginsIgnored the margins' strings are sent as nothing, as a
// terminal that takes the entry but keeps no margins would see them; with
// tabsKept the tty sends tabs as they are, so that they are motions.
struct ProgramRun {
    explicit ProgramRun(const std::string& terminalType, bool marginsIgnored = false,
                        bool tabsKept = false)
        : profile(profileOf(terminalType, marginsIgnored, tabsKept)),
          renderer(profile, out),
          paint(renderer) {
        renderer.resize(TextScreen::rows, TextScreen::columns);
        screen.setObserver(&paint);
        std::deque<console::KeyText> keys(70);
        keys.emplace_back("y");
        keys.insert(keys.end(), 40, "");
        WaitRecorder keyboard(std::move(keys), screen, paint, out);
        const testing_support::FixedClock clock(
            testing_support::readingAt(2026, 12, 31, 23, 59, 58));
        console::RandomSource random;
        picker::LotteryProgram program(screen, keyboard, clock, random,
                                       std::chrono::milliseconds{0});
        program.run();
        screen.setObserver(nullptr);
        screens = std::move(keyboard.screens);
        spans = std::move(keyboard.spans);
    }

    static console::TerminalProfile profileOf(const std::string& terminalType, bool marginsIgnored,
                                              bool tabsKept) {
        console::TerminalProfile profile = console::profileFor(
            console::Terminfo::load(terminalType), console::LocaleFacts::utf8Locale());
        profile.tabsKept = tabsKept;
        if (marginsIgnored && profile.setMargins) {
            profile.setMargins = [](int, int) { return std::string(); };
            profile.clearMargins.clear();
        }
        return profile;
    }

    // Where the emulator shows a cell otherwise than `cells` hold it, on
    // every cell or only outside the bar; empty where it shows them all.
    std::string difference(const e2e::TerminalScreen& terminal, const Cells& cells,
                           bool outsideBarOnly) const {
        for (int row = 1; row <= TextScreen::rows; ++row) {
            for (int column = 1; column <= TextScreen::columns; ++column) {
                if (outsideBarOnly && inBar(row, column)) {
                    continue;
                }
                const console::Cell& want =
                    cells[static_cast<std::size_t>((row - 1) * TextScreen::columns + column - 1)];
                const e2e::TerminalCell shown = terminal.cell(row, column);
                bool same = shown.glyph == console::cp437ToUnicode(want.glyph);
                if (profile.colors > 0) {
                    same = same && shown.background == want.background &&
                           (want.glyph == ' ' || shown.foreground == want.foreground);
                } else {
                    same = same && shown.reverse == (want.background == 7);
                }
                if (!same) {
                    return "cell " + std::to_string(row) + "," + std::to_string(column);
                }
            }
        }
        return {};
    }

    console::TerminalProfile profile;
    testing_support::RecordingSink out;
    console::ScreenRenderer renderer;
    console::DeferredPaint paint;
    TextScreen screen;
    std::vector<Cells> screens;
    std::vector<std::string> spans;
};

// Whether two screens differ only within the prompt bar: a turn.
bool onlyTheBarChanged(const Cells& before, const Cells& after) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        const int row = static_cast<int>(i) / TextScreen::columns + 1;
        const int column = static_cast<int>(i) % TextScreen::columns + 1;
        if (!inBar(row, column) && !(before[i] == after[i])) {
            return false;
        }
    }
    return true;
}

class TurnOnTheWay : public ::testing::TestWithParam<std::string> {};

void expectNoCellOutsideTheBarChangesAfterAnyByte(const ProgramRun& run) {
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    int turns = 0;
    std::size_t turnBytes = 0;
    for (std::size_t wait = 0; wait < run.screens.size(); ++wait) {
        const std::string& span = run.spans[wait];
        const bool turn = wait > 0 && onlyTheBarChanged(run.screens[wait - 1], run.screens[wait]);
        if (!turn) {
            terminal.feed(span);
        }
        for (std::size_t byte = 0; turn && byte < span.size(); ++byte) {
            terminal.feed(span.substr(byte, 1));
            ASSERT_EQ(run.difference(terminal, run.screens[wait], true), "")
                << "wait " << wait << ", after byte " << byte << " of " << span.size();
        }
        ASSERT_EQ(run.difference(terminal, run.screens[wait], false), "") << "wait " << wait;
        if (turn) {
            ++turns;
            turnBytes += span.size();
        }
    }
    EXPECT_GE(turns, 100);
    testing::Test::RecordProperty(
        "bytes_per_turn_x10", static_cast<int>(turnBytes * 10 / static_cast<std::size_t>(turns)));
}

TEST_P(TurnOnTheWay, NoCellOutsideTheBarChangesAfterAnyByteOfATurn) {
    expectNoCellOutsideTheBarChangesAfterAnyByte(ProgramRun(GetParam()));
}

TEST_P(TurnOnTheWay, NoCellOutsideTheBarChangesAfterAnyByteOfATurnWithTabs) {
    expectNoCellOutsideTheBarChangesAfterAnyByte(ProgramRun(GetParam(), false, true));
}

// Where the margins are not kept the cells right of the bar move on the
// way, but every turn still leaves the whole screen as it should be.
TEST_P(TurnOnTheWay, EveryTurnEndsRightWhereTheTerminalKeepsNoMargins) {
    for (const bool tabsKept : {false, true}) {
        const ProgramRun run(GetParam(), true, tabsKept);
        e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
        for (std::size_t wait = 0; wait < run.screens.size(); ++wait) {
            terminal.feed(run.spans[wait]);
            ASSERT_EQ(run.difference(terminal, run.screens[wait], false), "")
                << "wait " << wait << (tabsKept ? ", tabs kept" : "");
        }
    }
}

TEST_P(TurnOnTheWay, TheCursorStandsWhereTheRendererSaysAfterEachTurn) {
    // The questions to the terminal rely on it: an answer must name that cell.
    for (const bool marginsIgnored : {false, true}) {
        for (const bool tabsKept : {false, true}) {
            const ProgramRun run(GetParam(), marginsIgnored, tabsKept);
            e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
            for (const std::string& span : run.spans) {
                terminal.feed(span);
            }
            const std::string how = std::string(marginsIgnored ? "margins ignored" : "margins") +
                                    (tabsKept ? ", tabs kept" : "");
            ASSERT_GT(run.renderer.cursorRow(), 0) << "the cursor's cell is known after a turn";
            ASSERT_GT(run.renderer.cursorColumn(), 0) << "the cursor's cell is known after a turn";
            EXPECT_EQ(terminal.cursorRow(), run.renderer.cursorRow()) << how;
            EXPECT_EQ(terminal.cursorColumn(), run.renderer.cursorColumn()) << how;
        }
    }
}

TEST_P(TurnOnTheWay, TheHandBackLeavesTheWholeWidthToTheShell) {
    const ProgramRun run(GetParam());
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    for (const std::string& span : run.spans) {
        terminal.feed(span);
    }
    terminal.feed(run.renderer.handBackSequence(run.screen));
    // A line the width of the terminal written from the prompt's row, and
    // one more row scrolled in at the bottom: no margin holds them.
    terminal.feed(run.profile.cursorAddress(promptRow, 1) + std::string(80, 'x') +
                  run.profile.cursorAddress(TextScreen::rows, 1) + "\r\n");
    EXPECT_EQ(terminal.rowText(promptRow - 1), std::string(80, 'x'));
}

// Within margins a turn on xterm's entry comes back to the left margin by a
// carriage return, a tab and a backspace where tabs may be used: the same
// cell whether the carriage return stops at the margin or goes to column 1.
TEST(TurnWithinMargins, ComesBackToTheLeftMarginByTabWhereTabsAreKept) {
    for (const bool tabsKept : {false, true}) {
        const ProgramRun run("xterm-256color", false, tabsKept);
        const console::TerminalProfile& p = run.profile;
        const std::string back =
            tabsKept ? p.carriageReturn + p.tab + *p.backward.at(1) : *p.columnAddress.at(barFirst);
        const std::string steady =
            *p.deleteCharacters.at(1) + *p.columnAddress.at(barLast) + *p.insertCharacters.at(1);
        int steadyTurns = 0;
        for (std::size_t wait = 1; wait < run.screens.size(); ++wait) {
            const std::string& span = run.spans[wait];
            if (onlyTheBarChanged(run.screens[wait - 1], run.screens[wait]) &&
                span.rfind(steady, 0) == 0) {
                ++steadyTurns;
                // The new glyph, then the way back.
                EXPECT_EQ(span.size(), steady.size() + 1 + back.size())
                    << testing::PrintToString(span);
                EXPECT_EQ(span.substr(span.size() - back.size()), back)
                    << testing::PrintToString(span);
            }
        }
        EXPECT_GE(steadyTurns, 100) << (tabsKept ? "tabs kept" : "tabs expanded");
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TurnOnTheWay,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color",
                                           "tmux-256color", "linux", "vt220", "vt100", "vt420",
                                           "mintty", "rxvt-unicode-256color", "putty-256color",
                                           "vte-256color", "st-256color", "konsole-256color",
                                           "xterm-mono"),
                         [](const ::testing::TestParamInfo<std::string>& terminal) {
                             std::string name = terminal.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

// Whole cycles painted in a planned order (each pen's cells together, moves
// by newline, up and down, backspaces) on a tty that sends a newline as CR
// LF, replayed in a terminal emulator: at every wait each cell shows what
// the screen holds, colours included, on many terminal types.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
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
#include "through_the_tty.hpp"

namespace {

using console::TextScreen;

using testing_support::throughTheTty;

// The first cell the emulator shows otherwise than the screen holds: its
// glyph, and where the terminal has colours its colours. The last cell is
// left blank where writing it would scroll the terminal.
std::string firstDifference(const TextScreen& screen, const e2e::TerminalScreen& terminal,
                            const console::TerminalProfile& profile) {
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            if (profile.bottomRightScrolls && row == TextScreen::rows &&
                column == TextScreen::columns) {
                continue;
            }
            const console::Cell& want = screen.cell(row, column);
            const e2e::TerminalCell shown = terminal.cell(row, column);
            const bool colorsSame =
                profile.colors == 0 || (shown.background == want.background &&
                                        (want.glyph == ' ' || shown.foreground == want.foreground));
            const bool same = shown.glyph == console::cp437ToUnicode(want.glyph) && colorsSame;
            if (!same) {
                return "cell " + std::to_string(row) + "," + std::to_string(column);
            }
        }
    }
    return {};
}

// At every wait the paint held back goes out and reaches the emulator, and
// the first cell it shows wrongly is kept.
class CheckingKeyboard : public testing_support::ScriptedKeyboard {
public:
    CheckingKeyboard(std::deque<console::KeyText> keys, const TextScreen& screen,
                     console::DeferredPaint& paint, testing_support::RecordingSink& out,
                     const console::TerminalProfile& profile)
        : ScriptedKeyboard(testing_support::endedByN(std::move(keys))),
          screen_(screen),
          paint_(paint),
          out_(out),
          profile_(profile) {}

    void awaitInput(std::chrono::milliseconds) override {
        paint_.flush(screen_);
        const std::string bytes = out_.take();
        terminal.feed(throughTheTty(bytes));
        sent.push_back(bytes);
        const std::string difference = firstDifference(screen_, terminal, profile_);
        if (!difference.empty() && firstWrong.empty()) {
            firstWrong = difference + " at wait " + std::to_string(sent.size() - 1);
        }
    }

    e2e::TerminalScreen terminal{TextScreen::rows, TextScreen::columns};
    std::vector<std::string> sent;
    std::string firstWrong;

private:
    const TextScreen& screen_;
    console::DeferredPaint& paint_;
    testing_support::RecordingSink& out_;
    const console::TerminalProfile& profile_;
};

struct PlannedRun {
    std::vector<std::string> sent;
    std::string firstWrong;
};

// Three turns of the prompt, a new round, two turns, another round, a turn.
PlannedRun playedOn(const std::string& terminalType, bool newline) {
    console::TerminalProfile profile = console::profileFor(console::Terminfo::load(terminalType),
                                                           console::LocaleFacts::utf8Locale());
    if (newline) {
        profile.newline = "\n";
    }
    testing_support::RecordingSink out;
    console::ScreenRenderer renderer(profile, out);
    renderer.resize(TextScreen::rows, TextScreen::columns);
    console::DeferredPaint paint(renderer);
    TextScreen screen;
    screen.setObserver(&paint);
    CheckingKeyboard keyboard({"", "", "", "y", "", "", "y", ""}, screen, paint, out, profile);
    const testing_support::FixedClock clock(testing_support::readingAt(2026, 12, 31, 23, 59, 58));
    console::RandomSource random;
    picker::LotteryProgram program(screen, keyboard, clock, random, std::chrono::milliseconds{0});
    program.run();
    screen.setObserver(nullptr);
    return {keyboard.sent, keyboard.firstWrong};
}

class PlannedPaint : public ::testing::TestWithParam<std::string> {};

TEST_P(PlannedPaint, EveryWaitShowsTheScreenCellForCell) {
    for (const bool newline : {true, false}) {
        const PlannedRun run = playedOn(GetParam(), newline);
        EXPECT_EQ(run.firstWrong, "") << (newline ? "newline as CR LF" : "newline kept");
        ASSERT_GT(run.sent.size(), 8U);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlannedPaint,
                         ::testing::Values("xterm-256color", "xterm", "xterm-16color",
                                           "screen-256color", "screen", "tmux-256color", "linux",
                                           "rxvt-unicode-256color", "putty-256color",
                                           "konsole-256color", "gnome-256color", "vte-256color",
                                           "ansi", "vt220", "vt100", "st-256color", "alacritty",
                                           "kitty", "mintty"),
                         [](const ::testing::TestParamInfo<std::string>& terminal) {
                             std::string name = terminal.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

}  // namespace

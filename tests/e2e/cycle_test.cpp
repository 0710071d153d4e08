// What a cycle paints, as a real terminal shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

PtySession startFrozen() {
    auto options = lottoOptions();
    return PtySession(freezeClock(options));
}

class FirstCycleOn : public ::testing::TestWithParam<std::string> {};

// Whatever the terminal type, the screen is the same: on the 8-colour
// terminals (xterm, linux) the bright colours come as bold. Types that cannot
// hide the cursor or show colours are not among them.
TEST_P(FirstCycleOn, MatchesTheModelCellByCell) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("TERM", GetParam());
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    EXPECT_FALSE(session.screen().cursorVisible()) << "the cursor shows while the program runs";
}

INSTANTIATE_TEST_SUITE_P(Cycle, FirstCycleOn,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color",
                                           "tmux-256color", "rxvt-unicode-256color", "linux"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

struct Landmark {
    const char* what;
    int row;
    int column;
    const char* text;
    int foreground;
    int background;
};

// Cycle 1 read off the screen without the model: places, glyphs and colours
// that any correct first cycle shows.
const std::vector<Landmark> firstCycleLandmarks{
    {"frame top", 7, 21, "╔╡ *** LOTTO 6/39 *** ╞═", 9, 7},
    {"frame top end", 7, 59, "═╗", 9, 7},
    {"frame side and interior", 8, 21, "║   ", 9, 7},
    {"frame bottom", 19, 21, "╚══", 9, 7},
    {"frame bottom end", 19, 59, "═╝", 9, 7},
    {"right shadow", 8, 61, "██", 1, 0},
    {"right shadow foot", 20, 61, "██", 1, 0},
    {"bottom shadow", 20, 23, "█████", 1, 0},
    {"left of the bottom shadow", 20, 21, "  ", 7, 0},
    {"date and time", 2, 30, "12-31-26     23:59:58", 7, 0},
    {"heading", 5, 24, "Your Lucky Lotto 6/39 Numbers are:", 15, 0},
};

TEST(Cycle, FirstCycleShowsFrameTitleShadowDateAndHeading) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    auto session = startFrozen();
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    for (const auto& mark : firstCycleLandmarks) {
        SCOPED_TRACE(mark.what);
        EXPECT_TRUE(succeeded(textAt(mark.row, mark.column, mark.text, mark.foreground,
                                     mark.background)(session.screen())));
    }
}

// The six ornaments: three glyph lines each, at rows 1, 11 and 21 of both
// edges, in six different colours of 9..14 on black.
TEST(Cycle, OrnamentsStandInTheCornersInSixBrightColours) {
    auto session = PtySession(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    const auto& screen = session.screen();
    std::vector<int> colours;
    for (int top : {1, 11, 21}) {
        for (int column : {1, 77}) {
            SCOPED_TRACE("ornament at " + std::to_string(top) + "," + std::to_string(column));
            const int colour = screen.cell(top, column).foreground;
            EXPECT_TRUE(succeeded(textAt(top, column, "╓┼╖", colour, 0)(screen)));
            EXPECT_TRUE(succeeded(textAt(top + 1, column, "╙┼╖", colour, 0)(screen)));
            EXPECT_TRUE(succeeded(textAt(top + 2, column, "╙┼╜", colour, 0)(screen)));
            colours.push_back(colour);
        }
    }
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<int>{9, 10, 11, 12, 13, 14}));
}

TEST(Cycle, NumberSetsAreSortedDistinctAndInRange) {
    auto session = PtySession(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    EXPECT_TRUE(succeeded(numberSetsWellFormed(session.screen())));
}

TEST(Cycle, PromptTurnsWhileTheProgramWaits) {
    auto session = PtySession(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    std::string shown = promptShown(session.screen());
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(succeeded(session.waitFor(allOf({promptDiffersFrom(shown), promptTurning()}))));
        const std::string next = promptShown(session.screen());
        // Turned left: what stood further right now stands at column 8. A
        // slow test may see more than one step at once, but never half a
        // turn.
        const auto steps = (shown + shown).find(next, 1);
        EXPECT_LT(steps, shown.size() / 2) << "from \"" << shown << "\" to \"" << next << "\"";
        shown = next;
    }
}

class YesKey : public ::testing::TestWithParam<std::string> {};

TEST_P(YesKey, StartsCycleTwoInTheNextFrameColour) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto session = startFrozen();
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    session.send(GetParam());
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(10, 2), cycleShown(model.nextCycle())}))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Cycle, YesKey, ::testing::Values("y", "Y"),
                         [](const ::testing::TestParamInfo<std::string>& key) {
                             return key.param;
                         });

// Every cycle repaints the whole screen: nothing of the one before may stay
// behind, and the frame colour goes on advancing.
TEST(Cycle, SuccessiveCyclesMatchTheModel) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto session = startFrozen();
    for (int cycle = 1; cycle <= 8; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
        ASSERT_TRUE(succeeded(numberSetsWellFormed(session.screen())));
        session.send(cycle < 8 ? "y" : "n");
    }
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

}  // namespace
}  // namespace e2e

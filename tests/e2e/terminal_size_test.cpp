// Terminals of other sizes than 80x25.
#include <gtest/gtest.h>

#include <string>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "picker/lottery_program.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

SpawnOptions sized(int rows, int columns) {
    auto options = lottoOptions();
    options.rows = rows;
    options.columns = columns;
    return options;
}

// The grid stands in the top-left corner; the cells beyond it stay blank.
TEST(TerminalSize, LargerTerminalShowsTheGridTopLeft) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = sized(30, 100);
    PtySession session(freezeClock(options));
    ASSERT_TRUE(
        succeeded(session.waitFor(allOf({cycleShown(model.nextCycle()), blankOutsideGrid()}))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_TRUE(succeeded(blankOutsideGrid()(session.screen())));
}

// A window too small for the screen says so, and keys still answer: "y"
// starts a new cycle, shown whole once the window is large enough, and any
// other key ends the run as usual.
TEST(TerminalSize, SmallerTerminalShowsTheSizeItNeedsAndKeepsAnswering) {
    PtySession session(sized(20, 60));
    ASSERT_TRUE(succeeded(session.waitFor(sizeNoticeShown(20, 60))));
    session.send("y");
    session.resize(24, 80);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(10, 2), promptTurning()}))));
    session.resize(10, 30);
    ASSERT_TRUE(succeeded(session.waitFor(sizeNoticeShown(10, 30))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

// A change of size while the prompt turns ends nothing.
TEST(TerminalSize, ResizeWhileWaitingKeepsTheRunGoing) {
    PtySession session(sized(25, 80));
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    session.resize(30, 100);
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(succeeded(session.waitFor(
            allOf({promptDiffersFrom(promptShown(session.screen())), promptTurning()}))));
    }
    session.send("y");
    ASSERT_TRUE(
        succeeded(session.waitFor(allOf({frameIn(10, 2), promptTurning(), blankOutsideGrid()}))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

}  // namespace
}  // namespace e2e

// Stopped by SIGTSTP, the program gives the terminal back for as long as it
// is stopped; continued, it takes the terminal again and paints its whole
// screen anew, whatever was shown meanwhile, and the run goes on.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "check_assertions.hpp"
#include "lifecycle_options.hpp"
#include "lotto_model.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

ScreenCondition textOnRow(int row, const std::string& text) {
    return [row, text](const TerminalScreen& screen) -> CheckResult {
        if (screen.rowText(row).rfind(text, 0) == 0) {
            return CheckResult::success();
        }
        return CheckResult::failure() << "row " << row << " does not start with \"" << text << "\"";
    };
}

class StopSignal : public ::testing::TestWithParam<int> {};

// Each stop signal of job control: the terminal's Ctrl+Z (SIGTSTP) and a
// background job's read or write of the terminal (SIGTTIN, SIGTTOU).
TEST_P(StopSignal, StopGivesTheTerminalBackAndContinueRepaints) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = onUserTerminal();
    options.jobControl = true;  // a stop of the program's group must stop it
    PtySession session(freezeClock(options));
    const auto& cycleOne = model.nextCycle();
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(cycleOne))));

    const std::size_t beforeStop = session.output().size();
    session.sendSignal(GetParam());
    ASSERT_TRUE(session.waitForStop()) << "the program did not stop";
    EXPECT_TRUE(sameTerminalState(session.initialState(), session.currentState()))
        << "while stopped";
    const std::string whileStopping = session.output().substr(beforeStop);
    EXPECT_TRUE(endsWithHandBack(whileStopping, terminalStrings()));
    EXPECT_TRUE(leavesTheWholeWidth(session.output()));
    EXPECT_TRUE(session.screen().cursorVisible());

    // The shell shows something of its own meanwhile.
    session.writeAsOtherProgram("\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped  lotto639\r\n$ fg\r\n");
    ASSERT_TRUE(succeeded(session.waitFor(textOnRow(2, "[1]+  Stopped  lotto639"))));

    const std::size_t beforeContinue = session.output().size();
    session.sendSignal(SIGCONT);
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(cycleOne))));
    const std::string repaint = session.output().substr(beforeContinue);
    const auto& strings = terminalStrings();
    EXPECT_NE(repaint.find(strings.keypadTransmit), std::string::npos)
        << "the keypad was not put back into transmit mode";
    EXPECT_NE(repaint.find(strings.clearScreen), std::string::npos)
        << "the terminal was not cleared before the repaint";
    EXPECT_TRUE(inProgramModes(session.currentState().modes));
    EXPECT_FALSE(session.screen().cursorVisible());

    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBackAfterClear(session.output(), strings));
}

INSTANTIATE_TEST_SUITE_P(Suspend, StopSignal, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

// Continued, the program cannot have its modes again (the third setting of
// them fails: after the take-over and the stop's hand-back): the run ends
// with status 1 and a line that says so, the terminal as the stop left it.
TEST(Suspend, ModesRefusedOnContinueEndTheRun) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers wrap the same calls and must come first";
#else
    auto options = onUserTerminal();
    options.jobControl = true;
    options.set("LD_PRELOAD", LOTTO_FAILING_SYSTEM_CALLS)
        .set("LOTTO_FAIL_CALL", "tcsetattr")
        .set("LOTTO_FAIL_CALL_AT", "3")
        .set("LOTTO_FAIL_ERRNO", "EIO");
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    session.sendSignal(SIGTSTP);
    ASSERT_TRUE(session.waitForStop()) << "the program did not stop";
    session.sendSignal(SIGCONT);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_NE(
        session.output().find("lotto639: cannot set the terminal's modes: Input/output error"),
        std::string::npos)
        << session.screen().dump();
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(session.screen().cursorVisible());
#endif
}

// A continue signal that follows the stop signal at once (within a
// millisecond, before the program has stopped) cancels the stop: the
// program runs on, as its answer to a resize shows each time. The gap
// between the two signals grows from none to a millisecond over the rounds,
// so that the continue signal comes before the stop signal is handled, while
// the program hands the terminal back, and as it stops.
TEST(Suspend, ContinueRightAfterTheStopCancelsIt) {
    auto options = onUserTerminal();
    options.jobControl = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    const auto& strings = terminalStrings();
    constexpr int rounds = 21;
    // A continue signal sent in the moment between the program's last look
    // for one and its stop is discarded by the kernel as the stop is raised
    // (a stop signal drops a pending continue): the program then waits
    // stopped, as any process would. The sweep of gaps can land there; a
    // round that does is continued once more, and that may happen once.
    int continuesLost = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto gap = std::chrono::microseconds(1000 * round / (rounds - 1));
        const auto stopSent = std::chrono::steady_clock::now();
        session.sendSignal(SIGTSTP);
        while (std::chrono::steady_clock::now() - stopSent < gap) {
        }
        session.sendSignal(SIGCONT);
        const std::size_t before = session.output().size();
        session.resize(round % 2 == 0 ? 26 : 25, 80);
        const auto repainted = [&](const TerminalScreen& screen) -> CheckResult {
            if (session.output().find(strings.clearScreen, before) == std::string::npos) {
                return CheckResult::failure()
                       << "no repaint after the resize (round " << round << ")";
            }
            return frameIn(9, 1)(screen);
        };
        CheckResult answered = session.waitFor(repainted, std::chrono::seconds(3));
        if (!succeeded(answered) && session.waitForStop(std::chrono::milliseconds(100))) {
            ++continuesLost;
            ASSERT_LE(continuesLost, 1) << "stopped again in round " << round;
            session.sendSignal(SIGCONT);
            answered = session.waitFor(repainted);
        }
        ASSERT_TRUE(succeeded(answered));
        // The prompt turns again: the program is back in its loop with this
        // round's signals all taken, so that the next round's are not sent
        // into the middle of this one's (a repaint still to come would then
        // pass for the next round's answer).
        const std::string shown = promptShown(session.screen());
        ASSERT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown)))) << "round " << round;
    }
    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running (stopped?)\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
}

}  // namespace
}  // namespace e2e

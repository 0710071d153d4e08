// The harness's view of how a program starts and ends, proved on small
// shell children: terminal modes before and after, stops, signals left
// ignored, limits, held output, and runs without a terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "check_assertions.hpp"
#include "detached_run.hpp"
#include "pty_session.hpp"
#include "shell_child.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

// Runs short shell scripts as children and compares what the harness reports about their start,
// stops and end with what each script is known to do. Options are filled in before a PtySession is
// built from them; the test then drives the child through the session and collects its end with
// waitForExit. Scripts that must stay alive while the screen is examined finish with a long sleep,
// and those that must pause wait in read or stop themselves. The last test uses runWithoutTerminal
// instead, which returns status and both output streams together.
TEST(HarnessLifecycle, ReadsTheModesBeforeTheStartAndAfterTheEnd) {
    auto options = shell("stty -echo; exit 0");
    // VTIME has no effect in canonical mode, so 7 is a harmless mark. Finding it in both states
    // shows that the adjustment came before the first reading and lasted to the end.
    options.adjustModes = [](termios& modes) { modes.c_cc[VTIME] = 7; };
    PtySession session(options);
    EXPECT_EQ(session.initialState().modes.c_cc[VTIME], 7);
    EXPECT_NE(session.initialState().modes.c_lflag & ECHO, 0U);
    // The script may already have finished here, so this relies on the state staying empty until
    // waitForExit is called.
    EXPECT_FALSE(session.stateAtExit().has_value());
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    ASSERT_TRUE(session.stateAtExit().has_value());
    EXPECT_EQ(session.stateAtExit()->modes.c_lflag & ECHO, 0U);
    EXPECT_EQ(session.stateAtExit()->modes.c_cc[VTIME], 7);
    EXPECT_EQ(session.stateAtExit()->statusFlags, session.initialState().statusFlags);
}

TEST(HarnessLifecycle, WaitsForAStateOfTheTerminal) {
    // The read holds the script in canonical mode until Return arrives, so the first mode check
    // cannot race with stty.
    PtySession session(shell("printf ready; read line; stty -icanon; exec sleep 100"));
    ASSERT_TRUE(succeeded(session.waitFor("ready", rowStartsWith(1, "ready"))));
    EXPECT_NE(session.currentState().modes.c_lflag & ICANON, 0U);
    session.send("\r");
    EXPECT_TRUE(succeeded(session.waitForState("non-canonical", [](const TerminalState& state) {
        return (state.modes.c_lflag & ICANON) == 0;
    })));
}

TEST(HarnessLifecycle, StartsWithSignalsIgnored) {
    // An ignored signal stays ignored across exec, so the shell survives its own SIGHUP and
    // reaches printf.
    auto options = shell("kill -HUP $$; printf alive");
    options.ignoredSignals = {SIGHUP};
    PtySession session(options);
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_EQ(session.screen().rowText(1).substr(0, 5), "alive");
}

struct StopCase {
    const char* name;
    bool jobControl;
    bool stops;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase.
void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class JobControlStop : public ::testing::TestWithParam<StopCase> {};

// The kernel drops a SIGTSTP that would stop a process group without a
// parent elsewhere in its session; with the job-control helpers it stops.
TEST_P(JobControlStop, StopsOnlyAsAJob) {
    auto options = shell("kill -TSTP $$; printf resumed");
    options.jobControl = GetParam().jobControl;
    PtySession session(options);
    if (GetParam().stops) {
        ASSERT_TRUE(session.waitForStop());
        // Seven blanks, the length of "resumed", show that the stop took hold before printf ran.
        EXPECT_EQ(session.screen().rowText(1).substr(0, 7), "       ");
        session.sendSignal(SIGCONT);
    }
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_EQ(session.screen().rowText(1).substr(0, 7), "resumed");
}

INSTANTIATE_TEST_SUITE_P(HarnessLifecycle, JobControlStop,
                         ::testing::Values(StopCase{"SessionLeaderAlone", false, false},
                                           StopCase{"AsAJob", true, true}),
                         [](const ::testing::TestParamInfo<StopCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(HarnessLifecycle, WaitForStopSeesAStopBySignal) {
    // SIGSTOP cannot be ignored or dropped as SIGTSTP can, so this needs no job control.
    PtySession session(shell("kill -STOP $$; exit 5"));
    ASSERT_TRUE(session.waitForStop());
    session.sendSignal(SIGCONT);
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(5));
    // The stop already reported must not be reported again once the program has ended.
    EXPECT_FALSE(session.waitForStop(std::chrono::milliseconds(0)));
}

struct HeldOutputCase {
    const char* name;
    bool suspended;
    ExitStatus expected;
};

void PrintTo(const HeldOutputCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldOutput : public ::testing::TestWithParam<HeldOutputCase> {};

// A write that may not wait fails while the terminal's output is stopped.
TEST_P(HeldOutput, HoldsWritesToTheTerminal) {
    // A pipeline's status is that of its last command, so the shell ends with dd's: 0 if the write
    // went through, 1 if it was refused.
    auto options = shell("printf x | dd oflag=nonblock status=none 2>/dev/null");
    options.outputSuspended = GetParam().suspended;
    PtySession session(options);
    EXPECT_EQ(session.waitForExit(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    HarnessLifecycle, HeldOutput,
    ::testing::Values(HeldOutputCase{"Flowing", false, ExitStatus::exitedWith(0)},
                      HeldOutputCase{"Suspended", true, ExitStatus::exitedWith(1)}),
    [](const ::testing::TestParamInfo<HeldOutputCase>& param) {
        return std::string(param.param.name);
    });

TEST(HarnessLifecycle, ResumedOutputArrives) {
    auto options = shell("printf held; exec sleep 100");
    options.outputSuspended = true;
    PtySession session(options);
    session.resumeOutput();
    EXPECT_TRUE(succeeded(session.waitFor("held", rowStartsWith(1, "held"))));
}

TEST(HarnessLifecycle, WritesAsAnotherProgramOnTheTerminal) {
    PtySession session(shell("exec sleep 100"));
    session.writeAsOtherProgram("from the side\r\n");
    EXPECT_TRUE(succeeded(session.waitFor("text", rowStartsWith(1, "from the side"))));
}

TEST(HarnessLifecycle, LimitsTheAddressSpaceAndRedirectsStandardError) {
    TemporaryFile error("stderr");
    auto options = shell("ulimit -v >&2");
    // ulimit -v counts in units of 1024 bytes, so 64 * 1024 * 1024 bytes is printed as 65536.
    options.addressSpaceLimit = 64 * 1024 * 1024;
    options.stderrFile = error.path();
    PtySession session(options);
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_EQ(error.contents(), "65536\n");
}

TEST(HarnessLifecycle, ReportsProcessorTimeAfterTheEnd) {
    PtySession session(shell("exit 0"));
    ASSERT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(session.processorTime().has_value());
}

TEST(HarnessLifecycle, RunsWithoutATerminal) {
    // The subshell confines a failed open of /dev/tty, which could otherwise end the whole script,
    // as ":" is a special built-in.
    const auto result = runWithoutTerminal(
        shell("tty; (: </dev/tty) 2>/dev/null && echo has >&2 || echo none >&2; exit 3"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, ExitStatus::exitedWith(3));
    EXPECT_EQ(result->standardOutput, "not a tty\n");
    EXPECT_EQ(result->standardError, "none\n");
}

}  // namespace
}  // namespace e2e

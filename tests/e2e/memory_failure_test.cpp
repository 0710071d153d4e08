// Memory that runs out during a run, at a prompt or in the middle of a
// cycle, for a few allocations or for good: the run ends with the failure
// report and status 1, the terminal handed back, never by an abort.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "check_assertions.hpp"
#include "lifecycle_options.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

struct MemoryFailure {
    const char* name;
    const char* failing;  // LOTTO_FAIL_ALLOCATIONS
    const char* after;    // LOTTO_FAIL_AFTER
    // Armed at the prompt and left there, or armed and then answered "y"
    // so that the failure strikes in the cycle.
    bool answerAfterArming;
};

void PrintTo(const MemoryFailure& failure, std::ostream* out) {
    *out << failure.name;
}

bool showsText(const TerminalScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows(); ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

constexpr const char* keyPrompt = "Hit any key to return to system";

class MemoryRunsOut : public ::testing::TestWithParam<MemoryFailure> {};

TEST_P(MemoryRunsOut, ReportsAndHandsBack) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const MemoryFailure& failure = GetParam();
    auto options = onUserTerminal();
    options.set("LD_PRELOAD", LOTTO_FAILING_ALLOCATOR)
        .set("LOTTO_FAIL_ALLOCATIONS", failure.failing)
        .set("LOTTO_FAIL_AFTER", failure.after);
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    session.sendSignal(SIGRTMIN + 1);
    if (failure.answerAfterArming) {
        session.send("y");
    }
    // Until the failure strikes, each cycle is answered with another.
    for (int round = 0; round < 30; ++round) {
        const auto seen = session.waitFor(
            "the key prompt or the answer prompt", [](const TerminalScreen& screen) {
                return showsText(screen, keyPrompt) || promptTurning()(screen).ok();
            });
        if (!seen.ok()) {
            break;  // the program has ended
        }
        if (showsText(session.screen(), keyPrompt)) {
            // Keys typed with the failure are thrown away; the prompt is
            // answered as a user does, pressing again until it is seen.
            for (int press = 0; press < 100 && !session.waitForExit(100ms); ++press) {
                session.send(" ");
            }
            break;
        }
        session.send("y");
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_NE(session.output().find("Out of memory in module LOTTO639 at address "),
              std::string::npos)
        << "no report\n"
        << session.screen().dump();
#endif
}

INSTANTIATE_TEST_SUITE_P(MemoryFailure, MemoryRunsOut,
                         ::testing::Values(MemoryFailure{"OneAtThePrompt", "1", "0", false},
                                           MemoryFailure{"AllAtThePrompt", "all", "0", false},
                                           MemoryFailure{"OneAtTheCycleStart", "1", "0", true},
                                           MemoryFailure{"AllAtTheCycleStart", "all", "0", true},
                                           MemoryFailure{"OneInTheCycle", "1", "10", true},
                                           MemoryFailure{"AllInTheCycle", "all", "10", true},
                                           MemoryFailure{"SomeLaterInTheCycle", "5", "100", true},
                                           MemoryFailure{"AllLaterInTheCycle", "all", "100", true}),
                         [](const ::testing::TestParamInfo<MemoryFailure>& param) {
                             return std::string(param.param.name);
                         });

// A report that cannot be written where standard output goes is mentioned
// on standard error.
TEST(MemoryFailure, UnwritableReportIsMentionedOnStandardError) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    options.set("LD_PRELOAD", LOTTO_FAILING_ALLOCATOR).set("LOTTO_FAIL_ALLOCATIONS", "1");
    options.stdoutFile = "/dev/full";
    options.stderrFile = error.path();
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    session.sendSignal(SIGRTMIN + 1);
    session.send("y");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_EQ(error.contents(),
              "lotto639: cannot write the failure report to standard output: No space left on "
              "device\n");
#endif
}

}  // namespace
}  // namespace e2e

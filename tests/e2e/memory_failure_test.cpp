// Memory that runs out during a run, from the answer at a prompt or in the
// middle of the cycle it starts, for a few allocations or for good: the run ends with the failure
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
    // LOTTO_FAIL_AFTER: how far into the cycle the failure strikes (a
    // cycle makes some thirty allocations).
    const char* after;
    // The report's first words: a text that found no room (the frame's
    // border, a cycle's first text) is out of string space.
    const char* report = "Out of string space";
};

void PrintTo(const MemoryFailure& failure, std::ostream* out) {
    *out << failure.name;
}

// Each table's cases are named by their `name`.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// The program with the failing allocator preloaded: once armed, `failing`
// allocations ("1", "5", "all") fail after `after` more have passed.
[[maybe_unused]] SpawnOptions withFailingAllocator(SpawnOptions options, const char* failing,
                                                   const char* after = "0") {
    options.set("LD_PRELOAD", LOTTO_FAILING_ALLOCATOR)
        .set("LOTTO_FAIL_ALLOCATIONS", failing)
        .set("LOTTO_FAIL_AFTER", after);
    return options;
}

// Arms the allocator at the prompt, where nothing is allocated, and answers
// `key`: what that answer starts runs out.
[[maybe_unused]] CheckResult armAtThePromptAndAnswer(PtySession& session, const char* key) {
    CheckResult prompt = session.waitFor(allOf({frameIn(9, 1), promptTurning()}));
    if (succeeded(prompt)) {
        session.sendSignal(SIGRTMIN + 1);
        session.send(key);
    }
    return prompt;
}

// The report's key prompt answered as a user does, pressing again until it
// is seen (where the report was shown: one that could not be made ends the
// run at once): the run then ends with status 1 and the terminal handed
// back.
[[maybe_unused]] void answerTheReport(PtySession& session, bool shown = true) {
    for (int press = 0; shown && press < 100 && !session.waitForExit(100ms); ++press) {
        session.send(" ");
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(terminalGivenBack(session));
}

class MemoryRunsOut : public ::testing::TestWithParam<MemoryFailure> {};

TEST_P(MemoryRunsOut, ReportsAndHandsBack) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const MemoryFailure& failure = GetParam();
    PtySession session(withFailingAllocator(onUserTerminal(), failure.failing, failure.after));
    ASSERT_TRUE(succeeded(armAtThePromptAndAnswer(session, "y")));
    // The report waits for a key when it can be shown; a report that could
    // not be made ends the run at once.
    const auto reported = session.waitFor(
        "the failure report's key prompt",
        [](const TerminalScreen& screen) { return showsText(screen, reportKeyPrompt); });
    // Keys typed with the failure are thrown away.
    answerTheReport(session, reported.ok());
    EXPECT_NE(
        session.output().find(std::string(failure.report) + " in module LOTTO639 at address "),
        std::string::npos)
        << "no report\n"
        << session.screen().dump();
#endif
}

INSTANTIATE_TEST_SUITE_P(MemoryFailure, MemoryRunsOut,
                         ::testing::Values(MemoryFailure{"OneAtTheAnswer", "1", "0"},
                                           MemoryFailure{"AllFromTheAnswer", "all", "0"},
                                           MemoryFailure{"OneInTheCycle", "1", "10"},
                                           MemoryFailure{"AllFromInTheCycle", "all", "10"},
                                           MemoryFailure{"SomeLateInTheCycle", "5", "25"},
                                           MemoryFailure{"AllFromLateInTheCycle", "all", "25"}),
                         caseName<MemoryFailure>);

class MemoryGoneForGood : public ::testing::TestWithParam<MemoryFailure> {};

// However many allocations fail, with input and output the terminal the
// report is shown on it and waits for a key: what it needs was made at the
// take-over.
TEST_P(MemoryGoneForGood, ReportWaitsForKey) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const MemoryFailure& failure = GetParam();
    PtySession session(withFailingAllocator(onUserTerminal(), failure.failing, failure.after));
    ASSERT_TRUE(succeeded(armAtThePromptAndAnswer(session, "y")));
    const std::string line = std::string(failure.report) + " in module LOTTO639 at address ";
    ASSERT_TRUE(succeeded(session.waitFor("the key prompt", [&line](const TerminalScreen& screen) {
        return showsText(screen, reportKeyPrompt) && showsText(screen, line);
    })));
    EXPECT_FALSE(session.waitForExit(300ms)) << "the report did not wait for a key";
    answerTheReport(session);
    EXPECT_TRUE(session.screen().cursorVisible());
#endif
}

INSTANTIATE_TEST_SUITE_P(MemoryFailure, MemoryGoneForGood,
                         ::testing::Values(MemoryFailure{"AllFromTheAnswer", "all", "0"},
                                           MemoryFailure{"AllFromEarlyInTheCycle", "all", "3"},
                                           MemoryFailure{"AllFromInTheCycle", "all", "10"},
                                           MemoryFailure{"AllFromLateInTheCycle", "all", "25"}),
                         caseName<MemoryFailure>);

class MemoryGoneAtTheEnd : public ::testing::TestWithParam<MemoryFailure> {};

// Memory that runs out at the prompt answered "n": the run's end frees
// nothing the failed allocations may have left half made, and the process
// exits with its status (0, or 1 with the report), the terminal given back.
TEST_P(MemoryGoneAtTheEnd, EndsWithItsStatus) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const MemoryFailure& failure = GetParam();
    PtySession session(withFailingAllocator(onUserTerminal(), failure.failing, failure.after));
    ASSERT_TRUE(succeeded(armAtThePromptAndAnswer(session, "n")));
    for (int press = 0; press < 100 && !session.waitForExit(100ms); ++press) {
        if (showsText(session.screen(), reportKeyPrompt)) {
            session.send(" ");
        }
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_TRUE(*status == ExitStatus::exitedWith(0) || *status == ExitStatus::exitedWith(1))
        << *status;
    if (*status == ExitStatus::exitedWith(1)) {
        EXPECT_NE(
            session.output().find(std::string(failure.report) + " in module LOTTO639 at address "),
            std::string::npos);
    }
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(session.screen().cursorVisible());
#endif
}

INSTANTIATE_TEST_SUITE_P(
    MemoryFailure, MemoryGoneAtTheEnd,
    ::testing::Values(MemoryFailure{"AllFromTheAnswer", "all", "0", "Out of memory"},
                      MemoryFailure{"ThreeFromTheAnswer", "3", "0", "Out of memory"},
                      MemoryFailure{"EightFromTheAnswer", "8", "0", "Out of memory"},
                      MemoryFailure{"OneAfterTheAnswer", "1", "2", "Out of memory"}),
    caseName<MemoryFailure>);

struct SmallWindow {
    const char* name;
    int rows;
    int columns;
    const char* failing;  // LOTTO_FAIL_ALLOCATIONS
};

void PrintTo(const SmallWindow& window, std::ostream* out) {
    *out << window.name;
}

class ReportOnSmallWindow : public ::testing::TestWithParam<SmallWindow> {};

// A window too small for the screen shows the size notice; a failure's
// report takes its place and waits for its key there.
TEST_P(ReportOnSmallWindow, ReplacesTheSizeNotice) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const SmallWindow& window = GetParam();
    auto options = onUserTerminal();
    options.rows = window.rows;
    options.columns = window.columns;
    options.set("LD_PRELOAD", LOTTO_FAILING_ALLOCATOR)
        .set("LOTTO_FAIL_ALLOCATIONS", window.failing);
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(sizeNoticeShown(window.rows, window.columns))));
    session.sendSignal(SIGRTMIN + 1);
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor("the report", [](const TerminalScreen& screen) {
        return showsText(screen, "Out of string space in module LOTTO639 at address ") &&
               showsText(screen, reportKeyPrompt);
    })));
    EXPECT_FALSE(session.waitForExit(300ms)) << "the report did not wait for a key";
    answerTheReport(session);
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_TRUE(showsText(session.screen(), reportKeyPrompt)) << "the report did not stay";
#endif
}

INSTANTIATE_TEST_SUITE_P(MemoryFailure, ReportOnSmallWindow,
                         ::testing::Values(SmallWindow{"Narrow", 24, 60, "1"},
                                           SmallWindow{"Short", 12, 80, "1"},
                                           SmallWindow{"ShortForGood", 12, 80, "all"}),
                         caseName<SmallWindow>);

// A terminal far behind answers the question where its cursor is only once
// the report stands in a small window's notice: that answer is no key, and
// the report waits on for one.
TEST(ReportOnSmallWindowWithAnAnswerOwed, TheAnswerLeavesTheReportStanding) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    auto options = onUserTerminal();
    options.rows = 24;
    options.columns = 60;
    options.set("LD_PRELOAD", LOTTO_FAILING_ALLOCATOR).set("LOTTO_FAIL_ALLOCATIONS", "all");
    PtySession session(options);
    session.setAnswers(PtySession::Answers::held);
    ASSERT_TRUE(succeeded(session.waitFor(sizeNoticeShown(24, 60))));
    session.sendSignal(SIGRTMIN + 1);
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor("the report", [](const TerminalScreen& screen) {
        return showsText(screen, reportKeyPrompt);
    })));
    ASSERT_GT(session.questionsAsked(), session.answersGiven()) << "no answer owed";
    // Past the moment the keys typed with the failure are thrown away.
    EXPECT_FALSE(session.waitForExit(400ms)) << "the report did not wait for a key";
    session.releaseAnswers();
    EXPECT_FALSE(session.waitForExit(500ms)) << "the answer was taken for a key";
    answerTheReport(session);
    EXPECT_TRUE(showsText(session.screen(), reportKeyPrompt)) << "the report did not stay";
#endif
}

class UnwritableReport : public ::testing::TestWithParam<MemoryFailure> {};

// A report that cannot be written where standard output goes is mentioned
// on standard error, also the short one made when memory is gone for good.
TEST_P(UnwritableReport, IsMentionedOnStandardError) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    TemporaryFile error("stderr");
    auto options = withFailingAllocator(onUserTerminal(), GetParam().failing, GetParam().after);
    options.stdoutFile = "/dev/full";
    options.stderrFile = error.path();
    PtySession session(options);
    ASSERT_TRUE(succeeded(armAtThePromptAndAnswer(session, "y")));
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_EQ(error.contents(),
              "lotto639: cannot write the failure report to standard output: No space left on "
              "device\n");
#endif
}

INSTANTIATE_TEST_SUITE_P(MemoryFailure, UnwritableReport,
                         ::testing::Values(MemoryFailure{"OneAtTheAnswer", "1", "0"},
                                           MemoryFailure{"AllFromTheAnswer", "all", "0"}),
                         caseName<MemoryFailure>);

struct ReportKey {
    const char* name;
    const char* bytes;
};

void PrintTo(const ReportKey& key, std::ostream* out) {
    *out << key.name;
}

class ReportKeyWait : public ::testing::TestWithParam<ReportKey> {};

// "Hit any key" means any key: also one that yields no key text (Ctrl+Up
// on xterm) and a lone Escape, once the keys typed with the failure have
// been thrown away.
TEST_P(ReportKeyWait, EndsWithAnyKeyPress) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    auto options = withFailingAllocator(onUserTerminal(), "1");
    PtySession session(options);
    ASSERT_TRUE(succeeded(armAtThePromptAndAnswer(session, "y")));
    ASSERT_TRUE(succeeded(session.waitFor("the key prompt", [](const TerminalScreen& screen) {
        return showsText(screen, reportKeyPrompt);
    })));
    for (int press = 0; press < 100 && !session.waitForExit(100ms); ++press) {
        session.send(GetParam().bytes);
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the key did not end the wait\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_TRUE(terminalGivenBack(session));
#endif
}

INSTANTIATE_TEST_SUITE_P(MemoryFailure, ReportKeyWait,
                         ::testing::Values(ReportKey{"KeyWithoutText", "\x1b[1;5A"},
                                           ReportKey{"Letter", "q"}, ReportKey{"Escape", "\x1b"}),
                         caseName<ReportKey>);

}  // namespace
}  // namespace e2e

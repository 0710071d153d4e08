// Allocation N of a whole run failing, alone or with every one after it,
// over the run's allocations: start, a cycle, "y", a cycle, "n". Every run
// ends with status 0 or 1 (the report shown, or standard output's line),
// the terminal handed back, never by a signal nor in a hang.
//
// The suite takes a fixed spread of N; LOTTO_ALLOCATION_SWEEP=full takes
// every N (scripts/allocation-sweep.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lifecycle_options.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

// More than a run makes (488 in all, the C library's start included): the
// last few runs see no failure at all.
constexpr int sweptAllocations = 520;
constexpr int spreadStep = 7;
// Fewer bytes than any cycle's screen takes.
constexpr std::size_t screenBytes = 1000;

struct SweepCase {
    int allocation;  // 1-based: the first that fails
    bool forGood;    // every allocation from it on fails
};

std::vector<SweepCase> sweepCases() {
    const char* sweep = std::getenv("LOTTO_ALLOCATION_SWEEP");
    const int step = sweep != nullptr && std::strcmp(sweep, "full") == 0 ? 1 : spreadStep;
    std::vector<SweepCase> cases;
    for (const bool forGood : {false, true}) {
        for (int allocation = 1; allocation <= sweptAllocations; allocation += step) {
            cases.push_back({allocation, forGood});
        }
    }
    return cases;
}

std::string nameOf(const SweepCase& sweepCase) {
    return (sweepCase.forGood ? "AllFrom" : "Only") + std::to_string(sweepCase.allocation);
}

void PrintTo(const SweepCase& sweepCase, std::ostream* out) {
    *out << nameOf(sweepCase);
}

class AllocationSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweep, EndsCleanly) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const SweepCase& sweepCase = GetParam();
    auto options = onUserTerminal();
    options.set("LD_PRELOAD", LOTTO_FAILING_ALLOCATOR)
        .set("LOTTO_FAIL_ARMED", "1")
        .set("LOTTO_FAIL_AFTER", std::to_string(sweepCase.allocation - 1))
        .set("LOTTO_FAIL_ALLOCATIONS", sweepCase.forGood ? "all" : "1");
    PtySession session(options);
    // Each cycle's prompt is answered, first "y", then "n"; a report shown
    // on the way is answered with a key until the run ends. A cycle is seen
    // by its screen's bytes and its turning prompt: a failure may have left
    // the run without its locale, so that the frame is drawn otherwise.
    const char* answers[] = {"y", "n"};
    bool reportShown = false;
    std::size_t answeredAt = 0;
    for (std::size_t stage = 0; stage <= std::size(answers) && !reportShown; ++stage) {
        const bool answered = stage == std::size(answers);
        const auto next =
            session.waitFor("the next prompt or the report", [&](const TerminalScreen& screen) {
                return showsText(screen, reportKeyPrompt) ||
                       (!answered && session.output().size() > answeredAt + screenBytes &&
                        promptTurning()(screen).ok());
            });
        if (!next.ok()) {
            break;  // the end, or a hang that the wait below finds
        }
        reportShown = showsText(session.screen(), reportKeyPrompt);
        if (!reportShown && !answered) {
            answeredAt = session.output().size();
            session.send(answers[stage]);
        }
    }
    if (reportShown) {
        for (int press = 0; press < 100 && !session.waitForExit(100ms); ++press) {
            session.send(" ");
        }
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "hung\n" << session.screen().dump();
    ASSERT_TRUE(*status == ExitStatus::exitedWith(0) || *status == ExitStatus::exitedWith(1))
        << *status << "\n"
        << session.screen().dump();
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(session.screen().cursorVisible());
    if (*status == ExitStatus::exitedWith(1)) {
        // The report on the terminal, or the start's short one, or a line
        // on standard error (the terminal here).
        const std::string& output = session.output();
        EXPECT_TRUE(reportShown || output.find("Out of memory") != std::string::npos ||
                    output.find("lotto639: ") != std::string::npos)
            << "ended without saying why\n"
            << session.screen().dump();
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Memory, AllocationSweep, ::testing::ValuesIn(sweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& param) {
                             return nameOf(param.param);
                         });

}  // namespace
}  // namespace e2e

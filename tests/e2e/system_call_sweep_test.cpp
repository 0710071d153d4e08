// One system call of a whole run failing: the Nth call of read, write,
// poll, ioctl, tcsetattr, tcgetattr, open or sigaction, with an error a
// terminal gives, over a run of start, a cycle, "y", a cycle, "n". Every run
// goes on or ends cleanly: status 0, or 1 with a line on standard error
// (the terminal here) or the report shown; the terminal handed back, the
// cursor shown; never by a signal nor in a hang. A passing interruption
// (EINTR, EAGAIN) is tried again and the run goes on unchanged.
//
// The suite takes a spread of N for each call; LOTTO_SYSTEM_CALL_SWEEP=full
// takes every N (scripts/system-call-sweep.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "lifecycle_options.hpp"
#include "lotto_model.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

struct SweptCall {
    const char* name;
    // More calls than a run makes of it (the counts test below checks):
    // the last N see no failure at all.
    int sweptCalls;
    bool writes;
};

constexpr SweptCall sweptCalls[] = {
    {"read", 6, false},  {"write", 26, true},       {"poll", 24, false},
    {"ioctl", 2, false}, {"tcsetattr", 3, false},   {"tcgetattr", 2, false},
    {"open", 3, false},  {"sigaction", 210, false},
};

// How many N of each call the suite takes, past the first three.
constexpr int spreadPoints = 8;

// The calls redirected input makes otherwise: its keys come from a file,
// read once the terminal and the file have been waited for.
constexpr SweptCall redirectedCalls[] = {{"read", 6, false}, {"poll", 6, false}};

struct FaultPoint {
    const char* call;
    const char* error;
    int number;  // 1-based: which call of it fails
    bool keysRedirected = false;
};

bool passing(const FaultPoint& point) {
    return std::strcmp(point.error, "EINTR") == 0 || std::strcmp(point.error, "EAGAIN") == 0;
}

std::vector<int> sweptNumbers(const SweptCall& call) {
    const char* sweep = std::getenv("LOTTO_SYSTEM_CALL_SWEEP");
    std::set<int> numbers;
    const bool full = sweep != nullptr && std::strcmp(sweep, "full") == 0;
    for (int number = 1; number <= call.sweptCalls; ++number) {
        if (full || number <= 3 || number % std::max(1, call.sweptCalls / spreadPoints) == 0) {
            numbers.insert(number);
        }
    }
    return {numbers.begin(), numbers.end()};
}

template <std::size_t count>
std::vector<FaultPoint> faultPoints(const SweptCall (&calls)[count], bool keysRedirected) {
    std::vector<FaultPoint> points;
    for (const SweptCall& call : calls) {
        std::vector<const char*> errors{"EINTR", "EAGAIN", "EIO", "ENXIO"};
        if (call.writes) {
            errors.insert(errors.end(), {"ENOSPC", "EPIPE"});
        }
        for (const char* error : errors) {
            for (const int number : sweptNumbers(call)) {
                points.push_back({call.name, error, number, keysRedirected});
            }
        }
    }
    return points;
}

std::string nameOf(const FaultPoint& point) {
    return std::string(point.keysRedirected ? "Redirected_" : "") + point.call + "_" + point.error +
           "_" + std::to_string(point.number);
}

void PrintTo(const FaultPoint& point, std::ostream* out) {
    *out << nameOf(point);
}

// Fewer bytes than any cycle's screen takes.
constexpr std::size_t screenBytes = 1000;

// The program with the shim preloaded, and its clock frozen where it can
// be, so that the screens can be compared with the model's.
[[maybe_unused]] SpawnOptions withShim(SpawnOptions options) {
    std::string preload = LOTTO_FAILING_SYSTEM_CALLS;
    if (clockCanBeFrozen()) {
        freezeClock(options);
        // The clock's library as freezeClock preloads it, after the shim.
        for (const auto& [name, value] : options.environment) {
            if (name == "LD_PRELOAD" && value) {
                preload = std::string(LOTTO_FAILING_SYSTEM_CALLS) + ":" + *value;
            }
        }
    }
    return options.set("LD_PRELOAD", preload);
}

[[maybe_unused]] SpawnOptions failing(const FaultPoint& point) {
    return withShim(onUserTerminal())
        .set("LOTTO_FAIL_CALL", point.call)
        .set("LOTTO_FAIL_ERRNO", point.error)
        .set("LOTTO_FAIL_CALL_AT", std::to_string(point.number));
}

// How every run must end: status 0, or 1 with a word; the terminal handed
// back with the cursor shown; after a passing interruption as a run with
// none ends ("n": the grid cleared, the cursor at the top left).
[[maybe_unused]] void expectCleanEnd(PtySession& session, const FaultPoint& point,
                                     bool reportShown) {
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "hung\n" << session.screen().dump();
    ASSERT_TRUE(*status == ExitStatus::exitedWith(0) || *status == ExitStatus::exitedWith(1))
        << *status << "\n"
        << session.screen().dump();
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(session.screen().cursorVisible()) << session.screen().dump();
    if (passing(point)) {
        EXPECT_EQ(*status, ExitStatus::exitedWith(0)) << session.output();
        EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
        EXPECT_EQ(session.screen().cursorRow(), 1);
        EXPECT_EQ(session.screen().cursorColumn(), 1);
    }
    if (*status == ExitStatus::exitedWith(1)) {
        // The report on the terminal, or a line on standard error (the
        // terminal here).
        EXPECT_TRUE(reportShown || session.output().find("lotto639: ") != std::string::npos)
            << "ended without saying why\n"
            << session.screen().dump();
    }
}

class SystemCallSweep : public ::testing::TestWithParam<FaultPoint> {};

TEST_P(SystemCallSweep, GoesOnOrEndsCleanly) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers wrap the same calls and must come first";
#else
    const FaultPoint& point = GetParam();
    PtySession session(failing(point));
    LottoModel model(frozenReading);
    // Each cycle's prompt is answered, first "y", then "n". A passing
    // interruption must leave both cycles as the model paints them; any
    // other failure may end the run, or show the report, which is answered
    // with a key until the run ends.
    const char* answers[] = {"y", "n"};
    bool reportShown = false;
    std::size_t answeredAt = 0;
    for (const char* answer : answers) {
        const console::TextScreen& cycle = model.nextCycle();
        if (passing(point) && clockCanBeFrozen()) {
            ASSERT_TRUE(succeeded(session.waitFor(cycleShown(cycle))));
            session.send(answer);
            continue;
        }
        const auto next =
            session.waitFor("the next prompt or the report", [&](const TerminalScreen& screen) {
                return showsText(screen, reportKeyPrompt) ||
                       (session.output().size() > answeredAt + screenBytes &&
                        promptTurning()(screen).ok());
            });
        if (!next.ok()) {
            break;  // the end, or a hang that the wait below finds
        }
        reportShown = showsText(session.screen(), reportKeyPrompt);
        if (reportShown) {
            break;
        }
        if (passing(point)) {
            ASSERT_TRUE(succeeded(numberSetsWellFormed(session.screen())));
        }
        answeredAt = session.output().size();
        session.send(answer);
    }
    if (reportShown) {
        for (int press = 0; press < 100 && !session.waitForExit(100ms); ++press) {
            session.send(" ");
        }
    }
    expectCleanEnd(session, point, reportShown);
#endif
}

INSTANTIATE_TEST_SUITE_P(SystemCalls, SystemCallSweep,
                         ::testing::ValuesIn(faultPoints(sweptCalls, false)),
                         [](const ::testing::TestParamInfo<FaultPoint>& param) {
                             return nameOf(param.param);
                         });

class RedirectedSystemCallSweep : public ::testing::TestWithParam<FaultPoint> {};

// The same with the keys "y" and "n" from a file: the run plays both
// cycles and ends on its own.
TEST_P(RedirectedSystemCallSweep, GoesOnOrEndsCleanly) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers wrap the same calls and must come first";
#else
    const FaultPoint& point = GetParam();
    TemporaryFile keys("keys", "yn");
    auto options = failing(point);
    options.stdinFile = keys.path();
    PtySession session(options);
    bool reportShown = false;
    if (!passing(point)) {
        // A report waits for a key from the terminal.
        // The wait ends with the run, too.
        reportShown = session
                          .waitFor("the report",
                                   [](const TerminalScreen& screen) {
                                       return showsText(screen, reportKeyPrompt);
                                   })
                          .ok();
        for (int press = 0; reportShown && press < 100 && !session.waitForExit(100ms); ++press) {
            session.send(" ");
        }
    }
    expectCleanEnd(session, point, reportShown);
#endif
}

INSTANTIATE_TEST_SUITE_P(SystemCalls, RedirectedSystemCallSweep,
                         ::testing::ValuesIn(faultPoints(redirectedCalls, true)),
                         [](const ::testing::TestParamInfo<FaultPoint>& param) {
                             return nameOf(param.param);
                         });

// What the shim counted of each call, from the file LOTTO_COUNT_CALLS named.
[[maybe_unused]] std::map<std::string, long> callCounts(const TemporaryFile& counts) {
    std::map<std::string, long> made;
    std::ifstream lines(counts.path());
    std::string name;
    long count = 0;
    while (lines >> name >> count) {
        made[name] = count;
    }
    return made;
}

// The calls of each kind a whole run makes with nothing failing: the shim
// sees every kind, and the sweep above reaches past the last call of each.
TEST(SystemCallCounts, SweepCoversTheRun) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers wrap the same calls and must come first";
#else
    TemporaryFile counts("counts");
    PtySession session(withShim(onUserTerminal()).set("LOTTO_COUNT_CALLS", counts.path()));
    for (const char* answer : {"y", "n"}) {
        ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
        const std::size_t answeredAt = session.output().size();
        session.send(answer);
        if (std::strcmp(answer, "y") == 0) {
            ASSERT_TRUE(succeeded(session.waitFor("the next screen", [&](const TerminalScreen&) {
                return session.output().size() > answeredAt + screenBytes;
            })));
        }
    }
    ASSERT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    std::map<std::string, long> made = callCounts(counts);
    for (const SweptCall& call : sweptCalls) {
        EXPECT_GT(made[call.name], 0) << call.name << " is not seen by the shim";
        EXPECT_LT(made[call.name], call.sweptCalls) << call.name << ": the sweep ends too soon";
        std::cout << call.name << " " << made[call.name] << "\n";
    }
#endif
}

// A signal leaves a byte in the program's wake pipe, which the next pass
// reads away. Where that read is cut short by another signal (EINTR here,
// in one of the first reads after a resize), a byte left there would wake
// every later wait at once: the prompt's wait a busy loop until the next
// signal. The waits stay as few as a run without the interruption makes.
TEST(SystemCallCounts, AnInterruptedReadOfTheWakePipeLeavesTheWaitsAsleep) {
#ifdef LOTTO_SANITIZED
    GTEST_SKIP() << "the sanitizers wrap the same calls and must come first";
#else
    // A busy loop makes thousands in the time; a run, a few dozen.
    constexpr long mostPolls = 300;
    constexpr int turns = 5;
    for (int number = 1; number <= 8; ++number) {
        SCOPED_TRACE("read " + std::to_string(number) + " interrupted");
        TemporaryFile counts("counts");
        // The real clock: the prompt's waits must run their course.
        PtySession session(onUserTerminal()
                               .set("LD_PRELOAD", LOTTO_FAILING_SYSTEM_CALLS)
                               .set("LOTTO_FAIL_CALL", "read")
                               .set("LOTTO_FAIL_ERRNO", "EINTR")
                               .set("LOTTO_FAIL_CALL_AT", std::to_string(number))
                               .set("LOTTO_COUNT_CALLS", counts.path()));
        ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
        session.resize(30, 100);
        ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
        // The prompt turns once a tenth of a second: woken at once, it
        // would race. (A lower bound: a loaded machine only adds to it.)
        const auto start = std::chrono::steady_clock::now();
        for (int turn = 0; turn < turns; ++turn) {
            const std::string shown = promptShown(session.screen());
            ASSERT_TRUE(
                succeeded(session.waitFor("a later turn", [&](const TerminalScreen& screen) {
                    return promptShown(screen) != shown;
                })));
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start,
                  (turns - 1) * std::chrono::milliseconds{50});
        session.send("n");
        ASSERT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
        EXPECT_LT(callCounts(counts)["poll"], mostPolls);
    }
#endif
}

}  // namespace
}  // namespace e2e

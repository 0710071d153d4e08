// A terminal that stops taking output (held by flow control, or a frozen
// emulator that reads nothing) does not hold the program: a signal, closing
// the terminal or a key still ends the run, and the terminal's modes and
// file status flags are given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "check_assertions.hpp"
#include "lifecycle_options.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

struct Stall {
    const char* name;
    // Starts the program and leaves its output stuck.
    std::function<void(PtySession&)> stick;
    bool outputSuspended;
};

struct Ending {
    const char* name;
    std::function<void(PtySession&)> end;
    std::vector<ExitStatus> allowed;
    // A closed terminal has no modes left to read.
    bool modesReadable;
};

const std::vector<Stall>& stalls() {
    static const std::vector<Stall> all{
        // Held from the start: the program's first write waits.
        {"OutputStopped",
         [](PtySession& session) {
             ASSERT_TRUE(succeeded(
                 session.waitForState("in the program's modes", [](const TerminalState& state) {
                     return static_cast<bool>(inProgramModes(state.modes));
                 })));
         },
         true},
        // Nobody reads while a stream of answers asks for cycle after cycle.
        {"NobodyReads",
         [](PtySession& session) {
             ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
             session.stopReading();
             session.send(std::string(200, 'y'));
             ASSERT_TRUE(succeeded(session.waitForOutputBackedUp()));
         },
         false},
    };
    return all;
}

const std::vector<Ending>& endings() {
    static const std::vector<Ending> all{
        {"SigTerm",
         [](PtySession& s) { s.sendSignal(SIGTERM); },
         {ExitStatus::killedBy(SIGTERM)},
         true},
        {"SigHup",
         [](PtySession& s) { s.sendSignal(SIGHUP); },
         {ExitStatus::killedBy(SIGHUP)},
         true},
        {"TerminalClosed",
         [](PtySession& s) { s.closeMaster(); },
         {ExitStatus::exitedWith(1), ExitStatus::killedBy(SIGHUP)},
         false},
        {"KeyN", [](PtySession& s) { s.send("n"); }, {ExitStatus::exitedWith(0)}, true},
    };
    return all;
}

class StalledTerminal : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(StalledTerminal, EndsAndGivesTheTerminalBack) {
    const Stall& stall = stalls().at(std::get<0>(GetParam()));
    const Ending& ending = endings().at(std::get<1>(GetParam()));
    auto options = onUserTerminal();
    options.outputSuspended = stall.outputSuspended;
    PtySession session(options);
    stall.stick(session);
    if (HasFatalFailure()) {
        return;
    }
    ending.end(session);
    // The output stays stuck: only the program's own way out ends this.
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running with the output stuck";
    EXPECT_NE(std::find(ending.allowed.begin(), ending.allowed.end(), *status),
              ending.allowed.end())
        << *status;
    if (ending.modesReadable) {
        EXPECT_TRUE(terminalGivenBack(session));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stalled, StalledTerminal,
    ::testing::Combine(::testing::Range<std::size_t>(0, 2), ::testing::Range<std::size_t>(0, 4)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& param) {
        return std::string(stalls().at(std::get<0>(param.param)).name) +
               endings().at(std::get<1>(param.param)).name;
    });

}  // namespace
}  // namespace e2e

// Every way the run ends at the terminal gives the terminal back as it was:
// its modes, the status flags of the open terminal, the cursor shown, the
// colours and the keypad reset as the terminal's terminfo entry says.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "crafted_database.hpp"
#include "escaped_bytes.hpp"
#include "lifecycle_options.hpp"
#include "lotto_model.hpp"
#include "output_replay.hpp"
#include "picker/lottery_program.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

using testing_support::escapedBytes;

// The run ended on its answer: exit status 0, and the terminal handed back
// with the cursor shown at the top left of a screen cleared in the
// terminal's own colours.
void expectEndedOnTheAnswer(PtySession& session) {
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBackAfterClear(session.output(), terminalStrings()));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

ScreenCondition waitingForTheAnswer() {
    return allOf({frameIn(9, 1), promptTurning()});
}

struct EndingAnswer {
    const char* name;
    const char* bytes;
};

void PrintTo(const EndingAnswer& answer, std::ostream* out) {
    *out << answer.name;
}

class AnswerEnd : public ::testing::TestWithParam<EndingAnswer> {};

// An answer other than "Y" clears the screen in light grey on black and
// hands back with the cursor at the top-left corner.
TEST_P(AnswerEnd, HandsBackACleanTerminal) {
    PtySession session(onUserTerminal());
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    const TerminalState running = session.currentState();
    EXPECT_TRUE(inProgramModes(running.modes));
    EXPECT_EQ(running.statusFlags, session.initialState().statusFlags);

    session.send(GetParam().bytes);
    ASSERT_NO_FATAL_FAILURE(expectEndedOnTheAnswer(session));
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_TRUE(session.screen().penIsReset());
}

INSTANTIATE_TEST_SUITE_P(HandBack, AnswerEnd,
                         ::testing::Values(EndingAnswer{"n", "n"}, EndingAnswer{"CtrlC", "\x03"}),
                         [](const ::testing::TestParamInfo<EndingAnswer>& param) {
                             return std::string(param.param.name);
                         });

// A Ctrl+C typed before cycle 1 is on the screen waits for the answer wait:
// the cycle is painted whole and shown at the first wait, the first poll
// takes the Ctrl+C, and the run ends as for "N". The prompt's turn made in
// that pass is never waited on, so the terminal is not sent it. The terminal's output
// is held until the key has been typed, so the program is then at the start
// of its painting whatever the machine's speed.
TEST(HandBack, CtrlCTypedWhilePaintingIsTheFirstPollsAnswer) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    auto options = onUserTerminal();
    options.outputSuspended = true;
    PtySession session(freezeClock(options));
    ASSERT_TRUE(
        succeeded(session.waitForState("in the program's modes", [](const TerminalState& state) {
            return static_cast<bool>(inProgramModes(state.modes));
        })));
    ASSERT_EQ(escapedBytes(session.output()), "") << "the program's output was not held";
    session.send("\x03");
    session.resumeOutput();

    ASSERT_NO_FATAL_FAILURE(expectEndedOnTheAnswer(session));

    // What the screen showed on the way: cycle 1 complete, and never a
    // prompt.
    LottoModel model(frozenReading);
    const auto cycleOne = matchesModel(model.nextCycle(), inPromptArea);
    bool cycleOneShown = false;
    bool promptShownOnTheWay = false;
    replayOutput(session.output(), 25, 80, [&](const TerminalScreen& screen) {
        cycleOneShown = cycleOneShown || cycleOne(screen).ok();
        promptShownOnTheWay = promptShownOnTheWay || promptTurning()(screen).ok();
    });
    EXPECT_TRUE(cycleOneShown);
    EXPECT_FALSE(promptShownOnTheWay);
}

class SignalEnd : public ::testing::TestWithParam<int> {};

// A signal that ends the process hands the terminal back first, leaving
// the screen as it stands, and the process then dies by that signal, with
// the cursor on the first row below the screen, where the shell's prompt
// then goes: the ones sent from outside through the main loop, the faults
// (a crash) from their handler with the bytes made at the start.
TEST_P(SignalEnd, HandsBackThenDiesByTheSignal) {
    const int signal = GetParam();
    PtySession session(onUserTerminal());
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    session.sendSignal(signal);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::killedBy(signal));
    EXPECT_TRUE(terminalGivenBack(session));
    const TerminalStrings& strings = terminalStrings();
    EXPECT_TRUE(endsWithHandBack(session.output(), strings, 25, 1));
    // Nothing sent twice: xterm's sgr0 leaves the line-drawing set itself.
    ASSERT_TRUE(strings.resetAttributes.starts_with(strings.exitAlternateCharset));
    EXPECT_FALSE(session.output().ends_with(strings.exitAlternateCharset + strings.resetAttributes +
                                            strings.cursorAddressOf(25, 1) + strings.showCursor +
                                            strings.keypadLocal))
        << "the line-drawing set left twice";
    EXPECT_EQ(session.screen().cursorRow(), 25);
    EXPECT_EQ(session.screen().cursorColumn(), 1);
    EXPECT_TRUE(succeeded(waitingForTheAnswer()(session.screen())))
        << "the screen did not stay as it was";
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_TRUE(session.screen().penIsReset());
}

INSTANTIATE_TEST_SUITE_P(HandBack, SignalEnd,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,
                                           SIGIO, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX,
                                           SIGTRAP, SIGSYS, SIGBUS, SIGSEGV, SIGABRT, SIGFPE,
                                           SIGILL),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // The real-time signals have no abbreviation.
                             if (param.param >= SIGRTMIN) {
                                 return "RTMIN" + std::to_string(param.param - SIGRTMIN);
                             }
                             return std::string(sigabbrev_np(param.param));
                         });

struct CrashWindow {
    const char* name;
    int rows;         // at the start
    int resizedRows;  // 0: not resized
    int cursorRow;    // where the crash leaves the cursor
};

void PrintTo(const CrashWindow& window, std::ostream* out) {
    *out << window.name;
}

class CrashOnWindow : public ::testing::TestWithParam<CrashWindow> {};

// A crash leaves the cursor on the first row below the screen in the
// window as it stands then, or on the window's last row: the bytes made
// at the start are made again when the window changes.
TEST_P(CrashOnWindow, LeavesTheCursorBelowTheScreen) {
    const CrashWindow& window = GetParam();
    auto options = onUserTerminal();
    options.rows = window.rows;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    if (window.resizedRows > 0) {
        session.resize(window.resizedRows, 80);
        ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
        // A turn after the new size was taken.
        ASSERT_TRUE(succeeded(session.waitFor(
            allOf({promptDiffersFrom(promptShown(session.screen())), waitingForTheAnswer()}))));
    }
    session.sendSignal(SIGSEGV);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::killedBy(SIGSEGV));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBack(session.output(), terminalStrings(), window.cursorRow, 1));
    EXPECT_EQ(session.screen().cursorRow(), window.cursorRow);
    EXPECT_EQ(session.screen().cursorColumn(), 1);
    EXPECT_TRUE(session.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(HandBack, CrashOnWindow,
                         ::testing::Values(CrashWindow{"Taller", 30, 0, 26},
                                           CrashWindow{"MadeTaller", 25, 30, 26},
                                           CrashWindow{"MadeGridHigh", 30, 25, 25}),
                         [](const ::testing::TestParamInfo<CrashWindow>& param) {
                             return std::string(param.param.name);
                         });

struct TurnThenEnd {
    const char* name;
    const char* key;  // nullptr: the signal ends the run
    int signal;
};

void PrintTo(const TurnThenEnd& end, std::ostream* out) {
    *out << end.name;
}

class EndWhileTurning : public ::testing::TestWithParam<TurnThenEnd> {};

// Once the prompt has turned within margins (xterm-256color has them),
// every way out resets them, so that the shell's lines and scrolling span
// the whole width again.
TEST_P(EndWhileTurning, LeavesNoMargins) {
    PtySession session(onUserTerminal());
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    ASSERT_TRUE(succeeded(session.waitFor(promptDiffersFrom(promptShown(session.screen())))));
    if (GetParam().key != nullptr) {
        session.send(GetParam().key);
    } else {
        session.sendSignal(GetParam().signal);
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(leavesTheWholeWidth(session.output()));
}

INSTANTIATE_TEST_SUITE_P(HandBack, EndWhileTurning,
                         ::testing::Values(TurnThenEnd{"Answer", "n", 0},
                                           TurnThenEnd{"Terminate", nullptr, SIGTERM},
                                           TurnThenEnd{"Crash", nullptr, SIGSEGV}),
                         [](const ::testing::TestParamInfo<TurnThenEnd>& param) {
                             return std::string(param.param.name);
                         });

// A crash's hand-back is sent whole, however long the entry makes it: an
// entry whose keypad reset alone is 600 bytes still gets it after a fault.
TEST(HandBack, LongHandBackIsSentWholeAfterACrash) {
    std::string keypadLocal = "\\E[?1l\\E>";
    for (int i = 0; i < 150; ++i) {
        keypadLocal += "\\E[m";
    }
    const CraftedDatabase database("long_hand_back", "lotto639-long|long keypad reset,\n\trmkx=" +
                                                         keypadLocal + ", use=xterm-256color,\n");
    ASSERT_TRUE(database.compiled());

    auto options = onUserTerminal();
    options.set("TERMINFO", database.path()).set("TERM", "lotto639-long");
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    session.sendSignal(SIGSEGV);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::killedBy(SIGSEGV));
    EXPECT_TRUE(terminalGivenBack(session));
    std::string expectedEnd = "\x1b[?1l\x1b>";
    for (int i = 0; i < 150; ++i) {
        expectedEnd += "\x1b[m";
    }
    EXPECT_TRUE(session.output().ends_with(expectedEnd))
        << escapedBytes(session.output().substr(session.output().size() - 80));
    EXPECT_TRUE(session.screen().cursorVisible());
}

// An entry that can hide the cursor (civis) but not show it again (no
// cnorm): the cursor is never hidden, so that it is not left hidden.
TEST(HandBack, CursorIsNotHiddenWithoutAWayToShowIt) {
    const CraftedDatabase database(
        "no_cnorm", "lotto639-no-cnorm|no cursor normal,\n\tcnorm@, use=xterm-256color,\n");
    ASSERT_TRUE(database.compiled());
    auto options = onUserTerminal();
    options.set("TERMINFO", database.path()).set("TERM", "lotto639-no-cnorm");
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    EXPECT_TRUE(session.screen().cursorVisible());
    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_EQ(session.output().find(terminalStrings().hideCursor), std::string::npos)
        << "the cursor was hidden";
    EXPECT_TRUE(session.screen().cursorVisible());
}

class IgnoredSignal : public ::testing::TestWithParam<int> {};

// A signal ignored when the program started (as nohup leaves SIGHUP) stays
// ignored: the run goes on to its answer.
TEST_P(IgnoredSignal, StaysIgnored) {
#ifdef LOTTO_SANITIZED
    if (GetParam() == SIGSEGV) {
        GTEST_SKIP() << "AddressSanitizer takes SIGSEGV over, ignored or not";
    }
#endif
    auto options = onUserTerminal();
    options.ignoredSignals = {GetParam()};
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    session.sendSignal(GetParam());
    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(HandBack, IgnoredSignal,
                         ::testing::Values(SIGTERM, SIGUSR1, SIGALRM, SIGPIPE, SIGSEGV),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

struct HangUpCase {
    const char* name;
    bool sigHupIgnored;
    // With SIGHUP at its default the kernel's SIGHUP and the program's own
    // look at the terminal race: either may end the run.
    std::vector<ExitStatus> allowed;
};

void PrintTo(const HangUpCase& c, std::ostream* out) {
    *out << c.name;
}

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

// Closing the terminal under the program, as closing a terminal window
// does, with standard output and error in files as nohup leaves them: the
// program ends soon without a word, and does not spin meanwhile.
TEST_P(HangUp, EndsQuietly) {
    TemporaryFile output("stdout");
    TemporaryFile error("stderr");
    auto options = onUserTerminal();
    if (GetParam().sigHupIgnored) {
        options.ignoredSignals = {SIGHUP};
    }
    options.stdoutFile = output.path();
    options.stderrFile = error.path();
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    session.closeMaster();
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
    const auto& allowed = GetParam().allowed;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), *status), allowed.end()) << *status;
    EXPECT_EQ(output.contents(), "");
    EXPECT_EQ(error.contents(), "");
    ASSERT_TRUE(session.processorTime().has_value());
    EXPECT_LT(*session.processorTime(), std::chrono::milliseconds(200))
        << "processor time of the whole run";
}

INSTANTIATE_TEST_SUITE_P(
    HandBack, HangUp,
    ::testing::Values(HangUpCase{"SigHupIgnored", true, {ExitStatus::exitedWith(1)}},
                      HangUpCase{"SigHupDefault",
                                 false,
                                 {ExitStatus::exitedWith(1), ExitStatus::killedBy(SIGHUP)}}),
    [](const ::testing::TestParamInfo<HangUpCase>& param) {
        return std::string(param.param.name);
    });

struct OutputProcessing {
    const char* name;
    tcflag_t flag;
};

void PrintTo(const OutputProcessing& processing, std::ostream* out) {
    *out << processing.name;
}

class CharacterChangingOutput : public ::testing::TestWithParam<OutputProcessing> {};

// Output processing that changes the characters sent (small letters as
// capitals, carriage returns turned into line feeds or dropped) would change
// the escape sequences too: it is off while the program runs and back at
// the end.
TEST_P(CharacterChangingOutput, IsOffWhileRunningAndBackAtTheEnd) {
    auto options = onUserTerminal();
    const tcflag_t flag = GetParam().flag;
    options.adjustModes = [flag](termios& modes) {
        userTerminalModes(modes);
        modes.c_oflag |= OPOST | flag;
    };
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(waitingForTheAnswer())));
    EXPECT_EQ(session.currentState().modes.c_oflag & flag, 0U);
    session.send("n");
    ASSERT_NO_FATAL_FAILURE(expectEndedOnTheAnswer(session));
}

INSTANTIATE_TEST_SUITE_P(HandBack, CharacterChangingOutput,
                         ::testing::Values(OutputProcessing{"Olcuc", OLCUC},
                                           OutputProcessing{"Ocrnl", OCRNL},
                                           OutputProcessing{"Onlret", ONLRET},
                                           OutputProcessing{"Onocr", ONOCR}),
                         [](const ::testing::TestParamInfo<OutputProcessing>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e

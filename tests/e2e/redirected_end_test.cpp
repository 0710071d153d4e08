// With standard input or output redirected the terminal is still given back
// as it was at the end: when the input ends, with the last painted screen
// left standing; when the answer ends the run, as on the terminal alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>

#include "check_assertions.hpp"
#include "lifecycle_options.hpp"
#include "lotto_model.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

// The screen stays as painted and the cursor is shown at the start of
// `cursorRow`, the first row below the painted screen, where the shell's
// prompt then leaves it standing.
void expectEndOfInputHandBack(PtySession& session, int cursorRow = 25) {
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBack(session.output(), terminalStrings(), cursorRow, 1));
    EXPECT_TRUE(leavesTheWholeWidth(session.output()));
    EXPECT_FALSE(succeeded(promptTurning()(session.screen())))
        << "the prompt turned after the input ended";
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_EQ(session.screen().cursorRow(), cursorRow);
    EXPECT_EQ(session.screen().cursorColumn(), 1);
}

struct WindowEnd {
    int rows;
    int cursorRow;  // the first row below the painted screen
};

void PrintTo(const WindowEnd& window, std::ostream* out) {
    *out << window.rows << " rows";
}

class EndOfInputFile : public ::testing::TestWithParam<WindowEnd> {};

// The first poll finds the end of the file; cycle 1 stays as painted, the
// cursor on its empty last row, below the grid on a larger window.
TEST_P(EndOfInputFile, EndsAtTheFirstPoll) {
    TemporaryFile input("stdin");
    auto options = onUserTerminal();
    options.stdinFile = input.path();
    options.rows = GetParam().rows;
    PtySession session(options);
    expectEndOfInputHandBack(session, GetParam().cursorRow);
    EXPECT_TRUE(succeeded(frameIn(9, 1)(session.screen()))) << session.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(RedirectedEnd, EndOfInputFile,
                         ::testing::Values(WindowEnd{25, 25}, WindowEnd{30, 26}, WindowEnd{24, 24}),
                         [](const ::testing::TestParamInfo<WindowEnd>& param) {
                             return "Rows" + std::to_string(param.param.rows);
                         });

// A "y" from the pipe starts cycle 2; the pipe's end ends the run there.
TEST(RedirectedEnd, InputPipeEndsWhenClosed) {
    auto options = onUserTerminal();
    options.stdinPipe = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    session.writeStdin("y");
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(10, 2))));
    session.closeStdin();
    expectEndOfInputHandBack(session);
    EXPECT_TRUE(succeeded(frameIn(10, 2)(session.screen()))) << session.screen().dump();
}

// Standard output is not where the screen goes: after a normal run it is
// empty, and the terminal ends as without the redirection.
TEST(RedirectedEnd, OutputFileStaysEmptyAndTheTerminalIsGivenBack) {
    TemporaryFile output("stdout");
    auto options = onUserTerminal();
    options.stdoutFile = output.path();
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_EQ(output.contents(), "");
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBackAfterClear(session.output(), terminalStrings()));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

struct SignalKey {
    const char* name;
    const char* bytes;
    int signal;
};

void PrintTo(const SignalKey& key, std::ostream* out) {
    *out << key.name;
}

class SignalKeyWithPipedInput : public ::testing::TestWithParam<SignalKey> {};

// With the keys coming from a pipe, the terminal's signal keys work as for
// any program reading a pipe: Ctrl+C interrupts and Ctrl+\ quits, through
// the same hand-back as the signals sent from outside.
TEST_P(SignalKeyWithPipedInput, EndsByTheSignal) {
    auto options = onUserTerminal();
    options.stdinPipe = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    EXPECT_NE(session.currentState().modes.c_lflag & ISIG, 0U);
    session.send(GetParam().bytes);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::killedBy(GetParam().signal));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBack(session.output(), terminalStrings()));
}

INSTANTIATE_TEST_SUITE_P(RedirectedEnd, SignalKeyWithPipedInput,
                         ::testing::Values(SignalKey{"CtrlC", "\x03", SIGINT},
                                           SignalKey{"CtrlBackslash", "\x1c", SIGQUIT}),
                         [](const ::testing::TestParamInfo<SignalKey>& param) {
                             return std::string(param.param.name);
                         });

// Ctrl+Z at the terminal stops a run whose keys come from a pipe, with the
// terminal given back while stopped; continued, it goes on with the pipe.
TEST(RedirectedEnd, CtrlZStopsARunWithPipedInput) {
    auto options = onUserTerminal();
    options.stdinPipe = true;
    options.jobControl = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    session.send("\x1a");
    ASSERT_TRUE(session.waitForStop()) << "the program did not stop";
    EXPECT_TRUE(sameTerminalState(session.initialState(), session.currentState()));
    session.sendSignal(SIGCONT);
    session.writeStdin("y");
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(10, 2))));
    session.closeStdin();
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
    ASSERT_TRUE(session.processorTime().has_value());
    EXPECT_LT(*session.processorTime(), std::chrono::milliseconds(200))
        << "processor time of the whole run: the wait after the continue spun";
}

struct UnreadableInput {
    const char* name;
    // Puts the unreadable input in place, given a file the test owns.
    std::function<void(SpawnOptions&, const std::string& file)> redirect;
    const char* reason;
};

void PrintTo(const UnreadableInput& input, std::ostream* out) {
    *out << input.name;
}

class InputUnreadable : public ::testing::TestWithParam<UnreadableInput> {};

// Standard input that cannot be read ends the run with one line on
// standard error that says why, status 1, and the terminal given back with
// the screen standing and the cursor below it, where that line and the
// shell's prompt then go.
TEST_P(InputUnreadable, SaysWhyOnOneLine) {
    TemporaryFile error("stderr");
    TemporaryFile file("stdin");
    auto options = onUserTerminal();
    GetParam().redirect(options, file.path());
    options.stderrFile = error.path();
    PtySession session(options);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(1));
    EXPECT_EQ(error.contents(),
              std::string("lotto639: cannot read standard input: ") + GetParam().reason + "\n");
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBack(session.output(), terminalStrings(), 25, 1));
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_EQ(session.screen().cursorRow(), 25);
    EXPECT_EQ(session.screen().cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    RedirectedEnd, InputUnreadable,
    ::testing::Values(
        UnreadableInput{"Directory",
                        [](SpawnOptions& options, const std::string&) { options.stdinFile = "/"; },
                        "Is a directory"},
        UnreadableInput{
            "OpenForWritingOnly",
            [](SpawnOptions& options, const std::string& file) {
                // The shell opens it on descriptor 0 and becomes
                // the program.
                options.argv = {"/bin/sh", "-c", "exec \"$0\" 0>>\"$1\"", options.argv.at(0), file};
            },
            "Bad file descriptor"}),
    [](const ::testing::TestParamInfo<UnreadableInput>& param) {
        return std::string(param.param.name);
    });

// With the keys from a pipe the prompt turns with each byte only (and the
// first byte answers it, so it is never seen): a resize (SIGWINCH) repaints
// the screen with the prompt area as it stood.
TEST(RedirectedEnd, ResizeDoesNotTurnThePromptOfPipedInput) {
    auto options = onUserTerminal();
    options.stdinPipe = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    const std::string shown = promptShown(session.screen());
    const auto& strings = terminalStrings();
    for (int round = 0; round < 4; ++round) {
        const std::size_t before = session.output().size();
        session.resize(round % 2 == 0 ? 26 : 25, 80);
        ASSERT_TRUE(succeeded(session.waitFor([&](const TerminalScreen& screen) -> CheckResult {
            if (session.output().find(strings.clearScreen, before) == std::string::npos) {
                return CheckResult::failure() << "no repaint after the resize";
            }
            return frameIn(9, 1)(screen);
        })));
    }
    session.closeStdin();
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_EQ(promptShown(session.screen()), shown) << "the prompt turned without a key";
}

}  // namespace
}  // namespace e2e

// With standard input or output redirected the terminal is still given back
// as it was at the end: when the input ends, with the last painted screen
// left standing; when the answer ends the run, as on the terminal alone.
#include <gtest/gtest.h>

#include "check_assertions.hpp"
#include "lifecycle_options.hpp"
#include "lotto_model.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

void expectEndOfInputHandBack(PtySession& session, const console::TextScreen& lastPainted) {
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(terminalGivenBack(session));
    EXPECT_TRUE(endsWithHandBack(session.output(), terminalStrings(), lastPainted.cursorRow(),
                                 lastPainted.cursorColumn()));
    EXPECT_FALSE(succeeded(promptTurning()(session.screen())))
        << "the prompt turned after the input ended";
    EXPECT_TRUE(session.screen().cursorVisible());
}

// The first poll finds the end of the file; cycle 1 stays as painted.
TEST(RedirectedEnd, EmptyInputFileEndsAtTheFirstPoll) {
    TemporaryFile input("stdin");
    auto options = onUserTerminal();
    options.stdinFile = input.path();
    PtySession session(options);
    LottoModel model(frozenReading);  // for where painting leaves the cursor
    expectEndOfInputHandBack(session, model.nextCycle());
    EXPECT_TRUE(succeeded(frameIn(9, 1)(session.screen()))) << session.screen().dump();
}

// A "y" from the pipe starts cycle 2; the pipe's end ends the run there.
TEST(RedirectedEnd, InputPipeEndsWhenClosed) {
    auto options = onUserTerminal();
    options.stdinPipe = true;
    PtySession session(options);
    LottoModel model(frozenReading);
    model.nextCycle();
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    session.writeStdin("y");
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(10, 2))));
    session.closeStdin();
    expectEndOfInputHandBack(session, model.nextCycle());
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
    EXPECT_TRUE(endsWithHandBack(session.output(), terminalStrings(), 1, 1));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

}  // namespace
}  // namespace e2e

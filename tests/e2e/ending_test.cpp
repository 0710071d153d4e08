// How the answer at the prompt ends the run, or does not.
#include <gtest/gtest.h>

#include <string>

#include "check_assertions.hpp"
#include "key_press.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

struct Key {
    const char* name;
    KeyPress pressed;  // the bytes as an xterm sends them, or the key
};

std::string nameOf(const ::testing::TestParamInfo<Key>& info) {
    return info.param.name;
}

// The end of a run: the grid cleared in light grey on black, the cursor
// shown at the top-left corner, the colours handed back as the terminal's
// own, exit status 0.
void expectCleanEnd(PtySession& session) {
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    const auto& screen = session.screen();
    EXPECT_TRUE(succeeded(gridCleared()(screen)));
    EXPECT_TRUE(screen.cursorVisible()) << "the cursor was left hidden";
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_TRUE(screen.penIsReset()) << "colours or attributes left set";
}

class EndingKey : public ::testing::TestWithParam<Key> {};

TEST_P(EndingKey, ClearsTheScreenAndEnds) {
    PtySession session(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    press(session, GetParam().pressed);
    expectCleanEnd(session);
}

// Every answer but "Y" ends the run; Ctrl+C and Ctrl+Z are ordinary answers,
// not signals. A lone Escape ends it once the escape delay has passed.
INSTANTIATE_TEST_SUITE_P(
    Ending, EndingKey,
    ::testing::Values(Key{"n", {"n"}}, Key{"N", {"N"}}, Key{"Enter", {"\r"}},
                      Key{"Escape", {"\x1b"}}, Key{"Space", {" "}}, Key{"F1", {"\x1bOP"}},
                      Key{"Up", {"", VTERM_KEY_UP}}, Key{"Delete", {"", VTERM_KEY_DEL}},
                      Key{"CtrlC", {"\x03"}}, Key{"CtrlZ", {"\x1a"}}, Key{"Q", {"q"}},
                      // Forms sent beside the entry's own.
                      Key{"HomeAsPuTTY", {"\x1b[1~"}}, Key{"EndAsRxvt", {"\x1b[8~"}},
                      Key{"F1AsPuTTY", {"\x1b[11~"}}, Key{"CtrlF5AsPuTTY", {"\x1b[15;5~"}}),
    nameOf);

// Where characters do not come UTF-8 encoded, every byte beyond ASCII is a
// character, and ends the run as any other.
class EightBitKey : public ::testing::TestWithParam<Key> {};

TEST_P(EightBitKey, EndsTheRunWithoutUtf8) {
    auto options = lottoOptions();
    options.set("LANG", "C").set("LC_ALL", "C");
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    press(session, GetParam().pressed);
    expectCleanEnd(session);
}

INSTANTIATE_TEST_SUITE_P(Ending, EightBitKey,
                         ::testing::Values(Key{"EAcute", {"\xe9"}}, Key{"UGrave", {"\xf9"}},
                                           Key{"Eth", {"\xf0"}}),
                         nameOf);

class DiscardedKey : public ::testing::TestWithParam<Key> {};

// A key the program discards neither ends the run nor counts as an answer:
// the prompt goes on turning and a following "y" still starts cycle 2.
TEST_P(DiscardedKey, LeavesThePromptWaiting) {
    PtySession session(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    press(session, GetParam().pressed);
    // Two more steps of the prompt: the program has polled since the key
    // arrived.
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(succeeded(session.waitFor(allOf(
            {frameIn(9, 1), promptDiffersFrom(promptShown(session.screen())), promptTurning()}))));
    }
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(10, 2), promptTurning()}))));
    session.send("n");
    expectCleanEnd(session);
}

INSTANTIATE_TEST_SUITE_P(Ending, DiscardedKey,
                         ::testing::Values(Key{"AltEnter", {"\x1b\r"}},
                                           Key{"CtrlUp", {"\x1b[1;5A"}}),
                         nameOf);

// A key typed while the first cycle is still being painted is the answer
// at the first poll.
TEST(Ending, KeyTypedDuringPaintingIsTheAnswer) {
    PtySession session(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(frameIn(9, 1))));
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(10, 2), promptTurning()}))));
    session.send("n");
    expectCleanEnd(session);
}

}  // namespace
}  // namespace e2e

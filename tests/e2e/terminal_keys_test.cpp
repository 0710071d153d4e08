// Keys as different terminals send them, read by the program through the
// terminal's terminfo entry. Which sequences mean which key is the key
// decoder's own business and tested there; these cases make sure the real
// program, in each terminal and in the modes it sets, takes a key without a
// character as an answer that ends the run, and a key the PC keyboard has no
// code for as nothing.
#include <gtest/gtest.h>

#include <string>

#include "check_assertions.hpp"
#include "key_press.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

struct TerminalKey {
    const char* name;
    const char* terminalType;
    bool endsTheRun;
    // The bytes the terminal sends, or the key as the emulator encodes it.
    KeyPress pressed;
};

class KeyOnTerminal : public ::testing::TestWithParam<TerminalKey> {};

TEST_P(KeyOnTerminal, EndsTheRunOrIsDiscarded) {
    const auto& key = GetParam();
    auto options = lottoOptions();
    options.set("TERM", key.terminalType);
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(9, 1), promptTurning()}))));
    press(session, key.pressed);

    if (!key.endsTheRun) {
        // Two more steps of the prompt: the program has polled since the key
        // came, and a "y" after it is still the answer.
        for (int step = 0; step < 2; ++step) {
            ASSERT_TRUE(succeeded(session.waitFor(
                allOf({frameIn(9, 1), promptDiffersFrom(promptShown(session.screen())),
                       promptTurning()}))));
        }
        session.send("y");
        ASSERT_TRUE(succeeded(session.waitFor(allOf({frameIn(10, 2), promptTurning()}))));
        session.send("n");
    }
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

// xterm sends the cursor keys as ESC [ A or, in the cursor mode its keypad
// transmit sets, ESC O A; rxvt marks Ctrl on a cursor key by a lower-case
// final byte and leaves the cursor mode alone; the Linux console has no
// keypad transmit and its own function keys.
INSTANTIATE_TEST_SUITE_P(
    TerminalKeys, KeyOnTerminal,
    ::testing::Values(
        TerminalKey{"xterm_Up_NormalCursorMode", "xterm-256color", true, {"\x1b[A"}},
        TerminalKey{"xterm_Up_ApplicationCursorMode", "xterm-256color", true, {"\x1bOA"}},
        TerminalKey{"xterm_CtrlUp", "xterm-256color", false, {"", VTERM_KEY_UP, VTERM_MOD_CTRL}},
        TerminalKey{
            "xterm_AltEnter", "xterm-256color", false, {"", VTERM_KEY_ENTER, VTERM_MOD_ALT}},
        TerminalKey{"rxvt_Up", "rxvt-unicode-256color", true, {"", VTERM_KEY_UP}},
        TerminalKey{"rxvt_CtrlLeft", "rxvt-unicode-256color", true, {"\x1bOd"}},
        TerminalKey{"rxvt_ShiftF3", "rxvt-unicode-256color", true, {"\x1b[25~"}},
        TerminalKey{"rxvt_CtrlF3", "rxvt-unicode-256color", true, {"\x1b[13^"}},
        TerminalKey{"rxvt_CtrlUp", "rxvt-unicode-256color", false, {"\x1bOa"}},
        TerminalKey{"rxvt_ShiftDown", "rxvt-unicode-256color", false, {"\x1b[b"}},
        TerminalKey{"linux_F1", "linux", true, {"\x1b[[A"}},
        TerminalKey{"linux_Up", "linux", true, {"", VTERM_KEY_UP}},
        TerminalKey{"tmux_CtrlUp", "tmux-256color", false, {"\x1b[1;5A"}},
        TerminalKey{"screen_F1", "screen-256color", true, {"\x1bOP"}}),
    [](const ::testing::TestParamInfo<TerminalKey>& param) {
        return std::string(param.param.name);
    });

// The keypad in the application mode keypad transmit sets sends the same
// codes on every terminal, whether the entry lists them or not (tmux's and
// screen's list none, not even Enter): each key is its character, so any of
// them ends the run as "n" would; with Ctrl it is nothing.
INSTANTIATE_TEST_SUITE_P(
    ApplicationKeypad, KeyOnTerminal,
    ::testing::Values(TerminalKey{"xterm_KeypadPlus", "xterm-256color", true, {"\x1bOk"}},
                      TerminalKey{"xterm_Keypad7", "xterm-256color", true, {"", VTERM_KEY_KP_7}},
                      TerminalKey{"xterm_CtrlKeypadPlus", "xterm-256color", false, {"\x1bO5k"}},
                      TerminalKey{"tmux_KeypadEnter", "tmux-256color", true, {"\x1bOM"}},
                      TerminalKey{"tmux_Keypad5", "tmux-256color", true, {"\x1bOu"}},
                      TerminalKey{
                          "screen_KeypadEnter", "screen-256color", true, {"", VTERM_KEY_KP_ENTER}},
                      TerminalKey{"screen_KeypadPlus", "screen-256color", true, {"\x1bOk"}},
                      TerminalKey{"screen_CtrlKeypadEnter",
                                  "screen-256color",
                                  false,
                                  {"", VTERM_KEY_KP_ENTER, VTERM_MOD_CTRL}}),
    [](const ::testing::TestParamInfo<TerminalKey>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace e2e

#pragma once

#include <vterm_keycodes.h>

#include "pty_session.hpp"

namespace e2e {

// A key pressed at the terminal: the bytes given, as a terminal sends them,
// or, where there are none, the key as the emulator encodes it in the modes
// the program has set (keypad transmit, the cursor key mode).
struct KeyPress {
    const char* bytes = "";
    VTermKey key = VTERM_KEY_NONE;
    VTermModifier modifiers = VTERM_MOD_NONE;
};

void press(PtySession& session, const KeyPress& key);

}  // namespace e2e

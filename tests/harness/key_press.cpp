/*
 * Plays a key press into a session; non-empty literal bytes win over the key code.
 */
#include "key_press.hpp"

namespace e2e {

void press(PtySession& session, const KeyPress& key) {
    if (*key.bytes != '\0') {
        session.send(key.bytes);
    } else {
        session.pressKey(key.key, key.modifiers);
    }
}

}  // namespace e2e

#pragma once

#include <vector>

#include "keys/key_table.hpp"

namespace console {

// The forms terminals send for Home, End and F1 to F5 beside what their
// entry lists: PuTTY, screen and tmux behind an xterm entry send Home and
// End as ESC [ 1 ~ and ESC [ 4 ~, rxvt as ESC [ 7 ~ and ESC [ 8 ~, others
// as ESC [ H and ESC [ F or ESC O H and ESC O F; PuTTY and rxvt send F1 to
// F5 as ESC [ 11 ~ to ESC [ 15 ~. Bound after the entry's own keys, so that
// the entry's meaning of a sequence wins.
std::vector<KeyBinding> commonKeyForms();

}  // namespace console

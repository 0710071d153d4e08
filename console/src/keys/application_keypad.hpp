#pragma once

#include <vector>

#include "keys/key_table.hpp"

namespace console {

// The codes the keypad's keys send in application mode (which the program
// sets with keypad transmit), bound to the characters on the keys. Terminals
// send them the same way whatever their entry lists: tmux's and screen's
// list none of them, not even Enter.
std::vector<KeyBinding> applicationKeypadBindings();

}  // namespace console

#pragma once

#include <optional>
#include <string_view>

#include "console/keyboard.hpp"

namespace console {

class KeyTable;

// The key an unbound sequence stands for when it is one of the forms xterm
// and the terminals that copy it send for a bound cursor, editing or
// function key with Shift, Alt or Ctrl, or in the cursor key mode the entry
// does not list, or for a key of the application keypad with a modifier.
// Entries list few of these forms, or none (screen, tmux), while the
// terminal outside passes them on. Nothing if it is none of them.
std::optional<KeyText> modifiedFormKey(std::string_view sequence, const KeyTable& table);

}  // namespace console

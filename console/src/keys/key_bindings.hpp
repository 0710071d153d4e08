#pragma once

#include <functional>
#include <string>
#include <vector>

#include "keys/key_table.hpp"

namespace console {

class Terminfo;

// The bindings for the terminal `entry` describes.
std::vector<KeyBinding> keyBindingsFor(const Terminfo& entry);

// The same from any description: lookup(name) returns
// the string capability `name` (for instance "kf1" or the extended "kUP5"),
// or an empty string when the terminal lacks it.
std::vector<KeyBinding> keyBindingsFromTerminfo(
    const std::function<std::string(const char* name)>& lookup);

}  // namespace console

#pragma once

#include <string>
#include <vector>

#include "key_decoder.hpp"

namespace fuzzing {

// The terminals whose real terminfo key bindings the decoder is fuzzed with.
const std::vector<std::string>& fuzzedTerminals();

// The bindings of fuzzedTerminals()[index], read once; empty when the entry
// is not installed.
const std::vector<console::KeyBinding>& bindingsOf(std::size_t index);

}  // namespace fuzzing

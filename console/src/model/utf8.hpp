#pragma once

#include <string>

namespace console {

// The UTF-8 bytes of one character.
std::string encodeUtf8(char32_t character);

}  // namespace console

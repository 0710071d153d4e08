#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The Unicode character each code page 437 byte shows.
char32_t cp437ToUnicode(std::uint8_t glyph);
// The code page 437 byte for a Unicode character, if it has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

}  // namespace console

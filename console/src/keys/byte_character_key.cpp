// A byte beyond ASCII where characters do not arrive UTF-8 encoded: one
// byte of an eight-bit character set, read as ISO 8859-1, the most common.
#include <cstdint>

#include "keys/key_codes.hpp"
#include "keys/key_step.hpp"
#include "model/cp437.hpp"

namespace console {

KeyStep byteCharacterKey(unsigned char byte) {
    const auto glyph = unicodeToCp437(static_cast<char32_t>(byte));
    // The PC keyboard reserves 0, 224, 240 and 253; a character without a
    // form of its own is still a character, so that it acts as one.
    const bool usable = glyph && *glyph != 0 && *glyph != 224 && *glyph != 240 && *glyph != 253;
    return takeKey(1, keys::character(usable ? static_cast<char>(*glyph) : '?'));
}

}  // namespace console

// A character beyond ASCII: UTF-8 decoded, then its code page 437 byte.

#include <cstdint>

#include "keys/key_codes.hpp"
#include "keys/key_step.hpp"
#include "model/cp437.hpp"

namespace console {

namespace {

// The PC keyboard reserves these codes; they never arrive as characters.
bool isReservedCode(std::uint8_t code) {
    return code == 0 || code == 224 || code == 240 || code == 253;
}

}  // namespace

KeyStep utf8CharacterKey(std::string_view in, const KeyInput& input) {
    const auto lead = static_cast<unsigned char>(in[0]);
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = 0x80;  // range of the next continuation byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return takeKey(1, keys::discarded());
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= in.size()) {
            return input.idle ? takeKey(in.size(), keys::discarded()) : incompleteKey();
        }
        const auto next = static_cast<unsigned char>(in[i]);
        if (next < low || next > high) {
            return takeKey(i, keys::discarded());  // the byte that broke it starts the next key
        }
        value = (value << 6) | (next & 0x3FU);
        low = 0x80;
        high = 0xBF;
    }
    const auto glyph = unicodeToCp437(value);
    if (!glyph || isReservedCode(*glyph)) {
        return takeKey(length, keys::discarded());
    }
    return takeKey(length, keys::character(static_cast<char>(*glyph)));
}

}  // namespace console

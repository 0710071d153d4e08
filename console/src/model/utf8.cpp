/*
 * Chooses one to four bytes by the character's size: a lead byte that tells the length, then six
 * bits per byte, highest first.
 */
#include "model/utf8.hpp"

namespace console {

std::string encodeUtf8(char32_t character) {
    std::string bytes;
    if (character < 0x80) {
        // Zero too becomes one byte, so the result is never empty.
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        // U+2588 gives E2 96 88: 2, then 0x16, then 8.
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return bytes;
}

}  // namespace console

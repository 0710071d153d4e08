#pragma once

// The PC keyboard's codes for keys without a character, and how Shift, Ctrl
// and Alt change them. Shared by the terminfo bindings and the key decoder.

#include <cstdint>
#include <string>

#include "console/keyboard.hpp"

namespace console::keys {

// Modifier bits, numbered as in the terminals' modifier parameter (which is
// one more than this value): Shift 1, Alt 2, Ctrl 4.
using Modifiers = unsigned;
inline constexpr Modifiers shift = 1;
inline constexpr Modifiers alt = 2;
inline constexpr Modifiers ctrl = 4;
inline constexpr Modifiers allModifiers = shift | alt | ctrl;

inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t ctrl2 = 3;

inline constexpr char enter = 13;
inline constexpr char escape = 27;
inline constexpr char backspace = 8;
inline constexpr char deleteCharacter = 127;  // what most terminals send for Backspace

// The two introducers of the sequences terminals send for keys (ECMA-48):
// ESC [ starts a control sequence, ESC O a single shift 3.
inline constexpr char controlSequence = '[';
inline constexpr char singleShift3 = 'O';

// Byte classes of a control sequence: parameters, then intermediates, then
// one final byte.
inline constexpr bool isParameterByte(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
inline constexpr bool isIntermediateByte(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
inline constexpr bool isFinalByte(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

// The key text of a key without a character.
inline KeyText extended(std::uint8_t code) {
    KeyText text(2, '\0');
    text[1] = static_cast<char>(code);
    return text;
}

// Whether `key` is a key without a character.
inline bool isExtended(const KeyText& key) {
    return key.size() == 2 && key[0] == '\0';
}

inline KeyText character(char byte) {
    return KeyText(1, byte);
}

// The key that a recognised key press yields nothing for.
inline KeyText discarded() {
    return {};
}

// Function key n, 1 to 12.
inline KeyText functionKey(int n) {
    return extended(static_cast<std::uint8_t>(n <= 10 ? 58 + n : 122 + n));
}

// The key text of `plain` pressed with `mods`. Only the combinations the PC
// keyboard has a code for survive; every other one is discarded.
inline KeyText withModifiers(const KeyText& plain, Modifiers mods) {
    if (mods == 0) {
        return plain;
    }
    if (!isExtended(plain)) {
        return discarded();
    }
    const auto code = static_cast<std::uint8_t>(plain[1]);
    const bool f1ToF10 = code >= 59 && code <= 68;
    const bool f11OrF12 = code == 133 || code == 134;
    if (f1ToF10 || f11OrF12) {
        // How far the Shift, Ctrl and Alt codes lie from the plain key's code.
        const int offset = mods == shift  ? (f1ToF10 ? 25 : 2)
                           : mods == ctrl ? (f1ToF10 ? 35 : 4)
                           : mods == alt  ? (f1ToF10 ? 45 : 6)
                                          : 0;
        return offset == 0 ? discarded() : extended(static_cast<std::uint8_t>(code + offset));
    }
    if (mods == ctrl) {
        switch (code) {
        case left:
            return extended(115);
        case right:
            return extended(116);
        case end:
            return extended(117);
        case pageDown:
            return extended(118);
        case home:
            return extended(119);
        case pageUp:
            return extended(132);
        default:
            break;
        }
    }
    return discarded();
}

}  // namespace console::keys

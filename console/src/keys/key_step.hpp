#pragma once

// The steps that read one key press from the front of the input. Each takes
// the bytes held (never empty) and says how many of them make the key and
// which key it is, or that they may still grow into a longer key.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "console/keyboard.hpp"

namespace console {

class KeyTable;

// What the bytes at the front of the input amount to.
struct KeyStep {
    bool complete = false;  // false: the bytes may still grow into a longer key
    std::size_t length = 0;
    KeyText key;
};

inline KeyStep incompleteKey() {
    return {};
}
inline KeyStep takeKey(std::size_t length, KeyText key) {
    return {true, length, std::move(key)};
}

// What every step may need to know.
struct KeyInput {
    const KeyTable& table;
    bool utf8;  // characters beyond ASCII arrive UTF-8 encoded
    bool idle;  // no more bytes are coming for now
};

// The longest bound sequence, or nothing if no bound sequence starts `in`.
std::optional<KeyStep> boundSequenceKey(std::string_view in, const KeyInput& input);

// A bound sequence or, if none starts `in`, an ESC [ or ESC O sequence;
// nothing if `in` starts with neither.
std::optional<KeyStep> sequenceKey(std::string_view in, const KeyInput& input);

// in: ESC followed by [ or O, and no bound sequence. A control sequence or
// single shift 3 is taken whole.
KeyStep controlSequenceKey(std::string_view in, const KeyInput& input);

// in: ESC and no bound sequence. The Escape key, or Alt with a key.
KeyStep altKey(std::string_view in, const KeyInput& input);

// ESC and one byte that does not start a sequence: Alt with that key.
KeyStep altWith(unsigned char byte);

// in: a byte beyond ASCII, read as UTF-8.
KeyStep utf8CharacterKey(std::string_view in, const KeyInput& input);

// A byte beyond ASCII where characters are not UTF-8 encoded: the
// character it stands for in ISO 8859-1, in code page 437 where that has
// it, otherwise a question mark.
KeyStep byteCharacterKey(unsigned char byte);

}  // namespace console

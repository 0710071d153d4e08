// Escape in front of a key: terminals send Alt with a key this way. xterm
// and most others put ESC before the key's character; rxvt puts it before
// the key's whole sequence, so that ESC ESC starts Alt with a key without a
// character.

#include <array>
#include <cstdint>
#include <optional>

#include "keys/key_codes.hpp"
#include "keys/key_step.hpp"

namespace console {

namespace {

// Alt with a letter, digit, minus or equals: the code of the key's place on
// the keyboard.
std::optional<std::uint8_t> altKeyCode(unsigned char byte) {
    struct Row {
        std::string_view keys;
        std::uint8_t firstCode;
    };
    static constexpr std::array<Row, 4> rows{{
        {"qwertyuiop", 16},
        {"asdfghjkl", 30},
        {"zxcvbnm", 44},
        {"1234567890-=", 120},
    }};
    const char key =
        byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
    for (const Row& row : rows) {
        const std::size_t at = row.keys.find(key);
        if (at != std::string_view::npos) {
            return static_cast<std::uint8_t>(row.firstCode + at);
        }
    }
    return std::nullopt;
}

// in: ESC ESC. Alt with the key whose sequence follows the first ESC, or
// Alt+Escape.
KeyStep altSequenceKey(std::string_view in, const KeyInput& input) {
    const std::string_view inner = in.substr(1);
    if (inner.size() == 1) {
        return input.idle ? takeKey(2, keys::discarded()) : incompleteKey();
    }
    const std::optional<KeyStep> key = sequenceKey(inner, input);
    if (!key) {
        return takeKey(2, keys::discarded());
    }
    if (!key->complete) {
        return *key;
    }
    return takeKey(1 + key->length, keys::withModifiers(key->key, keys::alt));
}

}  // namespace

KeyStep altWith(unsigned char byte) {
    const auto code = altKeyCode(byte);
    return takeKey(2, code ? keys::extended(*code) : keys::discarded());
}

KeyStep altKey(std::string_view in, const KeyInput& input) {
    if (in.size() == 1) {
        return input.idle ? takeKey(1, keys::character(keys::escape)) : incompleteKey();
    }
    const auto second = static_cast<unsigned char>(in[1]);
    if (second == keys::escape) {
        return altSequenceKey(in, input);
    }
    if (second >= 0x80 && input.utf8) {  // Alt with a character beyond ASCII
        const KeyStep inner = utf8CharacterKey(in.substr(1), input);
        return inner.complete ? takeKey(1 + inner.length, keys::discarded()) : inner;
    }
    return altWith(second);
}

}  // namespace console

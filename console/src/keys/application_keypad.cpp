/*
 * Builds key bindings from a fixed table by joining ESC, single shift 3 and a row's final byte, so
 * that {'p', '0'} makes ESC O p give the character 0.
 */
#include "keys/application_keypad.hpp"

#include <array>

#include "keys/key_codes.hpp"

namespace console {

namespace {

// Each key sends single shift 3 and one byte.
struct KeypadKey {
    char finalByte;
    char character;
};

// The size must follow the rows: with one row fewer, a zero-filled entry would be bound too.
constexpr std::array<KeypadKey, 18> keypadKeys{{
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'j', '*'},
    {'k', '+'},
    {'l', ','},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'M', keys::enter},
    {'X', '='},
}};

}  // namespace

std::vector<KeyBinding> applicationKeypadBindings() {
    std::vector<KeyBinding> bindings;
    bindings.reserve(keypadKeys.size());
    for (const KeypadKey& key : keypadKeys) {
        bindings.push_back(
            {{keys::escape, keys::singleShift3, key.finalByte}, keys::character(key.character)});
    }
    return bindings;
}

}  // namespace console

#include "keys/modified_key_forms.hpp"

#include <array>
#include <span>

#include "keys/key_codes.hpp"
#include "keys/key_forms.hpp"
#include "keys/key_table.hpp"

namespace console {

namespace {

// In the order of preference: ESC [ 1 ; 5 D is Ctrl with ESC [ 1 D if the
// entry binds that, else with ESC [ D, else with ESC O D.
constexpr std::array<KeyForm, 7> xtermForms{{
    {"[#*", "[#;_*"},  // ESC [ 15 ; 2 ~ is Shift with ESC [ 15 ~ (F5)
    {"[*", "[1;_*"},   // ESC [ 1 ; 5 D is Ctrl with ESC [ D or ESC O D (Left)
    {"O*", "[1;_*"},
    {"[*", "O_*"},  // ESC O 2 P is Shift with ESC [ P or ESC O P (F1)
    {"O*", "O_*"},
    {"O*", "[*"},  // the two cursor key modes: ESC [ A for ESC O A and back
    {"[*", "O*"},
}};

// The keypad's keys with a modifier: xterm puts the modifier parameter after
// the O, others send a control sequence as with the cursor keys.
constexpr std::array<KeyForm, 3> keypadForms{{
    {"O*", "O_*"},  // ESC O 5 k is Ctrl with ESC O k (keypad +)
    {"O*", "O1;_*"},
    {"O*", "[1;_*"},
}};

// The key the keypad key `plain` gives with `mods`. The keypad's keys have
// one character each, so Shift leaves it alone; Ctrl and Alt with it make a
// key the PC keyboard has no code for, as they do with Enter.
KeyText modifiedKeypadKey(const KeyText& plain, keys::Modifiers mods) {
    return mods == keys::shift ? plain : keys::discarded();
}

// Keys with a character sent after single shift 3 are the keypad's.
bool isKeypadKey(const KeyText& plain) {
    return plain.size() == 1;
}

// Forms for one kind of key: which bound keys are of that kind and the key
// one of them gives with a modifier.
struct FormFamily {
    std::span<const KeyForm> forms;
    bool (*ofThisKind)(const KeyText& plain);
    KeyText (*modified)(const KeyText& plain, keys::Modifiers mods);
};

// In the order they are tried. Only keys without a character have xterm's
// modified forms with a meaning.
constexpr std::array<FormFamily, 2> families{{
    {xtermForms, keys::isExtended, keys::withModifiers},
    {keypadForms, isKeypadKey, modifiedKeypadKey},
}};

}  // namespace

std::optional<KeyText> modifiedFormKey(std::string_view sequence, const KeyTable& table) {
    for (const FormFamily& family : families) {
        for (const KeyForm& form : family.forms) {
            const std::optional<FormReading> reading = readThroughForm(form, sequence);
            if (!reading) {
                continue;
            }
            const KeyText* plain = table.find(reading->plain);
            if (plain != nullptr && family.ofThisKind(*plain)) {
                return family.modified(*plain, reading->mods);
            }
        }
    }
    return std::nullopt;
}

}  // namespace console

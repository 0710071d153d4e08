#include "modified_key_forms.hpp"

#include <array>

#include "key_codes.hpp"
#include "key_forms.hpp"
#include "key_table.hpp"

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

}  // namespace

std::optional<KeyText> modifiedFormKey(std::string_view sequence, const KeyTable& table) {
    for (const KeyForm& form : xtermForms) {
        const std::optional<FormReading> reading = readThroughForm(form, sequence);
        if (!reading) {
            continue;
        }
        // Only keys without a character have modified forms with a meaning.
        const KeyText* plain = table.find(reading->plain);
        if (plain != nullptr && keys::isExtended(*plain)) {
            return keys::withModifiers(*plain, reading->mods);
        }
    }
    return std::nullopt;
}

}  // namespace console

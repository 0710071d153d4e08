/*
 * Joins ESC [ or ESC O to short endings and pairs each result with its key, without consulting the
 * terminal's entry.
 */
#include "keys/common_key_forms.hpp"

#include <string>

#include "keys/key_codes.hpp"

namespace console {

std::vector<KeyBinding> commonKeyForms() {
    const std::string csi{keys::escape, keys::controlSequence};
    const std::string ss3{keys::escape, keys::singleShift3};
    std::vector<KeyBinding> forms;
    for (const char* home : {"1~", "7~", "H"}) {
        forms.push_back({csi + home, keys::extended(keys::home)});
    }
    forms.push_back({ss3 + "H", keys::extended(keys::home)});
    for (const char* end : {"4~", "8~", "F"}) {
        forms.push_back({csi + end, keys::extended(keys::end)});
    }
    forms.push_back({ss3 + "F", keys::extended(keys::end)});
    for (int n = 1; n <= 5; ++n) {
        // The offset of 10 gives 15 for n = 5 and stops fitting there: F6 is sent as 17.
        forms.push_back({csi + std::to_string(10 + n) + "~", keys::functionKey(n)});
    }
    return forms;
}

}  // namespace console

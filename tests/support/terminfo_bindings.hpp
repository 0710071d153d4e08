#pragma once

// The key bindings of real terminfo entries.

#include <map>
#include <string>
#include <vector>

#include "keys/key_bindings.hpp"
#include "terminfo/terminfo.hpp"

namespace testing_support {

// The entries the key tests run against; all are installed with ncurses.
inline const std::vector<std::string>& testedTerminals() {
    static const std::vector<std::string> names{"xterm-256color", "xterm", "screen-256color",
                                                "tmux-256color",  "linux", "rxvt-unicode-256color"};
    return names;
}

// The bindings for `term`, empty if the entry cannot be loaded.
inline const std::vector<console::KeyBinding>& terminfoBindings(const std::string& term) {
    static std::map<std::string, std::vector<console::KeyBinding>> loaded;
    const auto known = loaded.find(term);
    if (known != loaded.end()) {
        return known->second;
    }
    std::vector<console::KeyBinding> bindings;
    try {
        bindings = console::keyBindingsFor(console::Terminfo::load(term));
    } catch (const console::TerminfoUnavailable&) {
        // Not installed here: no bindings.
    }
    return loaded.emplace(term, std::move(bindings)).first->second;
}

}  // namespace testing_support

#pragma once

// The key bindings of a real terminfo entry, read through ncurses.

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "key_decoder.hpp"

// term.h defines short macros (lines, columns, tab ...): it comes last.
#include <term.h>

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
    const int devNull = open("/dev/null", O_RDWR);
    int error = 0;
    if (setupterm(term.c_str(), devNull, &error) == 0 && error == 1) {  // 0 is OK: found and usable
        bindings = console::keyBindingsFromTerminfo([](const char* name) {
            const char* value = tigetstr(name);
            const bool absent = value == nullptr || value == reinterpret_cast<char*>(-1);
            return absent ? std::string() : std::string(value);
        });
        del_curterm(cur_term);
    }
    if (devNull >= 0) {
        close(devNull);
    }
    return loaded.emplace(term, std::move(bindings)).first->second;
}

}  // namespace testing_support

#pragma once

#include <functional>
#include <string>

#include "pty_session.hpp"

namespace e2e {

// A shell script as the child, for tests of the harness itself.
inline SpawnOptions shell(const std::string& script) {
    SpawnOptions options;
    options.argv = {"/bin/sh", "-c", script};
    options.set("TERM", "xterm-256color").set("LC_ALL", "C.UTF-8");
    return options;
}

inline std::function<bool(const TerminalScreen&)> rowStartsWith(int row, const std::string& text) {
    return [row, text](const TerminalScreen& screen) {
        return screen.rowText(row).rfind(text, 0) == 0;
    };
}

}  // namespace e2e

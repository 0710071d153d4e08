#pragma once

#include "session/terminal_session.hpp"

namespace console {

// An exception that escapes where none may (a destructor, a noexcept
// function) ends the process through std::terminate: while the guard
// lives, the session's terminal is still handed back first.
class TerminateGuard {
public:
    explicit TerminateGuard(TerminalSession& session);
    ~TerminateGuard();
    TerminateGuard(const TerminateGuard&) = delete;
    TerminateGuard& operator=(const TerminateGuard&) = delete;
};

}  // namespace console

#include "session/terminate_guard.hpp"

#include <cstdlib>
#include <exception>

namespace console {

namespace {

// The session of this run, for the last resort below.
TerminalSession* runningSession = nullptr;

[[noreturn]] void handBackAndAbort() {
    if (runningSession != nullptr) {
        runningSession->handBack();
    }
    std::abort();
}

}  // namespace

TerminateGuard::TerminateGuard(TerminalSession& session) {
    runningSession = &session;
    std::set_terminate(handBackAndAbort);
}

TerminateGuard::~TerminateGuard() {
    runningSession = nullptr;
}

}  // namespace console

#include "terminfo/allocation_fault_guard.hpp"

#include <setjmp.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <new>

namespace console {

namespace {

constexpr std::array guardedSignals{SIGSEGV, SIGBUS};

sigjmp_buf guardJump;
volatile std::sig_atomic_t guardActive = 0;
std::array<struct sigaction, guardedSignals.size()> previousActions{};

extern "C" void onGuardedFault(int signal) {
    if (guardActive != 0 && errno == ENOMEM) {
        guardActive = 0;
        siglongjmp(guardJump, 1);  // NOLINT(cert-err52-cpp): out of a library that faulted
    }
    // Not a failed allocation: the fault strikes again with the action the
    // process had, once this returns.
    for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
        if (guardedSignals[i] == signal) {
            sigaction(signal, &previousActions[i], nullptr);
        }
    }
}

void setGuard() {
    struct sigaction action {};
    action.sa_handler = onGuardedFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
        sigaction(guardedSignals[i], &action, &previousActions[i]);
    }
}

void clearGuard() {
    for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
        sigaction(guardedSignals[i], &previousActions[i], nullptr);
    }
}

}  // namespace

void runGuardedAgainstAllocationFaults(const std::function<void()>& loading) {
    setGuard();
    // The signal mask is saved so that the jump out of the handler unblocks
    // the fault's signal again.
    if (sigsetjmp(guardJump, 1) != 0) {
        clearGuard();
        throw std::bad_alloc();
    }
    guardActive = 1;
    try {
        loading();
    } catch (...) {
        guardActive = 0;
        clearGuard();
        throw;
    }
    guardActive = 0;
    clearGuard();
}

}  // namespace console

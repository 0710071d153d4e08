#include "signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace console::signals {

namespace {

volatile std::sig_atomic_t terminateSignal = 0;
volatile std::sig_atomic_t suspendPending = 0;
volatile std::sig_atomic_t resumePending = 0;
volatile std::sig_atomic_t resizePending = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;

constexpr std::array terminating{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void wake() {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

extern "C" void onSignal(int signal) {
    switch (signal) {
    case SIGTSTP:
        suspendPending = 1;
        break;
    case SIGCONT:
        resumePending = 1;
        break;
    case SIGWINCH:
        resizePending = 1;
        break;
    default:
        if (terminateSignal == 0) {
            terminateSignal = signal;
        }
        break;
    }
    wake();
}

void drainWakePipe() {
    char bytes[64];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void setAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked read or write returns so the loop can look.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

// Made once, at the first need: the keyboards watch it from the start.
void makeWakePipe() {
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
}

}  // namespace

void install() {
    if (installed) {
        return;
    }
    makeWakePipe();
    for (const int signal : terminating) {
        // A signal ignored when the program started (nohup) stays ignored.
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_IGN) {
            setAction(signal, onSignal);
        }
    }
    setAction(SIGTSTP, onSignal);
    setAction(SIGCONT, onSignal);
    setAction(SIGWINCH, onSignal);
    installed = true;
}

void uninstall() {
    if (!installed) {
        return;
    }
    for (const int signal : terminating) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == onSignal) {
            setAction(signal, SIG_DFL);
        }
    }
    setAction(SIGTSTP, SIG_DFL);
    setAction(SIGCONT, SIG_DFL);
    setAction(SIGWINCH, SIG_DFL);
    installed = false;
}

int wakeDescriptor() {
    makeWakePipe();
    return wakePipe[0];
}

Event take(int& signal) {
    // The pipe only needs emptying when a handler has written to it: an
    // idle pass makes no system call here.
    const bool anyPending =
        terminateSignal != 0 || suspendPending != 0 || resumePending != 0 || resizePending != 0;
    if (anyPending && wakePipe[0] >= 0) {
        drainWakePipe();
    }
    if (terminateSignal != 0) {
        signal = terminateSignal;
        return Event::terminate;
    }
    if (suspendPending != 0) {
        suspendPending = 0;
        return Event::suspend;
    }
    if (resumePending != 0) {
        resumePending = 0;
        return Event::resume;
    }
    if (resizePending != 0) {
        resizePending = 0;
        return Event::resize;
    }
    return Event::none;
}

void dieBy(int signal) {
    setAction(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);  // only if the signal did not end the process
}

void stopForJobControl() {
    setAction(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // Running again: the continue signal has been delivered by now.
    setAction(SIGTSTP, onSignal);
    resumePending = 0;
}

}  // namespace console::signals

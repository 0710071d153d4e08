#include "session/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <span>

#include "tty/retry_interrupted.hpp"
#include "tty/system_call_failed.hpp"

namespace console::signals {

namespace {

volatile std::sig_atomic_t terminateSignal = 0;
volatile std::sig_atomic_t suspendPending = 0;
volatile std::sig_atomic_t resumePending = 0;
volatile std::sig_atomic_t resizePending = 0;
// A continue signal came after the last stop signal: that stop is off.
volatile std::sig_atomic_t continuedSinceStop = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;
void (*faultAction)() = nullptr;

// The signals whose default action ends the process and that come from
// outside: the main loop hands the terminal back and dies by them. The
// real-time ones too (their number is known only at run time).
constexpr std::array terminating{SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT};
// The ones that mean the program itself went wrong: there is no going back
// to the main loop, so the handler hands the terminal back itself.
constexpr std::array faults{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array jobControl{SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};

// The stop signal that asked for the stop under way: the process stops by
// it, as the shell expects.
volatile std::sig_atomic_t stopSignal = SIGTSTP;

// A fault from running out of stack needs a stack of its own.
alignas(16) std::array<char, std::size_t{64} * 1024> faultStack{};

void wake() {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

extern "C" void onSignal(int signal) {
    switch (signal) {
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
        stopSignal = signal;
        continuedSinceStop = 0;
        suspendPending = 1;
        break;
    case SIGCONT:
        continuedSinceStop = 1;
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

extern "C" void onFault(int signal) {
    if (faultAction != nullptr) {
        faultAction();
    }
    // SA_RESETHAND has put the default action back; once this returns, a
    // fault strikes again and a signal sent from outside is delivered again.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::raise(signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Until the pipe is empty: a read cut short by a signal is tried again, or
// the byte left behind would wake every later wait at once, a busy loop
// until some other signal came.
void drainWakePipe() {
    char bytes[64];
    // As many interruptions as retryInterrupted takes; EAGAIN is the pipe
    // found empty, the end.
    constexpr int interruptions = 100;
    for (int interrupted = 0; interrupted < interruptions;) {
        const ssize_t got = ::read(wakePipe[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) {
            ++interrupted;
        } else if (got <= 0) {
            return;
        }
    }
}

// False, errno set, when the action could not be set.
bool setAction(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    // One handler at a time, so that a stop and a continue are seen in the
    // order they came.
    sigemptyset(&action.sa_mask);
    if (handler == onSignal) {
        for (const int other : terminating) {
            sigaddset(&action.sa_mask, other);
        }
        for (int other = SIGRTMIN; other <= SIGRTMAX; ++other) {
            sigaddset(&action.sa_mask, other);
        }
        for (const int other : jobControl) {
            sigaddset(&action.sa_mask, other);
        }
    }
    // No SA_RESTART: a blocked read or write returns so the loop can look.
    action.sa_flags = flags;
    return retryInterrupted([&] { return sigaction(signal, &action, nullptr); }) == 0;
}

// The action `signal` has now; false, errno set, when it cannot be told.
bool currentAction(int signal, struct sigaction& current) {
    return retryInterrupted([&] { return sigaction(signal, nullptr, &current); }) == 0;
}

// Those real-time signals this run handles.
sigset_t realTimeTaken;

// The default action back for those of `signals` still handled by
// `handler`: one ignored at the start stays ignored, and a fault handler
// that ran has put the default back itself.
void defaultWhereHandledBy(std::span<const int> signals, void (*handler)(int)) {
    for (const int signal : signals) {
        struct sigaction current {};
        currentAction(signal, current);
        if (current.sa_handler == handler) {
            setAction(signal, SIG_DFL);
        }
    }
}

// Made once, at the first need: the keyboards watch it from the start.
void makeWakePipe() {
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
}

// Every handler of the run; false, errno set, at the first that cannot be
// installed.
bool installHandlers() {
    struct sigaction atStart {};
    // A signal ignored when the program started (nohup) stays ignored.
    for (const int signal : terminating) {
        if (!currentAction(signal, atStart)) {
            return false;
        }
        if (atStart.sa_handler != SIG_IGN && !setAction(signal, onSignal)) {
            return false;
        }
    }
    // A real-time signal is the program's to take only where it still has
    // its default action: one handled already at the start belongs to
    // whoever handles it (a preloaded library, the C library's own).
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        if (!currentAction(signal, atStart)) {
            return false;
        }
        if ((atStart.sa_flags & SA_SIGINFO) == 0 && atStart.sa_handler == SIG_DFL) {
            sigaddset(&realTimeTaken, signal);
            if (!setAction(signal, onSignal)) {
                return false;
            }
        }
    }
    stack_t stack{};
    stack.ss_sp = faultStack.data();
    stack.ss_size = faultStack.size();
    sigaltstack(&stack, nullptr);
    for (const int signal : faults) {
        if (!currentAction(signal, atStart)) {
            return false;
        }
        if (atStart.sa_handler != SIG_IGN &&
            !setAction(signal, onFault, static_cast<int>(SA_RESETHAND | SA_ONSTACK))) {
            return false;
        }
    }
    for (const int signal : jobControl) {
        // A background stop ignored at the start (SIGTTOU, so that writes
        // from the background go through) stays ignored.
        const bool backgroundStop = signal == SIGTTIN || signal == SIGTTOU;
        if (backgroundStop && !currentAction(signal, atStart)) {
            return false;
        }
        if ((!backgroundStop || atStart.sa_handler != SIG_IGN) && !setAction(signal, onSignal)) {
            return false;
        }
    }
    // A closed pipe or socket is an error where it is written to.
    return setAction(SIGPIPE, SIG_IGN);
}

}  // namespace

void install() {
    if (installed) {
        return;
    }
    makeWakePipe();
    sigemptyset(&realTimeTaken);
    // Set first, so that uninstall undoes what was done when a step fails:
    // a run whose signals would not hand the terminal back does not start.
    installed = true;
    if (!installHandlers()) {
        const int error = errno;
        uninstall();
        throw SystemCallFailed("cannot handle signals", error);
    }
}

void uninstall() {
    if (!installed) {
        return;
    }
    defaultWhereHandledBy(terminating, onSignal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        if (sigismember(&realTimeTaken, signal) != 0) {
            setAction(signal, SIG_DFL);
        }
    }
    defaultWhereHandledBy(faults, onFault);
    defaultWhereHandledBy(jobControl, onSignal);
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

void setFaultAction(void (*action)()) {
    faultAction = action;
}

void stopForJobControl() {
    // A continue signal that came after the stop signal cancels the stop.
    // One the kernel has taken but not yet handed to the handler would be
    // dropped by the stop (raising a stop signal discards a pending
    // continue), and handing a signal over can take a while on a busy or
    // virtual machine: so the continue signal is held back here and looked
    // for among the pending ones as well as in the handler's flag. What is
    // left is the moment between that look and the stop; a continue signal
    // sent once the stop is raised cancels it in the kernel.
    sigset_t continueSignal;
    sigemptyset(&continueSignal);
    sigaddset(&continueSignal, SIGCONT);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &continueSignal, &before);
    const pid_t self = ::getpid();
    const int stop = stopSignal;
    // The hand-back's own writes from the background may have asked for a
    // stop again: this one covers it.
    suspendPending = 0;
    setAction(stop, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    if (continuedSinceStop == 0 && sigismember(&pending, SIGCONT) == 0) {
        ::kill(self, stop);
    }
    setAction(stop, onSignal);
    // A continue signal held back is handled now.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // Running again. The caller resumes at once: the continue signal's flag
    // and its byte in the pipe are taken now, or every later wait would end
    // at once.
    resumePending = 0;
    drainWakePipe();
}

}  // namespace console::signals

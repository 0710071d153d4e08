#pragma once

#include <stdexcept>
#include <string>

namespace console {

// A signal asked the process to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT and
// the others whose default action ends the process): the terminal is handed
// back and the process ends by that signal.
class TerminationRequested : public std::runtime_error {
public:
    explicit TerminationRequested(int signal)
        : std::runtime_error("terminated by signal " + std::to_string(signal)), signal_(signal) {}
    int signal() const noexcept { return signal_; }

private:
    int signal_;
};

// The terminal went away under the program (hang-up): nothing more can be
// shown or read.
class TerminalGone : public std::runtime_error {
public:
    TerminalGone() : std::runtime_error("the terminal went away") {}
};

// What the signal handlers noticed. The handlers only set flags and wake
// the main loop through a pipe; all the work happens on the program's own
// thread when it asks.
namespace signals {

enum class Event { none, terminate, suspend, resume, resize };

// Installs the handlers (once). Throws SystemCallFailed, with none of them
// left installed, when one cannot be.
void install();
// Puts the default actions back.
void uninstall();
// The file descriptor that becomes readable when a signal has come; poll
// it next to the terminal.
int wakeDescriptor();
// Takes the most urgent pending event; `signal` is set for terminate.
Event take(int& signal);
// Ends the process by `signal` with its default action, as if the handler
// had never been there.
[[noreturn]] void dieBy(int signal);
// Stops the process as job control asks (SIGTSTP's default action) and
// returns when it is continued; returns at once when a continue signal has
// come since the stop signal.
void stopForJobControl();
// What a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS)
// does before the process dies by it: an async-signal-safe function.
void setFaultAction(void (*action)());

}  // namespace signals

}  // namespace console

#pragma once

#include <sys/types.h>

#include "pty_session.hpp"

namespace bench {

// A pidfd of a running child, closed with this object. It tells of the
// child's end whoever reaps it.
class ProcessWatch {
public:
    explicit ProcessWatch(pid_t pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // Whether the child has ended, waiting up to the timeout for it.
    bool ended(int timeoutMilliseconds = 0) const;

private:
    int fd_;
};

// A screen condition that holds once the watched program has ended. Once its
// cursor shows again the program has handed the terminal back and is on its
// way out, and the condition waits for the end right there: the session may
// give up as soon as the program closes the terminal, which it does a moment
// before it is gone. For a program that hides the cursor while it runs.
e2e::ScreenCondition programEnded(const ProcessWatch& watch);

// CPU time a running process has used so far, in seconds: the scheduler's
// nanosecond count where the kernel shows it, utime + stime (clock ticks)
// otherwise.
struct CpuReading {
    double seconds = 0.0;
    bool nanosecondClock = false;
};
CpuReading cpuTimeOf(pid_t pid);

}  // namespace bench

/*
 * Watches a child process from outside, for its end and for the CPU time it has used. ProcessWatch
 * holds a pidfd, which poll reports readable once the process ends, and programEnded wraps that
 * test as a screen condition. cpuTimeOf stands apart and reads /proc, so the process must still be
 * there.
 */
#include "child_process.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace bench {

ProcessWatch::ProcessWatch(pid_t pid) : fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {
    if (fd_ < 0) {
        throw std::runtime_error("pidfd_open failed");
    }
}

ProcessWatch::~ProcessWatch() {
    ::close(fd_);
}

bool ProcessWatch::ended(int timeoutMilliseconds) const {
    pollfd ready{fd_, POLLIN, 0};
    int count = 0;
    // A signal that interrupts poll starts the wait over with the full timeout, so the whole wait
    // can run longer.
    do {
        count = ::poll(&ready, 1, timeoutMilliseconds);
    } while (count < 0 && errno == EINTR);
    // Zero (timed out) and a negative count (poll failed) both read as not ended.
    return count > 0;
}

// The condition holds a reference, so the watch must outlive it.
e2e::ScreenCondition programEnded(const ProcessWatch& watch) {
    return [&watch](const e2e::TerminalScreen& screen) -> e2e::CheckResult {
        constexpr int leaving = 5000;
        if (watch.ended(screen.cursorVisible() ? leaving : 0)) {
            return e2e::CheckResult::success();
        }
        return e2e::CheckResult::failure() << "the program is still running";
    };
}

CpuReading cpuTimeOf(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream schedstat(base + "/schedstat");
    unsigned long long runNanoseconds = 0;
    if (schedstat >> runNanoseconds) {
        return {static_cast<double>(runNanoseconds) / 1e9, true};
    }
    std::ifstream statFile(base + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    // The command name, in parentheses, may hold spaces: count from after it.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        throw std::runtime_error("cannot read " + base + "/stat");
    }
    // Skips the parenthesis and the space after it, so the first word read is field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // Fields 3..13 (state .. cmajflt), then utime and stime.
    for (int skip = 3; skip <= 13; ++skip) {
        fields >> field;
    }
    unsigned long long userTicks = 0;
    unsigned long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    // For example, 250 ticks at 100 a second give 2.5 seconds.
    return {static_cast<double>(userTicks + systemTicks) / ticksPerSecond, false};
}

}  // namespace bench

#include "slow_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bench {

SlowLine::SlowLine(const e2e::SpawnOptions& options, int bytesPerSecond)
    : screen_(options.rows, options.columns), bytesPerSecond_(bytesPerSecond) {
    auto argvStrings = options.argv;
    auto envStrings = e2e::environmentFor(options);
    auto argv = e2e::pointersTo(argvStrings);
    auto envp = e2e::pointersTo(envStrings);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(master_);
        if (login_tty(slave) != 0) {
            _exit(126);
        }
        e2e::resetSignalsForExec();
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

SlowLine::~SlowLine() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(master_);
}

bool SlowLine::runUntil(const std::function<bool(const e2e::TerminalScreen&)>& holds,
                        std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    constexpr auto tick = std::chrono::milliseconds(10);
    const auto deadline = Clock::now() + limit;
    auto last = Clock::now();
    std::array<char, 4096> buffer{};
    for (;;) {
        if (holds(screen_)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(tick);
        const auto now = Clock::now();
        allowance_ += std::chrono::duration<double>(now - last).count() * bytesPerSecond_;
        last = now;
        // What the line could carry meanwhile, and no more; a line with
        // nothing to carry saves up nothing.
        const auto wanted = static_cast<std::size_t>(allowance_);
        if (wanted == 0) {
            continue;
        }
        const ssize_t got = ::read(master_, buffer.data(), std::min(wanted, buffer.size()));
        if (got > 0) {
            allowance_ -= static_cast<double>(got);
            screen_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        } else {
            allowance_ = 0.0;
        }
    }
}

void SlowLine::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else {
            pollfd ready{master_, POLLOUT, 0};
            ::poll(&ready, 1, 10);
        }
    }
}

long SlowLine::backlog() const {
    int waiting = 0;
    if (::ioctl(master_, FIONREAD, &waiting) != 0) {
        return -1;
    }
    return waiting;
}

}  // namespace bench

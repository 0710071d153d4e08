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
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace {

// The length of the text's longest start that ends on a character boundary
// of UTF-8.
std::size_t wholeCharacters(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

}  // namespace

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
    // The emulator's answers (where its cursor is) go back as a terminal's
    // would, once the line has carried what came before the question.
    screen_.setReplySink([this](std::string_view reply) { send(reply); });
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
            taken_ += got;
            unfed_.append(buffer.data(), static_cast<std::size_t>(got));
            // The emulator is given whole characters only: a character the
            // line has carried part of waits for the rest.
            const std::size_t whole = wholeCharacters(unfed_);
            screen_.feed(std::string_view(unfed_).substr(0, whole));
            unfed_.erase(0, whole);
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

// The program's own count of what it wrote (wchar in /proc/<pid>/io: it
// writes to nothing but the terminal) less what the line took. The pty
// itself reports no more than its own buffer holds.
long SlowLine::backlog() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    long value = 0;
    while (io >> name >> value) {
        if (name == "wchar:") {
            return value - taken_;
        }
    }
    int waiting = 0;
    return ::ioctl(master_, FIONREAD, &waiting) == 0 ? waiting : -1;
}

}  // namespace bench

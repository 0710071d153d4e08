/*
 * Runs the controlling terminal through one descriptor: it saves the modes found at open, switches
 * to raw input, moves bytes both ways and puts the saved modes back. A failed write, a read that
 * returns nothing after readiness or a hang-up reported by poll sets gone_, which is not cleared
 * again; from then on writes drop their bytes, and reads and waits return at once with nothing.
 * wait notes in lineLookedAt_ that it has polled the line, and the next checkAlive uses that up
 * instead of polling again.
 */
#include "terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace console {

struct Terminal::SavedModes {
    termios modes{};
    bool valid = false;
};

std::unique_ptr<Terminal> Terminal::open() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw TerminalUnavailable(
            "lotto639 needs a terminal to run on (it could not open /dev/tty)");
    }
    return std::unique_ptr<Terminal>(new Terminal(fd));
}

// When the modes cannot be read, saved_ stays invalid: the mode switches then leave the tty alone
// and the speed counts as unknown.
Terminal::Terminal(int fd) : fd_(fd), saved_(std::make_unique<SavedModes>()) {
    if (tcgetattr(fd_, &saved_->modes) == 0) {
        saved_->valid = true;
    }
}

Terminal::~Terminal() {
    // Must come before close, since it still needs fd_; it does nothing when the modes are already
    // back.
    restoreModes();
    ::close(fd_);
}

std::optional<Terminal::Size> Terminal::size() const {
    winsize window{};
    if (ioctl(fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        return Size{window.ws_row, window.ws_col};
    }
    return std::nullopt;
}

unsigned Terminal::outputSpeed() const {
    return saved_->valid ? static_cast<unsigned>(cfgetospeed(&saved_->modes)) : 0U;
}

bool Terminal::slowLine() const {
    const unsigned speed = outputSpeed();
    return speed != 0 && speed < static_cast<unsigned>(B38400);
}

std::size_t Terminal::unsentOutput() const {
    int unsent = 0;
    if (ioctl(fd_, TIOCOUTQ, &unsent) != 0 || unsent < 0) {
        return 0;
    }
    return static_cast<std::size_t>(unsent);
}

void Terminal::enterProgramMode() {
    if (saved_->valid) {
        termios raw = saved_->modes;
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP |
                                              BRKINT | PARMRK | INPCK);
        raw.c_iflag |= IGNBRK;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
        raw.c_cflag |= CS8;
        // With both at 0 a read returns at once, with 0 when no bytes are waiting, which is why
        // readAvailable polls first.
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        // TCSADRAIN lets output already written go out before the modes change.
        tcsetattr(fd_, TCSADRAIN, &raw);
    }
    programMode_ = true;
}

void Terminal::restoreModes() {
    if (!programMode_) {
        return;
    }
    programMode_ = false;
    if (saved_->valid) {
        tcsetattr(fd_, TCSADRAIN, &saved_->modes);
    }
}

void Terminal::write(std::string_view bytes) {
    while (!bytes.empty() && !gone_) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            // No room for more output: wait up to a second for some, then try the rest again.
            pollfd ready{fd_, POLLOUT, 0};
            ::poll(&ready, 1, 1000);
        } else {
            gone_ = true;
        }
    }
}

std::size_t Terminal::readReady(char* buffer, std::size_t size) {
    if (gone_) {
        return 0;
    }
    const ssize_t got = ::read(fd_, buffer, size);
    if (got > 0) {
        return static_cast<std::size_t>(got);
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        gone_ = true;  // readable but nothing came: the line hung up
    }
    return 0;
}

std::size_t Terminal::readAvailable(char* buffer, std::size_t size) {
    if (gone_) {
        return 0;
    }
    pollfd ready{fd_, POLLIN, 0};
    const int count = ::poll(&ready, 1, 0);
    if (count <= 0) {
        return 0;
    }
    if ((ready.revents & POLLIN) == 0) {
        if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            gone_ = true;
        }
        return 0;
    }
    return readReady(buffer, size);
}

Terminal::Ready Terminal::wait(std::optional<std::chrono::milliseconds> timeout,
                               std::span<const int> others, bool terminalInput) {
    Ready ready;
    if (gone_) {
        return ready;
    }
    // Descriptors beyond the fourth are not watched.
    static constexpr std::size_t mostOthers = 4;
    std::array<pollfd, 1 + mostOthers> watched{};
    watched[0] = {fd_, static_cast<short>(terminalInput ? POLLIN : 0), 0};
    const std::size_t count = 1 + std::min(others.size(), mostOthers);
    for (std::size_t i = 1; i < count; ++i) {
        watched.at(i) = {others[i - 1], POLLIN, 0};
    }
    const int timeoutMs = timeout ? static_cast<int>(timeout->count()) : -1;
    const int result = ::poll(watched.data(), count, timeoutMs);
    lineLookedAt_ = result >= 0;
    if (result <= 0) {
        ready.failed = result < 0 && errno != EINTR;
        return ready;
    }
    const short terminalEvents = watched[0].revents;
    // A hang-up with input still waiting does not set gone_ yet: the bytes can be read first, and
    // a later read that finds nothing sets it.
    if ((terminalEvents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (terminalEvents & POLLIN) == 0) {
        gone_ = true;
    }
    ready.terminal = terminalEvents != 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (watched.at(i).revents != 0) {
            // With two others and only the second ready, i is 2 and bit 1 is set, so others
            // becomes 2.
            ready.others |= 1U << (i - 1);
        }
    }
    return ready;
}

void Terminal::checkAlive() {
    if (gone_) {
        return;
    }
    if (lineLookedAt_) {
        // One wait stands in for one look only; the next call without a wait between polls for
        // itself.
        lineLookedAt_ = false;
        return;
    }
    pollfd ready{fd_, 0, 0};
    if (::poll(&ready, 1, 0) > 0 && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        gone_ = true;
    }
}

}  // namespace console

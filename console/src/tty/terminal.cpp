#include "tty/terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "tty/retry_interrupted.hpp"
#include "tty/system_call_failed.hpp"
#include "tty/write_all.hpp"

namespace console {

namespace {

// How long a write still waits for a stuck terminal after a key was
// pressed: long enough for output held back a moment to get going again,
// short enough that the key is answered at once when it does not.
constexpr std::chrono::milliseconds keyGrace{400};

// What the fault handlers need, ready before any fault: plain storage,
// filled on the program's own thread while no handler can run.
struct FaultHandBack {
    int descriptor = -1;
    termios modes{};
    bool modesValid = false;
    // The terminal's copy of the bytes (faultBytes_), however long.
    const char* bytes = nullptr;
    std::size_t length = 0;
};
FaultHandBack faultHandBack;
// Set while the terminal is in the program's modes.
volatile std::sig_atomic_t faultHandBackArmed = 0;

constexpr const char* settingModes = "cannot set the terminal's modes";

// An error a write or read on the terminal ends with, past the passing ones.
bool hardError(int error) {
    return error != 0 && error != EAGAIN && error != EINTR;
}

}  // namespace

struct Terminal::SavedModes {
    termios modes{};
    bool valid = false;
    int error = 0;  // why they could not be read
};

std::unique_ptr<Terminal> Terminal::open() {
    // Non-blocking, so that a terminal that stops taking output can be
    // waited for next to the signals and the keys. The flag belongs to this
    // open file alone, not to the one on standard input and output.
    const int fd = retryInterrupted(
        [] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) {
        const int error = errno;
        throw TerminalUnavailable(std::string("cannot open the terminal /dev/tty: ") +
                                  std::strerror(error));
    }
    return std::unique_ptr<Terminal>(new Terminal(fd));
}

Terminal::Terminal(int fd) : fd_(fd), saved_(std::make_unique<SavedModes>()) {
    // The terminal, the signal pipe and redirected input: no wait of a run
    // watches more.
    watched_.reserve(3);
    if (retryInterrupted([this] { return tcgetattr(fd_, &saved_->modes); }) == 0) {
        saved_->valid = true;
    } else {
        saved_->error = errno;
    }
}

Terminal::~Terminal() {
    restoreModes();
    if (faultHandBack.descriptor == fd_) {
        faultHandBack.descriptor = -1;
    }
    ::close(fd_);
}

std::optional<Terminal::Size> Terminal::size() const {
    winsize window{};
    if (retryInterrupted([&] { return ioctl(fd_, TIOCGWINSZ, &window); }) == 0 &&
        window.ws_row > 0 && window.ws_col > 0) {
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
    if (retryInterrupted([&] { return ioctl(fd_, TIOCOUTQ, &unsent); }) != 0 || unsent < 0) {
        return 0;
    }
    return static_cast<std::size_t>(unsent);
}

bool Terminal::newlineStartsRow() const {
    const tcflag_t flags = saved_->valid ? saved_->modes.c_oflag : 0;
    return (flags & OPOST) != 0 && (flags & ONLCR) != 0;
}

bool Terminal::tabsExpand() const {
    if (!saved_->valid) {
        return true;
    }
    const tcflag_t flags = saved_->modes.c_oflag;
    return (flags & OPOST) != 0 && (flags & TABDLY) == TAB3;
}

unsigned Terminal::bytesPerSecond() const {
    struct Speed {
        speed_t code;
        unsigned baud;
    };
    static constexpr Speed speeds[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    const unsigned code = outputSpeed();
    for (const Speed& speed : speeds) {
        if (speed.code == code) {
            return speed.baud / 10;
        }
    }
    return 0;
}

void Terminal::enterProgramMode(bool keepSignalKeys, bool keepFlowControl) {
    if (!saved_->valid) {
        modesFailed(saved_->error);
        return;
    }
    termios raw = saved_->modes;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
    if (!keepFlowControl) {
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    }
    raw.c_iflag |= IGNBRK;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    if (!keepSignalKeys) {
        raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    // Output processing that would change the characters sent (capitals
    // for small letters, carriage returns turned or dropped) would change
    // the escape sequences too.
    raw.c_oflag &= ~static_cast<tcflag_t>(OLCUC | OCRNL | ONLRET | ONOCR);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (retryInterrupted([&] { return tcsetattr(fd_, TCSANOW, &raw); }) != 0) {
        modesFailed(errno);
        return;
    }
    programMode_ = true;
    faultHandBackArmed = 1;
}

// Without its modes the program cannot read keys as they come, and could
// not put the terminal back as it was: the run does not go on. A line that
// hung up (and sent its continue signal) is gone, which the run sees for
// itself.
void Terminal::modesFailed(int error) {
    if (hungUpNow()) {
        hangUp();
        return;
    }
    throw SystemCallFailed(settingModes, error);
}

void Terminal::restoreModes() {
    if (!programMode_) {
        return;
    }
    programMode_ = false;
    faultHandBackArmed = 0;
    // The terminal's last chance to get its modes back: a failure is tried
    // once more.
    constexpr int tries = 2;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (retryInterrupted([this] { return tcsetattr(fd_, TCSANOW, &saved_->modes); }) == 0) {
            return;
        }
    }
    fail("cannot put the terminal's modes back", errno);
}

void Terminal::watchWhileWriting(int wakeDescriptor, int inputDescriptor) {
    wakeDescriptor_ = wakeDescriptor;
    inputDescriptor_ = inputDescriptor;
}

void Terminal::write(std::string_view bytes) {
    if (bytes.empty() || gone_ || stalled_) {
        return;
    }
    const auto awaitRoomNow = [this] { return writeDeadline_ ? awaitRoomWithin() : awaitRoom(); };
    WriteOutcome outcome = writeAll(fd_, bytes, awaitRoomNow);
    bytesSent_ += outcome.written;
    if (writeDeadline_ && hardError(outcome.error)) {
        // The way out hands the terminal back: a write that failed is tried
        // once more (a terminal that is gone fails again at once).
        const std::size_t done = outcome.written;
        outcome = writeAll(fd_, bytes.substr(done), awaitRoomNow);
        bytesSent_ += outcome.written;
    }
    if (outcome.error == EAGAIN) {
        giveUpOutput();
    } else if (outcome.error != 0) {
        fail("cannot write to the terminal", outcome.error);
    }
}

void Terminal::hangUp() {
    gone_ = true;
    hungUp_ = true;
}

void Terminal::fail(const char* what, int error) {
    gone_ = true;
    if (hungUp_ || failure_) {
        return;
    }
    // A terminal that hung up fails its reads and writes too: that is the
    // hang-up, nothing to report.
    if (hungUpNow()) {
        hungUp_ = true;
    } else {
        failure_ = Failure{what, error};
    }
}

// Asked of the line itself, past the one wait.
bool Terminal::hungUpNow() const {
    pollfd line{fd_, 0, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Terminal::giveUpOutput() {
    if (!gone_) {
        stalled_ = true;
    }
}

bool Terminal::awaitRoom() {
    const bool inputIsTerminal = inputDescriptor_ < 0;
    std::optional<std::chrono::steady_clock::time_point> keyPressed;
    for (;;) {
        // Once a key has come it is left for the keyboard; the wait then
        // looks at the output and the signals only, for a while.
        const bool watchKeys = !keyPressed;
        const std::array others{wakeDescriptor_, watchKeys ? inputDescriptor_ : -1};
        std::optional<std::chrono::milliseconds> timeout;
        if (keyPressed) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                keyGrace - (std::chrono::steady_clock::now() - *keyPressed));
            if (left.count() <= 0) {
                return false;
            }
            timeout = left;
        }
        const int result =
            look(static_cast<short>(POLLOUT | (watchKeys && inputIsTerminal ? POLLIN : 0)), others,
                 timeout);
        if (result < 0) {
            if (errno == EINTR) {
                continue;  // the handler has written to the wake pipe
            }
            return false;
        }
        if (result == 0) {
            return false;  // a key waits and the output did not move
        }
        const short events = terminalEvents();
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hangUp();
            return false;
        }
        if ((events & POLLOUT) != 0) {
            return true;
        }
        if (watched_[1].revents != 0) {
            return false;  // a signal: the session looks at it first
        }
        if ((events & POLLIN) != 0 || watched_[2].revents != 0) {
            keyPressed = std::chrono::steady_clock::now();
        }
    }
}

bool Terminal::awaitRoomWithin() {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *writeDeadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            tcflush(fd_, TCOFLUSH);
            return false;
        }
        const int result = look(POLLOUT, {}, left);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result > 0 && (terminalEvents() & POLLOUT) != 0) {
            return true;
        }
        if (result > 0) {
            hangUp();
            return false;
        }
        if (result < 0) {
            return false;
        }
    }
}

bool Terminal::takesOutputAgain() {
    if (!stalled_ || gone_) {
        return false;
    }
    if (look(POLLOUT, {}, std::chrono::milliseconds{0}) > 0 && (terminalEvents() & POLLOUT) != 0) {
        stalled_ = false;
        return true;
    }
    return false;
}

void Terminal::boundWrites(std::chrono::milliseconds bound) {
    writeDeadline_ = std::chrono::steady_clock::now() + bound;
    stalled_ = false;
    // A terminal that failed without hanging up may still be there to be
    // handed back.
    if (!hungUp_) {
        gone_ = false;
    }
}

void Terminal::unboundWrites() {
    writeDeadline_.reset();
}

void Terminal::prepareFaultHandBack(std::string_view bytes) {
    // Disarmed while the storage changes.
    faultHandBack.descriptor = -1;
    faultBytes_.assign(bytes);
    faultHandBack.bytes = faultBytes_.data();
    faultHandBack.length = faultBytes_.size();
    faultHandBack.modes = saved_->modes;
    faultHandBack.modesValid = saved_->valid;
    faultHandBack.descriptor = fd_;
}

void Terminal::handBackAfterFault() noexcept {
    const int fd = faultHandBack.descriptor;
    if (fd < 0 || faultHandBackArmed == 0) {
        return;
    }
    // One try: the terminal may be stuck, and a crash must not hang.
    [[maybe_unused]] const ssize_t written = ::write(fd, faultHandBack.bytes, faultHandBack.length);
    if (faultHandBack.modesValid) {
        tcsetattr(fd, TCSANOW, &faultHandBack.modes);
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
    if (got == 0) {
        hangUp();  // readable but nothing came: the line hung up
    } else if (hardError(errno)) {
        fail("cannot read from the terminal", errno);
    }
    return 0;
}

std::size_t Terminal::readAvailable(char* buffer, std::size_t size) {
    if (gone_) {
        return 0;
    }
    if (look(POLLIN, {}, std::chrono::milliseconds{0}) <= 0) {
        return 0;
    }
    const short events = terminalEvents();
    if ((events & POLLIN) == 0) {
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hangUp();
        }
        return 0;
    }
    return readReady(buffer, size);
}

bool Terminal::inputWaiting() {
    return !gone_ && look(POLLIN, {}, std::chrono::milliseconds{0}) > 0 &&
           (terminalEvents() & POLLIN) != 0;
}

void Terminal::discardInput() {
    if (!gone_) {
        tcflush(fd_, TCIFLUSH);
    }
}

int Terminal::look(short events, std::span<const int> others,
                   std::optional<std::chrono::milliseconds> timeout) {
    watched_.resize(1 + others.size());
    watched_.front() = {fd_, events, 0};
    for (std::size_t i = 0; i < others.size(); ++i) {
        // A negative descriptor is not watched.
        watched_[1 + i] = {others[i], POLLIN, 0};
    }
    const int timeoutMs =
        timeout ? static_cast<int>(std::max<std::int64_t>(0, timeout->count())) : -1;
    // A signal ends the wait (the caller looks at it); a kernel short of
    // memory for a moment does not.
    int result = 0;
    constexpr int tries = 100;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        result = ::poll(watched_.data(), watched_.size(), timeoutMs);
        if (result >= 0 || errno != EAGAIN) {
            break;
        }
    }
    if (result < 0 && errno != EINTR) {
        const int error = errno;
        fail("cannot wait for the terminal", error);
        errno = error;
    }
    return result;
}

bool Terminal::Ready::anyOther() const {
    return std::any_of(others.begin(), others.end(),
                       [](const pollfd& watched) { return watched.revents != 0; });
}

Terminal::Ready Terminal::wait(std::optional<std::chrono::milliseconds> timeout,
                               std::span<const int> others, bool terminalInput) {
    Ready ready;
    if (gone_) {
        return ready;
    }
    // A stalled terminal is watched for room too, so that the screen is
    // painted afresh as soon as it takes output again.
    const auto events = static_cast<short>((terminalInput ? POLLIN : 0) | (stalled_ ? POLLOUT : 0));
    const int result = look(events, others, timeout);
    lineLookedAt_ = result >= 0;
    if (result <= 0) {
        ready.failed = result < 0 && errno != EINTR;
        return ready;
    }
    const short terminal = terminalEvents();
    if ((terminal & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (terminal & POLLIN) == 0) {
        hangUp();
    }
    ready.terminal = (terminal & ~POLLOUT) != 0;
    ready.writable = (terminal & POLLOUT) != 0;
    ready.others = std::span<const pollfd>(watched_).subspan(1);
    return ready;
}

void Terminal::checkAlive() {
    if (gone_) {
        return;
    }
    if (lineLookedAt_) {
        lineLookedAt_ = false;
        return;
    }
    if (look(0, {}, std::chrono::milliseconds{0}) > 0 &&
        (terminalEvents() & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        hangUp();
    }
}

}  // namespace console

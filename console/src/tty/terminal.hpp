#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tty/output_line.hpp"

namespace console {

// There is no terminal the program can paint on.
class TerminalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The controlling terminal as a tty: its modes, its size, and the bytes to
// and from it. This is the only code that talks to the tty; what the bytes
// mean is the business of the renderer and the key decoder.
class Terminal final : public OutputLine {
public:
    // Opens /dev/tty.
    static std::unique_ptr<Terminal> open();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() override;

    struct Size {
        int rows;
        int columns;
    };
    // The window's size, when the tty knows it.
    std::optional<Size> size() const;

    // Whether the tty sends a newline as a carriage return and a line feed
    // (OPOST and ONLCR, which program mode leaves as they were).
    bool newlineStartsRow() const;
    // Whether the tty turns a tab into spaces (OPOST with TAB3), which
    // would overwrite the cells a tab passes over; also where its modes
    // are not known.
    bool tabsExpand() const;
    // The line's output speed as a termios speed code (0 when unknown).
    unsigned outputSpeed() const;
    // A line that says it is slower than 38400 baud: a serial line, where
    // the kernel counts what it has not sent yet. (A pseudo-terminal keeps
    // no such count.)
    bool slowLine() const;
    // Bytes written but not yet sent down the line.
    std::size_t unsentOutput() const;
    // What the line says it carries in a second, ten bits to a byte (0 when
    // it says nothing).
    unsigned bytesPerSecond() const;

    // Keys arrive raw and unechoed; a BREAK is ignored rather than read as
    // a NUL, and output goes out as sent. The signal keys are plain bytes,
    // unless keepSignalKeys (the keys come from elsewhere, so the terminal's
    // Ctrl+C still interrupts). XOFF and XON are plain bytes too, unless
    // keepFlowControl (the terminal uses them to hold the output back).
    // Throws SystemCallFailed, the modes unchanged, when the modes cannot
    // be read or set.
    void enterProgramMode(bool keepSignalKeys = false, bool keepFlowControl = false);
    // Puts back the modes found at open, at once: it never waits for output
    // to drain.
    void restoreModes();

    // Sends the bytes. A terminal that stops taking them (flow control, a
    // frozen emulator) is waited for, but the wait also ends when a signal
    // has come (the wake descriptor) or a key is pressed and the output
    // still does not move: then the rest is given up and the terminal is
    // stalled until it takes output again.
    void write(std::string_view bytes) override;
    std::uint64_t bytesSent() const override { return bytesSent_; }
    bool takesOutput() const override { return !stalled_ && !gone_; }

    // What a stuck write watches besides the terminal: the signal pipe, and
    // the key input when it is not the terminal (-1: the terminal).
    void watchWhileWriting(int wakeDescriptor, int inputDescriptor);
    // Output was given up; what the terminal shows is not known.
    bool stalled() const { return stalled_; }
    // Whether a stalled terminal takes output again; it is then no longer
    // stalled and should be painted afresh.
    bool takesOutputAgain();
    // From now on writes give up once `bound` has passed, throwing away
    // what the terminal has not taken: for the way out, which must not
    // hang on a stuck terminal. A stalled terminal is tried once more, and
    // so is one that failed without hanging up; each write that fails is
    // tried once more.
    void boundWrites(std::chrono::milliseconds bound);
    // Writes wait as long as they need again.
    void unboundWrites();

    // The bytes that hand the terminal back after a crash, kept from now
    // on for handBackAfterFault.
    void prepareFaultHandBack(std::string_view bytes);
    // From a signal handler: sends the prepared bytes without waiting and
    // puts the modes back. Async-signal-safe; allocates nothing.
    static void handBackAfterFault() noexcept;

    // What is there to read now, without waiting; 0 when nothing is.
    std::size_t readAvailable(char* buffer, std::size_t size);
    // One read after a wait found the terminal readable: no look first.
    std::size_t readReady(char* buffer, std::size_t size);
    // Whether input waits to be read, without reading it.
    bool inputWaiting();
    // Throws away the input not read yet.
    void discardInput();

    // What a wait found ready: the terminal, and each of the other
    // descriptors by its place in the list.
    struct Ready {
        bool terminal = false;
        // A stalled terminal takes output again.
        bool writable = false;
        // The wait itself failed (not by a signal).
        bool failed = false;
        // The other descriptors as watched, valid until the next wait.
        std::span<const pollfd> others;
        bool other(std::size_t place) const {
            return place < others.size() && others[place].revents != 0;
        }
        bool anyOther() const;
        bool any() const { return terminal || writable || anyOther(); }
    };
    // Sleeps until the terminal has input, one of `others` is readable or
    // the timeout passes (no timeout: as long as it takes). With
    // terminalInput false the terminal is watched for a hang-up only, so
    // that a wait on another input still ends when the line drops.
    Ready wait(std::optional<std::chrono::milliseconds> timeout, std::span<const int> others,
               bool terminalInput = true);

    // Looks whether the line has hung up, without reading (a wait since the
    // last look has looked already).
    void checkAlive();
    // True once the terminal has gone away (hang-up, failed writes).
    bool gone() const { return gone_; }

    // A call on the terminal that failed other than by a hang-up: what it
    // was for, and its errno.
    struct Failure {
        const char* what;
        int error;
    };
    // The first such failure; a hang-up is none (the user's own doing).
    const std::optional<Failure>& failure() const { return failure_; }

private:
    explicit Terminal(int fd);
    // The one wait: the terminal for `events` (0: a hang-up only) and each
    // of `others` for input. Returns poll's result, with EINTR as 0 ready.
    int look(short events, std::span<const int> others,
             std::optional<std::chrono::milliseconds> timeout);
    short terminalEvents() const { return watched_.front().revents; }
    // Waits until the terminal takes output; false when the write should
    // be given up.
    bool awaitRoom();
    bool awaitRoomWithin();
    void giveUpOutput();
    // The terminal cannot go on: hung up, or `what` failed with `error`.
    void hangUp();
    void fail(const char* what, int error);
    bool hungUpNow() const;
    void modesFailed(int error);

    int fd_;
    int wakeDescriptor_ = -1;
    int inputDescriptor_ = -1;
    bool gone_ = false;
    bool hungUp_ = false;
    std::optional<Failure> failure_;
    bool stalled_ = false;
    std::uint64_t bytesSent_ = 0;
    std::optional<std::chrono::steady_clock::time_point> writeDeadline_;
    bool lineLookedAt_ = false;
    bool programMode_ = false;
    struct SavedModes;
    std::unique_ptr<SavedModes> saved_;
    // What the last wait watched: the terminal first, then the others. Kept,
    // so that a wait allocates nothing once the list has been that long.
    std::vector<pollfd> watched_;
    // The crash's hand-back, as prepareFaultHandBack was given it.
    std::string faultBytes_;
};

}  // namespace console

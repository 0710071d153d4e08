#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "output_sink.hpp"

namespace console {

// There is no terminal the program can paint on.
class TerminalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The controlling terminal as a tty: its modes, its size, and the bytes to
// and from it. This is the only code that talks to the tty; what the bytes
// mean is the business of the renderer and the key decoder.
class Terminal final : public OutputSink {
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

    // The line's output speed as a termios speed code (0 when unknown).
    unsigned outputSpeed() const;
    // A line that says it is slower than 38400 baud: a serial line, where
    // the kernel counts what it has not sent yet. (A pseudo-terminal keeps
    // no such count.)
    bool slowLine() const;
    // Bytes written but not yet sent down the line.
    std::size_t unsentOutput() const;

    // Keys arrive raw, unechoed, with the signal keys as plain bytes; a
    // BREAK is ignored rather than read as a NUL.
    void enterProgramMode();
    // Puts back the modes found at open.
    void restoreModes();

    void write(std::string_view bytes) override;

    // What is there to read now, without waiting; 0 when nothing is.
    std::size_t readAvailable(char* buffer, std::size_t size);
    // One read after a wait found the terminal readable: no look first.
    std::size_t readReady(char* buffer, std::size_t size);

    // What a wait found ready: the terminal, and each of the other
    // descriptors by its place in the list (bit 0 for the first).
    struct Ready {
        bool terminal = false;
        unsigned others = 0;
        // The wait itself failed (not by a signal).
        bool failed = false;
        bool any() const { return terminal || others != 0; }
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

private:
    explicit Terminal(int fd);

    int fd_;
    bool gone_ = false;
    bool lineLookedAt_ = false;
    bool programMode_ = false;
    struct SavedModes;
    std::unique_ptr<SavedModes> saved_;
};

}  // namespace console

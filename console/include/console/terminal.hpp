#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/screen_renderer.hpp"

namespace console {

// There is no terminal the program can paint on.
class TerminalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The controlling terminal. This is the only code that talks to the tty:
// its terminfo entry, its modes, its size, and the bytes to and from it.
class Terminal final : public OutputSink {
public:
    // Opens /dev/tty and reads the terminfo entry that TERM names.
    static std::unique_ptr<Terminal> open();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() override;

    // The terminal's capabilities, expanded for painting the 80x25 grid.
    TerminalProfile profile() const;
    // A string capability of the terminfo entry, empty when it has none.
    std::string capability(const char* name) const;
    // Whether characters travel UTF-8 encoded.
    bool utf8() const { return utf8_; }

    struct Size {
        int rows;
        int columns;
    };
    Size size() const;

    // Keys arrive raw, unechoed, with the signal keys as plain bytes; the
    // keypad sends its application strings.
    void enterProgramMode();
    // Puts back the modes found at open.
    void restoreModes();

    void write(std::string_view bytes) override;

    // What is there to read now, without waiting; 0 when nothing is.
    std::size_t readAvailable(char* buffer, std::size_t size);
    // Sleeps until input is ready, the wake descriptor becomes readable
    // (a signal came) or the timeout passes; true when something is ready.
    bool waitReadable(std::chrono::milliseconds timeout);
    void setWakeDescriptor(int fd) { wakeFd_ = fd; }

    // Looks whether the line has hung up, without reading.
    void checkAlive();
    int descriptor() const { return fd_; }

    // True once the terminal has gone away (hang-up, failed writes).
    bool gone() const { return gone_; }

private:
    explicit Terminal(int fd);

    int fd_;
    int wakeFd_ = -1;
    bool utf8_ = false;
    bool gone_ = false;
    bool programMode_ = false;
    struct SavedModes;
    std::unique_ptr<SavedModes> saved_;
};

}  // namespace console

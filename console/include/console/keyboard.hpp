#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

namespace console {

// A key text: empty (no key, or a key press that yields nothing), one byte
// (a character in code page 437), or two bytes (0 and an extended key code).
using KeyText = std::string;

class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Takes at most one key press; at the terminal it never waits.
    virtual KeyText pollKey() = 0;

    // Sleeps until input may be ready or the limit has passed, whichever
    // comes first. Uses no CPU while it waits.
    virtual void awaitInput(std::chrono::milliseconds limit) = 0;
};

// Redirected standard input has run out: the run ends at once.
class InputExhausted : public std::runtime_error {
public:
    InputExhausted() : std::runtime_error("end of input") {}
};

// Redirected input cannot be read (a directory, a descriptor open for
// writing only): the run ends with the error.
class InputUnreadable : public std::runtime_error {
public:
    explicit InputUnreadable(int error) : std::runtime_error("input unreadable"), error_(error) {}
    // The errno value of the failed read.
    int error() const noexcept { return error_; }

private:
    int error_;
};

}  // namespace console

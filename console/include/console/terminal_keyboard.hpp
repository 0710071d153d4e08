#pragma once

#include <chrono>

#include "console/key_decoder.hpp"
#include "console/keyboard.hpp"
#include "console/terminal.hpp"

namespace console {

// Key presses typed at the terminal.
class TerminalKeyboard : public Keyboard {
public:
    // How long an Escape waits for the rest of a key's sequence before it
    // counts as the Escape key itself.
    static constexpr std::chrono::milliseconds escapeDelay{25};

    TerminalKeyboard(Terminal& terminal, KeyDecoder decoder);

    KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;

private:
    void readWaiting();

    Terminal& terminal_;
    KeyDecoder decoder_;
    std::chrono::steady_clock::time_point lastInput_{};
};

// Key presses read from redirected standard input: every byte is a key, and
// the end of the input ends the run.
class StreamKeyboard : public Keyboard {
public:
    explicit StreamKeyboard(int fd) : fd_(fd) {}

    KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;

private:
    int fd_;
};

}  // namespace console

#pragma once

#include <chrono>
#include <optional>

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
    // Throws away every key press typed so far.
    void discardWaiting();

private:
    void readWaiting();

    Terminal& terminal_;
    KeyDecoder decoder_;
    // A key press already taken from the decoder while waiting, for the
    // next poll.
    std::optional<KeyText> ready_;
    std::chrono::steady_clock::time_point lastInput_{};
};

// Key presses read from redirected standard input: every byte is a key, and
// the end of the input ends the run (InputExhausted).
class StreamKeyboard : public Keyboard {
public:
    // While it waits for a byte it also watches wakeFd (signals) and the
    // terminal's descriptor (hang-up); either gives an empty key text so
    // that the caller can look.
    StreamKeyboard(int inputFd, int wakeFd, int terminalFd)
        : fd_(inputFd), wakeFd_(wakeFd), terminalFd_(terminalFd) {}

    KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;

private:
    int fd_;
    int wakeFd_;
    int terminalFd_;
};

}  // namespace console

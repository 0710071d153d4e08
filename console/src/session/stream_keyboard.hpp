#pragma once

#include <chrono>
#include <optional>

#include "console/keyboard.hpp"
#include "session/key_source.hpp"
#include "tty/terminal.hpp"

namespace console {

// Key presses read from redirected standard input: every byte is a key, and
// the end of the input ends the run (InputExhausted).
class StreamKeyboard final : public KeySource {
public:
    // A poll waits for a byte; a signal (wakeDescriptor) or a hang-up of
    // the terminal ends the wait with an empty key text so that the caller
    // can look.
    StreamKeyboard(int inputDescriptor, Terminal& terminal, int wakeDescriptor)
        : input_(inputDescriptor), terminal_(terminal), wakeDescriptor_(wakeDescriptor) {}

    KeyText pollKey() override;
    void awaitInput(std::chrono::milliseconds limit) override;
    // Redirected input is read as it comes: nothing waits to be discarded.
    void discardWaiting() override {}
    std::optional<KeyText> pollKeyPress() override;

private:
    int input_;
    Terminal& terminal_;
    int wakeDescriptor_;
};

}  // namespace console

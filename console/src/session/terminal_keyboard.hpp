#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "console/keyboard.hpp"
#include "keys/key_decoder.hpp"
#include "session/key_source.hpp"
#include "tty/terminal.hpp"

namespace console {

// Key presses typed at the terminal.
class TerminalKeyboard final : public KeySource {
public:
    // How long an Escape waits for the rest of a key's sequence before it
    // counts as the Escape key itself.
    static constexpr std::chrono::milliseconds escapeDelay{25};

    // A wait also ends when wakeDescriptor becomes readable (a signal came).
    TerminalKeyboard(Terminal& terminal, KeyDecoder decoder, int wakeDescriptor);

    KeyText pollKey() override;
    // Answers about the cursor that come meanwhile do not end the wait.
    void awaitInput(std::chrono::milliseconds limit) override;
    void discardWaiting() override;
    std::optional<KeyText> pollKeyPress() override;

    // Whether a question where the cursor is waits for its answer
    // (KeyDecoder).
    void setQuestionOpen(bool open) { decoder_.setQuestionOpen(open); }
    // The answers read since the last call (the waits and polls read them
    // with the keys), and when the last of them was read.
    struct CursorReports {
        int count = 0;
        std::chrono::steady_clock::time_point last{};
    };
    CursorReports takeCursorReports();
    // Waits until an answer comes or `deadline` passes, reading keys into
    // the queue meanwhile; whether one came.
    bool awaitCursorReport(std::chrono::steady_clock::time_point deadline);

private:
    void readWaiting();
    // Reads what the last wait found, and whether there is more than answers
    // about the cursor: a key press, or part of one.
    bool readBeyondReports();
    void countReports();

    Terminal& terminal_;
    KeyDecoder decoder_;
    int wakeDescriptor_;
    // A key press already taken from the decoder while waiting, for the
    // next poll.
    std::optional<KeyText> ready_;
    // What the last wait found of the terminal's input, for the next poll;
    // nothing when the poll must look for itself.
    std::optional<bool> inputReady_;
    std::chrono::steady_clock::time_point lastInput_{};
    // Key presses read while waiting for an answer about the cursor.
    std::deque<KeyText> typedAhead_;
    CursorReports reports_;  // answers taken from the decoder, not yet told
};

}  // namespace console

#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "console/keyboard.hpp"
#include "keys/key_decoder.hpp"
#include "session/key_source.hpp"
#include "session/reply_reader.hpp"
#include "tty/terminal.hpp"

namespace console {

// Key presses typed at the terminal.
class TerminalKeyboard final : public KeySource, public ReplyReader {
public:
    // How long an Escape waits for the rest of a key's sequence before it
    // counts as the Escape key itself.
    static constexpr std::chrono::milliseconds escapeDelay{25};

    // A wait also ends when wakeDescriptor becomes readable (a signal came).
    TerminalKeyboard(Terminal& terminal, KeyDecoder decoder, int wakeDescriptor);

    KeyText pollKey() override;
    // The terminal's answers that come meanwhile do not end the wait.
    void awaitInput(std::chrono::milliseconds limit) override;
    void discardWaiting() override;
    std::optional<KeyText> pollKeyPress() override;
    // Whether key presses, or part of one, have been read and not taken.
    bool keysHeld() const {
        return ready_.has_value() || !typedAhead_.empty() ||
               (decoder_.buffered() > 0 && !decoder_.holdsReply());
    }

    // Reads what the terminal sends, keeping the key presses for later,
    // until `done` holds, `deadline` passes, a signal comes or the terminal
    // goes away: for the terminal's answers, which may come behind keys.
    // Reads no further than the byte that makes `done` hold. Whether it
    // came to hold.
    bool readAheadUntil(std::chrono::steady_clock::time_point deadline,
                        const std::function<bool()>& done) override;

private:
    void readWaiting();
    // Reads what the last wait found, and whether there is more than the
    // terminal's answers: a key press, or part of one.
    bool readBeyondReplies();
    // Takes every key press the decoder has whole into typedAhead_.
    void keepTypedAhead();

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
    // Key presses read ahead, while waiting for an answer.
    std::deque<KeyText> typedAhead_;
};

}  // namespace console

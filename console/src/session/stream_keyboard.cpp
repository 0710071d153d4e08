/*
 * Reads redirected input one byte per key, sleeping in the terminal's wait so that signals and
 * hang-ups are noticed too.
 */
#include <unistd.h>

#include <cerrno>

#include "session/stream_keyboard.hpp"

namespace console {

KeyText StreamKeyboard::pollKey() {
    const int watched[] = {input_, wakeDescriptor_};
    for (;;) {
        if (terminal_.gone()) {
            return {};
        }
        const Terminal::Ready ready = terminal_.wait(std::nullopt, watched, false);
        // Indexes follow `watched`: 0 is the input, 1 the wake descriptor. With both ready, the
        // byte stays unread for the next poll.
        if (ready.failed || !ready.other(0) || ready.other(1) || ready.terminal) {
            // A signal, a hang-up or a wait that failed: the caller looks
            // first.
            return {};
        }
        char byte = 0;
        const ssize_t got = ::read(input_, &byte, 1);
        if (got == 1) {
            return KeyText(1, byte);
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            throw InputUnreadable(errno);
        }
        // Only a read of 0 is left here: the end of the input.
        throw InputExhausted();
    }
}

std::optional<KeyText> StreamKeyboard::pollKeyPress() {
    KeyText key = pollKey();
    if (key.empty()) {
        return std::nullopt;
    }
    return key;
}

void StreamKeyboard::awaitInput(std::chrono::milliseconds limit) {
    const int watched[] = {input_, wakeDescriptor_};
    terminal_.wait(limit, watched, false);
}

}  // namespace console

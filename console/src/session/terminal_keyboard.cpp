#include "session/terminal_keyboard.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace console {

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, KeyDecoder decoder, int wakeDescriptor)
    : terminal_(terminal), decoder_(std::move(decoder)), wakeDescriptor_(wakeDescriptor) {}

void TerminalKeyboard::readWaiting() {
    std::array<char, 256> bytes{};
    // After a wait that saw input, read at once; after one that saw none,
    // there is nothing to look for.
    const std::optional<bool> seen = inputReady_;
    inputReady_.reset();
    if (seen == false) {
        return;
    }
    bool first = seen.has_value();
    for (;;) {
        const std::size_t got = first ? terminal_.readReady(bytes.data(), bytes.size())
                                      : terminal_.readAvailable(bytes.data(), bytes.size());
        first = false;
        if (got == 0) {
            return;
        }
        decoder_.feed(std::string_view(bytes.data(), got));
        lastInput_ = std::chrono::steady_clock::now();
        if (got < bytes.size()) {
            return;
        }
    }
}

std::optional<KeyText> TerminalKeyboard::pollKeyPress() {
    if (ready_) {
        std::optional<KeyText> key = std::move(ready_);
        ready_.reset();
        return key;
    }
    if (!typedAhead_.empty()) {
        KeyText key = std::move(typedAhead_.front());
        typedAhead_.pop_front();
        return key;
    }
    readWaiting();
    const bool idle = std::chrono::steady_clock::now() - lastInput_ >= escapeDelay;
    return decoder_.next(idle);
}

KeyText TerminalKeyboard::pollKey() {
    return pollKeyPress().value_or(KeyText{});
}

void TerminalKeyboard::discardWaiting() {
    ready_.reset();
    typedAhead_.clear();
    inputReady_.reset();  // look afresh: keys may have come since the last wait
    readWaiting();
    while (decoder_.next(true)) {
    }
}

void TerminalKeyboard::awaitInput(std::chrono::milliseconds limit) {
    if (ready_ || !typedAhead_.empty()) {
        return;
    }
    if (decoder_.buffered() > 0) {
        // Keys typed ahead are answered at once.
        ready_ = decoder_.next(false);
        if (ready_) {
            return;
        }
    }
    if (decoder_.buffered() > 0 && !decoder_.holdsReply()) {
        // Part of a key is held: wake when it may be taken as it stands.
        const auto since = std::chrono::steady_clock::now() - lastInput_;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(escapeDelay - since);
        limit = std::clamp(left, std::chrono::milliseconds{0}, limit);
    }
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + limit;
    const int wake[] = {wakeDescriptor_};
    for (;;) {
        const Terminal::Ready ready = terminal_.wait(limit, wake);
        inputReady_ = ready.terminal;
        if (!ready.terminal || ready.anyOther() || ready.writable || readBeyondReplies()) {
            return;
        }
        limit = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (limit <= std::chrono::milliseconds{0}) {
            return;
        }
    }
}

bool TerminalKeyboard::readBeyondReplies() {
    readWaiting();
    ready_ = decoder_.next(false);
    // Part of an answer is no reason to end the wait; part of a key is.
    return ready_.has_value() || (decoder_.buffered() > 0 && !decoder_.holdsReply()) ||
           terminal_.gone();
}

void TerminalKeyboard::keepTypedAhead() {
    while (auto key = decoder_.next(false)) {
        typedAhead_.push_back(std::move(*key));
    }
}

bool TerminalKeyboard::readAheadUntil(std::chrono::steady_clock::time_point deadline,
                                      const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    // What was read already may hold it. Keys typed meanwhile are kept for
    // later, so that an answer behind them is seen.
    keepTypedAhead();
    inputReady_.reset();  // later polls look for themselves
    if (done()) {
        return true;
    }
    const int wake[] = {wakeDescriptor_};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds{0} || terminal_.gone()) {
            return false;
        }
        const Terminal::Ready ready = terminal_.wait(left, wake);
        if (ready.anyOther() || ready.failed) {
            return false;  // a signal: it is seen to first
        }
        // A byte at a time, so that nothing behind the answer is read: what
        // is typed after it stays for whoever reads the terminal next.
        char byte = 0;
        while (ready.terminal && terminal_.readAvailable(&byte, 1) == 1) {
            decoder_.feed(std::string_view(&byte, 1));
            lastInput_ = Clock::now();
            keepTypedAhead();
            if (done()) {
                return true;
            }
        }
    }
}

}  // namespace console

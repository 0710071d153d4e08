#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace console {

// How far the terminal is behind with the output, told by the terminal
// itself: after some output the terminal is asked where its cursor is, and
// since it answers only once it has taken everything sent before the
// question, the answer says that much has arrived. A pseudo-terminal keeps
// no count of what its reader has not taken, and a line (ssh, a serial
// adapter) may hold more than the kernel knows of, so this is the one
// measure that holds for all of them.
//
// A turn of the prompt waits while too much is unconfirmed, so that a slow
// line never piles up stale turns in front of a new screen.
//
// Plain logic: the times and byte counts come from the caller.
class OutputPacing {
public:
    using Clock = std::chrono::steady_clock;

    // Output is asked about once this much of it is unconfirmed; after an
    // answer that comes at once (a fast line), once twice what it confirmed
    // is, up to the most.
    static constexpr std::uint64_t askAfterFirst = 128;
    static constexpr std::uint64_t askAfterMost = 2048;
    // An answer counts as at once within this.
    static constexpr std::chrono::milliseconds promptAnswer{50};
    // The output that may be unconfirmed beyond the point asked about before
    // turns wait.
    static constexpr std::uint64_t slack = 384;
    // How long an answer is waited for: this, plus twice the time the
    // unconfirmed output takes at the line's speed. A terminal that does not
    // answer within it is taken to give no answers from then on.
    static constexpr std::chrono::milliseconds answerWait{2000};
    // Where the line says no speed, a terminal that has answered before is
    // waited for as if the line carried no more than this (2400 baud, the
    // slowest one can expect): its answer may be late only because the line
    // is slow, and turns sent unpaced meanwhile would queue in front of the
    // next screen. A terminal that does stop answering freezes the prompt once,
    // for that long.
    static constexpr unsigned slowestLine = 240;

    // bytesPerSecond: what the line says it carries (0: unknown).
    explicit OutputPacing(unsigned bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}

    // Whether to ask now: no question is open, the terminal has not been
    // found silent, and enough output is unconfirmed (the first question at
    // once).
    bool wantsToAsk(std::uint64_t bytesSent) const;
    // A question went out; bytesSent counts it.
    void asked(Clock::time_point now, std::uint64_t bytesSent);
    // The terminal answered the open question (an answer to one given up
    // changes nothing here: see answeredLate).
    void answered(Clock::time_point now);
    // The answer to the question given up came after all: the terminal
    // answers, only later than it was waited for. It has taken everything
    // up to that question, and turns are paced again. How fast it took that
    // much is the line's pace, where the line says none and that much could
    // have made the answer late (the slowest line's worth of the wait, at
    // least), and where it is slower than the slowest line: later questions
    // are waited for twice the time the pace needs for what they leave
    // unconfirmed, so that an answer as late as this one is not given up
    // again. The fastest pace seen counts, so that the waits never grow.
    void answeredLate(Clock::time_point now);
    // The open question, or the one given up, counts no more: the terminal
    // was someone else's for a while (the program stopped), so whether and
    // when its answer comes says nothing of the line. What the answers
    // before it showed stays.
    void setAside();
    // Whether a question is open and still worth waiting for; an open one
    // whose wait is over is given up, and the terminal is asked no more.
    bool awaitingAnswer(Clock::time_point now);
    // Whether a turn of the prompt should wait: the terminal answers, the
    // open question is worth waiting for and has had the time an answer at
    // once takes, and more is unconfirmed than was when it is asked, by the
    // slack.
    bool behind(Clock::time_point now, std::uint64_t bytesSent);
    // When the open question is given up.
    std::optional<Clock::time_point> deadline() const;

    // Whether the terminal has answered at all.
    bool answers() const { return answers_ == Answers::yes; }

private:
    enum class Answers { notYet, yes, no };

    // What the line carries in a second, as it says or as a late answer
    // showed (0: not known).
    double lineRate() const;
    // The pace an answer is waited for at (0: none, the wait is answerWait).
    double waitRate() const;

    unsigned bytesPerSecond_;
    double answeredRate_ = 0;  // the fastest pace a late answer showed
    Answers answers_ = Answers::notYet;
    std::uint64_t confirmed_ = 0;  // bytes the terminal has surely taken
    std::uint64_t askAfter_ = askAfterFirst;
    std::optional<std::uint64_t> askedAt_;    // bytes sent up to the open question
    std::optional<std::uint64_t> givenUpAt_;  // the same for the question given up
    Clock::time_point askedTime_{};
    Clock::time_point deadline_{};
};

}  // namespace console

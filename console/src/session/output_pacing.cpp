#include "session/output_pacing.hpp"

#include <algorithm>

namespace console {

bool OutputPacing::wantsToAsk(std::uint64_t bytesSent) const {
    if (askedAt_ || answers_ == Answers::no) {
        return false;
    }
    return answers_ == Answers::notYet || bytesSent - confirmed_ >= askAfter_;
}

void OutputPacing::asked(Clock::time_point now, std::uint64_t bytesSent) {
    askedAt_ = bytesSent;
    askedTime_ = now;
    auto wait = std::chrono::duration_cast<Clock::duration>(answerWait);
    if (const double rate = waitRate(); rate > 0) {
        const double seconds = 2.0 * static_cast<double>(bytesSent - confirmed_) / rate;
        wait += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    deadline_ = now + wait;
}

void OutputPacing::answered(Clock::time_point now) {
    if (!askedAt_) {
        // The answer to a question given up: the terminal stays one that is
        // not asked, since its next answer may be as late.
        return;
    }
    // A line that took that much at once is next asked about after twice as
    // much; one that was slow, soon again.
    const bool atOnce = now - askedTime_ <= promptAnswer;
    const std::uint64_t carried = *askedAt_ - confirmed_;
    askAfter_ = atOnce ? std::clamp(2 * carried, askAfterFirst, askAfterMost) : askAfterFirst;
    confirmed_ = *askedAt_;
    askedAt_.reset();
    answers_ = Answers::yes;
}

void OutputPacing::answeredLate(Clock::time_point now) {
    if (!givenUpAt_) {
        return;
    }
    // Fewer bytes than the slowest line carries within the wait cannot have
    // made the answer miss it: its delay was the terminal's or the link's,
    // and says nothing of the line's pace.
    const std::uint64_t carried = *givenUpAt_ - confirmed_;
    const auto slowestWithinWait = static_cast<std::uint64_t>(
        slowestLine * std::chrono::duration_cast<std::chrono::seconds>(answerWait).count());
    const double seconds = std::chrono::duration<double>(now - askedTime_).count();
    if (seconds > 0 && carried >= slowestWithinWait) {
        answeredRate_ = std::max(answeredRate_, static_cast<double>(carried) / seconds);
    }
    confirmed_ = *givenUpAt_;
    givenUpAt_.reset();
    askAfter_ = askAfterFirst;
    answers_ = Answers::yes;
}

void OutputPacing::setAside() {
    askedAt_.reset();
    givenUpAt_.reset();
}

double OutputPacing::lineRate() const {
    return bytesPerSecond_ > 0 ? static_cast<double>(bytesPerSecond_) : answeredRate_;
}

double OutputPacing::waitRate() const {
    const double rate = lineRate();
    if (bytesPerSecond_ > 0 || answers_ != Answers::yes) {
        return rate;
    }
    // A line that says no speed may be as slow as the slowest line, whatever
    // pace an answer showed; a slower pace shown counts.
    const double slowest = static_cast<double>(slowestLine);
    return rate > 0 ? std::min(rate, slowest) : slowest;
}

bool OutputPacing::awaitingAnswer(Clock::time_point now) {
    if (askedAt_ && now >= deadline_) {
        // A missed answer and the terminal is asked no more, unless the
        // answer comes after all: waiting longer and longer for the next
        // would freeze the prompt each time.
        givenUpAt_ = askedAt_;
        askedAt_.reset();
        answers_ = Answers::no;
    }
    return askedAt_.has_value();
}

bool OutputPacing::behind(Clock::time_point now, std::uint64_t bytesSent) {
    return awaitingAnswer(now) && answers_ == Answers::yes && now - askedTime_ > promptAnswer &&
           bytesSent - confirmed_ >= askAfter_ + slack;
}

std::optional<OutputPacing::Clock::time_point> OutputPacing::deadline() const {
    if (!askedAt_) {
        return std::nullopt;
    }
    return deadline_;
}

}  // namespace console

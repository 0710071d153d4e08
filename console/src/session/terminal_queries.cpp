#include "session/terminal_queries.hpp"

#include <algorithm>
#include <utility>

namespace console {

namespace {

// How long the way out waits for an open answer, at most: a terminal that
// has answered before is given longer than one that may never answer.
constexpr std::chrono::milliseconds answerAtHandBackBound{2000};
constexpr std::chrono::milliseconds firstAnswerAtHandBackBound{250};

}  // namespace

TerminalQueries::TerminalQueries(std::string question, unsigned bytesPerSecond, OutputLine& line,
                                 std::function<Clock::time_point()> now)
    : question_(std::move(question)), line_(line), now_(std::move(now)) {
    if (!question_.empty()) {
        pacing_.emplace(bytesPerSecond);
    }
}

void TerminalQueries::askFirst(std::string_view placeCursor, int row, int column) {
    if (pacing_) {
        ask(std::string(placeCursor) + question_, row, column);
    }
}

void TerminalQueries::askIfDue(int cursorRow, int cursorColumn) {
    if (!pacing_ || !line_.takesOutput()) {
        return;
    }
    if (!awaitsReply() && !inFlight_ && pacing_->wantsToAsk(line_.bytesSent()) && cursorRow >= 2) {
        ask(question_, cursorRow, cursorColumn);
    }
}

bool TerminalQueries::turnWaits() {
    return pacing_ && pacing_->behind(now_(), line_.bytesSent());
}

void TerminalQueries::awaitOpenAnswer(ReplyReader& input) {
    if (!pacing_ || !line_.takesOutput() || !awaitsReply()) {
        return;
    }
    const auto now = now_();
    const auto bound = pacing_->answers() ? answerAtHandBackBound : firstAnswerAtHandBackBound;
    const auto deadline = std::min(*pacing_->deadline(), now + bound);
    const std::uint64_t before = replies_;
    input.readAheadUntil(deadline, [this, before] { return replies_ != before; });
}

bool TerminalQueries::awaitsReply() {
    if (!pacing_ || !pacing_->awaitingAnswer(now_())) {
        askedAt_.reset();
        return false;
    }
    return true;
}

bool TerminalQueries::expectsReply(const CursorReport& report) {
    return inFlight_ && inFlight_->row == report.row && inFlight_->column == report.column;
}

void TerminalQueries::replied(const CursorReport& /*report*/) {
    ++replies_;
    if (awaitsReply()) {
        pacing_->answered(now_());
    }
    askedAt_.reset();
    inFlight_.reset();
}

void TerminalQueries::ask(std::string_view bytes, int row, int column) {
    line_.write(bytes);
    askedAt_ = CursorReport{row, column};
    inFlight_ = askedAt_;
    pacing_->asked(now_(), line_.bytesSent());
}

}  // namespace console

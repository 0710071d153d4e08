#include "session/terminal_queries.hpp"

#include <algorithm>
#include <utility>

namespace console {

namespace {

// Whether `report` names the cell `asked` (any column of its row after a tab
// stop check, stopColumn > 0).
bool names(const CursorReport& report, const std::optional<CursorReport>& asked, int stopColumn) {
    return asked && asked->row == report.row && (stopColumn > 0 || asked->column == report.column);
}

// How long the way out waits for an open answer at most, beyond the longest
// round trip the line has shown: with the 200 ms its last bytes may take,
// an end stays within a second of that.
constexpr std::chrono::milliseconds answerAtHandBackBound{800};

}  // namespace

TerminalQueries::TerminalQueries(std::string question, unsigned bytesPerSecond, OutputLine& line,
                                 std::function<Clock::time_point()> now)
    : question_(std::move(question)), line_(line), now_(std::move(now)) {
    if (!question_.empty()) {
        pacing_.emplace(bytesPerSecond);
    }
}

void TerminalQueries::askOnlyWhileNoKeysWait(std::function<bool()> keysWaiting) {
    keysWaiting_ = std::move(keysWaiting);
}

bool TerminalQueries::keysWait() const {
    return keysWaiting_ && keysWaiting_();
}

void TerminalQueries::prepareFirst(std::string_view placeCursor, int row, int column,
                                   const TabStopCheck& stops) {
    if (!pacing_) {
        return;
    }
    first_.assign(placeCursor);
    first_ += stops.tabs;
    first_ += question_;
    firstAt_ = CursorReport{row, stops.empty() ? column : stops.column};
    firstStopColumn_ = stops.empty() ? 0 : stops.column;
}

void TerminalQueries::askFirst() {
    // Keys typed before the start may end the run before any answer comes,
    // which would then be left for the shell.
    if (pacing_ && !first_.empty() && !keysWait()) {
        ask(first_, firstAt_.row, firstAt_.column);
        stopColumn_ = firstStopColumn_;
    }
}

void TerminalQueries::askAgain(const std::function<std::string(int row)>& placeCursor, int column,
                               const TabStopCheck& stops) {
    setAsideOpenQuestion();
    if (!pacing_ || !line_.takesOutput()) {
        return;
    }
    const int row =
        clashesWithSetAside(2, stops.empty() ? column : stops.column, !stops.empty()) ? 3 : 2;
    askFirst(placeCursor(row), row, column, stops);
}

void TerminalQueries::askIfDue(int cursorRow, int cursorColumn) {
    if (!pacing_ || !line_.takesOutput()) {
        return;
    }
    if (!awaitsReply() && !inFlight_ && pacing_->wantsToAsk(line_.bytesSent()) && cursorRow >= 2 &&
        cursorColumn >= 1 && !keysWait() && !clashesWithSetAside(cursorRow, cursorColumn, false)) {
        ask(question_, cursorRow, cursorColumn);
    }
}

bool TerminalQueries::turnWaits() {
    return pacing_ && pacing_->behind(now_(), line_.bytesSent());
}

void TerminalQueries::awaitOpenAnswer(ReplyReader& input) {
    // A terminal not known to answer is not waited for: one that does
    // answer sends its answer before any key typed once the first screen
    // was shown, so that it has come already.
    if (pacing_ && line_.takesOutput() && awaitsReply() && pacing_->answers()) {
        const auto now = now_();
        const auto deadline =
            std::min(*pacing_->deadline(), now + answerAtHandBackBound + longestRoundTrip_);
        const std::uint64_t before = replies_;
        try {
            input.readAheadUntil(deadline, [this, before] { return replies_ != before; });
        } catch (...) {
            setAsideOpenQuestion();
            throw;
        }
    }
    setAsideOpenQuestion();
}

bool TerminalQueries::answerMayStillCome() const {
    return (inFlight_ || setAside_) && pacing_ && pacing_->answers();
}

// The time until the terminal is the program's again is no delay of the
// line, and an answer that comes then may be the only one: had the
// question stayed open, a lost answer would hold the turns until the
// question was given up, and a late one would count the stop as the
// line's pace.
void TerminalQueries::setAsideOpenQuestion() {
    if (!inFlight_) {
        return;
    }
    setAside_ = inFlight_;
    setAsideStopColumn_ = stopColumn_;
    inFlight_.reset();
    askedAt_.reset();
    stopColumn_ = 0;
    pacing_->setAside();
}

bool TerminalQueries::clashesWithSetAside(int row, int column, bool anyColumn) const {
    return setAside_ && setAside_->row == row &&
           (anyColumn || setAsideStopColumn_ > 0 || setAside_->column == column);
}

bool TerminalQueries::awaitsReply() {
    if (!pacing_ || !pacing_->awaitingAnswer(now_())) {
        askedAt_.reset();
        return false;
    }
    return true;
}

bool TerminalQueries::expectsReply(const CursorReport& report) {
    return names(report, inFlight_, stopColumn_) || names(report, setAside_, setAsideStopColumn_);
}

void TerminalQueries::replied(const CursorReport& report) {
    ++replies_;
    // Answers come in the order of their questions: whatever this one
    // answers, the answer to the question set aside comes no more.
    const bool setAsideAnswered = names(report, setAside_, setAsideStopColumn_);
    const int setAsideStopColumn = setAsideStopColumn_;
    setAside_.reset();
    setAsideStopColumn_ = 0;
    if (setAsideAnswered) {
        // Stops that differ differed then too: tabs are not used.
        if (setAsideStopColumn > 0 && report.column != setAsideStopColumn) {
            tabStopsDiffer_ = true;
        }
        return;
    }
    if (stopColumn_ > 0 && report.column != stopColumn_) {
        tabStopsDiffer_ = true;
    }
    stopColumn_ = 0;
    if (awaitsReply()) {
        longestRoundTrip_ = std::max(longestRoundTrip_, now_() - askedTime_);
        pacing_->answered(now_());
    } else if (inFlight_ && pacing_) {
        // The question was given up, but its cell is named: the terminal
        // answers, late.
        pacing_->answeredLate(now_());
    }
    askedAt_.reset();
    inFlight_.reset();
}

void TerminalQueries::ask(std::string_view bytes, int row, int column) {
    line_.write(bytes);
    askedAt_ = CursorReport{row, column};
    inFlight_ = askedAt_;
    stopColumn_ = 0;
    askedTime_ = now_();
    pacing_->asked(askedTime_, line_.bytesSent());
}

}  // namespace console

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "keys/terminal_reply.hpp"
#include "session/output_pacing.hpp"
#include "session/reply_reader.hpp"
#include "session/tab_stop_check.hpp"
#include "tty/output_line.hpp"

namespace console {

// Every question the program asks the terminal, and what follows from the
// answers: the terminal is asked now and then where its cursor is, and
// since it answers only once it has taken everything sent before, each
// answer says how far behind the line is (OutputPacing). This is the one
// place that knows whether a question is open; the key decoder hands it the
// answers it finds among the keys.
class TerminalQueries final : public ReplyListener {
public:
    using Clock = std::chrono::steady_clock;

    // question: the bytes that ask where the cursor is; empty where the
    // terminal is not to be asked (its entry says not how, or the keys are
    // not read from it, so the answers would not come back). The line
    // carries the questions; bytesPerSecond is what it says it carries.
    TerminalQueries(std::string question, unsigned bytesPerSecond, OutputLine& line,
                    std::function<Clock::time_point()> now = Clock::now);

    // Whether the terminal is asked at all.
    bool asks() const { return pacing_.has_value(); }
    // No question goes out while `keysWaiting` says keys wait to be read:
    // they may end the run before the answer comes.
    void askOnlyWhileNoKeysWait(std::function<bool()> keysWaiting);

    // The first question, at the take-over, before any screen: whether the
    // terminal answers is then known by the time a screen waits on a slow
    // line. `placeCursor` moves the cursor to (row, column) first. With a
    // tab stop check, its tabs go out between the two, and the answer then
    // counts wherever on that row it leaves the cursor (the stops may be
    // anywhere): tabStopsDiffer says what it showed.
    void askFirst(std::string_view placeCursor, int row, int column,
                  const TabStopCheck& stops = {}) {
        prepareFirst(placeCursor, row, column, stops);
        askFirst();
    }
    // The same in two steps: the bytes made at the start, while a failure
    // still ends the run before the terminal is touched, so that the
    // take-over's question needs no memory.
    void prepareFirst(std::string_view placeCursor, int row, int column,
                      const TabStopCheck& stops = {});
    void askFirst();
    // The same when the program continues after a stop, since the terminal
    // may have been changed meanwhile. A question still in flight is set
    // aside first (a stop the program could not see, SIGSTOP, handed
    // nothing back), and the new one goes to row 2, or to row 3 where an
    // answer set aside may still name row 2: `placeCursor(row)` moves the
    // cursor to `column` of that row.
    void askAgain(const std::function<std::string(int row)>& placeCursor, int column,
                  const TabStopCheck& stops = {});
    // After a paint: asks when enough output is unconfirmed and no question
    // is in flight. The cursor's cell must be known (-1: not known, as after
    // the last column, where terminals differ), since the answer counts only
    // when it names that cell, and it must stand below the first row, since
    // an answer for the first row could look like a key (ESC [ 1 ; 2 R).
    void askIfDue(int cursorRow, int cursorColumn);
    // Whether a turn of the prompt should wait for the line to catch up.
    bool turnWaits();
    // An answer still to come would reach whoever reads the terminal next
    // (the shell, as typed text): where the terminal is known to answer,
    // waits for it until its question is given up, at most 800 ms beyond
    // the longest round trip the line has shown, reading keys ahead
    // meanwhile and nothing behind the answer. Then the terminal is someone
    // else's, maybe for long (a stop): a question still open is set aside,
    // so that it holds no turn and its answer, which may come any time after
    // the program has the terminal again or never, is only taken out of the
    // keys.
    void awaitOpenAnswer(ReplyReader& input);
    // Whether a terminal that answers still owes an answer.
    bool answerMayStillCome() const;

    // Where the cursor stood when the open question was asked.
    std::optional<CursorReport> openQuestionAt() const { return askedAt_; }
    // Whether an answer to a question with a tab stop check named another
    // column than its stops as taken would give: the terminal's stops are
    // elsewhere.
    bool tabStopsDiffer() const { return tabStopsDiffer_; }

    // ReplyListener: an answer is one only where it names the cell the
    // cursor stood on at the question still in flight (any column of its
    // row after a tab stop check's tabs). A question given up
    // stays in flight, so that its late answer is still taken out of the
    // keys, but its start is no longer held and it is not waited for; that
    // answer turns the pacing back on. A question set aside at a hand-back
    // is taken out of the keys the same way until an answer after it comes,
    // and its answer counts for nothing but what a tab stop check showed.
    bool awaitsReply() override;
    bool expectsReply(const CursorReport& report) override;
    void replied(const CursorReport& report) override;

private:
    void ask(std::string_view bytes, int row, int column);
    bool keysWait() const;
    void setAsideOpenQuestion();
    // Whether an answer to a question at (row, column), any column of the
    // row after a tab stop check, and one to the question set aside could
    // be taken for each other.
    bool clashesWithSetAside(int row, int column, bool anyColumn) const;

    std::string question_;
    std::string first_;  // the first question as prepared
    CursorReport firstAt_;
    int firstStopColumn_ = 0;
    OutputLine& line_;
    std::function<Clock::time_point()> now_;
    std::optional<OutputPacing> pacing_;
    std::optional<CursorReport> askedAt_;
    std::optional<CursorReport> inFlight_;  // asked and not answered yet
    std::uint64_t replies_ = 0;             // answers taken so far
    std::function<bool()> keysWaiting_;
    Clock::time_point askedTime_{};
    Clock::duration longestRoundTrip_{};
    // Where the tabs before the question in flight leave the cursor at the
    // stops as taken; 0: no tabs before it.
    int stopColumn_ = 0;
    // The question in flight when the terminal was last handed back, and
    // the column of its tab stop check (0: none).
    std::optional<CursorReport> setAside_;
    int setAsideStopColumn_ = 0;
    bool tabStopsDiffer_ = false;
};

}  // namespace console

// The one owner of the questions to the terminal: what it sends, when it
// asks, what an answer the key decoder hands it does, when a turn waits and
// how the way out waits for an answer still to come.
#include "session/terminal_queries.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/cursor_report.hpp"
#include "keys/key_decoder.hpp"
#include "session/tab_stop_check.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"
#include "terminfo_bindings.hpp"

namespace {

using console::CursorReport;
using console::TerminalQueries;
using Clock = TerminalQueries::Clock;
using namespace std::chrono_literals;

const std::string question = "\x1b[6n";
const std::string placeCursor = "\x1b[2;1H";

// A line that keeps what it is sent.
struct RecordingLine final : console::OutputLine {
    std::string sent;
    bool takes = true;
    void write(std::string_view bytes) override { sent += bytes; }
    std::uint64_t bytesSent() const override { return sent.size(); }
    bool takesOutput() const override { return takes; }
};

// The terminal's input while the way out waits: answers it scripts come in
// at the given moment of the wait; the wait is told its deadline.
struct ScriptedInput final : console::ReplyReader {
    std::function<void()> answer;  // what arrives while waiting, if anything
    std::optional<Clock::time_point> deadline;
    Clock::time_point* now = nullptr;
    bool readAheadUntil(Clock::time_point until, const std::function<bool()>& done) override {
        deadline = until;
        if (answer) {
            answer();
        }
        if (!done()) {
            *now = until;  // nothing came: the whole wait passed
        }
        return done();
    }
};

struct Queries {
    Clock::time_point now{};
    RecordingLine line;
    TerminalQueries queries;
    explicit Queries(std::string asked = question)
        : queries(std::move(asked), 0, line, [this] { return now; }) {}

    void later(Clock::duration by) { now += by; }
    void send(std::size_t bytes) { line.write(std::string(bytes, 'x')); }
    // The answer to the last question, as the key decoder hands it over:
    // only where it is expected.
    void answer() {
        if (queries.expectsReply(lastAsked)) {
            queries.replied(lastAsked);
        }
    }
    // Whether a paint with the cursor at (row, column) brings a question.
    bool asksAfterPaint(int row = 23, int column = 80) {
        const std::size_t before = line.sent.size();
        queries.askIfDue(row, column);
        const bool asked = line.sent.size() > before && line.sent.ends_with(question);
        if (asked) {
            lastAsked = CursorReport{row, column};
        }
        return asked;
    }
    CursorReport lastAsked{2, 1};  // the first question's cell
};

TEST(TerminalQueries, AskNothingWithoutAQuestion) {
    Queries q{""};
    EXPECT_FALSE(q.queries.asks());
    q.queries.askFirst(placeCursor, 2, 1);
    q.send(5000);
    EXPECT_FALSE(q.asksAfterPaint());
    EXPECT_FALSE(q.queries.awaitsReply());
    EXPECT_FALSE(q.queries.turnWaits());
    ScriptedInput input;
    q.queries.awaitOpenAnswer(input);
    EXPECT_FALSE(input.deadline) << "nothing to wait for";
    EXPECT_EQ(q.line.sent, std::string(5000, 'x'));
}

TEST(TerminalQueries, TheFirstQuestionPlacesTheCursorAndStaysOpenUntilAnswered) {
    Queries q;
    ASSERT_TRUE(q.queries.asks());
    q.queries.askFirst(placeCursor, 2, 1);
    EXPECT_EQ(q.line.sent, placeCursor + question);
    EXPECT_TRUE(q.queries.awaitsReply());
    ASSERT_TRUE(q.queries.openQuestionAt());
    EXPECT_EQ(q.queries.openQuestionAt()->row, 2);
    EXPECT_EQ(q.queries.openQuestionAt()->column, 1);
    q.send(500);
    EXPECT_FALSE(q.asksAfterPaint()) << "one question at a time";
    q.later(10ms);
    q.answer();
    EXPECT_FALSE(q.queries.awaitsReply());
    EXPECT_FALSE(q.queries.openQuestionAt());
}

TEST(TerminalQueries, AskAfterAPaintOnlyWithTheCursorKnownBelowTheFirstRow) {
    struct Case {
        const char* name;
        int row;
        int column;
        bool takes;
        bool asks;
    };
    const std::vector<Case> cases{
        {"below the first row", 23, 80, true, true},
        {"on the second row", 2, 1, true, true},
        {"on the first row: its answer could be a key", 1, 5, true, false},
        {"nowhere known", -1, -1, true, false},
        {"the column not known: waiting to wrap after the last one", 23, -1, true, false},
        {"the line takes no output", 23, 80, false, false},
    };
    for (const Case& c : cases) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        q.later(100ms);
        q.answer();
        q.send(200);
        q.line.takes = c.takes;
        EXPECT_EQ(q.asksAfterPaint(c.row, c.column), c.asks) << c.name;
        if (c.asks) {
            EXPECT_EQ(q.queries.openQuestionAt()->row, c.row) << c.name;
            EXPECT_EQ(q.queries.openQuestionAt()->column, c.column) << c.name;
        }
    }
}

TEST(TerminalQueries, AskAgainOnceEnoughIsUnconfirmed) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(100ms);  // a slow answer: the next question comes after 128 bytes
    q.answer();
    q.send(127);
    EXPECT_FALSE(q.asksAfterPaint());
    q.send(1);
    EXPECT_TRUE(q.asksAfterPaint());
}

TEST(TerminalQueries, ATurnWaitsWhileTheLineIsFarBehind) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(100ms);
    q.answer();
    q.send(2000);  // a screen
    ASSERT_TRUE(q.asksAfterPaint());
    EXPECT_FALSE(q.queries.turnWaits()) << "an answer at once takes a moment";
    q.later(60ms);
    EXPECT_TRUE(q.queries.turnWaits());
    q.answer();
    EXPECT_FALSE(q.queries.turnWaits()) << "the answer confirmed the screen";
}

TEST(TerminalQueries, ATerminalThatNeverAnswersIsGivenUpAndNotAskedAgain) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.send(3000);
    q.later(1999ms);
    EXPECT_TRUE(q.queries.awaitsReply());
    q.later(1ms);
    EXPECT_FALSE(q.queries.awaitsReply()) << "given up after two seconds";
    EXPECT_FALSE(q.queries.openQuestionAt());
    q.send(3000);
    EXPECT_FALSE(q.asksAfterPaint());
    EXPECT_FALSE(q.queries.turnWaits());
    ScriptedInput input;
    q.queries.awaitOpenAnswer(input);
    EXPECT_FALSE(input.deadline) << "no answer is waited for at the end";
}

TEST(TerminalQueries, TheWayOutWaitsForAnOpenAnswerALittleBeyondTheLinesRoundTrip) {
    struct Case {
        const char* name;
        std::optional<Clock::duration> firstAnswerAfter;  // nothing: never
        bool answerComes;
        Clock::duration openFor;              // how long the question has been open at the end
        std::optional<Clock::duration> wait;  // how long the wait may last; nothing: none
    };
    const std::vector<Case> cases{
        {"a terminal that answers: its answer comes", 1ms, true, 0ms, 801ms},
        {"a terminal that answers: nothing comes", 1ms, false, 0ms, 801ms},
        {"a distant terminal: its round trip on top", 600ms, false, 0ms, 1400ms},
        {"a slow one: no longer than what is left of its question's wait", 1500ms, false, 51500ms,
         500ms},
        {"the first question: a key came before any answer", std::nullopt, false, 0ms,
         std::nullopt},
    };
    for (const Case& c : cases) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        if (c.firstAnswerAfter) {
            q.later(*c.firstAnswerAfter);
            q.answer();
            // With the question, 6000 bytes to confirm: its wait is 2 s and
            // 50 s, twice what they take at 2400 baud.
            q.send(6000 - question.size());
            ASSERT_TRUE(q.asksAfterPaint()) << c.name;
        }
        q.later(c.openFor);
        const Clock::time_point start = q.now;
        ScriptedInput input;
        input.now = &q.now;
        if (c.answerComes) {
            input.answer = [&q] { q.answer(); };
        }
        q.queries.awaitOpenAnswer(input);
        ASSERT_EQ(input.deadline.has_value(), c.wait.has_value()) << c.name;
        if (c.wait) {
            EXPECT_EQ(*input.deadline - start, *c.wait) << c.name;
        }
        EXPECT_EQ(q.queries.answerMayStillCome(), c.wait && !c.answerComes) << c.name;
    }
}

TEST(TerminalQueries, NothingIsAskedWhileKeysWait) {
    Queries q;
    bool keysWait = true;
    q.queries.askOnlyWhileNoKeysWait([&keysWait] { return keysWait; });
    q.queries.askFirst(placeCursor, 2, 1);
    EXPECT_EQ(q.line.sent, "") << "typed ahead of the start";
    EXPECT_FALSE(q.queries.awaitsReply());
    q.send(200);
    EXPECT_FALSE(q.asksAfterPaint());
    keysWait = false;
    EXPECT_TRUE(q.asksAfterPaint()) << "once the keys are read";
}

TEST(TerminalQueries, TheWayOutDoesNotWaitOnALineThatTakesNoOutput) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.line.takes = false;
    ScriptedInput input;
    q.queries.awaitOpenAnswer(input);
    EXPECT_FALSE(input.deadline);
}

TEST(TerminalQueries, AnAnswerCountsOnlyWhereTheCursorWasSentBeforeTheQuestion) {
    struct Case {
        const char* name;
        CursorReport report;
        bool expected;
    };
    const std::vector<Case> cases{
        {"the cell asked about", {23, 80}, true},
        {"another row", {22, 80}, false},
        {"another column", {23, 79}, false},
        {"the first row: Shift+F3 on xterm", {1, 2}, false},
        {"a stray answer", {5, 7}, false},
    };
    for (const Case& c : cases) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        q.later(100ms);
        q.answer();
        q.send(200);
        ASSERT_TRUE(q.asksAfterPaint(23, 80)) << c.name;
        EXPECT_EQ(q.queries.expectsReply(c.report), c.expected) << c.name;
    }
    Queries q;
    EXPECT_FALSE(q.queries.expectsReply(CursorReport{2, 1})) << "nothing asked";
    q.queries.askFirst(placeCursor, 2, 1);
    EXPECT_TRUE(q.queries.expectsReply(CursorReport{2, 1}));
    EXPECT_FALSE(q.queries.expectsReply(CursorReport{5, 7})) << "a stray answer is no answer";
}

// A terminal never heard from is waited for two seconds; one that has
// answered before, on a line that says no speed, as long as twice what its
// question left unconfirmed takes at 2400 baud, with the turns held. Then
// neither is asked again.
TEST(TerminalQueries, OneMissedAnswerAndTheTerminalIsAskedNoMoreNorWaitedFor) {
    for (const bool answeredBefore : {false, true}) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        Clock::duration wait = 2s;
        if (answeredBefore) {
            q.later(100ms);
            q.answer();
            q.send(2400 - question.size());  // with the question: 2400 bytes to confirm
            ASSERT_TRUE(q.asksAfterPaint()) << answeredBefore;
            wait = 22s;
        }
        q.later(wait - 1ms);
        EXPECT_TRUE(q.queries.awaitsReply()) << answeredBefore;
        EXPECT_EQ(q.queries.turnWaits(), answeredBefore) << answeredBefore;
        q.later(1ms);
        EXPECT_FALSE(q.queries.awaitsReply()) << answeredBefore;
        for (int screen = 0; screen < 3; ++screen) {
            q.send(3000);
            EXPECT_FALSE(q.asksAfterPaint()) << answeredBefore << " " << screen;
            EXPECT_FALSE(q.queries.turnWaits()) << answeredBefore << " " << screen;
            q.later(10s);
        }
        ScriptedInput input;
        q.queries.awaitOpenAnswer(input);
        EXPECT_FALSE(input.deadline) << answeredBefore << ": nothing is waited for at the end";
    }
}

TEST(TerminalQueries, ALateAnswerIsTakenAndTurnsThePacingBackOn) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(2s);
    ASSERT_FALSE(q.queries.awaitsReply()) << "given up";
    EXPECT_TRUE(q.queries.expectsReply(CursorReport{2, 1})) << "its answer is still in flight";
    EXPECT_FALSE(q.queries.expectsReply(CursorReport{5, 7})) << "another cell is no answer";
    q.answer();  // it came after all
    EXPECT_FALSE(q.queries.expectsReply(CursorReport{2, 1})) << "taken once";
    q.send(600);
    EXPECT_TRUE(q.asksAfterPaint()) << "the terminal answers: it is asked again";
    q.later(60ms);
    EXPECT_TRUE(q.queries.turnWaits()) << "turns are paced again";
    q.answer();
    EXPECT_FALSE(q.queries.turnWaits());
}

// The first answer comes after its question was given up, as on a line of
// 120 bytes a second whose speed the program is not told: a pace slower than
// 2400 baud sets the wait of the next question, which is then not given up
// while its answer can still be on the way.
TEST(TerminalQueries, AfterALateAnswerTheWaitAllowsForThePaceItShowed) {
    Queries q;
    q.send(2400 - placeCursor.size() - question.size());  // the take-over
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(2s);
    ASSERT_FALSE(q.queries.awaitsReply()) << "given up after two seconds";
    q.later(18s);
    q.answer();  // 2400 bytes in 20 s: 120 a second
    q.send(240 - question.size());
    ASSERT_TRUE(q.asksAfterPaint());
    // Two seconds, and twice the two seconds the 240 bytes take at that pace.
    q.later(5999ms);
    EXPECT_TRUE(q.queries.awaitsReply());
    q.later(1ms);
    EXPECT_FALSE(q.queries.awaitsReply());
}

// A later answer that shows a slower pace (a line held for a while) does
// not lengthen the waits: the fastest pace shown counts, so that a terminal
// that misses answers now and then freezes the prompt no longer each time.
TEST(TerminalQueries, TheWaitsDoNotGrowWithSlowerLateAnswers) {
    Queries q;
    q.send(2400 - placeCursor.size() - question.size());  // the take-over
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(10s);
    ASSERT_FALSE(q.queries.awaitsReply());
    q.answer();  // 240 bytes a second
    for (int round = 0; round < 3; ++round) {
        q.send(240 - question.size());
        ASSERT_TRUE(q.asksAfterPaint()) << round;
        q.later(4s);
        EXPECT_FALSE(q.queries.awaitsReply()) << round << ": waited longer than at 240 a second";
        q.later(60s);
        q.answer();  // each later and slower than the last
    }
}

// Where the renderer moves the cursor by tabs, the first question goes
// after tabs from stop to stop along row 2, as far as the grid reaches,
// and is asked where they leave the cursor at the entry's stops; where it
// uses none, the question is as it always was.
TEST(TerminalQueries, TheFirstQuestionTestsTheTabStopsWhereTabsMoveTheCursor) {
    struct Case {
        const char* name;
        bool tabsKept;
        int tabWidth;
        bool backTabsAlone;  // the entry's tab taken away
        int windowColumns;
        int from;    // where the cursor is placed on row 2
        int tabs;    // how many tabs (back tabs) go out
        int column;  // where they leave it
    };
    const std::vector<Case> cases{
        {"stops every 8: 9 tabs to column 73", true, 8, false, 80, 1, 9, 73},
        {"a wider window: the same", true, 8, false, 132, 1, 9, 73},
        {"a narrower window: the last tab stops at its last column", true, 8, false, 60, 1, 9, 60},
        {"stops every 4: 19 tabs to column 77", true, 4, false, 80, 1, 19, 77},
        {"back tabs alone: from column 80 back to 9", true, 8, true, 80, 80, 9, 9},
        {"the tty turns tabs into spaces: no tabs", false, 8, false, 80, 1, 0, 1},
    };
    const console::TerminalProfile xterm = console::profileFor(
        console::Terminfo::load("xterm-256color"), console::LocaleFacts::utf8Locale());
    for (const Case& c : cases) {
        console::TerminalProfile profile = xterm;
        profile.tabsKept = c.tabsKept;
        profile.tabWidth = c.tabWidth;
        if (c.backTabsAlone) {
            profile.tab.clear();
        }
        const console::TabStopCheck stops = console::tabStopCheckFor(profile, c.windowColumns);
        EXPECT_EQ(stops.empty(), c.tabs == 0) << c.name;
        Queries q;
        q.queries.askFirst(profile.cursorAddress(2, stops.from), 2, stops.from, stops);
        std::string expected = profile.cursorAddress(2, c.from);
        for (int i = 0; i < c.tabs; ++i) {
            expected += c.backTabsAlone ? profile.backTab : profile.tab;
        }
        EXPECT_EQ(q.line.sent, expected + question) << c.name;
        ASSERT_TRUE(q.queries.openQuestionAt()) << c.name;
        EXPECT_EQ(q.queries.openQuestionAt()->row, 2) << c.name;
        EXPECT_EQ(q.queries.openQuestionAt()->column, c.column) << c.name;
    }
}

// The stops may be anywhere: the answer to the question after the tabs
// counts wherever on its row it names the cursor, and says whether the
// stops are the entry's, also when it comes late. Every later question
// still counts only where its answer names the very cell.
TEST(TerminalQueries, TheTabStopAnswerCountsAnywhereOnItsRowAndTellsWhetherTheStopsDiffer) {
    struct Case {
        const char* name;
        CursorReport report;
        bool late;  // after its question was given up
        bool answer;
        bool differ;
    };
    const std::vector<Case> cases{
        {"the entry's stops", {2, 73}, false, true, false},
        {"stops every 4 columns", {2, 77}, false, true, true},
        {"stops at 9 and 20: the rest to the last column", {2, 80}, false, true, true},
        {"no stops in a wider window: its last column", {2, 100}, false, true, true},
        {"late, stops every 4 columns", {2, 77}, true, true, true},
        {"late, the entry's stops", {2, 73}, true, true, false},
        {"another row", {3, 73}, false, false, false},
        {"the first row: Shift+F3 on xterm", {1, 2}, false, false, false},
    };
    const console::TabStopCheck stops{1, std::string(9, '\t'), 73};
    for (const Case& c : cases) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1, stops);
        q.later(c.late ? 2s : 10ms);
        ASSERT_EQ(q.queries.expectsReply(c.report), c.answer) << c.name;
        if (c.answer) {
            q.queries.replied(c.report);
        }
        EXPECT_EQ(q.queries.tabStopsDiffer(), c.differ) << c.name;
        if (!c.answer) {
            continue;
        }
        q.send(600);
        ASSERT_TRUE(q.asksAfterPaint(23, 80)) << c.name;
        EXPECT_FALSE(q.queries.expectsReply(CursorReport{23, 79})) << c.name;
        EXPECT_FALSE(q.queries.expectsReply(CursorReport{2, 80})) << c.name;
        ASSERT_TRUE(q.queries.expectsReply(CursorReport{23, 80})) << c.name;
        q.queries.replied(CursorReport{23, 80});
        EXPECT_EQ(q.queries.tabStopsDiffer(), c.differ) << c.name << ": a later answer";
    }
}

// Through the key decoder, as the run reads it: an answer at a column the
// stops as taken would not give is taken out of the keys, never read as
// one (a key other than "y" would end the run).
TEST(TerminalQueries, AnAnswerAtAnotherColumnOfTheTabStopRowIsNeverAKey) {
    const console::Terminfo entry = console::Terminfo::load("xterm-256color");
    const console::CursorQuestion xterm = console::cursorQuestionFor(entry);
    ASSERT_EQ(xterm.bytes, question);
    Queries q;
    console::KeyDecoder decoder(testing_support::terminfoBindings("xterm-256color"));
    decoder.listenForReplies(xterm.answer, q.queries);
    q.queries.askFirst(placeCursor, 2, 1, console::TabStopCheck{1, std::string(9, '\t'), 73});
    std::vector<console::KeyText> keys;
    for (const char* read : {"\x1b[2;", "41R", "y"}) {
        decoder.feed(read);
        while (auto key = decoder.next(true)) {
            keys.push_back(*key);
        }
    }
    EXPECT_EQ(keys, std::vector<console::KeyText>{"y"});
    EXPECT_TRUE(q.queries.tabStopsDiffer());
    EXPECT_FALSE(q.queries.awaitsReply());
}

}  // namespace

// Stopped with a question open (Ctrl+Z), the terminal is someone else's
// until the program continues: the answer may be thrown away with the
// input, read by the shell or come any time after the continue. The
// question then holds no turn and its answer, taken out of the keys should
// it come, tells the pacing nothing, as the time stopped is no delay of the
// line; the next question is asked at once, at another cell while that
// answer may still come, and waited for as if there had been no stop.
TEST(TerminalQueries, AQuestionOpenAtAStopCountsNoMoreOnceContinued) {
    enum class Comes { never, beforeTheNext, afterTheNext };
    struct Case {
        const char* name;
        Clock::duration stopped;
        Comes answer;
    };
    const std::vector<Case> cases{
        {"continued before it stopped, no answer", 0s, Comes::never},
        {"continued before it stopped, the answer after the next question", 0s,
         Comes::afterTheNext},
        {"stopped a second, no answer", 1s, Comes::never},
        {"stopped a second, the answer at once", 1s, Comes::beforeTheNext},
        {"stopped a minute, the answer at once", 60s, Comes::beforeTheNext},
        {"stopped a minute, the answer after the next question", 60s, Comes::afterTheNext},
    };
    const CursorReport turnEnd{23, 8};
    for (const Case& c : cases) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        q.later(1ms);
        q.answer();
        // A screen: 2400 bytes to confirm with the question, a wait of 22 s.
        q.send(2400 - question.size());
        ASSERT_TRUE(q.asksAfterPaint(turnEnd.row, turnEnd.column)) << c.name;
        q.later(60ms);
        ASSERT_TRUE(q.queries.turnWaits()) << c.name;
        // The stop's hand-back waits for the answer; it does not come.
        ScriptedInput handBack;
        handBack.now = &q.now;
        q.queries.awaitOpenAnswer(handBack);
        EXPECT_TRUE(q.queries.answerMayStillCome()) << c.name << ": the input is thrown away";
        q.later(c.stopped);
        // Continued: the screen painted again, 2400 bytes more.
        q.send(2400 - question.size());
        EXPECT_FALSE(q.queries.turnWaits()) << c.name << ": the question open at the stop";
        EXPECT_FALSE(q.queries.awaitsReply()) << c.name;
        CursorReport next{23, 80};
        if (c.answer == Comes::beforeTheNext) {
            ASSERT_TRUE(q.queries.expectsReply(turnEnd)) << c.name << ": taken out of the keys";
            q.queries.replied(turnEnd);
            EXPECT_FALSE(q.queries.turnWaits()) << c.name;
            next = turnEnd;
        } else {
            EXPECT_FALSE(q.asksAfterPaint(turnEnd.row, turnEnd.column))
                << c.name << ": its answer and the next one's could not be told apart";
        }
        ASSERT_TRUE(q.asksAfterPaint(next.row, next.column)) << c.name << ": asked anew";
        const Clock::time_point askedAgain = q.now;
        if (c.answer == Comes::afterTheNext) {
            q.later(10ms);
            ASSERT_TRUE(q.queries.expectsReply(turnEnd)) << c.name << ": taken out of the keys";
            q.queries.replied(turnEnd);
            EXPECT_FALSE(q.queries.expectsReply(turnEnd)) << c.name << ": taken once";
        }
        q.later(60ms);
        EXPECT_TRUE(q.queries.turnWaits()) << c.name << ": the new question paces the turns";
        // 4800 bytes to confirm: 2 s and twice their time at 2400 baud, as
        // the answers before the stop have it.
        q.now = askedAgain + 42s - 1ms;
        EXPECT_TRUE(q.queries.awaitsReply()) << c.name;
        q.later(1ms);
        EXPECT_FALSE(q.queries.awaitsReply()) << c.name << ": waited longer than without a stop";
    }
}

// The way out waits for an open answer a little beyond the longest round
// trip the line has shown: the time an answer took across a stop is none.
TEST(TerminalQueries, TheTimeStoppedIsNoRoundTripOfTheLine) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(1ms);
    q.answer();
    q.send(2400 - question.size());
    ASSERT_TRUE(q.asksAfterPaint(23, 8));
    ScriptedInput handBack;
    handBack.now = &q.now;
    q.queries.awaitOpenAnswer(handBack);
    q.later(5s);  // stopped; continued, the answer comes
    ASSERT_TRUE(q.queries.expectsReply(CursorReport{23, 8}));
    q.queries.replied(CursorReport{23, 8});
    q.send(2400 - question.size());
    ASSERT_TRUE(q.asksAfterPaint(23, 8));
    q.later(1ms);
    q.answer();
    q.send(2400 - question.size());
    ASSERT_TRUE(q.asksAfterPaint(23, 8));
    const Clock::time_point start = q.now;
    ScriptedInput end;
    end.now = &q.now;
    q.queries.awaitOpenAnswer(end);
    ASSERT_TRUE(end.deadline);
    EXPECT_EQ(*end.deadline - start, 801ms);
}

// Continued after a stop, the terminal is asked again, tabs and all: on
// row 2, or on row 3 while an answer set aside may still name row 2, so
// that neither answer is taken for the other. A question still in flight
// (stopped by SIGSTOP, which the program cannot see) is set aside then.
TEST(TerminalQueries, AskedAgainOnContinueWhereNoAnswerSetAsideCanBeTakenForItsOwn) {
    const console::TabStopCheck stops{1, std::string(9, '\t'), 73};
    const auto placeAt = [](int row) { return "\x1b[" + std::to_string(row) + ";1H"; };
    {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1, stops);
        q.later(2s);
        ASSERT_FALSE(q.queries.awaitsReply()) << "given up";
        q.line.sent.clear();
        q.line.takes = false;
        q.queries.askAgain(placeAt, 1, stops);
        EXPECT_EQ(q.line.sent, "") << "a line that takes no output";
        q.line.takes = true;
        q.queries.askAgain(placeAt, 1, stops);
        EXPECT_EQ(q.line.sent, placeAt(3) + stops.tabs + question)
            << "the take-over's answer may still come";
        EXPECT_TRUE(q.queries.awaitsReply());
        ASSERT_TRUE(q.queries.expectsReply(CursorReport{2, 73})) << "the take-over's answer";
        q.queries.replied(CursorReport{2, 73});
        EXPECT_TRUE(q.queries.awaitsReply()) << "not the new question's answer";
        EXPECT_FALSE(q.queries.tabStopsDiffer());
        ASSERT_TRUE(q.queries.expectsReply(CursorReport{3, 41}));
        q.queries.replied(CursorReport{3, 41});
        EXPECT_TRUE(q.queries.tabStopsDiffer());
        EXPECT_FALSE(q.queries.awaitsReply());
        q.line.sent.clear();
        q.queries.askAgain(placeAt, 1, stops);
        EXPECT_EQ(q.line.sent, placeAt(2) + stops.tabs + question) << "no answer set aside";
    }
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1, stops);
    q.later(1ms);
    q.queries.replied(CursorReport{2, 73});
    q.send(2400 - question.size());
    ASSERT_TRUE(q.asksAfterPaint(23, 8));
    q.line.sent.clear();
    q.queries.askAgain(placeAt, 1, stops);
    EXPECT_EQ(q.line.sent, placeAt(2) + stops.tabs + question) << "a turn's answer names row 23";
    ASSERT_TRUE(q.queries.expectsReply(CursorReport{23, 8})) << "still taken out of the keys";
    q.queries.replied(CursorReport{23, 8});
    EXPECT_TRUE(q.queries.awaitsReply()) << "not the new question's answer";
    ASSERT_TRUE(q.queries.expectsReply(CursorReport{2, 73}));
    q.queries.replied(CursorReport{2, 73});
    EXPECT_FALSE(q.queries.awaitsReply());
    EXPECT_FALSE(q.queries.tabStopsDiffer());
}

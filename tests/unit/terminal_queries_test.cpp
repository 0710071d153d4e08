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
        std::optional<Clock::duration> wait;  // how long the wait may last; nothing: none
    };
    const std::vector<Case> cases{
        {"a terminal that answers: its answer comes", 1ms, true, 801ms},
        {"a terminal that answers: nothing comes", 1ms, false, 801ms},
        {"a distant terminal: its round trip on top", 600ms, false, 1400ms},
        {"a slow one: no longer than its question's wait", 1500ms, false, 2000ms},
        {"the first question: a key came before any answer", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        if (c.firstAnswerAfter) {
            q.later(*c.firstAnswerAfter);
            q.answer();
            q.send(5000);
            ASSERT_TRUE(q.asksAfterPaint()) << c.name;
        }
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

TEST(TerminalQueries, OneMissedAnswerAndTheTerminalIsAskedNoMoreNorWaitedFor) {
    for (const bool answeredBefore : {false, true}) {
        Queries q;
        q.queries.askFirst(placeCursor, 2, 1);
        if (answeredBefore) {
            q.later(100ms);
            q.answer();
            q.send(3000);
            ASSERT_TRUE(q.asksAfterPaint()) << answeredBefore;
        }
        q.later(2s);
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

// The first screen's answer comes after its question was given up, as on a
// line of 240 bytes a second whose speed the program is not told: the pace
// it showed sets the wait of the next question, which is then not given up
// while its answer can still be on the way.
TEST(TerminalQueries, AfterALateAnswerTheWaitAllowsForThePaceItShowed) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(100ms);
    q.answer();
    q.send(2400 - question.size());  // with the question: 2400 bytes to confirm
    ASSERT_TRUE(q.asksAfterPaint());
    q.later(2s);
    ASSERT_FALSE(q.queries.awaitsReply()) << "given up after two seconds";
    q.later(8s);
    q.answer();  // 2400 bytes in 10 s: 240 a second
    q.send(240 - question.size());
    ASSERT_TRUE(q.asksAfterPaint());
    // Two seconds, and twice the second the 240 bytes take at that pace.
    q.later(3999ms);
    EXPECT_TRUE(q.queries.awaitsReply());
    q.later(1ms);
    EXPECT_FALSE(q.queries.awaitsReply());
}

// A later answer that shows a slower pace (a line held for a while) does
// not lengthen the waits: the fastest pace shown counts, so that a terminal
// that misses answers now and then freezes the prompt no longer each time.
TEST(TerminalQueries, TheWaitsDoNotGrowWithSlowerLateAnswers) {
    Queries q;
    q.queries.askFirst(placeCursor, 2, 1);
    q.later(100ms);
    q.answer();
    q.send(2400 - question.size());
    ASSERT_TRUE(q.asksAfterPaint());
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

}  // namespace

// The terminal's answers about its cursor as a measure of how far behind it
// is: when to ask, when a turn of the prompt waits, and what a terminal that
// does not answer, or answers late, gets.
#include "session/output_pacing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using console::OutputPacing;
using namespace std::chrono_literals;

// A pacing with its own clock and byte count.
struct Line {
    OutputPacing pacing{0};
    OutputPacing::Clock::time_point now{};
    std::uint64_t sent = 0;

    void send(std::uint64_t bytes) { sent += bytes; }
    void later(OutputPacing::Clock::duration by) { now += by; }
    bool ask() {
        if (pacing.awaitingAnswer(now) || !pacing.wantsToAsk(sent)) {
            return false;
        }
        send(4);
        pacing.asked(now, sent);
        return true;
    }
    bool behind() { return pacing.behind(now, sent); }
    // Sends `bytes` less one without a question due, then the last one, and
    // asks: whether the question was due just there.
    bool asksAfterExactly(std::uint64_t bytes) {
        send(bytes - 1);
        if (ask()) {
            return false;
        }
        send(1);
        return ask();
    }
};

TEST(OutputPacing, AsksFirstAtOnceThenAfterEnoughOutput) {
    Line line;
    EXPECT_TRUE(line.ask());
    EXPECT_FALSE(line.ask()) << "one question at a time";
    line.later(100ms);
    line.pacing.answered(line.now);
    EXPECT_TRUE(line.asksAfterExactly(OutputPacing::askAfterFirst));
}

TEST(OutputPacing, TurnsWaitOnlyWhileTooMuchIsUnconfirmed) {
    Line line;
    line.ask();
    line.pacing.answered(line.now + 100ms);  // not at once: the next wait stays short
    line.send(2000);                         // a screen
    ASSERT_TRUE(line.ask());
    EXPECT_FALSE(line.behind()) << "an answer at once may yet come";
    line.later(OutputPacing::promptAnswer + 1ms);
    EXPECT_TRUE(line.behind()) << "a screen is still on its way";
    line.later(500ms);
    line.pacing.answered(line.now);
    EXPECT_FALSE(line.behind());
    // A line that keeps up: turns go on while the question is open.
    line.send(OutputPacing::askAfterFirst);
    ASSERT_TRUE(line.ask());
    line.later(OutputPacing::promptAnswer + 1ms);
    line.send(OutputPacing::slack - 20);
    EXPECT_FALSE(line.behind());
    line.send(40);
    EXPECT_TRUE(line.behind());
}

TEST(OutputPacing, PromptAnswersMakeQuestionsRarerUpToTheMost) {
    Line line;
    line.ask();
    // Answered at once, the next question waits for twice what this one
    // confirmed, its own 4 bytes included, within 128 and 2048: twice 4 is
    // less than 128, twice 128 + 4 is 264, twice 264 + 4 is 536, twice
    // 536 + 4 is 1080, and twice 1080 + 4 is more than 2048.
    const std::uint64_t intervals[] = {128, 264, 536, 1080, 2048, 2048, 2048, 2048};
    std::uint64_t askedBefore = 0;
    for (const std::uint64_t interval : intervals) {
        line.later(1ms);
        line.pacing.answered(line.now);
        askedBefore = line.sent;
        EXPECT_TRUE(line.asksAfterExactly(interval)) << interval;
    }
    EXPECT_EQ(line.sent - askedBefore, 2048U + 4U) << "the most, and the question";
    // One slow answer (a line that fell behind) asks often again.
    line.later(OutputPacing::promptAnswer + 1ms);
    line.pacing.answered(line.now);
    EXPECT_TRUE(line.asksAfterExactly(OutputPacing::askAfterFirst));
}

TEST(OutputPacing, ATerminalThatNeverAnswersHoldsNothingAndIsAskedNoMore) {
    Line line;
    ASSERT_TRUE(line.ask());
    line.send(5000);
    EXPECT_FALSE(line.behind()) << "not known to answer: nothing waits for it";
    line.later(OutputPacing::answerWait);
    EXPECT_FALSE(line.pacing.awaitingAnswer(line.now));
    EXPECT_FALSE(line.ask());
    EXPECT_FALSE(line.pacing.answers());
    // An answer that comes after all: its next one may be as late.
    line.pacing.answered(line.now);
    EXPECT_FALSE(line.pacing.answers());
    EXPECT_FALSE(line.ask());
}

// A terminal that has answered before, on a line that says no speed: its
// answer may be late only because the line is slow, so turns wait for it as
// long as what it left unconfirmed takes twice at the slowest line; only then
// is the terminal taken to answer no more.
TEST(OutputPacing, OneAnswerNotComingAndTheTerminalIsAskedNoMore) {
    Line line;
    line.ask();
    line.pacing.answered(line.now + 100ms);
    line.send(2400 - 4);  // with the question: 2400 bytes unconfirmed
    ASSERT_TRUE(line.ask());
    const auto deadline = line.pacing.deadline();
    ASSERT_TRUE(deadline.has_value());
    EXPECT_EQ(*deadline - line.now, OutputPacing::Clock::duration(OutputPacing::answerWait + 20s));
    line.now = *deadline - 1ms;
    EXPECT_TRUE(line.behind()) << "past two seconds, but the line may be that slow: turns wait";
    line.now = *deadline;
    EXPECT_FALSE(line.behind()) << "given up: turns go out";
    EXPECT_FALSE(line.pacing.answers());
    for (int round = 0; round < 3; ++round) {
        line.send(3000);
        line.later(10s);
        EXPECT_FALSE(line.ask()) << round;
        EXPECT_FALSE(line.behind()) << round;
    }
}

// How long a question that leaves 2400 bytes unconfirmed is waited for.
TEST(OutputPacing, TheWaitFollowsTheLineAndWhetherTheTerminalAnswers) {
    struct Case {
        const char* name;
        unsigned bytesPerSecond;
        std::uint64_t firstAskedAt;  // bytes sent up to the first question
        std::optional<OutputPacing::Clock::duration> firstAnswerAfter;  // nothing: none yet
        OutputPacing::Clock::duration wait;
    };
    const std::vector<Case> cases{
        {"not known to answer", 0, 2400, std::nullopt, 2s},
        {"answers, the line says no speed: as slow as 2400 baud", 0, 0, 100ms, 22s},
        {"answers on a line that says 9600 baud", 960, 0, 100ms, 7s},
        {"answers on a line that says 300 baud", 30, 0, 100ms, 162s},
        {"answered late at 2400 bytes a second: still as slow as 2400 baud", 0, 4800, 2s, 22s},
        {"answered late at 120 bytes a second: that pace", 0, 2400, 20s, 42s},
        {"answered late for a few bytes: the delay was not the line's", 0, 10, 2500ms, 22s},
    };
    for (const Case& c : cases) {
        OutputPacing pacing(c.bytesPerSecond);
        OutputPacing::Clock::time_point now{};
        pacing.asked(now, c.firstAskedAt);
        if (c.firstAnswerAfter) {
            now += *c.firstAnswerAfter;
            if (pacing.awaitingAnswer(now)) {
                pacing.answered(now);
            } else {
                pacing.answeredLate(now);
            }
            pacing.asked(now, c.firstAskedAt + 2400);
        }
        EXPECT_EQ(pacing.deadline(), now + c.wait) << c.name;
    }
}

TEST(OutputPacing, TheWaitAllowsTwiceTheLinesTimeForWhatIsUnconfirmed) {
    OutputPacing pacing(240);  // 2400 baud
    const OutputPacing::Clock::time_point start{};
    pacing.asked(start, 2400);
    EXPECT_EQ(pacing.deadline(), start + OutputPacing::answerWait + 20s);
}

}  // namespace

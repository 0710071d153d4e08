// The program asks the terminal where its cursor is, to learn how much of
// its output the terminal has taken. A turn of the prompt waits for a late
// answer; a terminal that never answers still gets the whole run; and no
// answer is left behind for the shell to read as typed text. The terminal
// answers late at first, as a distant one does, so that the program asks
// after every new screen (a terminal that answers at once is asked only
// every 2 KiB or so).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Waits until the program has asked more than `before` questions.
CheckResult askedMoreThan(PtySession& session, int before,
                          std::chrono::milliseconds timeout = defaultTimeout) {
    return session.waitFor(
        "a question asked",
        [&](const TerminalScreen&) { return session.questionsAsked() > before; }, timeout);
}

// Holds the terminal's answers from a moment when every question asked has
// had its answer, so that the next question is one the program asks after
// what comes next.
CheckResult holdAnswersOnceAllAnswered(PtySession& session) {
    CheckResult answered = session.waitFor("every question answered", [&](const TerminalScreen&) {
        return session.answersGiven() == session.questionsAsked();
    });
    session.setAnswers(PtySession::Answers::held);
    return answered;
}

// A new screen asked about with its answer held, then "n": the run ends
// with that question open.
CheckResult endWithAQuestionOpen(PtySession& session) {
    CheckResult held = holdAnswersOnceAllAnswered(session);
    if (!succeeded(held)) {
        return held;
    }
    const int asked = session.questionsAsked();
    session.send("y");
    CheckResult askedAgain = askedMoreThan(session, asked);
    if (!succeeded(askedAgain)) {
        return askedAgain;
    }
    session.send("n");
    return session.waitFor(gridCleared());
}

TEST(CursorAnswers, TurnsWaitForALateAnswerAndGoOnOnceItComes) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    PtySession session(freezeClock(options));
    session.setAnswers(PtySession::Answers::late);
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    ASSERT_TRUE(succeeded(holdAnswersOnceAllAnswered(session)));
    const int asked = session.questionsAsked();
    session.send("y");
    // A new screen is more than the terminal may be behind by: the program
    // asks about it, and the prompt does not turn until the answer comes.
    const auto& next = model.nextCycle();
    ASSERT_TRUE(succeeded(askedMoreThan(session, asked)));
    ASSERT_TRUE(succeeded(session.waitFor(matchesModel(next, inPromptArea))));
    EXPECT_FALSE(succeeded(session.waitFor(promptTurning(), 500ms)))
        << "the prompt turned with its screen unconfirmed";
    session.releaseAnswers();
    EXPECT_TRUE(succeeded(session.waitFor(cycleShown(next))));
}

TEST(CursorAnswers, AnAnswerStillComingAtTheEndIsTakenNotLeftForTheShell) {
    PtySession session(lottoOptions());
    session.setAnswers(PtySession::Answers::late);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    ASSERT_TRUE(succeeded(endWithAQuestionOpen(session)));
    session.releaseAnswers();
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    ASSERT_TRUE(session.stateAtExit().has_value());
    EXPECT_EQ(session.stateAtExit()->unreadInput, 0)
        << "the answer was left for whoever reads next";
}

TEST(CursorAnswers, ATerminalThatNeverAnswersGetsTheWholeRun) {
    PtySession session(lottoOptions());
    session.setAnswers(PtySession::Answers::never);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    for (int turn = 0; turn < 3; ++turn) {
        const std::string shown = promptShown(session.screen());
        ASSERT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown)))) << turn;
    }
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    const std::string shown = promptShown(session.screen());
    EXPECT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown), 1s)));
    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
}

// What ends the run, and how: exit 0 with the grid cleared.
void expectEndedByKey(PtySession& session, const std::string& what) {
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << what;
    EXPECT_EQ(*status, ExitStatus::exitedWith(0)) << what;
    EXPECT_TRUE(succeeded(gridCleared()(session.screen()))) << what;
}

TEST(CursorAnswers, KeysOfTheAnswersFormEndTheRunWhileAQuestionIsOpen) {
    const std::vector<std::pair<const char*, std::string>> keys{
        {"Shift+F3", "\x1b[1;2R"},
        {"Ctrl+F3", "\x1b[1;5R"},
        {"Alt+F3", "\x1b[1;3R"},
    };
    for (const auto& [name, bytes] : keys) {
        PtySession session(lottoOptions());
        session.setAnswers(PtySession::Answers::never);
        ASSERT_TRUE(succeeded(session.waitFor(promptTurning()))) << name;
        // The first question is still open: the terminal never answers it.
        session.send(bytes);
        expectEndedByKey(session, name);
    }
}

TEST(CursorAnswers, AnEscapeTypedWithAnAnswerBesideItEndsTheRun) {
    PtySession session(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    // A burst that ends in Escape, and the answer to the question the new
    // screen brings read with it.
    session.setAnswers(PtySession::Answers::held);
    const int asked = session.questionsAsked();
    session.send("y");
    ASSERT_TRUE(succeeded(askedMoreThan(session, asked)));
    session.send("\x1b");
    session.releaseAnswers();
    expectEndedByKey(session, "Escape");
}

class AnswersOn : public testing::TestWithParam<const char*> {};

TEST_P(AnswersOn, ATerminalThatStopsAnsweringIsAskedNoMore) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("TERM", GetParam());
    PtySession session(freezeClock(options));
    // Late answers, so that a new screen is asked about at once.
    session.setAnswers(PtySession::Answers::late);
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    ASSERT_TRUE(succeeded(session.waitFor("every question answered", [&](const TerminalScreen&) {
        return session.answersGiven() == session.questionsAsked();
    })));
    session.setAnswers(PtySession::Answers::never);
    const int before = session.questionsAsked();
    // The new screen is asked about, and its answer is missed once: a
    // terminal that has answered before may be on a slow line, so the prompt
    // waits for it, as long as what it left unconfirmed takes twice at 2400
    // baud (some 30 s here), before the terminal is taken to answer no more.
    session.send("y");
    const auto& next = model.nextCycle();
    ASSERT_TRUE(succeeded(askedMoreThan(session, before)));
    ASSERT_TRUE(succeeded(session.waitFor(matchesModel(next, inPromptArea))));
    EXPECT_FALSE(succeeded(session.waitFor(promptTurning(), 500ms)))
        << "the prompt turned while the answer could still come";
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(next), 90s)))
        << "the prompt stayed frozen after the answer was given up";
    const int asked = session.questionsAsked();
    for (int round = 0; round < 3; ++round) {
        session.send("y");
        ASSERT_TRUE(succeeded(session.waitFor(promptTurning()))) << round;
        const std::string shown = promptShown(session.screen());
        EXPECT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown), 1s)))
            << round << ": the prompt froze";
    }
    EXPECT_EQ(session.questionsAsked(), asked) << "asked again after a missed answer";
    session.send("n");
    expectEndedByKey(session, "n");
}

TEST_P(AnswersOn, AStrayAnswerElsewhereDoesNotCountAsOne) {
    auto options = lottoOptions();
    options.set("TERM", GetParam());
    PtySession session(options);
    session.setAnswers(PtySession::Answers::never);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    session.send("\x1b[5;7R");
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    EXPECT_FALSE(succeeded(askedMoreThan(session, 1, 3s)))
        << "a terminal that never answered was asked again";
    session.send("n");
    expectEndedByKey(session, "n");
}

TEST_P(AnswersOn, ATerminalThatAnswersIsAskedAgainAfterEachNewScreen) {
    auto options = lottoOptions();
    options.set("TERM", GetParam());
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    // Each screen ends wherever its last cell leaves the cursor (waiting to
    // wrap, on some terminals): every answer must still count, or the
    // terminal would be taken to have stopped answering.
    for (int round = 0; round < 3; ++round) {
        const int asked = session.questionsAsked();
        session.send("y");
        ASSERT_TRUE(succeeded(askedMoreThan(session, asked))) << "round " << round;
    }
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    session.send("n");
    expectEndedByKey(session, "n");
}

INSTANTIATE_TEST_SUITE_P(CursorAnswers, AnswersOn,
                         testing::Values("xterm-256color", "screen-256color", "linux"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// How a terminal answers: at once, late by a fixed time, a byte at a time as
// a slow line brings them, or never.
struct AnswerTiming {
    const char* name;
    PtySession::Answers answers;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds perByte{0};
};

const AnswerTiming answerTimings[] = {
    {"AtOnce", PtySession::Answers::atOnce},
    {"Late300ms", PtySession::Answers::late, 300ms},
    {"Late1s", PtySession::Answers::late, 1000ms},
    {"Late2500ms", PtySession::Answers::late, 2500ms},
    {"ByteAt300Baud", PtySession::Answers::late, 0ms, 33ms},
    {"ByteAt2400Baud", PtySession::Answers::late, 0ms, 4ms},
    {"Never", PtySession::Answers::never},
};

class AnswerTimingOn : public testing::TestWithParam<std::tuple<const char*, AnswerTiming>> {
protected:
    SpawnOptions options() const {
        auto options = lottoOptions();
        options.set("TERM", std::get<0>(GetParam()));
        return options;
    }
    void answerAsTold(PtySession& session) const {
        const AnswerTiming& timing = std::get<1>(GetParam());
        session.setAnswerTiming(timing.delay, timing.perByte);
        session.setAnswers(timing.answers);
    }
    bool answers() const { return std::get<1>(GetParam()).answers != PtySession::Answers::never; }
};

TEST_P(AnswerTimingOn, KeysInABurstEndTheRunAndNoAnswerIsLeftForTheShell) {
    PtySession session(options());
    answerAsTold(session);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    if (answers()) {
        // Even a terminal that answers too late to be asked again has its
        // first answer taken out of the keys.
        ASSERT_TRUE(succeeded(session.waitFor("the first answer", [&](const TerminalScreen&) {
            return session.answersGiven() > 0;
        })));
    }
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    // Two new screens and an Escape, typed as fast as a paste.
    session.send("yy\x1b");
    expectEndedByKey(session, "y y Escape");
    ASSERT_TRUE(session.stateAtExit().has_value());
    EXPECT_EQ(session.stateAtExit()->unreadInput, 0) << "an answer was left for the shell";
}

TEST_P(AnswerTimingOn, AnAnswerInPiecesTurnsNoExtraStepsAndEndsNothing) {
    PtySession session(options());
    answerAsTold(session);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    // Three new screens, each asked about; the run goes on through their
    // answers however they come.
    for (int round = 0; round < 3; ++round) {
        session.send("y");
        ASSERT_TRUE(succeeded(session.waitFor(promptTurning()))) << round;
    }
    const int given = session.answersGiven();
    if (answers()) {
        EXPECT_TRUE(succeeded(session.waitFor("every answer given", [&](const TerminalScreen&) {
            return session.answersGiven() > given ||
                   session.answersGiven() == session.questionsAsked();
        })));
    }
    const std::string shown = promptShown(session.screen());
    ASSERT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown))))
        << "the run ended or the prompt stopped";
    EXPECT_FALSE(session.waitForExit(0ms).has_value()) << "an answer ended the run";
    session.send("n");
    expectEndedByKey(session, "n");
}

INSTANTIATE_TEST_SUITE_P(CursorAnswers, AnswerTimingOn,
                         testing::Combine(testing::Values("xterm-256color", "screen-256color",
                                                          "linux"),
                                          testing::ValuesIn(answerTimings)),
                         [](const testing::TestParamInfo<AnswerTimingOn::ParamType>& param) {
                             std::string name = std::string(std::get<0>(param.param)) + "_" +
                                                std::get<1>(param.param).name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(CursorAnswers, KeysTypedAfterTheAwaitedAnswerStayForTheShell) {
    PtySession session(lottoOptions());
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    ASSERT_TRUE(succeeded(endWithAQuestionOpen(session)));
    // The answer comes, and the shell's next command is typed behind it.
    session.releaseAnswers();
    session.send("ls");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    ASSERT_TRUE(session.stateAtExit().has_value());
    EXPECT_EQ(session.stateAtExit()->unreadInput, 2) << "what was typed after the answer was read";
}

TEST(CursorAnswers, NoQuestionIsAskedWhileKeysTypedAheadWait) {
    auto options = lottoOptions();
    // Typed before the program has taken the terminal: it ends the run
    // before any answer could come.
    options.typedAhead = "n";
    PtySession session(options);
    expectEndedByKey(session, "n");
    EXPECT_EQ(session.questionsAsked(), 0);
}

TEST(CursorAnswers, AContinueRightAfterAStopCancelsItWhileAQuestionIsOpen) {
    auto options = lottoOptions();
    options.jobControl = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    ASSERT_TRUE(succeeded(holdAnswersOnceAllAnswered(session)));
    const int asked = session.questionsAsked();
    session.send("y");
    ASSERT_TRUE(succeeded(askedMoreThan(session, asked)));
    // The stop waits for the open answer; the continue comes meanwhile.
    const auto stopSent = std::chrono::steady_clock::now();
    session.sendSignal(SIGTSTP);
    while (std::chrono::steady_clock::now() - stopSent < 500us) {
    }
    session.sendSignal(SIGCONT);
    EXPECT_FALSE(session.waitForStop(3s)) << "the continue did not cancel the stop";
    session.releaseAnswers();
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    session.send("n");
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
}

// The answer to a question open at a stop is lost (the terminal never
// gives it, as when the hand-back throws it away with the input or the
// shell reads it). Continued, the program holds no turn for it: the
// question counts no more.
TEST(CursorAnswers, AnAnswerLostAcrossAStopHoldsNoTurnOnceContinued) {
    auto options = lottoOptions();
    options.jobControl = true;
    PtySession session(options);
    ASSERT_TRUE(succeeded(session.waitFor(promptTurning())));
    ASSERT_TRUE(succeeded(session.waitFor("every question answered", [&](const TerminalScreen&) {
        return session.answersGiven() == session.questionsAsked();
    })));
    session.setAnswers(PtySession::Answers::never);
    const int asked = session.questionsAsked();
    session.send("y");
    ASSERT_TRUE(succeeded(askedMoreThan(session, asked)));
    session.sendSignal(SIGTSTP);
    ASSERT_TRUE(session.waitForStop()) << "the program did not stop";
    session.setAnswers(PtySession::Answers::atOnce);
    session.sendSignal(SIGCONT);
    // Turns held for the lost answer would wait for its question's end,
    // 2 s and twice what a screen takes at 2400 baud: longer than a wait.
    for (int turn = 0; turn < 10; ++turn) {
        const std::string shown = promptShown(session.screen());
        ASSERT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown)))) << "turn " << turn;
    }
    session.send("n");
    expectEndedByKey(session, "n");
}

}  // namespace
}  // namespace e2e

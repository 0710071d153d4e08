// The form of a terminal's answer about its cursor, and the key decoder
// taking those answers out of the keys.
#include "keys/cursor_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "keys/key_decoder.hpp"
#include "terminfo/terminfo.hpp"
#include "terminfo_bindings.hpp"

namespace {

using console::CursorReportForm;
using console::KeyDecoder;
using console::KeyText;
using Match = CursorReportForm::Match;

std::string E(const std::string& rest) {
    return "\x1b" + rest;
}

// A key without a character, by its PC code.
KeyText ext(int code) {
    return KeyText{'\0', static_cast<char>(code)};
}

Match matchOf(const CursorReportForm& form, const std::string& bytes, std::size_t& length) {
    return form.match(bytes, length);
}

TEST(CursorReportForm, ReadsTheAnswerOfRealEntries) {
    for (const char* name : {"xterm-256color", "screen-256color", "linux", "vt100"}) {
        const console::CursorQuestion question =
            console::cursorQuestionFor(console::Terminfo::load(name));
        EXPECT_EQ(question.bytes, E("[6n")) << name;
        std::size_t length = 0;
        console::CursorReport report;
        EXPECT_EQ(question.answer.match(E("[24;80Rx"), length, &report), Match::whole) << name;
        EXPECT_EQ(length, 8U) << name;
        EXPECT_EQ(report.row, 24) << name;
        EXPECT_EQ(report.column, 80) << name;
    }
    EXPECT_TRUE(console::cursorQuestionFor(console::Terminfo::load("vt52")).empty());
}

TEST(CursorReportForm, NamesTheCellInAnyOrderAndCount) {
    struct Case {
        const char* pattern;
        const char* answer;
        int row;
        int column;
    };
    const std::vector<Case> cases{
        {"\x1b[%i%d;%dR", "\x1b[3;17R", 3, 17},
        {"\x1b[%i%p2%d;%p1%dR", "\x1b[17;3R", 3, 17},
        {"\x1b[%d;%dR", "\x1b[2;16R", 3, 17},
    };
    for (const Case& c : cases) {
        std::size_t length = 0;
        console::CursorReport report;
        ASSERT_EQ(CursorReportForm::of(c.pattern).match(c.answer, length, &report), Match::whole)
            << c.pattern;
        EXPECT_EQ(report.row, c.row) << c.pattern;
        EXPECT_EQ(report.column, c.column) << c.pattern;
    }
}

struct MatchCase {
    const char* name;
    std::string bytes;
    Match match;
    std::size_t length;
};

TEST(CursorReportForm, TellsAnswersFromKeysAndWaitsForTheirEnd) {
    const CursorReportForm form = CursorReportForm::of(E("[%i%d;%dR"));
    const std::vector<MatchCase> cases{
        {"whole", E("[1;1R"), Match::whole, 6},
        {"followed by a key", E("[12;34Ry"), Match::whole, 8},
        {"cut in the row", E("[12"), Match::partial, 0},
        {"cut before the end", E("[12;3"), Match::partial, 0},
        {"only the start", "\x1b", Match::partial, 0},
        {"an arrow key", E("[A"), Match::no, 0},
        {"Insert", E("[2~"), Match::no, 0},
        {"no column", E("[12;R"), Match::no, 0},
        {"five digits", E("[12345;1R"), Match::no, 0},
        {"a letter", "y", Match::no, 0},
    };
    for (const MatchCase& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(matchOf(form, c.bytes, length), c.match) << c.name;
        if (c.match == Match::whole) {
            EXPECT_EQ(length, c.length) << c.name;
        }
    }
}

TEST(CursorReportForm, HasNoFormWhereTheAnswerCannotBeRead) {
    EXPECT_FALSE(CursorReportForm::of(E("[%i%d;%dR")).empty());
    EXPECT_FALSE(CursorReportForm::of(E("[%i%p2%d;%p1%dR")).empty()) << "column first";
    EXPECT_TRUE(CursorReportForm::of(E("[%i%d;%d")).empty()) << "no end";
    EXPECT_TRUE(CursorReportForm::of("%i%d;%dR").empty()) << "not an escape sequence";
    EXPECT_TRUE(CursorReportForm::of(E("[%p1%c%p2%c")).empty()) << "numbers sent in binary";
    EXPECT_TRUE(CursorReportForm::of(E("[%d")).empty()) << "one number";
}

std::vector<KeyText> keysOf(KeyDecoder& decoder, const std::string& bytes) {
    std::vector<KeyText> keys;
    decoder.feed(bytes);
    while (auto key = decoder.next(true)) {
        keys.push_back(*key);
    }
    return keys;
}

// Stands for whoever asked the terminal: says whether an answer is awaited
// and counts the answers.
struct Questions final : console::ReplyListener {
    bool open = false;
    int answers = 0;
    bool awaitsReply() override { return open; }
    void replied(const console::CursorReport& /*report*/) override {
        open = false;
        ++answers;
    }
    int take() { return std::exchange(answers, 0); }
};

struct XtermDecoder {
    Questions questions;
    KeyDecoder decoder{testing_support::terminfoBindings("xterm-256color")};
    XtermDecoder() { decoder.listenForReplies(CursorReportForm::of(E("[%i%d;%dR")), questions); }
};

TEST(KeyDecoderAnswers, AreTakenOutBetweenKeysAndCounted) {
    XtermDecoder xterm;
    EXPECT_EQ(keysOf(xterm.decoder, "a" + E("[24;1R") + E("[12;80R") + "y"),
              (std::vector<KeyText>{"a", "y"}));
    EXPECT_EQ(xterm.questions.take(), 2);
}

TEST(KeyDecoderAnswers, ArriveSplitAnywhere) {
    const std::string answer = E("[24;17R");
    for (std::size_t split = 1; split < answer.size(); ++split) {
        XtermDecoder xterm;
        xterm.decoder.feed(answer.substr(0, split));
        EXPECT_FALSE(xterm.decoder.next(false).has_value()) << split;
        xterm.decoder.feed(answer.substr(split) + "n");
        EXPECT_EQ(xterm.decoder.next(false), KeyText("n")) << split;
        EXPECT_EQ(xterm.questions.take(), 1) << split;
    }
}

TEST(KeyDecoderAnswers, OneThatIsAlsoAKeyIsTheAnswerOnlyWhileAQuestionIsOpen) {
    XtermDecoder xterm;
    const std::string shiftF3 = E("[1;2R");
    const std::vector<KeyText> shiftF3Pressed{ext(86)};
    EXPECT_EQ(keysOf(xterm.decoder, shiftF3), shiftF3Pressed) << "Shift+F3 when nothing was asked";
    EXPECT_EQ(xterm.questions.take(), 0);
    xterm.questions.open = true;
    EXPECT_TRUE(keysOf(xterm.decoder, shiftF3).empty());
    EXPECT_EQ(xterm.questions.take(), 1);
    EXPECT_EQ(keysOf(xterm.decoder, shiftF3), shiftF3Pressed) << "the question was answered";
    xterm.questions.open = true;
    xterm.questions.open = false;
    EXPECT_EQ(keysOf(xterm.decoder, shiftF3), shiftF3Pressed) << "the question was given up";
    EXPECT_EQ(xterm.questions.take(), 0);
}

TEST(KeyDecoderAnswers, KeysThatStartLikeAnAnswerStillDecode) {
    XtermDecoder xterm;
    // Insert, Up, and a lone Escape once the input is idle.
    EXPECT_EQ(keysOf(xterm.decoder, E("[2~") + E("[A") + "\x1b"),
              (std::vector<KeyText>{ext(82), ext(72), KeyText(1, '\x1b')}));
    EXPECT_EQ(xterm.questions.take(), 0);
}

}  // namespace

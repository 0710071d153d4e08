// The form of a terminal's answer about its cursor, and the key decoder
// taking those answers out of the keys.
#include "keys/cursor_report.hpp"

#include <gtest/gtest.h>

#include <deque>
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
    // Braces make a two-character text, a NUL and then the code, so ext(72) can't be mistaken for
    // the character with code 72. A C string would end at the NUL, and without the cast the int
    // would not be allowed inside the braces.
    return KeyText{'\0', static_cast<char>(code)};
}

// Leaves out the report, which match takes as an optional third argument, for cases that look only
// at the verdict and the length.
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
        // The answer is 8 bytes from the escape to the R. The x after it must be left out of the
        // length, since a caller takes that many bytes away and decodes the rest as keys.
        EXPECT_EQ(question.answer.match(E("[24;80Rx"), length, &report), Match::whole) << name;
        EXPECT_EQ(length, 8U) << name;
        EXPECT_EQ(report.row, 24) << name;
        EXPECT_EQ(report.column, 80) << name;
    }
    // With no question to send, the result is empty rather than an error, so a caller has to test
    // for that before asking.
    EXPECT_TRUE(console::cursorQuestionFor(console::Terminfo::load("vt52")).empty());
}

TEST(CursorReportForm, NamesTheCellInAnyOrderAndCount) {
    struct Case {
        const char* pattern;
        const char* answer;
        int row;
        int column;
    };
    // %i means the terminal counts from 1. Without it the numbers count from 0, so 2;16 is
    // reported as row 3, column 17. %p2 ahead of %p1 puts the column first, so 17;3 is row 3,
    // column 17 again.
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
    // Compared only for a whole match; the zeros in the other cases are not checked.
    std::size_t length;
};

// Partial means that more bytes could still complete an answer, so the caller must keep what it
// has. No means that no further byte can help: Insert drops out at its ~, where only a digit or a
// semicolon could follow the 2.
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

// The decoder is passed by reference and keeps its state, so bytes it still holds at the end of
// one call meet the bytes of the next.
std::vector<KeyText> keysOf(KeyDecoder& decoder, const std::string& bytes) {
    std::vector<KeyText> keys;
    decoder.feed(bytes);
    // True says the input is idle, so a lone Escape comes out as a key instead of waiting for the
    // rest of a sequence. The loop ends when the decoder has no key to give, even if it is holding
    // the start of an answer.
    while (auto key = decoder.next(true)) {
        keys.push_back(*key);
    }
    return keys;
}

// Stands for whoever asked the terminal: the cells of the questions in
// flight, oldest first, whether their answers are still waited for, and the
// answers counted.
struct Questions final : console::ReplyListener {
    std::deque<console::CursorReport> asked;
    bool waited = true;
    int answers = 0;
    void ask(int row, int column) { asked.push_back({row, column}); }
    // Says whether the start of an answer is worth holding back. Clearing waited turns this off
    // while the question itself stays in the queue.
    bool awaitsReply() override { return !asked.empty() && waited; }
    // Compares with the oldest question only, because answers come back in the order of the
    // questions. A report that fits a later one is not expected yet.
    bool expectsReply(const console::CursorReport& report) override {
        return !asked.empty() && asked.front().row == report.row &&
               asked.front().column == report.column;
    }
    // Needs an open question, as pop_front on an empty deque is undefined. Removing the oldest
    // makes the next one the cell to compare with.
    void replied(const console::CursorReport& /*report*/) override {
        asked.pop_front();
        ++answers;
    }
    // Resets the count, so each call tells of the answers since the last one.
    int take() { return std::exchange(answers, 0); }
};

// The questions are declared before the decoder, so they are built first and destroyed last: the
// decoder calls back into them.
struct XtermDecoder {
    Questions questions;
    KeyDecoder decoder{testing_support::terminfoBindings("xterm-256color")};
    XtermDecoder() { decoder.listenForReplies(CursorReportForm::of(E("[%i%d;%dR")), questions); }
};

TEST(KeyDecoderAnswers, AreTakenOutBetweenKeysAndCounted) {
    XtermDecoder xterm;
    xterm.questions.ask(24, 1);
    xterm.questions.ask(12, 80);
    // The order of the bytes follows the order of asking. With the two answers swapped, the first
    // would not fit the oldest question.
    EXPECT_EQ(keysOf(xterm.decoder, "a" + E("[24;1R") + E("[12;80R") + "y"),
              (std::vector<KeyText>{"a", "y"}));
    EXPECT_EQ(xterm.questions.take(), 2);
}

// The splits run from 1 to 7 of the 8 bytes. At 1 the first piece is a bare escape, which must
// wait because more input may come. The n sent behind the answer shows that exactly the answer's
// bytes were taken.
TEST(KeyDecoderAnswers, ArriveSplitAnywhere) {
    const std::string answer = E("[24;17R");
    for (std::size_t split = 1; split < answer.size(); ++split) {
        XtermDecoder xterm;
        xterm.questions.ask(24, 17);
        xterm.decoder.feed(answer.substr(0, split));
        EXPECT_FALSE(xterm.decoder.next(false).has_value()) << split;
        xterm.decoder.feed(answer.substr(split) + "n");
        EXPECT_EQ(xterm.decoder.next(false), KeyText("n")) << split;
        EXPECT_EQ(xterm.questions.take(), 1) << split;
    }
}

TEST(KeyDecoderAnswers, OneThatIsAlsoAKeyIsTheAnswerOnlyWhileAQuestionIsOpen) {
    XtermDecoder xterm;
    // The same six bytes are Shift+F3 and a report of row 1, column 2, so only the cell asked
    // about can tell them apart.
    const std::string shiftF3 = E("[1;2R");
    const std::vector<KeyText> shiftF3Pressed{ext(86)};
    EXPECT_EQ(keysOf(xterm.decoder, shiftF3), shiftF3Pressed) << "Shift+F3 when nothing was asked";
    EXPECT_EQ(xterm.questions.take(), 0);
    xterm.questions.ask(1, 2);
    EXPECT_TRUE(keysOf(xterm.decoder, shiftF3).empty());
    EXPECT_EQ(xterm.questions.take(), 1);
    EXPECT_EQ(keysOf(xterm.decoder, shiftF3), shiftF3Pressed) << "the question was answered";
    // An open question is not enough: its cell is 24,80, so 1;2 stays a key and the question stays
    // open.
    xterm.questions.ask(24, 80);
    EXPECT_EQ(keysOf(xterm.decoder, shiftF3), shiftF3Pressed) << "asked elsewhere";
    EXPECT_EQ(xterm.questions.take(), 0);
}

// The decoder listens here but nothing is asked, so the final Escape is not held as the possible
// start of an answer.
TEST(KeyDecoderAnswers, KeysThatStartLikeAnAnswerStillDecode) {
    XtermDecoder xterm;
    // Insert, Up, and a lone Escape once the input is idle.
    EXPECT_EQ(keysOf(xterm.decoder, E("[2~") + E("[A") + "\x1b"),
              (std::vector<KeyText>{ext(82), ext(72), KeyText(1, '\x1b')}));
    EXPECT_EQ(xterm.questions.take(), 0);
}

// Keys read from `keys` with the answer about (23, 80) put in at `at` and
// fed in pieces split at `splits`, idle after each piece; the answer is
// awaited throughout.
struct AnsweredRead {
    std::vector<KeyText> keys;
    int answers = 0;
};
// The splits are offsets into the bytes with the answer already put in, not into the keys, and
// must ascend, because each piece runs from the previous end.
AnsweredRead readWithAnswer(const std::string& keys, std::size_t at,
                            const std::vector<std::size_t>& splits) {
    const std::string bytes = keys.substr(0, at) + E("[23;80R") + keys.substr(at);
    XtermDecoder xterm;
    xterm.questions.ask(23, 80);
    AnsweredRead read;
    std::size_t from = 0;
    std::vector<std::size_t> ends = splits;
    // The last piece runs to the end of the bytes, whatever the splits were.
    ends.push_back(bytes.size());
    for (const std::size_t end : ends) {
        xterm.decoder.feed(bytes.substr(from, end - from));
        from = end;
        while (auto key = xterm.decoder.next(true)) {
            read.keys.push_back(*key);
        }
    }
    read.answers = xterm.questions.take();
    return read;
}

// What is expected comes from a decoder that never listens for answers, fed the same keys alone.
// In the first case, split at 3, the Escape after yy is held, since it could begin the answer; the
// next piece starts with another escape, so the first must come out as a key and the answer still
// be found.
TEST(KeyDecoderAnswers, LeaveEveryKeyAsItIsWhereverTheyArrive) {
    struct Case {
        const char* name;
        std::string keys;
        std::size_t at;  // where the answer comes in
    };
    const std::vector<Case> cases{
        {"an Escape typed just before it", "yy\x1b", 3},
        {"an Escape alone", "\x1b", 1},
        {"between two keys", "yn", 1},
        {"before Shift+F3", E("[1;2R"), 0},
        {"after Ctrl+F3", E("[1;5R"), 6},
        {"after Alt+F3", E("[1;3R") + "y", 6},
        {"after Up", E("[A"), 3},
        {"before Alt+x", E("x"), 0},
    };
    for (const Case& c : cases) {
        KeyDecoder plain{testing_support::terminfoBindings("xterm-256color")};
        const std::vector<KeyText> expected = keysOf(plain, c.keys);
        const std::string answer = E("[23;80R");
        // Split anywhere in the answer or at its ends, never inside a key.
        for (std::size_t split = c.at; split <= c.at + answer.size(); ++split) {
            const AnsweredRead read = readWithAnswer(c.keys, c.at, {split});
            EXPECT_EQ(read.keys, expected) << c.name << ", split at " << split;
            EXPECT_EQ(read.answers, 1) << c.name << ", split at " << split;
        }
    }
}

TEST(KeyDecoderAnswers, KeysOfTheAnswersFormAreKeysUnlessAskedThere) {
    const std::vector<std::pair<std::string, KeyText>> keys{
        {E("[1;2R"), ext(86)},   // Shift+F3
        {E("[1;5R"), ext(96)},   // Ctrl+F3
        {E("[1;3R"), ext(106)},  // Alt+F3
    };
    for (const auto& [bytes, key] : keys) {
        XtermDecoder xterm;
        xterm.questions.ask(23, 80);
        EXPECT_EQ(keysOf(xterm.decoder, bytes + "n"), (std::vector<KeyText>{key, "n"}));
        EXPECT_EQ(xterm.questions.take(), 0);
        // The keys before it did not use up the question, so its real answer is still recognised.
        EXPECT_EQ(keysOf(xterm.decoder, E("[23;80R")), std::vector<KeyText>{});
        EXPECT_EQ(xterm.questions.take(), 1);
    }
}

TEST(KeyDecoderAnswers, TheStartOfOneIsHeldUntilItsQuestionIsGivenUp) {
    XtermDecoder xterm;
    xterm.questions.ask(23, 80);
    xterm.decoder.feed(E("[23;"));
    EXPECT_FALSE(xterm.decoder.next(true).has_value()) << "no Escape delay inside an answer";
    EXPECT_TRUE(xterm.decoder.holdsReply());
    xterm.decoder.feed("80Rn");
    EXPECT_EQ(xterm.decoder.next(true), KeyText("n"));
    EXPECT_FALSE(xterm.decoder.holdsReply());
    EXPECT_EQ(xterm.questions.take(), 1);

    xterm.questions.ask(23, 80);
    xterm.decoder.feed("\x1b");
    EXPECT_FALSE(xterm.decoder.next(true).has_value());
    EXPECT_TRUE(xterm.decoder.holdsReply());
    xterm.questions.waited = false;  // given up: the Escape is a key again
    // No new bytes are fed: the held Escape comes out because the decoder asks again whether an
    // answer is awaited.
    EXPECT_EQ(xterm.decoder.next(true), KeyText(1, '\x1b'));
    EXPECT_FALSE(xterm.decoder.holdsReply());
}

}  // namespace

// Where memory has run out, the terminal's answers to the question still
// open are told from keys without decoding: whole, in pieces, several at
// once; anything else (a key, an answer nobody waits for) is a key.
#include "session/answers_without_memory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::AnswersWithoutMemory;
using Read = AnswersWithoutMemory::Read;

// Waits for the answer naming row 5, column 9, until it comes.
struct OneQuestion final : console::ReplyListener {
    bool awaitsReply() override { return open; }
    bool expectsReply(const console::CursorReport& report) override {
        return open && report.row == 5 && report.column == 9;
    }
    void replied(const console::CursorReport&) override {
        open = false;
        ++answers;
    }
    bool open = true;
    int answers = 0;
};

struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<Read> results;  // one for each read
    int answers;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class AnswersWithoutMemoryTest : public ::testing::TestWithParam<Case> {};

TEST_P(AnswersWithoutMemoryTest, TellsAnswersFromKeys) {
    const Case& c = GetParam();
    const console::CursorReportForm form = console::CursorReportForm::of("\x1b[%i%d;%dR");
    OneQuestion question;
    AnswersWithoutMemory answers(form, question);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        EXPECT_EQ(answers.take(c.reads[i]), c.results[i]) << "read " << i;
    }
    EXPECT_EQ(question.answers, c.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, AnswersWithoutMemoryTest,
    ::testing::Values(
        Case{"Whole", {"\x1b[5;9R"}, {Read::answersOnly}, 1},
        Case{"InPieces",
             {"\x1b", "[5", ";9", "R"},
             {Read::partialAnswer, Read::partialAnswer, Read::partialAnswer, Read::answersOnly},
             1},
        Case{"ThenAKey", {"\x1b[5;9Ry"}, {Read::key}, 1},
        Case{"AKeyAfterItsStart", {"\x1b[5", "y"}, {Read::partialAnswer, Read::key}, 0},
        Case{"AKey", {"n"}, {Read::key}, 0},
        // Shift+F3 on some terminals has the form of an answer.
        Case{"NotWaitedFor", {"\x1b[1;2R"}, {Read::key}, 0},
        Case{"TheSecondOfTwo", {"\x1b[5;9R\x1b[5;9R"}, {Read::key}, 1},
        Case{"EscapeAlone", {"\x1b"}, {Read::partialAnswer}, 0},
        Case{"LongerThanAnyAnswer", {"\x1b[5;" + std::string(200, '9')}, {Read::key}, 0}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace

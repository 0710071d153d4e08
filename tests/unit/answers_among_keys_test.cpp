// Whatever keys come, and wherever among them the terminal's answers about
// its cursor arrive, whole or in pieces read apart, the keys decode exactly
// as they do without the answers, on every tested terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "escaped_bytes.hpp"
#include "keys/cursor_report.hpp"
#include "keys/key_decoder.hpp"
#include "terminfo/terminfo.hpp"
#include "terminfo_bindings.hpp"

namespace {

using console::CursorReport;
using console::KeyBinding;
using console::KeyDecoder;
using console::KeyText;

// Stands for whoever asked: the cells of the questions in flight, in order.
struct Questions final : console::ReplyListener {
    std::deque<CursorReport> asked;
    bool awaitsReply() override { return !asked.empty(); }
    bool expectsReply(const CursorReport& report) override {
        return !asked.empty() && asked.front().row == report.row &&
               asked.front().column == report.column;
    }
    void replied(const CursorReport& /*report*/) override { asked.pop_front(); }
};

// What a run of keys reads: the bytes of each read, with the keys alone and
// with the answers among them; after each read the input is idle.
struct Reads {
    std::vector<std::string> plain;
    std::vector<std::string> answered;
    std::deque<CursorReport> asked;  // the cell of each answer put in
};

std::vector<KeyText> keysOf(const std::vector<KeyBinding>& bindings,
                            const console::CursorReportForm& form,
                            const std::vector<std::string>& reads, std::deque<CursorReport> asked) {
    Questions questions;
    questions.asked = std::move(asked);
    KeyDecoder decoder(bindings);
    decoder.listenForReplies(form, questions);
    std::vector<KeyText> keys;
    for (const std::string& read : reads) {
        decoder.feed(read);
        while (auto key = decoder.next(true)) {
            keys.push_back(*key);
        }
    }
    return keys;
}

// The keys a test types: every bound sequence, some characters, Escape, and
// bytes of the answer's form that answer nothing asked (xterm's Shift, Alt
// and Ctrl with F3, a stray answer).
std::vector<std::string> typedKeys(const std::vector<KeyBinding>& bindings) {
    std::vector<std::string> keys;
    keys.reserve(bindings.size() + 16);
    for (const KeyBinding& binding : bindings) {
        keys.push_back(binding.sequence);
    }
    for (const char c : std::string("ayn 1;[R~O\r")) {
        keys.emplace_back(1, c);
    }
    keys.emplace_back("\x1b");
    for (const char* answerLike : {"\x1b[1;2R", "\x1b[1;5R", "\x1b[1;3R", "\x1b[30;90R"}) {
        keys.emplace_back(answerLike);
    }
    return keys;
}

// Whether more typed at once after `key` could be read with it as one key:
// Escape, or a sequence that begins a longer bound one. Such a key ends its
// read, as a key typed by hand does.
bool endsItsRead(const std::string& key, const std::vector<KeyBinding>& bindings) {
    return key == "\x1b" || std::any_of(bindings.begin(), bindings.end(), [&](const auto& b) {
               return b.sequence.size() > key.size() && b.sequence.starts_with(key);
           });
}

Reads randomReads(std::mt19937& random, const std::vector<std::string>& keys,
                  const std::vector<KeyBinding>& bindings, const console::CursorReportForm& form,
                  const std::string& answerPattern) {
    Reads reads;
    std::string plain;
    std::string answered;
    const auto endRead = [&] {
        reads.plain.push_back(std::exchange(plain, {}));
        reads.answered.push_back(std::exchange(answered, {}));
    };
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const int count = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i <= count; ++i) {
        if (chance(40)) {
            // The cell the answer names, as the form reads it: never the
            // first row, where no question is asked.
            const std::string answer = console::Terminfo::expandPattern(
                answerPattern, std::uniform_int_distribution<int>(1, 24)(random),
                std::uniform_int_distribution<int>(1, 24)(random));
            std::size_t length = 0;
            CursorReport cell;
            EXPECT_EQ(form.match(answer, length, &cell), console::CursorReportForm::Match::whole);
            reads.asked.push_back(cell);
            // Read in pieces, apart from each other, or whole.
            for (const char byte : answer) {
                answered += byte;
                if (chance(20)) {
                    endRead();
                }
            }
        }
        if (i == count) {
            break;
        }
        const std::string& key =
            keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
        plain += key;
        answered += key;
        if (endsItsRead(key, bindings) || chance(50)) {
            endRead();
        }
    }
    endRead();
    return reads;
}

std::string shown(const std::vector<std::string>& reads) {
    std::string out;
    for (const std::string& read : reads) {
        out += "[" + testing_support::escapedBytes(read) + "]";
    }
    return out;
}

TEST(AnswersAmongKeys, LeaveTheKeysAsTheyAreOnEveryTestedTerminal) {
    std::mt19937 random(639);
    for (const std::string& term : testing_support::testedTerminals()) {
        const console::Terminfo entry = console::Terminfo::load(term);
        const console::CursorQuestion question = console::cursorQuestionFor(entry);
        if (question.empty()) {
            continue;
        }
        const std::string pattern = entry.string("u6");
        const auto& bindings = testing_support::terminfoBindings(term);
        const std::vector<std::string> keys = typedKeys(bindings);
        for (int trial = 0; trial < 2000; ++trial) {
            const Reads reads = randomReads(random, keys, bindings, question.answer, pattern);
            const std::vector<KeyText> alone = keysOf(bindings, question.answer, reads.plain, {});
            const std::vector<KeyText> among =
                keysOf(bindings, question.answer, reads.answered, reads.asked);
            ASSERT_EQ(among, alone)
                << term << ": " << shown(reads.answered) << "\nalone: " << shown(reads.plain);
        }
    }
}

}  // namespace

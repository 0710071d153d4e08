// Fuzzes the key decoder with the real key bindings of six terminals.
//
// Input: the first byte picks the terminal (low 7 bits, modulo six) and
// whether UTF-8 is on (top bit clear). The rest is a series of feeds, each a
// control byte and up to 31 bytes:
//   bits 0-4  how many bytes follow and are fed at once
//   bits 5-6  what is asked after the feed: 0 and 3 every waiting key, 1 one
//             key, 2 nothing
//   bit 7     whether the input counts as idle when asked
// At the end the input goes idle and everything held must come out.
//
// The decoder takes the terminal's answers about its cursor (ESC [ row ;
// column R) out of the keys, as the program's does. The last byte also
// picks a place where a key ends and where the answer to a question comes
// in, in two pieces read apart.
//
// Checked: every key text is empty, one character byte or 0 with a code of
// the PC keyboard's table; every key takes bytes and a call without a key
// takes none but answers; little is held while waiting; an idle input leaves nothing
// held; as long as no feed was idle, how the bytes were split does not
// change the keys; and the answer put in changes no key and is taken out.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "escaped_bytes.hpp"
#include "keys/key_decoder.hpp"
#include "terminfo_bindings.hpp"

namespace {

using console::KeyDecoder;
using console::KeyText;
using testing_support::escapedBytes;

// More than the longest sequence a keyboard sends; holding more while waiting
// means the decoder keeps what it should have dropped.
constexpr std::size_t mostHeldWhileWaiting = 64;

// The codes that follow the 0 byte of a key without a character.
bool isExtendedKeyCode(unsigned char code) {
    struct Range {
        unsigned char first;
        unsigned char last;
    };
    static constexpr Range ranges[] = {
        {59, 68},                                    // F1-F10
        {84, 113},                                   // Shift, Ctrl, Alt with F1-F10
        {133, 140},                                  // F11, F12 plain and modified
        {16, 25},                                    // Alt with the letter rows and the top row
        {30, 38},   {44, 50}, {120, 131}, {71, 73},  // Home, Up, Page Up
        {75, 75},                                    // Left
        {77, 77},                                    // Right
        {79, 83},                                    // End, Down, Page Down, Insert, Delete
        {114, 119},  // Ctrl with Print Screen, Left, Right, End, Page Down, Home
        {132, 132},  // Ctrl+Page Up
        {15, 15},    // Shift+Tab
        {3, 3},      // Ctrl+2
    };
    for (const Range& range : ranges) {
        if (code >= range.first && code <= range.last) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "key_decoder_fuzz: %s [%s]\n", what, escapedBytes(detail).c_str());
    std::abort();
}

void checkKeyText(const KeyText& key, bool utf8) {
    if (key.empty()) {
        return;
    }
    if (key.size() == 1) {
        const auto byte = static_cast<unsigned char>(key[0]);
        // 0 is Ctrl+2's mark; the keyboard reserves 224, 240 and 253.
        if (byte == 0 || byte == 224 || byte == 240 || byte == 253) {
            fail("a reserved code came as a character", key);
        }
        // DEL is Backspace, never a character.
        if (!utf8 && byte == 0x7F) {
            fail("DEL as a character", key);
        }
        return;
    }
    if (key.size() == 2 && key[0] == '\0' &&
        isExtendedKeyCode(static_cast<unsigned char>(key[1]))) {
        return;
    }
    fail("a key text of no allowed form", key);
}

// The cell the one question is asked about, when it is.
constexpr console::CursorReport askedCell{23, 80};
constexpr std::string_view askedAnswer = "\x1b[23;80R";

// Counts the answers the decoder takes out. Only while the question is
// asked is its answer one; whatever else has an answer's form stays a key.
struct CountedReplies final : console::ReplyListener {
    int count = 0;
    bool asked = false;
    bool awaitsReply() override { return asked; }
    bool expectsReply(const console::CursorReport& report) override {
        return asked && report.row == askedCell.row && report.column == askedCell.column;
    }
    void replied(const console::CursorReport& /*report*/) override {
        asked = false;
        ++count;
    }
};

class CheckedDecoder {
public:
    CheckedDecoder(const std::vector<console::KeyBinding>& bindings, bool utf8)
        : decoder_(bindings, utf8), utf8_(utf8) {
        decoder_.listenForReplies(console::CursorReportForm::of("\x1b[%i%d;%dR"), replies_);
    }

    void feed(std::string_view bytes) { decoder_.feed(bytes); }
    void ask() { replies_.asked = true; }
    bool answered() const { return !replies_.asked && answers_ > 0; }
    std::size_t buffered() const { return decoder_.buffered(); }

    // Asks for one key; false when none came.
    bool takeOne(bool idle) {
        const std::size_t before = decoder_.buffered();
        const std::optional<KeyText> key = decoder_.next(idle);
        if (!key) {
            const int taken = std::exchange(replies_.count, 0);
            answers_ += taken;
            if (decoder_.buffered() != before && taken == 0) {
                fail("a call without a key changed what is held", {});
            }
            // The start of an awaited answer is held however idle the input.
            if (idle && decoder_.buffered() != 0 && !replies_.asked) {
                fail("an idle input left bytes that make no key", {});
            }
            if (before > mostHeldWhileWaiting) {
                fail("too many bytes held while waiting for more", {});
            }
            return false;
        }
        if (decoder_.buffered() >= before) {
            fail("a key took no bytes", *key);
        }
        answers_ += std::exchange(replies_.count, 0);
        checkKeyText(*key, utf8_);
        keys_.push_back(*key);
        return true;
    }

    void takeAll(bool idle) {
        // Each key takes at least one byte, so this ends.
        while (takeOne(idle)) {
        }
    }

    // The input has gone idle: everything held comes out.
    void finish() {
        const std::size_t held = decoder_.buffered();
        for (std::size_t calls = 0; decoder_.buffered() > 0; ++calls) {
            if (calls > held) {
                fail("an idle input does not drain", {});
            }
            takeOne(true);
        }
        if (decoder_.next(true).has_value()) {
            fail("a key with nothing held", {});
        }
    }

    const std::vector<KeyText>& keys() const { return keys_; }

private:
    CountedReplies replies_;
    int answers_ = 0;
    KeyDecoder decoder_;
    bool utf8_;
    std::vector<KeyText> keys_;
};

std::string joined(const std::vector<KeyText>& keys) {
    std::string out;
    for (const KeyText& key : keys) {
        out += "<" + escapedBytes(key) + ">";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const std::string& term : testing_support::testedTerminals()) {
        if (testing_support::terminfoBindings(term).empty()) {
            std::fprintf(stderr, "key_decoder_fuzz: no terminfo entry for %s\n", term.c_str());
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto header = static_cast<unsigned char>(input[0]);
    const auto& terminals = testing_support::testedTerminals();
    const auto& bindings =
        testing_support::terminfoBindings(terminals[(header & 0x7FU) % terminals.size()]);
    const bool utf8 = (header & 0x80U) == 0;

    // The feeds, as the input gives them.
    struct Feed {
        std::string_view bytes;
        unsigned ask;
        bool idle;
    };
    std::vector<Feed> feeds;
    for (std::size_t at = 1; at < input.size();) {
        const auto control = static_cast<unsigned char>(input[at++]);
        const std::string_view bytes = input.substr(at, control & 0x1FU);
        at += bytes.size();
        feeds.push_back({bytes, (control >> 5) & 3U, (control & 0x80U) != 0});
    }
    const auto play = [](CheckedDecoder& decoder, const Feed& feed) {
        decoder.feed(feed.bytes);
        if (feed.ask == 1) {
            decoder.takeOne(feed.idle);
        } else if (feed.ask != 2) {
            decoder.takeAll(feed.idle);
        }
    };

    CheckedDecoder split(bindings, utf8);
    std::string fed;
    bool askedWhileIdle = false;
    // The feeds after which nothing is held: a key ends there, and an
    // answer may come in between.
    std::vector<std::size_t> keyEnds;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        play(split, feeds[i]);
        fed += feeds[i].bytes;
        if (feeds[i].ask != 2) {
            askedWhileIdle = askedWhileIdle || feeds[i].idle;
        }
        if (split.buffered() == 0) {
            keyEnds.push_back(i + 1);
        }
    }
    split.finish();

    // The answer to a question put in at one of those places, in two
    // pieces read apart (idle between them), leaves every key as it was.
    if (!keyEnds.empty()) {
        const auto choice = static_cast<unsigned char>(input.back());
        const std::size_t place = keyEnds[choice % keyEnds.size()];
        const std::size_t cut = (choice >> 4) % askedAnswer.size();
        CheckedDecoder answered(bindings, utf8);
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            if (i == place) {
                answered.ask();
                play(answered, {askedAnswer.substr(0, cut), 0, true});
                play(answered, {askedAnswer.substr(cut), 0, false});
            }
            play(answered, feeds[i]);
        }
        if (place == feeds.size()) {
            answered.ask();
            play(answered, {askedAnswer.substr(0, cut), 0, true});
            play(answered, {askedAnswer.substr(cut), 0, true});
        }
        answered.finish();
        if (!answered.answered()) {
            fail("the answer was not taken out", fed);
        }
        if (answered.keys() != split.keys()) {
            std::fprintf(stderr, "with the answer: %s\nwithout: %s\n",
                         joined(answered.keys()).c_str(), joined(split.keys()).c_str());
            fail("an answer among the keys changed them", fed);
        }
    }

    if (!askedWhileIdle) {
        CheckedDecoder whole(bindings, utf8);
        whole.feed(fed);
        whole.takeAll(false);
        whole.finish();
        if (whole.keys() != split.keys()) {
            std::fprintf(stderr, "split: %s\nwhole: %s\n", joined(split.keys()).c_str(),
                         joined(whole.keys()).c_str());
            fail("splitting the bytes changed the keys", fed);
        }
    }
    return 0;
}

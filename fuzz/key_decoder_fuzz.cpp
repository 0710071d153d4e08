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
// column R) out of the keys, as the program's does.
//
// Checked: every key text is empty, one character byte or 0 with a code of
// the PC keyboard's table; every key takes bytes and a call without a key
// takes none but answers; little is held while waiting; an idle input leaves nothing
// held; and as long as no feed was idle, how the bytes were split does not
// change the keys.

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
        // Without UTF-8 only ASCII is a character, and DEL is Backspace.
        if (!utf8 && byte >= 0x7F) {
            fail("a character beyond ASCII without UTF-8", key);
        }
        return;
    }
    if (key.size() == 2 && key[0] == '\0' &&
        isExtendedKeyCode(static_cast<unsigned char>(key[1]))) {
        return;
    }
    fail("a key text of no allowed form", key);
}

// Counts the answers the decoder takes out. No question is asked, so
// whatever has an answer's form stays a key.
struct CountedReplies final : console::ReplyListener {
    int count = 0;
    bool awaitsReply() override { return false; }
    bool expectsReply(const console::CursorReport& /*report*/) override { return false; }
    void replied(const console::CursorReport& /*report*/) override { ++count; }
};

class CheckedDecoder {
public:
    CheckedDecoder(const std::vector<console::KeyBinding>& bindings, bool utf8)
        : decoder_(bindings, utf8), utf8_(utf8) {
        decoder_.listenForReplies(console::CursorReportForm::of("\x1b[%i%d;%dR"), replies_);
    }

    void feed(std::string_view bytes) { decoder_.feed(bytes); }

    // Asks for one key; false when none came.
    bool takeOne(bool idle) {
        const std::size_t before = decoder_.buffered();
        const std::optional<KeyText> key = decoder_.next(idle);
        if (!key) {
            const bool answered = std::exchange(replies_.count, 0) > 0;
            if (decoder_.buffered() != before && !answered) {
                fail("a call without a key changed what is held", {});
            }
            if (idle && decoder_.buffered() != 0) {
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

    CheckedDecoder split(bindings, utf8);
    std::string fed;
    bool askedWhileIdle = false;
    std::size_t at = 1;
    while (at < input.size()) {
        const auto control = static_cast<unsigned char>(input[at++]);
        const std::string_view bytes = input.substr(at, control & 0x1FU);
        at += bytes.size();
        const unsigned ask = (control >> 5) & 3U;
        const bool idle = (control & 0x80U) != 0;
        split.feed(bytes);
        fed += bytes;
        if (ask != 2) {
            askedWhileIdle = askedWhileIdle || idle;
        }
        if (ask == 1) {
            split.takeOne(idle);
        } else if (ask != 2) {
            split.takeAll(idle);
        }
    }
    split.finish();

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

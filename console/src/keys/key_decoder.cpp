#include "keys/key_decoder.hpp"

#include <utility>

#include "keys/key_codes.hpp"
#include "keys/key_step.hpp"
#include "keys/key_table.hpp"

// How bytes become key presses, in the order the steps are tried:
// 1. The longest bound sequence the bytes start with. Bytes that may still
//    grow into a bound sequence wait for more, until the input is idle.
// 2. ESC [ ... and ESC O ...: a control sequence or single shift 3 that is
//    not bound is taken whole. If it is a modified form of a bound key
//    (modified_key_forms.hpp), it is that key with its modifiers; otherwise
//    it is discarded.
// 3. ESC and a key: Alt with it (altKey). ESC alone, once idle, is the
//    Escape key.
// 4. One byte: NUL is Ctrl+2, DEL is Backspace, other ASCII bytes are
//    themselves. Beyond ASCII, a UTF-8 character becomes its code page 437
//    byte if it has one; anything else is discarded.

namespace console {

std::optional<KeyStep> boundSequenceKey(std::string_view in, const KeyInput& input) {
    const KeyTable::Match bound = input.table.longestMatch(in, input.idle);
    switch (bound.kind) {
    case KeyTable::Match::Kind::none:
        return std::nullopt;
    case KeyTable::Match::Kind::partial:
        return incompleteKey();
    case KeyTable::Match::Kind::full:
        break;
    }
    return takeKey(bound.length, *bound.key);
}

std::optional<KeyStep> sequenceKey(std::string_view in, const KeyInput& input) {
    if (auto bound = boundSequenceKey(in, input)) {
        return bound;
    }
    const bool introduced = in.size() >= 2 && in[0] == keys::escape &&
                            (in[1] == keys::controlSequence || in[1] == keys::singleShift3);
    if (introduced) {
        return controlSequenceKey(in, input);
    }
    return std::nullopt;
}

namespace {

// in: one byte, or the start of a UTF-8 character.
KeyStep byteKey(std::string_view in, const KeyInput& input) {
    const auto first = static_cast<unsigned char>(in[0]);
    if (first == 0) {
        return takeKey(1, keys::extended(keys::ctrl2));
    }
    if (first == static_cast<unsigned char>(keys::deleteCharacter)) {
        return takeKey(1, keys::character(keys::backspace));
    }
    if (first < 0x80) {
        return takeKey(1, keys::character(in[0]));
    }
    return input.utf8 ? utf8CharacterKey(in, input) : takeKey(1, keys::discarded());
}

KeyStep nextKey(std::string_view in, const KeyInput& input) {
    if (auto sequence = sequenceKey(in, input)) {
        return std::move(*sequence);
    }
    if (in[0] == keys::escape) {
        return altKey(in, input);
    }
    return byteKey(in, input);
}

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<KeyBinding>& bindings, bool utf8)
    : table_(bindings), utf8_(utf8) {
    pending_.reserve(256);
}

void KeyDecoder::feed(std::string_view bytes) {
    pending_.append(bytes);
}

// Takes the terminal's answers from the front of the input; true while the
// bytes there may still grow into one.
bool KeyDecoder::takeReplies(bool inputIdle) {
    while (listener_ != nullptr && !pending_.empty()) {
        std::size_t length = 0;
        CursorReport report;
        switch (reportForm_.match(pending_, length, &report)) {
        case CursorReportForm::Match::no:
            return false;
        case CursorReportForm::Match::partial:
            return !inputIdle;
        case CursorReportForm::Match::whole:
            break;
        }
        if (!listener_->awaitsReply()) {
            const KeyStep key = nextKey(std::string_view(pending_).substr(0, length),
                                        KeyInput{table_, utf8_, true});
            if (key.complete && key.length == length && !key.key.empty()) {
                return false;
            }
        }
        pending_.erase(0, length);
        listener_->replied(report);
    }
    return false;
}

std::optional<KeyText> KeyDecoder::next(bool inputIdle) {
    if (takeReplies(inputIdle) || pending_.empty()) {
        return std::nullopt;
    }
    KeyStep step = nextKey(pending_, KeyInput{table_, utf8_, inputIdle});
    if (!step.complete) {
        return std::nullopt;
    }
    pending_.erase(0, step.length);
    return std::move(step.key);
}

std::size_t KeyDecoder::buffered() const {
    return pending_.size();
}

}  // namespace console

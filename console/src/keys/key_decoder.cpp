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
//    byte if it has one; anything else is discarded. Without UTF-8, each
//    such byte is a character (byteCharacterKey).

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
    return input.utf8 ? utf8CharacterKey(in, input) : byteCharacterKey(first);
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

KeyDecoder::ReplyAt KeyDecoder::replyAt(std::size_t from, std::size_t& length,
                                        CursorReport& report) {
    if (listener_ == nullptr) {
        return ReplyAt::none;
    }
    switch (reportForm_.match(std::string_view(pending_).substr(from), length, &report)) {
    case CursorReportForm::Match::no:
        return ReplyAt::none;
    case CursorReportForm::Match::partial:
        return listener_->awaitsReply() ? ReplyAt::partial : ReplyAt::none;
    case CursorReportForm::Match::whole:
        break;
    }
    return listener_->expectsReply(report) ? ReplyAt::whole : ReplyAt::none;
}

// Takes the terminal's answers from the front of the input; true while the
// bytes there may still grow into one that is awaited.
bool KeyDecoder::takeReplies() {
    while (!pending_.empty()) {
        std::size_t length = 0;
        CursorReport report;
        switch (replyAt(0, length, report)) {
        case ReplyAt::none:
            return false;
        case ReplyAt::partial:
            return true;
        case ReplyAt::whole:
            break;
        }
        take(length);
        listener_->replied(report);
    }
    return false;
}

std::optional<KeyText> KeyDecoder::next(bool inputIdle) {
    holdsReply_ = takeReplies();
    if (holdsReply_ || pending_.empty()) {
        return held(inputIdle);
    }
    if (pending_.size() > 1 && pending_[0] == keys::escape) {
        // An Escape typed just before an answer arrived is the Escape key,
        // not Alt with the answer.
        std::size_t length = 0;
        CursorReport report;
        switch (replyAt(1, length, report)) {
        case ReplyAt::none:
            break;
        case ReplyAt::partial:
            holdsReply_ = true;
            return held(inputIdle);
        case ReplyAt::whole:
            take(1);
            return keys::character(keys::escape);
        }
    }
    if (idleEnds_ > 0) {
        // Bytes held for an answer that did not come stood idle: they are
        // the keys they would have been then (a lone Escape, not Alt with
        // the next key).
        KeyStep step = nextKey(std::string_view(pending_).substr(0, idleEnd_[0]),
                               KeyInput{table_, utf8_, true});
        if (step.complete) {
            take(step.length);
            return std::move(step.key);
        }
        idleEnds_ = 0;
    }
    KeyStep step = nextKey(pending_, KeyInput{table_, utf8_, inputIdle});
    if (!step.complete) {
        return std::nullopt;
    }
    take(step.length);
    return std::move(step.key);
}

std::optional<KeyText> KeyDecoder::held(bool inputIdle) {
    const bool newEnd = idleEnds_ == 0 || idleEnd_.at(idleEnds_ - 1) != pending_.size();
    if (holdsReply_ && inputIdle && newEnd && idleEnds_ < idleEnd_.size()) {
        idleEnd_.at(idleEnds_++) = pending_.size();
    }
    return std::nullopt;
}

void KeyDecoder::take(std::size_t length) {
    pending_.erase(0, length);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < idleEnds_; ++i) {
        if (idleEnd_.at(i) > length) {
            idleEnd_.at(kept++) = idleEnd_.at(i) - length;
        }
    }
    idleEnds_ = kept;
}

std::size_t KeyDecoder::buffered() const {
    return pending_.size();
}

}  // namespace console

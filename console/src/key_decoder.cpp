#include "key_decoder.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "cp437.hpp"
#include "key_codes.hpp"

// How bytes become key presses, in the order the rules are tried:
// 1. The longest bound sequence the bytes start with. Bytes that may still
//    grow into a bound sequence wait for more, until the input is idle.
// 2. ESC [ ... and ESC O ...: a control sequence or single shift 3 that is
//    not bound is taken whole. If it carries the modifier parameter that
//    xterm introduced (ESC [ 1 ; 5 D, ESC [ 15 ; 2 ~) or uses the other
//    cursor key mode (ESC [ A where the entry says ESC O A), it is read as the
//    bound key it modifies; otherwise it is discarded.
// 3. ESC ESC followed by a sequence (rxvt's Alt): Alt with that key.
// 4. ESC with a letter, digit, minus or equals: Alt with that key. ESC with
//    any other byte is one discarded key press; ESC alone, once idle, is
//    the Escape key.
// 5. One byte: NUL is Ctrl+2, DEL is Backspace, other ASCII bytes are
//    themselves. Beyond ASCII, a UTF-8 character becomes its code page 437
//    byte if it has one; anything else is discarded.

namespace console {

namespace {

// The longest escape sequence held while it is incomplete; a longer one is
// not from a keyboard and is dropped.
constexpr std::size_t maxSequenceLength = 32;

// The PC keyboard reserves these codes; they never arrive as characters.
bool isReservedCode(std::uint8_t code) {
    return code == 0 || code == 224 || code == 240 || code == 253;
}

unsigned char byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Alt with a letter, digit, minus or equals: the code of the key's place on
// the keyboard.
std::optional<std::uint8_t> altKeyCode(unsigned char byte) {
    struct Row {
        std::string_view keys;
        std::uint8_t firstCode;
    };
    static constexpr std::array<Row, 4> rows{{
        {"qwertyuiop", 16},
        {"asdfghjkl", 30},
        {"zxcvbnm", 44},
        {"1234567890-=", 120},
    }};
    const char key =
        byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
    for (const Row& row : rows) {
        const std::size_t at = row.keys.find(key);
        if (at != std::string_view::npos) {
            return static_cast<std::uint8_t>(row.firstCode + at);
        }
    }
    return std::nullopt;
}

// What the bytes at the front of the input amount to.
struct Step {
    bool complete = false;  // false: the bytes may still grow into a longer key
    std::size_t length = 0;
    KeyText key;
};

Step incomplete() {
    return {};
}
Step take(std::size_t length, KeyText key) {
    return {true, length, std::move(key)};
}

// The shape of an escape sequence at the front of the input.
struct SequenceScan {
    enum class Kind { incomplete, complete, malformed, overlong } kind;
    std::size_t length;  // complete: the whole; malformed: up to the bad byte
};

class Scanner {
public:
    Scanner(const std::vector<KeyBinding>& bindings, std::uint16_t intermediateFinals, bool utf8,
            bool idle)
        : bindings_(bindings), intermediateFinals_(intermediateFinals), utf8_(utf8), idle_(idle) {}

    Step key(std::string_view in) const {
        const BindingMatch bound = matchBinding(in);
        if (bound.kind == BindingMatch::Kind::partial) {
            return incomplete();
        }
        if (bound.kind == BindingMatch::Kind::full) {
            return take(bound.length, *bound.key);
        }
        const unsigned char first = byteAt(in, 0);
        if (first == keys::escape) {
            return escape(in);
        }
        if (first == 0) {
            return take(1, keys::extended(keys::ctrl2));
        }
        if (first == static_cast<unsigned char>(keys::deleteCharacter)) {
            return take(1, keys::character(keys::backspace));
        }
        if (first < 0x80) {
            return take(1, keys::character(in[0]));
        }
        return utf8_ ? character(in) : take(1, keys::discarded());
    }

private:
    struct BindingMatch {
        enum class Kind { none, partial, full } kind;
        std::size_t length;
        const KeyText* key;
    };

    // The first binding whose sequence is `prefix` or starts with it.
    std::vector<KeyBinding>::const_iterator firstWithPrefix(std::string_view prefix) const {
        const auto it = std::lower_bound(bindings_.begin(), bindings_.end(), prefix,
                                         [](const KeyBinding& b, std::string_view p) {
                                             return std::string_view(b.sequence) < p;
                                         });
        return it != bindings_.end() && it->sequence.starts_with(prefix) ? it : bindings_.end();
    }

    const KeyText* boundKey(std::string_view sequence) const {
        const auto it = firstWithPrefix(sequence);
        return it != bindings_.end() && it->sequence.size() == sequence.size() ? &it->key : nullptr;
    }

    // The longest bound sequence `in` starts with. Partial while all of `in`
    // could still become a longer bound sequence and the input is not idle.
    BindingMatch matchBinding(std::string_view in) const {
        BindingMatch best{BindingMatch::Kind::none, 0, nullptr};
        for (std::size_t length = 1; length <= in.size(); ++length) {
            const std::string_view prefix = in.substr(0, length);
            const auto it = firstWithPrefix(prefix);
            if (it == bindings_.end()) {
                return best;
            }
            if (it->sequence.size() == length) {
                best = {BindingMatch::Kind::full, length, &it->key};
                const auto following = std::next(it);
                if (following == bindings_.end() || !following->sequence.starts_with(prefix)) {
                    return best;  // nothing longer begins this way
                }
            }
        }
        return idle_ ? best : BindingMatch{BindingMatch::Kind::partial, 0, nullptr};
    }

    bool endsLikeFinal(unsigned char byte) const {
        return keys::isIntermediateByte(byte) && ((intermediateFinals_ >> (byte - 0x20)) & 1U) != 0;
    }

    // in: ESC followed by [ or O.
    SequenceScan scanSequence(std::string_view in) const {
        const bool control = in[1] == keys::controlSequence;
        bool intermediates = false;
        for (std::size_t i = 2; i < in.size(); ++i) {
            if (i >= maxSequenceLength) {
                return {SequenceScan::Kind::overlong, i};
            }
            const unsigned char byte = byteAt(in, i);
            if (keys::isFinalByte(byte) || (control && endsLikeFinal(byte))) {
                return {SequenceScan::Kind::complete, i + 1};
            }
            if (keys::isParameterByte(byte) && !intermediates) {
                continue;
            }
            if (control && keys::isIntermediateByte(byte)) {
                intermediates = true;
                continue;
            }
            return {SequenceScan::Kind::malformed, i};
        }
        if (in.size() >= maxSequenceLength) {
            return {SequenceScan::Kind::overlong, in.size()};
        }
        return {SequenceScan::Kind::incomplete, in.size()};
    }

    // ESC and one byte that do not start a sequence.
    static Step escapeWith(unsigned char byte) {
        const auto code = altKeyCode(byte);
        return take(2, code ? keys::extended(*code) : keys::discarded());
    }

    // in: ESC and no bound sequence.
    Step escape(std::string_view in) const {
        if (in.size() == 1) {
            return idle_ ? take(1, keys::character(keys::escape)) : incomplete();
        }
        const unsigned char second = byteAt(in, 1);
        if (second == keys::controlSequence || second == keys::singleShift3) {
            return sequence(in);
        }
        if (second == keys::escape) {
            return altSequence(in);
        }
        if (second >= 0x80 && utf8_) {  // Alt with a character beyond ASCII
            const Step inner = character(in.substr(1));
            return inner.complete ? take(1 + inner.length, keys::discarded()) : inner;
        }
        return escapeWith(second);
    }

    // in: ESC [ or ESC O, not bound.
    Step sequence(std::string_view in) const {
        const SequenceScan scan = scanSequence(in);
        switch (scan.kind) {
        case SequenceScan::Kind::complete:
            return take(scan.length, unboundSequenceKey(in.substr(0, scan.length)));
        case SequenceScan::Kind::incomplete:
            if (!idle_) {
                return incomplete();
            }
            return in.size() == 2 ? escapeWith(byteAt(in, 1)) : take(in.size(), keys::discarded());
        case SequenceScan::Kind::malformed:
            return scan.length == 2 ? escapeWith(byteAt(in, 1))
                                    : take(scan.length, keys::discarded());
        case SequenceScan::Kind::overlong:
            break;
        }
        return take(scan.length, keys::discarded());
    }

    // in: ESC ESC. rxvt sends Alt with a key as ESC and the key's sequence;
    // otherwise it is Alt+Escape.
    Step altSequence(std::string_view in) const {
        const std::string_view inner = in.substr(1);
        const BindingMatch bound = matchBinding(inner);
        if (bound.kind == BindingMatch::Kind::partial) {
            return incomplete();
        }
        if (bound.kind == BindingMatch::Kind::full) {
            return take(1 + bound.length, keys::withModifiers(*bound.key, keys::alt));
        }
        if (inner.size() == 1) {
            return idle_ ? take(2, keys::discarded()) : incomplete();
        }
        const unsigned char second = byteAt(inner, 1);
        if (second != keys::controlSequence && second != keys::singleShift3) {
            return take(2, keys::discarded());
        }
        const SequenceScan scan = scanSequence(inner);
        switch (scan.kind) {
        case SequenceScan::Kind::complete:
            return take(
                1 + scan.length,
                keys::withModifiers(unboundSequenceKey(inner.substr(0, scan.length)), keys::alt));
        case SequenceScan::Kind::incomplete:
            return idle_ ? take(in.size(), keys::discarded()) : incomplete();
        case SequenceScan::Kind::malformed:
        case SequenceScan::Kind::overlong:
            break;
        }
        return take(1 + scan.length, keys::discarded());
    }

    // A complete sequence with no binding of its own. xterm's modifier
    // parameter is 1 plus the modifier bits, after the key's own number:
    // ESC [ 15 ; 2 ~ is Shift with ESC [ 15 ~, and ESC [ 1 ; 5 D is Ctrl
    // with the key whose sequence ends in D, in either cursor key mode.
    KeyText unboundSequenceKey(std::string_view seq) const {
        const char introducer = seq[1];
        const char finalByte = seq.back();
        if (!keys::isFinalByte(static_cast<unsigned char>(finalByte))) {
            return keys::discarded();
        }
        std::array<std::string_view, 2> fields{};
        std::size_t fieldCount = 0;
        std::string_view rest = seq.substr(2, seq.size() - 3);
        while (!rest.empty() || fieldCount == 0) {
            const std::size_t semicolon = rest.find(';');
            const std::string_view field = rest.substr(0, semicolon);
            const bool digits =
                field.size() <= 3 && std::all_of(field.begin(), field.end(),
                                                 [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || fieldCount == fields.size()) {
                return keys::discarded();
            }
            fields.at(fieldCount++) = field;
            if (semicolon == std::string_view::npos) {
                break;
            }
            rest = rest.substr(semicolon + 1);
        }
        // ESC O takes the modifier alone (ESC O 2 P); ESC [ the key's number first.
        const bool singleShift = introducer == keys::singleShift3;
        if (singleShift && fieldCount > 1) {
            return keys::discarded();
        }
        const std::string_view number = singleShift ? std::string_view{} : fields[0];
        const std::string_view modifierField = singleShift ? fields[0] : fields[1];
        int modifier = 1;  // none
        if (!modifierField.empty()) {
            modifier = 0;
            for (const char c : modifierField) {
                modifier = modifier * 10 + (c - '0');
            }
        }
        if (modifier < 1 || modifier > 1 + static_cast<int>(keys::allModifiers)) {
            return keys::discarded();
        }
        const auto mods = static_cast<keys::Modifiers>(modifier - 1);

        std::array<char, maxSequenceLength> candidate{};
        const auto tryPlain = [&](char viaIntroducer,
                                  std::string_view withNumber) -> const KeyText* {
            std::size_t n = 0;
            candidate.at(n++) = keys::escape;
            candidate.at(n++) = viaIntroducer;
            for (const char c : withNumber) {
                candidate.at(n++) = c;
            }
            candidate.at(n++) = finalByte;
            const KeyText* key = boundKey(std::string_view(candidate.data(), n));
            return key != nullptr && key->size() == 2 && (*key)[0] == '\0' ? key : nullptr;
        };
        const KeyText* plain = number.empty() ? nullptr : tryPlain(keys::controlSequence, number);
        if (plain == nullptr && (number.empty() || number == "1")) {
            plain = tryPlain(keys::controlSequence, {});
            if (plain == nullptr) {
                plain = tryPlain(keys::singleShift3, {});
            }
        }
        return plain != nullptr ? keys::withModifiers(*plain, mods) : keys::discarded();
    }

    // in: a byte beyond ASCII, read as UTF-8.
    Step character(std::string_view in) const {
        const unsigned char lead = byteAt(in, 0);
        std::size_t length = 0;
        char32_t value = 0;
        unsigned char low = 0x80;  // range of the next continuation byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0FU;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07U;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        } else {
            return take(1, keys::discarded());
        }
        for (std::size_t i = 1; i < length; ++i) {
            if (i >= in.size()) {
                return idle_ ? take(in.size(), keys::discarded()) : incomplete();
            }
            const unsigned char next = byteAt(in, i);
            if (next < low || next > high) {
                return take(i, keys::discarded());  // the byte that broke it starts the next key
            }
            value = (value << 6) | (next & 0x3FU);
            low = 0x80;
            high = 0xBF;
        }
        const auto glyph = unicodeToCp437(value);
        if (!glyph || isReservedCode(*glyph)) {
            return take(length, keys::discarded());
        }
        return take(length, keys::character(static_cast<char>(*glyph)));
    }

    const std::vector<KeyBinding>& bindings_;
    std::uint16_t intermediateFinals_;
    bool utf8_;
    bool idle_;
};

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeyBinding> bindings, bool utf8)
    : bindings_(std::move(bindings)), utf8_(utf8) {
    // A lone Escape would shadow the Escape key and every Alt key.
    std::erase_if(bindings_, [](const KeyBinding& b) {
        return b.sequence.empty() || (b.sequence.size() == 1 && b.sequence[0] == keys::escape);
    });
    std::stable_sort(
        bindings_.begin(), bindings_.end(),
        [](const KeyBinding& a, const KeyBinding& b) { return a.sequence < b.sequence; });
    // The first binding given for a sequence wins.
    const auto duplicates = std::unique(
        bindings_.begin(), bindings_.end(),
        [](const KeyBinding& a, const KeyBinding& b) { return a.sequence == b.sequence; });
    bindings_.erase(duplicates, bindings_.end());

    for (const KeyBinding& b : bindings_) {
        const std::string& s = b.sequence;
        const auto last = static_cast<unsigned char>(s.back());
        const bool controlSequence =
            s.size() >= 3 && s[0] == keys::escape && s[1] == keys::controlSequence;
        const bool parametersOnly =
            controlSequence && std::all_of(s.begin() + 2, s.end() - 1, [](char c) {
                return keys::isParameterByte(static_cast<unsigned char>(c));
            });
        if (parametersOnly && keys::isIntermediateByte(last)) {
            intermediateFinals_ =
                static_cast<std::uint16_t>(intermediateFinals_ | (1U << (last - 0x20)));
        }
    }
    pending_.reserve(256);
}

void KeyDecoder::feed(std::string_view bytes) {
    pending_.append(bytes);
}

std::optional<KeyText> KeyDecoder::next(bool inputIdle) {
    if (pending_.empty()) {
        return std::nullopt;
    }
    Step step = Scanner(bindings_, intermediateFinals_, utf8_, inputIdle).key(pending_);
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

// ESC [ starts a control sequence and ESC O a single shift 3 (ECMA-48): the
// keys terminals send this way that the table does not bind are taken whole,
// so that their bytes do not arrive as characters. A modified form of a
// bound key is that key; anything else is discarded.

#include "keys/key_codes.hpp"
#include "keys/key_step.hpp"
#include "keys/key_table.hpp"
#include "keys/modified_key_forms.hpp"

namespace console {

namespace {

// The longest escape sequence held while it is incomplete; a longer one is
// not from a keyboard and is dropped.
constexpr std::size_t maxSequenceLength = 32;

// The shape of an escape sequence at the front of the input.
struct SequenceScan {
    enum class Kind { incomplete, complete, malformed, overlong } kind;
    std::size_t length;  // complete: the whole; malformed: up to the bad byte
};

// in: ESC followed by [ or O.
SequenceScan scanSequence(std::string_view in, const KeyTable& table) {
    const bool control = in[1] == keys::controlSequence;
    bool intermediates = false;
    for (std::size_t i = 2; i < in.size(); ++i) {
        if (i >= maxSequenceLength) {
            return {SequenceScan::Kind::overlong, i};
        }
        const auto byte = static_cast<unsigned char>(in[i]);
        if (keys::isFinalByte(byte) || (control && table.endsControlSequence(byte))) {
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

}  // namespace

KeyStep controlSequenceKey(std::string_view in, const KeyInput& input) {
    const SequenceScan scan = scanSequence(in, input.table);
    const auto introducer = static_cast<unsigned char>(in[1]);
    switch (scan.kind) {
    case SequenceScan::Kind::complete:
        return takeKey(
            scan.length,
            modifiedFormKey(in.substr(0, scan.length), input.table).value_or(keys::discarded()));
    case SequenceScan::Kind::overlong:
        break;
    case SequenceScan::Kind::incomplete:
        if (!input.idle) {
            return incompleteKey();
        }
        // Nothing came after the introducer: Alt with [ or O.
        return in.size() == 2 ? altWith(introducer) : takeKey(in.size(), keys::discarded());
    case SequenceScan::Kind::malformed:
        return scan.length == 2 ? altWith(introducer) : takeKey(scan.length, keys::discarded());
    }
    return takeKey(scan.length, keys::discarded());
}

}  // namespace console

#include "keys/key_table.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

#include "keys/key_codes.hpp"

namespace console {

namespace {

bool bySequence(const KeyBinding& b, std::string_view sequence) {
    return std::string_view(b.sequence) < sequence;
}

// A control sequence that ends in an intermediate byte: its final byte's bit.
std::uint16_t intermediateFinalBit(std::string_view s) {
    if (s.size() < 3 || s[0] != keys::escape || s[1] != keys::controlSequence) {
        return 0;
    }
    const bool parametersOnly = std::all_of(s.begin() + 2, s.end() - 1, [](char c) {
        return keys::isParameterByte(static_cast<unsigned char>(c));
    });
    const auto last = static_cast<unsigned char>(s.back());
    return parametersOnly && keys::isIntermediateByte(last)
               ? static_cast<std::uint16_t>(1U << (last - 0x20))
               : std::uint16_t{0};
}

// A lone Escape would shadow the Escape key and every Alt key.
bool bindable(std::string_view sequence) {
    return !sequence.empty() && sequence != std::string_view(&keys::escape, 1);
}

}  // namespace

KeyTable::KeyTable(std::vector<KeyBinding> bindings) {
    // Sorted once, the earlier of two bindings of a sequence kept: the table
    // binding each in turn makes, without moving every binding after the
    // place of each new one (an entry and the common forms give hundreds, and
    // this is start-up time). The places are sorted, not the bindings, and a
    // list that comes sorted (a table's own) is taken as it is.
    std::erase_if(bindings, [](const KeyBinding& b) { return !bindable(b.sequence); });
    const auto sequenceOf = [&bindings](std::size_t i) -> std::string_view {
        return bindings[i].sequence;
    };
    const bool sorted = std::adjacent_find(bindings.begin(), bindings.end(),
                                           [](const KeyBinding& a, const KeyBinding& b) {
                                               return a.sequence >= b.sequence;
                                           }) == bindings.end();
    if (sorted) {
        bindings_ = std::move(bindings);
    } else {
        std::vector<std::size_t> order(bindings.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return sequenceOf(a) < sequenceOf(b);
        });
        order.erase(std::unique(order.begin(), order.end(),
                                [&](std::size_t a, std::size_t b) {
                                    return sequenceOf(a) == sequenceOf(b);
                                }),
                    order.end());
        bindings_.reserve(order.size());
        for (const std::size_t i : order) {
            bindings_.push_back(std::move(bindings[i]));
        }
    }
    for (const KeyBinding& b : bindings_) {
        intermediateFinals_ =
            static_cast<std::uint16_t>(intermediateFinals_ | intermediateFinalBit(b.sequence));
    }
}

void KeyTable::bind(std::string sequence, KeyText key) {
    if (!bindable(sequence)) {
        return;
    }
    const auto at = std::lower_bound(bindings_.begin(), bindings_.end(), sequence, bySequence);
    if (at != bindings_.end() && at->sequence == sequence) {
        return;
    }
    intermediateFinals_ =
        static_cast<std::uint16_t>(intermediateFinals_ | intermediateFinalBit(sequence));
    bindings_.insert(at, KeyBinding{std::move(sequence), std::move(key)});
}

std::vector<KeyBinding>::const_iterator KeyTable::firstWithPrefix(std::string_view prefix) const {
    const auto it = std::lower_bound(bindings_.begin(), bindings_.end(), prefix, bySequence);
    return it != bindings_.end() && it->sequence.starts_with(prefix) ? it : bindings_.end();
}

const KeyText* KeyTable::find(std::string_view sequence) const {
    const auto it = firstWithPrefix(sequence);
    return it != bindings_.end() && it->sequence.size() == sequence.size() ? &it->key : nullptr;
}

KeyTable::Match KeyTable::longestMatch(std::string_view in, bool idle) const {
    Match best;
    for (std::size_t length = 1; length <= in.size(); ++length) {
        const std::string_view prefix = in.substr(0, length);
        const auto it = firstWithPrefix(prefix);
        if (it == bindings_.end()) {
            return best;
        }
        if (it->sequence.size() == length) {
            best = {Match::Kind::full, length, &it->key};
            const auto following = std::next(it);
            if (following == bindings_.end() || !following->sequence.starts_with(prefix)) {
                return best;  // nothing longer begins this way
            }
        }
    }
    return idle ? best : Match{Match::Kind::partial, 0, nullptr};
}

bool KeyTable::endsControlSequence(unsigned char byte) const {
    return keys::isIntermediateByte(byte) && ((intermediateFinals_ >> (byte - 0x20)) & 1U) != 0;
}

}  // namespace console

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.hpp"

namespace console {

// A byte sequence a terminal sends for one key, and the key text it stands
// for. An empty key text marks a key that is recognised but yields nothing
// (it is taken and discarded).
struct KeyBinding {
    std::string sequence;
    KeyText key;
};

// The byte sequences keys send and the key text each stands for, kept sorted
// so that a sequence and every longer one it begins are found at once. This
// is where a sequence gets its meaning: the first binding of a sequence
// wins, so tables are bound from the most to the least certain meaning, and
// a lone Escape is never bound, since it would shadow the Escape key and
// every Alt key.
class KeyTable {
public:
    KeyTable() = default;

    // The table that binding each in turn makes.
    explicit KeyTable(std::vector<KeyBinding> bindings);

    void bind(std::string sequence, KeyText key);

    // The key bound to exactly `sequence`, or nullptr.
    const KeyText* find(std::string_view sequence) const;

    // The longest bound sequence the input starts with.
    struct Match {
        enum class Kind {
            none,     // no bound sequence starts the input
            partial,  // all of the input may still grow into a bound sequence
            full,
        } kind = Kind::none;
        std::size_t length = 0;
        const KeyText* key = nullptr;
    };
    // Partial only while the input is not idle; once it is, the longest
    // sequence bound so far counts.
    Match longestMatch(std::string_view in, bool idle) const;

    // Whether `byte`, of the intermediate range (0x20 to 0x2F), ends a bound
    // control sequence: rxvt ends some of its sequences with "$".
    bool endsControlSequence(unsigned char byte) const;

    // Sorted by sequence, one binding per sequence.
    const std::vector<KeyBinding>& bindings() const { return bindings_; }
    std::vector<KeyBinding> take() && { return std::move(bindings_); }

private:
    std::vector<KeyBinding>::const_iterator firstWithPrefix(std::string_view prefix) const;

    std::vector<KeyBinding> bindings_;
    std::uint16_t intermediateFinals_ = 0;  // one bit per byte from 0x20
};

}  // namespace console

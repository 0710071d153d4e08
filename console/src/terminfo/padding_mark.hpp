#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// A pause a string asks for, carried in its bytes until they are sent. A
// terminal without a pad character (npc) is given time by waiting after the
// bytes before the padding, not by pad bytes; the terminfo library would
// wait while the string is made, at the start and at the end, not when it
// is sent. The mark is a NUL, the pause's milliseconds in digits and a NUL:
// no string made from an entry holds a NUL otherwise (they are C strings,
// and the glyphs are printable), so it cannot be mistaken.
struct PaddingMark {
    // The mark for `pause`; empty for no pause.
    static std::string make(std::chrono::milliseconds pause);

    // The first mark in `bytes` at `from` or after it. Allocates nothing.
    struct Found {
        std::size_t at;
        std::size_t length;
        std::chrono::milliseconds pause;
    };
    static std::optional<Found> find(std::string_view bytes, std::size_t from = 0);

    // The bytes with their marks left out, for a way of sending that cannot
    // pause (a crash's signal handler).
    static std::string without(std::string_view bytes);
};

}  // namespace console

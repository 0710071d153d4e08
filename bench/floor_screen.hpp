#pragma once

#include <array>
#include <cstdint>

#include "console/text_screen.hpp"

namespace bench {

// One cell as the floor sees it: a code page 437 glyph in palette colours,
// or in the terminal's own colours, or not known at all (what a terminal
// shows before anything was sent).
struct FloorCell {
    static constexpr std::int8_t defaultForeground = 16;
    static constexpr std::int8_t defaultBackground = 8;

    std::uint8_t glyph = ' ';
    std::int8_t foreground = 7;  // 0..15, or defaultForeground
    std::int8_t background = 0;  // 0..7, or defaultBackground
    bool known = true;
};

// Whether a terminal showing `shown` already shows `wanted`: a space shows
// no foreground.
inline bool looksSame(const FloorCell& shown, const FloorCell& wanted) {
    return shown.known && wanted.known && shown.glyph == wanted.glyph &&
           shown.background == wanted.background &&
           (wanted.glyph == ' ' || shown.foreground == wanted.foreground);
}

using FloorScreen = std::array<FloorCell, console::TextScreen::cellCount>;

FloorScreen floorScreenOf(const console::TextScreen& screen);
// What the terminal shows at the end of a run: a screen the program left
// all blank is cleared in the terminal's own colours.
FloorScreen endScreenOf(const console::TextScreen& screen);
FloorScreen unknownScreen();

}  // namespace bench

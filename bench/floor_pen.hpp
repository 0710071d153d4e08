#pragma once

#include <cstdint>

#include "floor_screen.hpp"
#include "terminal_caps.hpp"

namespace bench {

// A pen as writing or erasing a cell needs it, in the terminal's colour
// numbers: a foreground 0..15 (8..15 bright) or defaultForeground, a
// background 0..7 or defaultBackground. Either may be `anyColour`: a space
// shows no foreground, and an erase without bce takes nothing from the pen.
struct FloorPen {
    static constexpr std::int8_t anyColour = -1;
    std::int8_t foreground = anyColour;
    std::int8_t background = anyColour;
    friend bool operator==(const FloorPen&, const FloorPen&) = default;
};

// The terminal numbers red, green, yellow, blue where the PC palette
// numbers blue, green, cyan, red.
int terminalColorOf(int paletteColor);

// The pen that writes `cell`.
FloorPen penWriting(const FloorCell& cell);
// The pen an erase that leaves blanks in palette `background` needs.
FloorPen penErasing(const TerminalCaps& caps, int background);

// The fewest bytes of pen strings (setaf, setab, bold, op, sgr0) that turn
// a pen `from` into one that serves `to`.
long penChange(const TerminalCaps& caps, const FloorPen& from, const FloorPen& to);
// The fewest bytes of pen strings that make a pen nothing is known of
// serve `to`: each colour it shows set by its own string (bold, which the
// pen may already hold, is not counted).
long penFromNothingKnown(const TerminalCaps& caps, const FloorPen& to);

}  // namespace bench

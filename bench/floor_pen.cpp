/*
 * Works out which pen a cell needs when written or erased, and prices in bytes the strings that
 * bring the terminal to it. Cells carry palette colours; penWriting and penErasing turn these into
 * the terminal's numbers, which penChange and penFromNothingKnown use to index the cost tables in
 * TerminalCaps. A price that reaches `none` is returned as 0, so that callers adding it up still
 * have a lower bound.
 */
#include "floor_pen.hpp"

#include <algorithm>
#include <array>

namespace bench {

namespace {

constexpr long none = TerminalCaps::none;

long toDefault(const TerminalCaps& caps) {
    return std::min(caps.originalPair, caps.resetAttributes);
}

// The strings a foreground change needs. On 8 colours a bright one is its
// colour and bold; only sgr0 takes bold away (priced no dearer than bold,
// since an entry may spell the same through sgr).
long foregroundChange(const TerminalCaps& caps, int from, int to) {
    constexpr int defaultForeground = FloorCell::defaultForeground;
    if (to == defaultForeground) {
        return toDefault(caps);
    }
    if (caps.colors >= 16) {
        return caps.foreground[static_cast<std::size_t>(to)];
    }
    // The default is tested by itself so that its number is not taken for a bright colour. With 8
    // colours, 4 to 12 costs bold alone, while 1 to 12 costs the string for colour 4 and bold.
    const bool brightFrom = from != defaultForeground && from >= 8;
    const bool brightTo = to >= 8;
    long cost = 0;
    if (from == defaultForeground || (from & 7) != (to & 7)) {
        cost += caps.foreground[static_cast<std::size_t>(to & 7)];
    }
    if (brightTo && !brightFrom) {
        cost += caps.bold;
    }
    if (!brightTo && brightFrom) {
        // The colour that sgr0 also resets is not charged for here, which keeps the price low
        // rather than high.
        cost += std::min<long>(caps.resetAttributes, caps.bold);
    }
    return cost;
}

}  // namespace

int terminalColorOf(int paletteColor) {
    static constexpr std::array<int, 8> order{0, 4, 2, 6, 1, 5, 3, 7};
    // The mask drops the bright bit, so a caller that wants it must add 8 back.
    return order[static_cast<std::size_t>(paletteColor & 7)];
}

FloorPen penWriting(const FloorCell& cell) {
    FloorPen pen;
    if (cell.glyph != ' ') {
        // Palette 12 becomes 12 & 7 = 4, then terminal colour 1, then 9 with the bright 8 added.
        // The default is kept apart because the mask would turn it into a colour.
        pen.foreground = cell.foreground == FloorCell::defaultForeground
                             ? FloorCell::defaultForeground
                             : static_cast<std::int8_t>(terminalColorOf(cell.foreground) +
                                                        (cell.foreground >= 8 ? 8 : 0));
    }
    pen.background = cell.background == FloorCell::defaultBackground
                         ? FloorCell::defaultBackground
                         : static_cast<std::int8_t>(terminalColorOf(cell.background));
    return pen;
}

FloorPen penErasing(const TerminalCaps& caps, int background) {
    FloorPen pen;
    if (caps.eraseUsesBackground) {
        pen.background = background == FloorCell::defaultBackground
                             ? FloorCell::defaultBackground
                             : static_cast<std::int8_t>(terminalColorOf(background));
    }
    return pen;
}

long penChange(const TerminalCaps& caps, const FloorPen& from, const FloorPen& to) {
    constexpr std::int8_t any = FloorPen::anyColour;
    long foreground = 0;
    long background = 0;
    // A held foreground of anyColour costs nothing either, since it may already be the right one.
    if (to.foreground != any && from.foreground != any && from.foreground != to.foreground) {
        foreground = foregroundChange(caps, from.foreground, to.foreground);
    }
    if (to.background != any && from.background != any && from.background != to.background) {
        background = to.background == FloorCell::defaultBackground
                         ? toDefault(caps)
                         : caps.background[static_cast<std::size_t>(
                               static_cast<unsigned char>(to.background))];
    }
    long cost = foreground + background;
    // Both sides were charged toDefault: at 4 bytes each the sum is 8, though one string of 4 is
    // enough.
    if (foreground > 0 && background > 0 && to.foreground == FloorCell::defaultForeground &&
        to.background == FloorCell::defaultBackground) {
        cost = std::min(cost, toDefault(caps));  // one op or sgr0 does both
    }
    // A pen the entry cannot make is no saving to count on.
    return cost >= none ? 0 : cost;
}

long penFromNothingKnown(const TerminalCaps& caps, const FloorPen& to) {
    constexpr std::int8_t any = FloorPen::anyColour;
    long foreground = 0;
    long background = 0;
    if (to.foreground == FloorCell::defaultForeground) {
        foreground = toDefault(caps);
    } else if (to.foreground != any) {
        // Below 16 colours, 12 is priced as colour 4.
        foreground = caps.foreground[static_cast<std::size_t>(
            caps.colors >= 16 ? to.foreground : to.foreground & 7)];
    }
    if (to.background == FloorCell::defaultBackground) {
        background = toDefault(caps);
    } else if (to.background != any) {
        background =
            caps.background[static_cast<std::size_t>(static_cast<unsigned char>(to.background))];
    }
    long cost = foreground + background;
    if (to.foreground == FloorCell::defaultForeground &&
        to.background == FloorCell::defaultBackground) {
        cost = toDefault(caps);  // one op or sgr0 does both
    }
    return cost >= none ? 0 : cost;
}

}  // namespace bench

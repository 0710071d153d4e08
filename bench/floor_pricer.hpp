#pragma once

#include <cstdint>
#include <vector>

#include "floor_screen.hpp"
#include "terminal_caps.hpp"

namespace bench {

// The floor: a lower bound of the bytes that turn what the terminal shows
// into the next screen, span by span (a span is what a program sends
// between two waits). BENCHMARKS.md says what it counts and why no renderer
// that paints with these capabilities can send less.
//
// Each changed row is priced at the cheapest of its ways (its changed runs
// written, repeated or erased, with motions or writing through between
// them; or the row turned by a deleted and an inserted character), after
// an optional erase of the rest of the screen from the start of a row. The
// pen (colours, bold) is walked over the cells in the order they are
// painted. Rows, pens and cursor places are searched together, keeping
// every pen and place a span can end in as a start of the next.
class FloorPricer {
public:
    explicit FloorPricer(const TerminalCaps& caps);

    // The floor of the span that shows `next`; the terminal then shows it.
    long price(const FloorScreen& next);

    struct Pen {
        std::int8_t foreground = -1;  // terminal colour; -1 unknown, 16 default
        std::int8_t background = -1;  // -1 unknown, 8 default
        bool bold = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    // The cursor stands on `row` somewhere in columns lo..hi (81: waiting
    // to wrap after column 80); row 0: not known.
    struct Cursor {
        int row = 0;
        int lo = 0;
        int hi = 0;
        friend bool operator==(const Cursor&, const Cursor&) = default;
    };
    // A pen the next cells need: foreground -1 when any will do.
    struct Need {
        std::int8_t foreground;
        std::int8_t background;
    };
    struct RowPlan {
        bool work = false;
        long cost = 0;  // motions and glyphs, not the pen
        std::vector<Need> needs;
        Cursor exit;
    };

private:
    struct State {
        Pen pen;
        int erased = -1;  // the background the rest of the screen was erased in
        Cursor cursor;
        long cost = 0;
    };

    RowPlan plainRow(int row, const FloorCell* shown, const FloorCell* wanted,
                     const Cursor& from) const;
    RowPlan shiftedRow(int row, const FloorCell* shown, const FloorCell* wanted,
                       const Cursor& from) const;
    long enter(const Cursor& from, int row, int column, const FloorCell* wanted) const;
    long across(int lo, int hi, int column) const;
    long tabsFrom(int start, int column) const;
    long penCost(Pen& pen, const Need& need) const;
    long glyphBytes(const FloorCell& cell) const;
    static void add(std::vector<State>& states, const State& state);

    const TerminalCaps& caps_;
    FloorScreen shown_;
    std::vector<State> starts_;
    long switchMargin_ = 0;
};

}  // namespace bench

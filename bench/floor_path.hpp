#pragma once

#include <map>
#include <vector>

#include "floor_motions.hpp"
#include "floor_pen.hpp"
#include "terminal_caps.hpp"

namespace bench {

// A lower bound of a span's bytes that asks its paint to be one path: the
// cells that can be made only by writing them where they stand, each
// written last once, in some order, with the cursor and the pen brought
// from each to the next (BENCHMARKS.md, "The floor"). The bound is the
// cells' bytes and the shortest path through them with free ends (an
// asymmetric travelling salesman's path), bounded from below by Held and
// Karp's arborescences with a price on leaving each cell. Bounds are kept
// by the cells they were asked for, and the motions by where they start,
// so one FloorPath serves every span priced on its terminal type.
class FloorPath {
public:
    struct Cell {
        int row = 0;
        int column = 0;
        FloorPen pen;    // what writes it (a space's foreground: any)
        long bytes = 0;  // its glyph's bytes
        // Columns of a run of its glyph that one repeat may write with it:
        // the write may begin as far left as runStart and leave the cursor
        // as far right as just after runEnd.
        int runStart = 0;
        int runEnd = 0;
    };

    // Where more cells must be written, the bound is their bytes alone.
    static constexpr std::size_t largest = 1000;

    explicit FloorPath(const TerminalCaps& caps);

    const TerminalCaps& caps() const { return caps_; }

    // The least bytes of any paint that makes `cells`, in any order;
    // nothingKnown: where nothing is known of the cursor's place and the
    // pen when the paint begins. entries, where given: for each cell, what
    // is owed before its last write where it is the first of the cells
    // written last (it may be less than nothing: a part that was counted
    // before). ends, where given, is filled with the least bytes of such a
    // paint whose last write of the cells is each cell's.
    long bound(const std::vector<Cell>& cells, bool nothingKnown = false,
               const std::vector<long>* entries = nullptr, std::vector<long>* ends = nullptr);

    // The least bytes between writing `from` last and writing `to` last:
    // the cursor brought from just after one to the other, and pen strings
    // from the pen that wrote one to a pen that serves the other.
    long step(const Cell& from, const Cell& to);

    // The least bytes before `first` is written last where nothing is
    // known when the paint begins: a string that puts the cursor in a
    // row of its own and the pen strings that make `first`'s pen, or a
    // reset of the terminal.
    long start(const Cell& first) const;

    FloorMotions& motions() { return motions_; }

private:
    struct Found {
        long bound = 0;
        std::vector<long> ends;  // by cell
    };
    Found heldKarp(const std::vector<Cell>& cells, bool nothingKnown,
                   const std::vector<long>* entries);

    const TerminalCaps& caps_;
    FloorMotions motions_;
    std::map<std::vector<int>, Found> bounds_;
};

}  // namespace bench

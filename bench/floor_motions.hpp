#pragma once

#include <vector>

#include "terminal_caps.hpp"

namespace bench {

// The fewest bytes that bring the cursor from one place to another by any
// chain of what moves it: every motion the entry has, a write (at least a
// byte, one column on), a repeat of one glyph, and the strings that move it
// as a side effect (clear, margins and home to the top left, a line edit to
// the row's start). A place is a row 1..25 and a column 1..81, where 81
// waits to wrap after a write in column 80 (moves from there act as from
// 80). Scrolling is left out, as the floor leaves it out: no newline or
// wrap from the last row. The table of each starting place is worked out
// the first time it is asked for, and kept: it depends only on the entry.
class FloorMotions {
public:
    static constexpr int rows = TerminalCaps::rows;
    static constexpr int placeColumns = TerminalCaps::columns + 1;

    explicit FloorMotions(const TerminalCaps& caps);

    // From (fromRow, fromColumn) to (toRow, toColumn); none where the
    // cursor cannot get there.
    int cost(int fromRow, int fromColumn, int toRow, int toColumn);

private:
    static std::size_t placeOf(int row, int column) {
        return static_cast<std::size_t>(row - 1) * placeColumns +
               static_cast<std::size_t>(column - 1);
    }
    std::vector<int> tableFrom(int row, int column) const;

    const TerminalCaps& caps_;
    // What any place costs from anywhere: a cursor address, home.
    std::vector<int> fromAnywhere_;
    std::vector<std::vector<int>> tables_;  // by starting place; empty until asked
};

}  // namespace bench

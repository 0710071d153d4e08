#pragma once

#include <string>

namespace console {

struct TerminalProfile;

// The renderer takes the terminal's tab stops to be where the entry says
// (every `it` columns), but a user may have set others (tabs -4, or none):
// the take-over's question about the cursor (and a continue's) is asked
// after tabs that cross row 2 (a continue's may use row 3) from stop to
// stop, and where the answer names another column than the stops as taken
// would give, they are elsewhere.
struct TabStopCheck {
    int from = 1;      // the column the cursor is placed at first
    std::string tabs;  // the tabs (or back tabs) sent from there; empty: no check
    int column = 1;    // where they leave the cursor at the stops as taken
    bool empty() const { return tabs.empty(); }
};

// The check for the stops the renderer uses, in a window `windowColumns`
// wide: forward from column 1 to the last stop within the grid, or, where
// the entry has back tabs and no tabs, back from the grid's last column to
// the first stop after column 1. Empty where the renderer uses no tabs.
TabStopCheck tabStopCheckFor(const TerminalProfile& profile, int windowColumns);

}  // namespace console

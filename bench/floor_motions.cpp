#include "floor_motions.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace bench {

namespace {

constexpr int none = TerminalCaps::none;
constexpr int columns = TerminalCaps::columns;

}  // namespace

FloorMotions::FloorMotions(const TerminalCaps& caps)
    : caps_(caps),
      fromAnywhere_(static_cast<std::size_t>(rows) * placeColumns, none),
      tables_(static_cast<std::size_t>(rows) * placeColumns) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            fromAnywhere_[placeOf(row, column)] = caps.cursorAddress(row, column);
        }
    }
    // Each of these ends at the top left, whatever it does on the way.
    int margins = none;
    for (int left = 1; left <= columns; ++left) {
        for (int right = left + 1; right <= columns; ++right) {
            margins = std::min(margins, caps.margins(left, right));
        }
    }
    int& topLeft = fromAnywhere_[placeOf(1, 1)];
    topLeft = std::min({topLeft, caps.home, caps.clearScreen, margins});
}

int FloorMotions::cost(int fromRow, int fromColumn, int toRow, int toColumn) {
    std::vector<int>& table = tables_[placeOf(fromRow, fromColumn)];
    if (table.empty()) {
        table = tableFrom(fromRow, fromColumn);
    }
    return table[placeOf(toRow, toColumn)];
}

// Dijkstra over the places. A column or row address costs the same from
// every place of its row or column, so only the first place taken there
// (the cheapest) need try it.
std::vector<int> FloorMotions::tableFrom(int row, int column) const {
    std::vector<int> cost = fromAnywhere_;
    cost[placeOf(row, column)] = 0;
    using Entry = std::pair<int, int>;  // cost, place
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (std::size_t place = 0; place < cost.size(); ++place) {
        if (cost[place] < none) {
            queue.emplace(cost[place], static_cast<int>(place));
        }
    }
    std::vector<bool> done(cost.size(), false);
    std::vector<bool> rowAddressed(rows + 1, false);
    std::vector<bool> columnAddressed(columns + 1, false);
    const int width = caps_.tabWidth;
    while (!queue.empty()) {
        const int here = queue.top().first;
        const int place = queue.top().second;
        queue.pop();
        if (done[static_cast<std::size_t>(place)]) {
            continue;
        }
        done[static_cast<std::size_t>(place)] = true;
        const int r = place / placeColumns + 1;
        const int c = place % placeColumns + 1;
        const int at = std::min(c, columns);  // waiting to wrap acts as column 80
        const auto reach = [&](int toRow, int toColumn, int bytes) {
            if (bytes >= none) {
                return;
            }
            int& there = cost[placeOf(toRow, toColumn)];
            if (here + bytes < there) {
                there = here + bytes;
                queue.emplace(there, static_cast<int>(placeOf(toRow, toColumn)));
            }
        };
        // A write: a byte at least, one column on; past column 80 it waits
        // to wrap where the entry has am, and the next write lands in the
        // next row's first column (or a terminal may drop the wait).
        if (c < columns || (c == columns && caps_.autoMargins)) {
            reach(r, c + 1, 1);
        } else if (c > columns) {
            reach(r, columns, 0);
            if (r < rows) {
                reach(r + 1, 1, 0);
            }
        }
        // A repeat of one glyph, n cells on.
        for (int n = 1; n <= columns && at + n <= columns + 1; ++n) {
            const int end = at + n > columns && !caps_.autoMargins ? columns : at + n;
            reach(r, end, caps_.at(caps_.repeat, n));
        }
        for (int n = 1; n <= columns; ++n) {
            if (at + n <= columns) {
                reach(r, at + n, caps_.at(caps_.forward, n));
            }
            if (at - n >= 1) {
                reach(r, at - n, caps_.at(caps_.backward, n));
            }
        }
        for (int n = 1; n < rows; ++n) {
            if (r - n >= 1) {
                reach(r - n, at, caps_.at(caps_.rowsUp, n));
            }
            if (r + n <= rows) {
                reach(r + n, at, caps_.at(caps_.rowsDown, n));
            }
        }
        if (!rowAddressed[static_cast<std::size_t>(r)]) {
            rowAddressed[static_cast<std::size_t>(r)] = true;
            for (int k = 1; k <= columns; ++k) {
                reach(r, k, caps_.at(caps_.columnAddress, k));
            }
        }
        if (!columnAddressed[static_cast<std::size_t>(at)]) {
            columnAddressed[static_cast<std::size_t>(at)] = true;
            for (int k = 1; k <= rows; ++k) {
                reach(k, at, caps_.at(caps_.rowAddress, k));
            }
        }
        reach(r, 1, caps_.carriageReturn);
        // A line edit may leave the cursor at the row's start.
        reach(r, 1, caps_.insertLine);
        reach(r, 1, caps_.deleteLine);
        if (r < rows) {
            reach(r + 1, 1, caps_.lineStart);
        }
        if (width > 0) {
            if (at < columns) {
                reach(r, std::min(columns, (at - 1) / width * width + width + 1), caps_.tab);
            }
            if (at > 1) {
                reach(r, (at - 2) / width * width + 1, caps_.backTab);
            }
        }
    }
    return cost;
}

}  // namespace bench

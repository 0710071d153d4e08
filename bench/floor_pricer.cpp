#include "floor_pricer.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "model/cp437.hpp"

namespace bench {

namespace {

constexpr int columns = TerminalCaps::columns;
constexpr int rows = TerminalCaps::rows;
constexpr long impossible = TerminalCaps::none;

// The terminal numbers red, green, yellow, blue where the PC palette
// numbers blue, green, cyan, red.
int terminalColorOf(int paletteColor) {
    static constexpr std::array<int, 8> order{0, 4, 2, 6, 1, 5, 3, 7};
    return order[static_cast<std::size_t>(paletteColor & 7)];
}

std::array<long, 256> utf8Lengths() {
    std::array<long, 256> lengths{};
    for (int glyph = 0; glyph < 256; ++glyph) {
        const char32_t c = console::cp437ToUnicode(static_cast<std::uint8_t>(glyph));
        lengths[static_cast<std::size_t>(glyph)] = c < 0x80      ? 1
                                                   : c < 0x800   ? 2
                                                   : c < 0x10000 ? 3
                                                                 : 4;
    }
    return lengths;
}

const std::array<long, 256> glyphLengths = utf8Lengths();

bool sameKey(const FloorPricer::Pen& a, int erasedA, const FloorPricer::Cursor& ca,
             const FloorPricer::Pen& b, int erasedB, const FloorPricer::Cursor& cb) {
    return a == b && erasedA == erasedB && ca == cb;
}

}  // namespace

FloorPricer::FloorPricer(const TerminalCaps& caps)
    : caps_(caps), shown_(unknownScreen()), starts_{State{}} {
    // What any pen and cursor place costs to reach from any other: a state
    // dearer than the cheapest by more than this can never end cheaper.
    const auto largest = [](const auto& values) {
        long most = 0;
        for (const auto value : values) {
            if (value < impossible) {
                most = std::max(most, static_cast<long>(value));
            }
        }
        return most;
    };
    switchMargin_ = largest(caps.cup) + largest(caps.foreground) + largest(caps.background) +
                    (caps.resetAttributes < impossible ? caps.resetAttributes : 0) +
                    (caps.bold < impossible ? caps.bold : 0) + 1;
}

long FloorPricer::glyphBytes(const FloorCell& cell) const {
    return glyphLengths[cell.glyph];
}

// Cheapest way, in tabs, from column `start` to `column` on the same row.
long FloorPricer::tabsFrom(int start, int column) const {
    const int width = caps_.tabWidth;
    if (width <= 0) {
        return impossible;
    }
    long best = impossible;
    int stop = std::min(start, columns);
    for (long count = 1; count <= columns; ++count) {
        stop = std::min(columns, (stop - 1) / width * width + width + 1);
        const long tabs = count * caps_.tab;
        if (stop == column) {
            return std::min(best, tabs);
        }
        if (stop < column) {
            best = std::min(best, tabs + caps_.at(caps_.forward, column - stop));
        } else {
            return std::min(best, tabs + caps_.at(caps_.backward, stop - column));
        }
        if (stop == columns) {
            break;
        }
    }
    return best;
}

// From somewhere in lo..hi of a row to `column` of the same row.
long FloorPricer::across(int lo, int hi, int column) const {
    if (lo <= column && column <= hi) {
        return 0;
    }
    const int left = std::min(lo, columns);
    const int right = std::min(hi, columns);
    long best = caps_.at(caps_.columnAddress, column);
    const long cr = caps_.carriageReturn;
    if (cr < impossible) {
        best = std::min(best, cr + (column == 1 ? 0 : caps_.at(caps_.forward, column - 1)));
        best = std::min(best, cr + tabsFrom(1, column));
    }
    if (column > right) {
        best = std::min<long>(best, caps_.at(caps_.forward, column - right));
        best = std::min(best, tabsFrom(right, column));
    }
    if (column < left) {
        best = std::min<long>(best, caps_.at(caps_.backward, left - column));
    }
    return best;
}

// From the cursor to a cell, the cells before it on its row being right
// already (they may be written again instead of moving).
long FloorPricer::enter(const Cursor& from, int row, int column, const FloorCell* wanted) const {
    long best = caps_.cursorAddress(row, column);
    if (row == 1 && caps_.home < impossible) {
        best = std::min(best, caps_.home + across(1, 1, column));
    }
    if (from.row == row) {
        best = std::min(best, across(from.lo, from.hi, column));
        if (from.hi < column) {
            long through = 0;
            for (int c = from.hi; c < column; ++c) {
                through += glyphBytes(wanted[c - 1]);
            }
            best = std::min(best, through);
        }
    } else if (from.row != 0) {
        best = std::min(best, caps_.at(caps_.rowAddress, row) + across(from.lo, from.hi, column));
    }
    return best;
}

FloorPricer::RowPlan FloorPricer::plainRow(int row, const FloorCell* shown, const FloorCell* wanted,
                                           const Cursor& from) const {
    RowPlan plan;
    const auto changed = [&](int column) {
        return !looksSame(shown[column - 1], wanted[column - 1]);
    };
    // Exact cursor columns reachable so far, with their costs.
    struct At {
        int column;
        long cost;
    };
    std::vector<At> places;
    int column = 1;
    while (column <= columns) {
        if (!changed(column)) {
            ++column;
            continue;
        }
        const int start = column;
        int end = start;
        while (end < columns && changed(end + 1)) {
            ++end;
        }
        // Get to the run's first cell.
        long reach = impossible;
        if (places.empty()) {
            reach = enter(from, row, start, wanted);
        } else {
            for (const At& at : places) {
                long step = across(at.column, at.column, start);
                long through = 0;
                for (int c = at.column; c < start; ++c) {
                    through += glyphBytes(wanted[c - 1]);
                }
                reach = std::min(reach, at.cost + std::min(step, through));
            }
        }
        places = {{start, reach}};
        plan.work = true;
        // The run in stretches of one wanted cell.
        int a = start;
        while (a <= end) {
            int b = a;
            while (b < end && looksSame(wanted[b], wanted[a - 1]) &&
                   looksSame(wanted[a - 1], wanted[b])) {
                ++b;
            }
            const FloorCell& cell = wanted[a - 1];
            const int count = b - a + 1;
            plan.needs.push_back(
                {static_cast<std::int8_t>(cell.glyph == ' ' ? -1 : cell.foreground),
                 cell.background});
            long here = impossible;  // cost to stand at a before the stretch
            for (const At& at : places) {
                here = std::min(here, at.cost + across(at.column, at.column, a));
            }
            long written = glyphBytes(cell) * count;
            if (glyphBytes(cell) == 1 && count > 1) {
                written = std::min<long>(written, caps_.at(caps_.repeat, count));
            }
            std::vector<At> next{{b < columns ? b + 1 : columns + 1, here + written}};
            // Erasing fills with the pen's background where the entry has bce.
            const bool erasable = caps_.eraseUsesBackground && cell.glyph == ' ' &&
                                  cell.background < FloorCell::defaultBackground;
            if (erasable) {
                long erase = caps_.at(caps_.eraseCharacters, count);
                if (b == columns) {
                    erase = std::min<long>(erase, caps_.clearToEndOfLine);
                }
                if (erase < impossible) {
                    next.push_back({a, here + erase});
                }
            }
            places = next;
            a = b + 1;
        }
        column = end + 1;
    }
    if (!plan.work) {
        plan.exit = from;
        return plan;
    }
    plan.cost = impossible;
    plan.exit = Cursor{row, columns + 1, 0};
    for (const At& at : places) {
        plan.cost = std::min(plan.cost, at.cost);
        plan.exit.lo = std::min(plan.exit.lo, at.column);
        plan.exit.hi = std::max(plan.exit.hi, at.column);
    }
    return plan;
}

// The row's text moved one cell left over from..to: delete a character at
// `from`, insert one at `to`, and paint what is left.
FloorPricer::RowPlan FloorPricer::shiftedRow(int row, const FloorCell* shown,
                                             const FloorCell* wanted, const Cursor& from) const {
    RowPlan best;
    if (caps_.deleteOne >= impossible || caps_.insertOne >= impossible) {
        return best;
    }
    int first = 1;
    while (first <= columns && looksSame(shown[first - 1], wanted[first - 1])) {
        ++first;
    }
    int last = columns;
    while (last >= first && looksSame(shown[last - 1], wanted[last - 1])) {
        --last;
    }
    if (last <= first) {
        return best;
    }
    // Column c wants what c + 1 shows.
    const auto moves = [&](int c) { return c < columns && looksSame(shown[c], wanted[c - 1]); };
    for (int c = first; c < last; ++c) {
        if (!moves(c)) {
            return best;
        }
    }
    constexpr int reach = 8;
    best.cost = impossible;
    for (int left = first; left >= std::max(1, first - reach); --left) {
        if (left < first && !moves(left)) {
            break;
        }
        for (int right = last; right <= std::min(columns, last + reach); ++right) {
            if (right > last && !moves(right - 1)) {
                break;
            }
            std::array<FloorCell, columns> after{};
            std::copy_n(shown, columns, after.begin());
            for (int c = left; c < right; ++c) {
                after[static_cast<std::size_t>(c - 1)] = shown[c];
            }
            after[static_cast<std::size_t>(right - 1)].known = false;
            const long shift = enter(from, row, left, wanted) + caps_.deleteOne +
                               across(left, left, right) + caps_.insertOne;
            RowPlan rest = plainRow(row, after.data(), wanted, Cursor{row, right, right});
            if (shift + rest.cost < best.cost) {
                best = rest;
                best.work = true;
                best.cost += shift;
            }
        }
    }
    return best;
}

long FloorPricer::penCost(Pen& pen, const Need& need) const {
    long cost = 0;
    const long reset = caps_.resetAttributes;
    const long toDefault = std::min<long>(caps_.originalPair, reset);
    if (need.foreground >= 0) {
        int wanted = terminalColorOf(need.foreground);
        const bool bright = need.foreground >= 8;
        if (caps_.colors >= 16) {
            wanted += bright ? 8 : 0;
        } else if (bright && !pen.bold) {
            cost += caps_.bold;
            pen.bold = true;
        } else if (!bright && pen.bold) {
            // Only a reset takes bold away; it takes the colours with it.
            cost += reset;
            pen = Pen{FloorCell::defaultForeground, FloorCell::defaultBackground, false};
        }
        if (pen.foreground != wanted) {
            cost += caps_.foreground[static_cast<std::size_t>(wanted)];
            pen.foreground = static_cast<std::int8_t>(wanted);
        }
    }
    if (need.background == FloorCell::defaultBackground) {
        if (pen.background != need.background) {
            cost += toDefault;
            pen.background = need.background;
            pen.foreground = FloorCell::defaultForeground;
        }
    } else if (need.background >= 0) {
        const int wanted = terminalColorOf(need.background);
        if (pen.background != wanted) {
            cost += caps_.background[static_cast<std::size_t>(wanted)];
            pen.background = static_cast<std::int8_t>(wanted);
        }
    }
    return cost;
}

void FloorPricer::add(std::vector<State>& states, const State& state) {
    for (State& known : states) {
        if (sameKey(known.pen, known.erased, known.cursor, state.pen, state.erased, state.cursor)) {
            known.cost = std::min(known.cost, state.cost);
            return;
        }
    }
    states.push_back(state);
}

long FloorPricer::price(const FloorScreen& next) {
    std::vector<State> states;
    for (State start : starts_) {
        start.cost = 0;
        start.erased = -1;
        add(states, start);
    }
    std::array<FloorCell, columns> blankRow{};
    for (int row = 1; row <= rows; ++row) {
        const FloorCell* wanted = &next[static_cast<std::size_t>(row - 1) * columns];
        const FloorCell* shown = &shown_[static_cast<std::size_t>(row - 1) * columns];

        // The rest of the screen erased from here, in a background some blank
        // cell below wants (bce), or in the terminal's own colours.
        std::vector<int> erasedIn;
        for (std::size_t i = static_cast<std::size_t>(row - 1) * columns; i < next.size(); ++i) {
            const FloorCell& cell = next[i];
            const int colour = caps_.eraseUsesBackground ? static_cast<int>(cell.background)
                                                         : FloorCell::defaultBackground;
            if (cell.glyph == ' ' && cell.background == colour &&
                std::find(erasedIn.begin(), erasedIn.end(), colour) == erasedIn.end()) {
                erasedIn.push_back(colour);
            }
        }
        const std::size_t before = states.size();
        for (std::size_t s = 0; s < before; ++s) {
            const State state = states[s];
            if (state.erased >= 0) {
                continue;
            }
            long erase = enter(state.cursor, row, 1, wanted) + caps_.clearToEndOfScreen;
            Cursor after{row, 1, 1};
            if (row == 1) {
                erase = std::min<long>(erase, caps_.clearScreen);
            }
            if (erase >= impossible) {
                continue;
            }
            for (const int colour : erasedIn) {
                State erased = state;
                erased.erased = colour;
                erased.cursor = after;
                erased.cost += erase;
                if (caps_.eraseUsesBackground) {
                    erased.cost += penCost(erased.pen, Need{-1, static_cast<std::int8_t>(colour)});
                }
                add(states, erased);
            }
        }

        std::vector<State> nextStates;
        for (const State& state : states) {
            const FloorCell* reference = shown;
            if (state.erased >= 0) {
                blankRow.fill(FloorCell{' ', 7, static_cast<std::int8_t>(state.erased), true});
                reference = blankRow.data();
            }
            RowPlan plans[2] = {plainRow(row, reference, wanted, state.cursor), RowPlan{}};
            if (state.erased < 0) {
                plans[1] = shiftedRow(row, reference, wanted, state.cursor);
            }
            if (!plans[0].work) {
                add(nextStates, state);
                continue;
            }
            for (const RowPlan& plan : plans) {
                if (!plan.work || plan.cost >= impossible) {
                    continue;
                }
                State after = state;
                after.cost += plan.cost;
                for (const Need& need : plan.needs) {
                    after.cost += penCost(after.pen, need);
                }
                after.cursor = plan.exit;
                add(nextStates, after);
            }
        }
        // A state dearer than the cheapest of its kind by more than any
        // change of pen and place costs cannot end cheaper.
        std::array<long, 10> cheapest{};
        cheapest.fill(std::numeric_limits<long>::max());
        for (const State& state : nextStates) {
            auto& least = cheapest[static_cast<std::size_t>(state.erased) + 1];
            least = std::min(least, state.cost);
        }
        states.clear();
        for (const State& state : nextStates) {
            if (state.cost <=
                cheapest[static_cast<std::size_t>(state.erased) + 1] + switchMargin_) {
                states.push_back(state);
            }
        }
    }
    long least = std::numeric_limits<long>::max();
    for (const State& state : states) {
        least = std::min(least, state.cost);
    }
    starts_.clear();
    for (State state : states) {
        if (state.cost <= least + switchMargin_) {
            state.erased = -1;
            add(starts_, state);
        }
    }
    shown_ = next;
    return least;
}

}  // namespace bench

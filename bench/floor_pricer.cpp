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
constexpr int defaultBackground = FloorCell::defaultBackground;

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

long plus(long a, long b) {
    return a >= impossible || b >= impossible ? impossible : a + b;
}

FloorCell blankIn(int background) {
    return FloorCell{' ', 7, static_cast<std::int8_t>(background), true};
}

}  // namespace

FloorPricer::FloorPricer(const TerminalCaps& caps, bool placesLeftOnce)
    : ownPath_(std::make_unique<FloorPath>(caps)),
      path_(*ownPath_),
      caps_(caps),
      shown_(unknownScreen()),
      placesLeftOnce_(placesLeftOnce) {
    setUp();
}

FloorPricer::FloorPricer(FloorPath& path, bool placesLeftOnce)
    : path_(path), caps_(path.caps()), shown_(unknownScreen()), placesLeftOnce_(placesLeftOnce) {
    setUp();
}

void FloorPricer::setUp() {
    const TerminalCaps& caps = caps_;
    foregroundMayBe[FloorCell::defaultForeground] = true;
    backgroundMayBe[defaultBackground] = true;
    acrossTable_.assign(std::size_t{82} * 82, impossible);
    for (int from = 1; from <= columns + 1; ++from) {
        for (int column = 1; column <= columns; ++column) {
            acrossTable_[static_cast<std::size_t>(from) * 82 + static_cast<std::size_t>(column)] =
                acrossOnce(from, column);
        }
    }
    for (const int cost : caps.cup) {
        firstMotion_ = std::max<long>(firstMotion_, cost < impossible ? cost : 0);
    }
}

long FloorPricer::glyphBytes(const FloorCell& cell) const {
    long bytes = glyphLengths[cell.glyph];
    if (bytes > 1 && !caps_.graphicGlyphs.empty()) {
        const char32_t c = console::cp437ToUnicode(cell.glyph);
        if (std::find(caps_.graphicGlyphs.begin(), caps_.graphicGlyphs.end(), c) !=
            caps_.graphicGlyphs.end()) {
            bytes = 1;
        }
    }
    return bytes;
}

long FloorPricer::through(const FloorCell* wanted, int from, int to) const {
    long bytes = 0;
    for (int c = from; c < to; ++c) {
        bytes += glyphBytes(wanted[c - 1]);
    }
    return bytes;
}

// Cheapest way, in tabs, from column `start` to `column` on the same row
// (back tabs where the target lies to the left).
long FloorPricer::tabsFrom(int start, int column) const {
    const int width = caps_.tabWidth;
    if (width <= 0) {
        return impossible;
    }
    long best = impossible;
    if (column > start && caps_.tab < impossible) {
        int stop = start;
        for (long count = 1; count <= columns; ++count) {
            stop = std::min(columns, (stop - 1) / width * width + width + 1);
            const long tabs = count * caps_.tab;
            if (stop >= column) {
                best = std::min(
                    best, plus(tabs, stop == column ? 0 : caps_.at(caps_.backward, stop - column)));
                break;
            }
            best = std::min(best, plus(tabs, caps_.at(caps_.forward, column - stop)));
        }
    }
    if (column < start && caps_.backTab < impossible) {
        int stop = start;
        for (long count = 1; count <= columns && stop > 1; ++count) {
            stop = (stop - 2) / width * width + 1;
            const long tabs = count * caps_.backTab;
            if (stop <= column) {
                best = std::min(
                    best, plus(tabs, stop == column ? 0 : caps_.at(caps_.forward, column - stop)));
                break;
            }
            best = std::min(best, plus(tabs, caps_.at(caps_.backward, stop - column)));
        }
    }
    return best;
}

// From column `from` (81: waiting to wrap) to `column` of the same row.
long FloorPricer::across(int from, int column) const {
    return acrossTable_[static_cast<std::size_t>(from) * 82 + static_cast<std::size_t>(column)];
}

long FloorPricer::acrossOnce(int from, int column) const {
    const int at = std::min(from, columns);
    if (from == column) {
        return 0;
    }
    long best = caps_.at(caps_.columnAddress, column);
    const long cr = caps_.carriageReturn;
    if (cr < impossible) {
        best = std::min(best, column == 1 ? cr : plus(cr, caps_.at(caps_.forward, column - 1)));
        best = std::min(best, plus(cr, tabsFrom(1, column)));
    }
    if (column > at) {
        best = std::min<long>(best, caps_.at(caps_.forward, column - at));
    }
    if (column < at) {
        best = std::min<long>(best, caps_.at(caps_.backward, at - column));
    }
    if (column != at) {
        best = std::min(best, tabsFrom(at, column));
    }
    return best;
}

long FloorPricer::motion(const Place& from, const Place& to) const {
    if (from.row == to.row) {
        return across(from.column, to.column);
    }
    long best = caps_.cursorAddress(to.row, to.column);
    if (to.row == 1 && caps_.home < impossible) {
        best = std::min(best, plus(caps_.home, across(1, to.column)));
    }
    const int down = to.row - from.row;
    if (down == 1 && from.column > columns && to.column == 1 && caps_.autoMargins) {
        return 0;  // the next glyph written wraps here
    }
    long vertical = caps_.at(caps_.rowAddress, to.row);
    if (down > 0) {
        vertical = std::min<long>(vertical, caps_.at(caps_.rowsDown, down));
        vertical = std::min(
            vertical, caps_.rowsDown[1] < impossible ? long{down} * caps_.rowsDown[1] : impossible);
        best = std::min(
            best, plus(caps_.lineStart < impossible ? long{down} * caps_.lineStart : impossible,
                       across(1, to.column)));
    } else {
        vertical = std::min<long>(vertical, caps_.at(caps_.rowsUp, -down));
        vertical = std::min(
            vertical, caps_.rowsUp[1] < impossible ? -long{down} * caps_.rowsUp[1] : impossible);
    }
    return std::min(best, plus(vertical, across(std::min(from.column, columns), to.column)));
}

// The cheapest motion into (row, column) from any place a stretch of this
// span or the last may end at, other than the places on this row from
// `excludedFrom` to `excludedTo` (those the stretch itself makes after it,
// or all of them where the row is painted a way of its own). Jointly, with
// the pen strings from the pen each place was left in to `pen`; a cursor
// address from anywhere may follow a write in any pen.
long FloorPricer::landing(int row, int column, int excludedFrom, int excludedTo, bool fromLastSpan,
                          int pen) const {
    long best = impossible;
    reachFrom(row, column, excludedFrom, excludedTo, fromLastSpan, pen,
              [&](long cost, int) { best = std::min(best, cost); });
    return best;
}

// The cheapest motions into (row, column) from places on other rows, by the
// pen each was left in, and from where the last span may have ended.
const long* FloorPricer::nearestTo(int row, int column) const {
    const std::size_t count = pens_.size();
    const std::size_t key = static_cast<std::size_t>(row) * 82 + static_cast<std::size_t>(column);
    long* nearest = &landings_[key * (count + 2)];
    if (nearest[0] >= 0) {
        return nearest;
    }
    std::fill(nearest, nearest + count + 2, impossible);
    const Place to{row, column};
    long anywhere = caps_.cursorAddress(row, column);
    if (row == 1 && column == 1) {
        anywhere = std::min<long>(anywhere, caps_.home);
    }
    nearest[anyPen] = anywhere;
    for (int r = 1; r <= rows; ++r) {
        if (r != row) {
            for (const Spot& spot : places_[static_cast<std::size_t>(r)]) {
                long& near = nearest[static_cast<std::size_t>(spot.pen)];
                near = std::min(near, plus(motion(Place{r, spot.column}, to), spot.price));
            }
        }
    }
    // From where the last span ended: what ending there cost the last span
    // counts only against its floor without the joint price.
    long& fromLast = nearest[count];
    long& fromLastWithExtra = nearest[count + 1];
    for (int r = 1; r <= rows; ++r) {
        for (const Spot& spot : lastPlaces_[static_cast<std::size_t>(r)]) {
            const long moved = motion(Place{r, spot.column}, to);
            fromLast = std::min(fromLast, moved);
            fromLastWithExtra = std::min(fromLastWithExtra, plus(spot.extra, moved));
        }
    }
    fromLast = plus(fromLast, startPrice_);
    fromLastWithExtra = plus(fromLastWithExtra, startPrice_);
    return nearest;
}

// The row painted against `shown`, column by column: each cell right
// already, or written (a run of one ASCII glyph perhaps repeated), or
// covered by an erase (ech, el, or el1 from the row's start) in a
// background the erase can give, after which the cells are priced against
// the blank it left. A stretch costs the motion into it unless the cursor
// stands there already, after the cell before it was written or an erase
// began there. Jointly, the pen the terminal holds is followed along: a
// cell written costs the pen strings that make the held pen serve it, and
// a cell may be written in the pen at hand though that is wrong, for a
// byte at least, and written right later (where it is wanted changed, that
// rewrite is priced as a stretch of its own).
long FloorPricer::plainRow(int row, const FloorCell* shown, const FloorCell* wanted,
                           long* endingInErase) const {
    // Modes: 0 plain; 1 + i inside an erase in background erasedIn_[i].
    const int modes = 1 + static_cast<int>(erasedIn_.size());
    long eraseOpen = std::min<long>(caps_.clearToEndOfLine, caps_.clearToEndOfScreen);
    for (int n = 1; n <= columns; ++n) {
        eraseOpen = std::min<long>(eraseOpen, caps_.eraseCharacters[static_cast<std::size_t>(n)]);
    }
    bool anyChange = false;
    for (int c = 1; c <= columns; ++c) {
        anyChange = anyChange || !looksSame(shown[c - 1], wanted[c - 1]);
    }
    if (!anyChange) {
        // An erase to the row's end may begin where the rest of the row is
        // blank in the background it leaves.
        if (endingInErase != nullptr && modes > 1) {
            for (int c = columns; c >= 1; --c) {
                const FloorCell& cell = wanted[c - 1];
                if (cell.glyph != ' ' ||
                    std::find(erasedIn_.begin(), erasedIn_.end(), cell.background) ==
                        erasedIn_.end() ||
                    (c < columns && wanted[c].background != cell.background)) {
                    break;
                }
                const int pen = penIndexOf(penErasing(caps_, cell.background));
                *endingInErase =
                    std::min(*endingInErase, plus(landing(row, c, c, c, true, pen), eraseOpen));
            }
        }
        return 0;
    }
    // By column and mode: the cursor elsewhere, or here holding pen p
    // (without the joint price, every pen is the same).
    const std::size_t count = joint_ ? pens_.size() : 1;
    const std::size_t width = static_cast<std::size_t>(modes) * (count + 1);
    std::vector<long>& at = rowStates_;
    at.assign(static_cast<std::size_t>(columns + 2) * width, impossible);
    const auto state = [&](int c, int m) {
        return &at[static_cast<std::size_t>(c) * width + static_cast<std::size_t>(m) * (count + 1)];
    };
    // Slot 0 is away, slot 1 + p holds pen p.
    const auto held = [&](int pen) { return joint_ ? static_cast<std::size_t>(pen) + 1 : 1; };
    const auto penOf = [&](std::size_t slot) { return static_cast<int>(slot - 1); };
    state(1, 0)[0] = 0;
    for (int c = 1; c <= columns; ++c) {
        // Open an erase here, or close one.
        long best = impossible;
        for (int m = 0; m < modes; ++m) {
            const long* now = state(c, m);
            best = std::min(best, *std::min_element(now, now + count + 1));
        }
        if (modes > 1 && best < impossible) {
            std::vector<long>& opened = openedStates_;
            std::fill(opened.begin(), opened.end(), impossible);
            for (int t = 1; t < modes; ++t) {
                const int pen = erasePens_[static_cast<std::size_t>(t - 1)];
                long* into = &opened[static_cast<std::size_t>(t) * (count + 1)];
                for (int m = 0; m < modes; ++m) {
                    const long* now = state(c, m);
                    if (now[0] < impossible) {
                        // Not from after this cell: the erase would take
                        // what was written there.
                        reachFrom(row, c, c, c + 1, true, pen, [&](long cost, int then) {
                            auto& slot = into[held(then)];
                            slot = std::min(slot, plus(now[0], plus(cost, eraseOpen)));
                        });
                    }
                    for (std::size_t h = 1; h <= count; ++h) {
                        if (now[h] >= impossible) {
                            continue;
                        }
                        const int from = joint_ ? penOf(h) : anyPen;
                        auto& after = into[held(combined(from, pen))];
                        after = std::min(after, plus(now[h], plus(change(from, pen), eraseOpen)));
                    }
                }
            }
            for (int m = 1; m < modes; ++m) {
                long* now = state(c, m);
                const long* into = &opened[static_cast<std::size_t>(m) * (count + 1)];
                for (std::size_t h = 1; h <= count; ++h) {
                    now[h] = std::min(now[h], into[h]);
                }
                if (c == 1) {
                    // el1 leaves the cursor at the erase's end.
                    now[0] = std::min<long>(now[0], caps_.eraseToLineStart);
                }
            }
        }
        for (int m = 1; m < modes; ++m) {
            const long* from = state(c, m);
            long* plain = state(c, 0);
            for (std::size_t h = 0; h <= count; ++h) {
                plain[h] = std::min(plain[h], from[h]);
            }
        }
        const FloorCell& cell = wanted[c - 1];
        const FloorPen need = penWriting(cell);
        const int pen = penIndexOf(need);
        for (int m = 0; m < modes; ++m) {
            const long* now = state(c, m);
            const long least = *std::min_element(now, now + count + 1);
            if (least >= impossible) {
                continue;
            }
            const FloorCell reference =
                m == 0 ? shown[c - 1] : blankIn(erasedIn_[static_cast<std::size_t>(m - 1)]);
            long* next = state(c + 1, m);
            const long glyph = glyphBytes(cell);
            // Written from the pen at hand, made to serve this cell.
            long standing = impossible;
            for (std::size_t h = 1; h <= count; ++h) {
                if (now[h] >= impossible) {
                    continue;
                }
                const int from = joint_ ? penOf(h) : anyPen;
                const long cost = plus(now[h], change(from, pen));
                standing = std::min(standing, cost);
                auto& after = next[held(combined(from, pen))];
                after = std::min(after, plus(cost, glyph));
            }
            if (looksSame(reference, cell)) {
                next[0] = std::min(next[0], least);
                if (joint_) {
                    // Written in the pen at hand though that is wrong, and
                    // written again later: a byte more at least.
                    for (std::size_t h = 1; h <= count; ++h) {
                        next[h] = std::min(next[h], plus(now[h], glyph + 1));
                    }
                }
                continue;
            }
            // Into the stretch from elsewhere.
            if (now[0] < impossible) {
                reachFrom(row, c, c, c + 1, true, pen, [&](long cost, int then) {
                    auto& after = next[held(then)];
                    after = std::min(after, plus(now[0], plus(cost, glyph)));
                    standing = std::min(standing, plus(now[0], cost));
                });
            }
            // A run of this one glyph repeated.
            if (glyph == 1) {
                for (int b = c + 1; b <= columns; ++b) {
                    if (!(looksSame(wanted[b - 1], cell) && looksSame(cell, wanted[b - 1]))) {
                        break;
                    }
                    const long repeated = caps_.at(caps_.repeat, b - c + 1);
                    if (repeated < b - c + 1) {
                        auto& end = state(b + 1, m)[held(combined(anyPen, pen))];
                        end = std::min(end, plus(standing, repeated));
                    }
                }
            }
            if (joint_) {
                // Written wrong now, a byte at least, so that the next cell
                // follows it in the pen at hand; written right later as a
                // stretch of its own.
                const long later = plus(landing(row, c, c, c + 1, true, pen), glyph);
                for (std::size_t h = 1; h <= count; ++h) {
                    next[h] = std::min(next[h], plus(now[h], plus(later, 1)));
                }
                // From elsewhere, in the pen the cursor came with.
                if (now[0] < impossible) {
                    reachFrom(row, c, c, c + 1, true, anyPen, [&](long cost, int then) {
                        auto& wrong = next[held(then)];
                        wrong = std::min(wrong, plus(now[0], plus(cost, plus(later, 1))));
                    });
                }
            }
        }
    }
    const long* last = state(columns + 1, 0);
    long least = *std::min_element(last, last + count + 1);
    for (int m = 1; m < modes; ++m) {
        const long* end = state(columns + 1, m);
        const long inErase = *std::min_element(end, end + count + 1);
        least = std::min(least, inErase);
        if (endingInErase != nullptr) {
            *endingInErase = std::min(*endingInErase, inErase);
        }
    }
    return least;
}

// The row's text moved one cell left over a stretch: within left and right
// margins, a character deleted at the left one and one inserted at the
// right one, and what is left painted; either margin may lie up to 8 cells
// beyond the stretch over cells that move along. Without margins the
// delete moves every cell right of it until the insert puts them back, a
// state the screen never had, so that is no way of turning a row. The
// insert stays: the entry does not say that margins bound the edits, and
// on a terminal whose edits they do not bound the row comes out right only
// with it.
long FloorPricer::shiftedRow(int row, const FloorCell* shown, const FloorCell* wanted,
                             bool onlyWhether) const {
    if (caps_.deleteOne >= impossible || caps_.insertOne >= impossible) {
        return impossible;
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
        return impossible;
    }
    const auto moves = [&](int c) { return c < columns && looksSame(shown[c], wanted[c - 1]); };
    for (int c = first; c < last; ++c) {
        if (!moves(c)) {
            return impossible;
        }
    }
    constexpr int reach = 8;
    long best = impossible;
    for (int left = first; left >= std::max(1, first - reach); --left) {
        if (left < first && !moves(left)) {
            break;
        }
        for (int right = last; right <= std::min(columns, last + reach); ++right) {
            if (right > last && !moves(right - 1)) {
                break;
            }
            // Margins an earlier span set may be these.
            const long margins = marginsMayBe_ ? 0 : caps_.margins(left, right);
            if (margins >= impossible) {
                continue;
            }
            if (onlyWhether) {
                turnable_ = true;
                return 0;
            }
            Row after{};
            std::copy_n(shown, columns, after.begin());
            for (int c = left; c < right; ++c) {
                after[static_cast<std::size_t>(c - 1)] = shown[c];
            }
            after[static_cast<std::size_t>(right - 1)].known = false;
            const long shift = plus(
                margins,
                plus(plus(landing(row, left, 1, columns + 1), caps_.deleteOne),
                     plus(std::min(across(left, right), landing(row, right, 1, columns + 1, false)),
                          caps_.insertOne)));
            // The inserted cell is written where the insert left the cursor.
            long rest = plainRow(row, after.data(), wanted);
            const long atInsert = glyphBytes(wanted[right - 1]);
            Row fixed = after;
            fixed[static_cast<std::size_t>(right - 1)] = wanted[right - 1];
            rest = std::min(rest, plus(atInsert, plainRow(row, fixed.data(), wanted)));
            best = std::min(best, plus(shift, rest));
        }
    }
    turnable_ = turnable_ || best < impossible;
    return best;
}

// The whole row brought from another row by an edit that moves rows, or
// left blank by one (il, dl, a newline at the bottom).
long FloorPricer::movedRow(int row, const FloorCell* wanted) const {
    long edit = std::min<long>(caps_.insertLine, caps_.deleteLine);
    edit = std::min<long>(edit, caps_.rowsUp[1]);
    edit = std::min<long>(edit, caps_.lineStart);
    if (edit >= impossible) {
        return impossible;
    }
    for (int r = 1; r <= rows; ++r) {
        if (r == row) {
            continue;
        }
        const FloorCell* other = &shown_[static_cast<std::size_t>(r - 1) * columns];
        bool same = true;
        for (int c = 0; c < columns && same; ++c) {
            same = looksSame(other[c], wanted[c]);
        }
        if (same) {
            return edit;
        }
    }
    const std::int8_t k = wanted[0].background;
    bool blank = wanted[0].glyph == ' ' && (caps_.eraseUsesBackground || k == defaultBackground);
    for (int c = 0; c < columns && blank; ++c) {
        blank = wanted[c].glyph == ' ' && wanted[c].background == k;
    }
    return blank ? edit : impossible;
}

// Cells no way of the floor makes but writing them where they stand: each
// that differs, is no blank an erase leaves, and lies in a row that can be
// neither turned nor moved, nor stands in the same column of a row a line
// edit could bring. A run of one glyph that a repeat would write for less
// than a byte a cell may be written by one repeat from any of its columns,
// so its cells are priced at nothing, entered anywhere to their left and
// left anywhere to their right.
std::vector<FloorPath::Cell> FloorPricer::pathCells(const FloorScreen& next, bool all) const {
    std::vector<FloorPath::Cell> cells;
    const bool edits = !all && std::min<long>(caps_.insertLine, caps_.deleteLine) < impossible;
    const auto same = [](const FloorCell& a, const FloorCell& b) {
        return looksSame(a, b) && looksSame(b, a);
    };
    for (int row = 1; row <= rows; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row - 1) * columns;
        const FloorCell* shown = &shown_[offset];
        const FloorCell* wanted = &next[offset];
        if (!all && (shiftedRow(row, shown, wanted, true) < impossible ||
                     movedRow(row, wanted) < impossible)) {
            continue;
        }
        for (int c = 1; c <= columns; ++c) {
            const FloorCell& cell = wanted[c - 1];
            const bool erasable =
                !all && cell.glyph == ' ' &&
                (caps_.eraseUsesBackground || cell.background == defaultBackground);
            if (looksSame(shown[c - 1], cell) || erasable) {
                continue;
            }
            bool elsewhere = false;
            for (int r = 1; r <= rows && edits && !elsewhere; ++r) {
                elsewhere = r != row && looksSame(shown_[static_cast<std::size_t>(r - 1) * columns +
                                                         static_cast<std::size_t>(c - 1)],
                                                  cell);
            }
            if (elsewhere) {
                continue;
            }
            FloorPath::Cell node{row, c, penWriting(cell), glyphBytes(cell), c, c};
            if (node.bytes == 1) {
                int start = c;
                int end = c;
                while (start > 1 && same(wanted[start - 2], cell)) {
                    --start;
                }
                while (end < columns && same(wanted[end], cell)) {
                    ++end;
                }
                bool repeats = false;
                for (int n = 2; n <= end - start + 1; ++n) {
                    repeats = repeats || caps_.at(caps_.repeat, n) < n;
                }
                if (repeats) {
                    node = {row, c, penWriting(cell), 0, start, end};
                }
            }
            cells.push_back(node);
        }
    }
    return cells;
}

long FloorPricer::rowCost(int row, const FloorCell* shown, const FloorCell* wanted, bool erased,
                          long* endingInErase) const {
    long best = plainRow(row, shown, wanted, endingInErase);
    if (best == 0 || erased) {
        return best;
    }
    // The other ways are priced once a span, without the joint price:
    // cheaper, so still a lower bound for it.
    long& others = otherWays_[static_cast<std::size_t>(row)];
    if (others < 0) {
        const bool joint = joint_;
        joint_ = false;
        others = otherWays(row, shown, wanted);
        joint_ = joint;
    }
    return std::min(best, others);
}

// The row turned, moved, or moved and then painted.
long FloorPricer::otherWays(int row, const FloorCell* shown, const FloorCell* wanted) const {
    long best = shiftedRow(row, shown, wanted);
    best = std::min(best, movedRow(row, wanted));
    // A row moved here from another that shows more of it, then painted.
    const long edit = movedRow(row, wanted) < impossible
                          ? movedRow(row, wanted)
                          : std::min<long>(caps_.insertLine, caps_.deleteLine);
    if (edit < impossible) {
        for (int r = 1; r <= rows; ++r) {
            const FloorCell* other = &shown_[static_cast<std::size_t>(r - 1) * columns];
            if (r == row || other == shown) {
                continue;
            }
            bool more = false;
            for (int c = 0; c < columns; ++c) {
                if (looksSame(other[c], wanted[c]) && !looksSame(shown[c], wanted[c])) {
                    more = true;
                    break;
                }
            }
            if (more) {
                best = std::min(best, plus(edit, plainRow(row, other, wanted)));
            }
        }
    }
    return best;
}

// Every place a stretch may start or end at on a row, painted against
// `shown`: where the cursor can stand before a motion.
void FloorPricer::addPlace(std::vector<Spot>& list, int column, long extra, int pen) const {
    for (Spot& spot : list) {
        if (spot.column == column && spot.pen == pen) {
            spot.extra = std::min(spot.extra, extra);
            return;
        }
    }
    list.push_back({column, extra, pen});
}

void FloorPricer::collectPlaces(int row, const FloorCell* shown, const FloorCell* wanted,
                                std::vector<Spot>& list) const {
    (void)row;
    for (int c = 1; c <= columns; ++c) {
        if (looksSame(shown[c - 1], wanted[c - 1])) {
            continue;
        }
        // An erase leaves the cursor where it began; writing moves it on.
        const FloorCell& cell = wanted[c - 1];
        const bool erasable = cell.glyph == ' ' &&
                              (caps_.eraseUsesBackground || cell.background == defaultBackground);
        const bool startsStretch = erasable && (c == 1 || looksSame(shown[c - 2], wanted[c - 2]) ||
                                                !looksSame(wanted[c - 2], wanted[c - 1]));
        const bool endsStretch =
            c == columns || looksSame(shown[c], wanted[c]) || !looksSame(wanted[c], wanted[c - 1]);
        const int erasePen = penIndexOf(penErasing(caps_, cell.background));
        if (startsStretch) {
            addPlace(list, c, 0, erasePen);
        }
        if (endsStretch) {
            addPlace(list, c + 1, 0, penIndexOf(penWriting(cell)));
            if (erasable) {
                addPlace(list, c, 0, erasePen);  // el1 ends here
            }
        }
    }
}

// The pen, in two bounds of which the larger holds: every colour a changed
// cell shows must be set once (unless the pen may hold it when the span
// starts), and every pen a changed cell needs (a space needs only its
// background) is a pen of its own that some colour string must bring in.
// A cell its row could move into place (turned or moved rows) needs none.
long FloorPricer::penFloor(const FloorScreen& next) {
    std::array<bool, 17> foregrounds{};
    std::array<bool, 9> backgrounds{};
    std::array<std::array<bool, 9>, 17> pens{};  // [foreground][background]
    bool bright = false;
    const long toDefault = std::min<long>(caps_.originalPair, caps_.resetAttributes);
    for (int row = 1; row <= rows; ++row) {
        const FloorCell* wanted = &next[static_cast<std::size_t>(row - 1) * columns];
        const FloorCell* shown = &shown_[static_cast<std::size_t>(row - 1) * columns];
        if (shiftedRow(row, shown, wanted, true) < impossible ||
            movedRow(row, wanted) < impossible) {
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            const FloorCell& cell = wanted[c];
            if (looksSame(shown[c], cell)) {
                continue;
            }
            std::size_t background = defaultBackground;
            if (cell.background != defaultBackground) {
                background = static_cast<std::size_t>(terminalColorOf(cell.background));
            }
            const bool needsBackground = cell.background != defaultBackground ||
                                         cell.glyph != ' ' || caps_.eraseUsesBackground;
            // Without bce an erase gives the default colours by itself.
            backgrounds[background] = backgrounds[background] || needsBackground;
            std::size_t foreground = FloorCell::defaultForeground;
            if (cell.glyph != ' ' && cell.foreground != FloorCell::defaultForeground) {
                int colour = terminalColorOf(cell.foreground);
                if (cell.foreground >= 8) {
                    colour += 8;
                    bright = bright || caps_.colors < 16;
                }
                foreground = static_cast<std::size_t>(colour);
                foregrounds[foreground] = true;
            }
            if (cell.glyph != ' ') {
                pens[foreground][background] = true;
            } else if (needsBackground) {
                pens[FloorCell::defaultForeground][background] =
                    pens[FloorCell::defaultForeground][background] || true;
            }
        }
    }
    const auto setForeground = [&](std::size_t f) -> long {
        if (f == FloorCell::defaultForeground) {
            return toDefault;
        }
        return caps_.colors >= 16 || f < 8 ? caps_.foreground[f] : caps_.foreground[f - 8];
    };
    const auto setBackground = [&](std::size_t b) -> long {
        return b == defaultBackground ? toDefault : caps_.background[b];
    };

    // Colours, each set once.
    long colours = 0;
    long saved = 0;
    for (std::size_t f = 0; f < 16; ++f) {
        if (foregrounds[f]) {
            const std::size_t number = caps_.colors >= 16 || f < 8 ? f : f - 8;
            const long each = caps_.foreground[number];
            colours += each;
            if (foregroundMayBe[number]) {
                saved = std::max(saved, each);
            }
        }
    }
    colours -= saved;
    saved = 0;
    for (std::size_t b = 0; b < 9; ++b) {
        if (backgrounds[b]) {
            const long each = setBackground(b);
            colours += each;
            if (backgroundMayBe[b]) {
                saved = std::max(saved, each);
            }
        }
    }
    colours -= saved;
    if (bright && !boldMayBe) {
        colours += caps_.bold;
    }

    // Pens, each brought in by one string at least. A space's pen (default
    // foreground here) is one of its own only where no glyph's pen shares
    // its background.
    long brought = 0;
    long largest = 0;
    for (std::size_t b = 0; b < 9; ++b) {
        bool glyphHere = false;
        for (std::size_t f = 0; f < 16; ++f) {
            glyphHere = glyphHere || pens[f][b];
        }
        for (std::size_t f = 0; f < 17; ++f) {
            if (!pens[f][b] || (f == FloorCell::defaultForeground && glyphHere)) {
                continue;
            }
            long entry = setBackground(b);
            if (f != FloorCell::defaultForeground) {
                entry = std::min(entry, setForeground(f));
                if (f >= 8 && caps_.colors < 16) {
                    entry = std::min<long>(entry, caps_.bold);
                }
            } else {
                for (std::size_t any = 0; any < 16; ++any) {
                    entry = std::min(entry, setForeground(any));
                }
            }
            brought += entry;
            largest = std::max(largest, entry);
        }
    }
    // The pen the span starts with may be one of them.
    brought -= largest;

    for (std::size_t f = 0; f < 16; ++f) {
        if (foregrounds[f]) {
            foregroundMayBe[caps_.colors >= 16 || f < 8 ? f : f - 8] = true;
        }
    }
    for (std::size_t b = 0; b < 9; ++b) {
        backgroundMayBe[b] = backgroundMayBe[b] || backgrounds[b];
    }
    boldMayBe = boldMayBe || bright;
    // A reset or the default pair brings the default colours back.
    foregroundMayBe[FloorCell::defaultForeground] = true;
    backgroundMayBe[defaultBackground] = true;
    return std::max(colours, brought);
}

// The rows painted top to bottom, each the cheapest way, with erases to
// the screen's end (ed, clear) carried down.
long FloorPricer::rowsFloor(const FloorScreen& next,
                            const std::array<FloorScreen, 9>& blanks) const {
    const std::vector<int>& erasedIn = erasedIn_;
    const long elEffective = std::min<long>(caps_.clearToEndOfLine, caps_.clearToEndOfScreen);
    long eraseOpen = elEffective;
    for (int n = 1; n <= columns; ++n) {
        eraseOpen = std::min<long>(eraseOpen, caps_.eraseCharacters[static_cast<std::size_t>(n)]);
    }
    // Rows from one on erased (ed, clear) in background k: cost[1 + k].
    std::vector<long> cost(1 + erasedIn.size(), impossible);
    cost[0] = 0;
    long tailErased = impossible;  // the row above ended inside an erase
    for (int row = 1; row <= rows; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row - 1) * columns;
        const long least = *std::min_element(cost.begin(), cost.end());
        long start = impossible;
        if (caps_.clearToEndOfScreen < impossible) {
            // From mid-row above: that row's erase to its end already paid
            // for part of it.
            start = std::min(start,
                             plus(tailErased, std::max(0L, caps_.clearToEndOfScreen - eraseOpen)));
        }
        if (row == 1) {
            start = std::min(start, plus(least, caps_.clearScreen));
        }
        for (std::size_t e = 1; e < cost.size(); ++e) {
            long here = start;
            if (caps_.clearToEndOfScreen < impossible) {
                // ed from this row's start, in the pen that erases in its
                // background.
                here = std::min(here,
                                plus(least, plus(caps_.clearToEndOfScreen,
                                                 landing(row, 1, 1, 1, true, erasePens_[e - 1]))));
            }
            cost[e] = std::min(cost[e], here);
        }
        tailErased = impossible;
        for (std::size_t e = 0; e < cost.size(); ++e) {
            if (cost[e] >= impossible) {
                continue;
            }
            const FloorCell* shown =
                e == 0 ? &shown_[offset]
                       : &blanks[static_cast<std::size_t>(erasedIn[e - 1])][offset];
            long endingInErase = impossible;
            // Where few rows change, every row's price below an erase from
            // above is taken without the joint price (cheaper, so still a
            // bound): an erase of the screen hardly pays there, and pricing
            // all of them jointly would cost a turn of the prompt dearly.
            const bool joint = joint_;
            joint_ = joint && (e == 0 || changedRows_ > fewRows);
            const long here = rowCost(row, shown, &next[offset], e != 0, &endingInErase);
            joint_ = joint;
            tailErased = std::min(tailErased, plus(cost[e], endingInErase));
            cost[e] = plus(cost[e], here);
        }
    }
    return *std::min_element(cost.begin(), cost.end());
}

int FloorPricer::penIndexOf(const FloorPen& pen) const {
    return penIndex_[static_cast<std::size_t>(pen.foreground + 1) * 10 +
                     static_cast<std::size_t>(pen.background + 1)];
}

// Every pen a cell of `next` or an erase may need, and what turning each
// into each costs; the span starts with any pen an earlier one could have
// left (before the first, with any pen at all).
void FloorPricer::listPens(const FloorScreen& next) {
    // Every foreground and background a cell or an erase may need, and
    // every pen made of one of each (a pen held keeps what a cell does not
    // need).
    std::array<bool, 18> foregrounds{};
    std::array<bool, 10> backgrounds{};
    foregrounds[0] = true;
    backgrounds[0] = true;
    const auto note = [&](const FloorPen& pen) {
        foregrounds[static_cast<std::size_t>(pen.foreground + 1)] = true;
        backgrounds[static_cast<std::size_t>(pen.background + 1)] = true;
    };
    for (const FloorCell& cell : next) {
        note(penWriting(cell));
    }
    for (const int k : erasedIn_) {
        note(penErasing(caps_, k));
    }
    pens_.assign(2, FloorPen{});
    penIndex_.fill(anyPen);
    for (std::size_t f = 0; f < foregrounds.size(); ++f) {
        for (std::size_t b = 0; b < backgrounds.size(); ++b) {
            if (foregrounds[f] && backgrounds[b] && (f > 0 || b > 0)) {
                penIndex_[f * 10 + b] = static_cast<int>(pens_.size());
                pens_.push_back({static_cast<std::int8_t>(f - 1), static_cast<std::int8_t>(b - 1)});
            }
        }
    }
    erasePens_.clear();
    for (const int k : erasedIn_) {
        erasePens_.push_back(penIndexOf(penErasing(caps_, k)));
    }
    std::vector<FloorPen> starts;
    for (int f = 0; f <= FloorCell::defaultForeground; ++f) {
        if (!foregroundMayBe[static_cast<std::size_t>(f)]) {
            continue;
        }
        for (int b = 0; b <= defaultBackground; ++b) {
            if (!backgroundMayBe[static_cast<std::size_t>(b)]) {
                continue;
            }
            starts.push_back({static_cast<std::int8_t>(f), static_cast<std::int8_t>(b)});
            if (f < 8 && caps_.colors < 16 && boldMayBe) {
                starts.push_back({static_cast<std::int8_t>(f + 8), static_cast<std::int8_t>(b)});
            }
        }
    }
    const std::size_t count = pens_.size();
    changes_.assign(count * count, 0);
    for (std::size_t from = 0; from < count; ++from) {
        for (std::size_t to = 2; to < count; ++to) {
            long cost = 0;
            if (from == startPen) {
                if (known_) {
                    cost = impossible;
                    for (const FloorPen& pen : starts) {
                        cost = std::min(cost, penChange(caps_, pen, pens_[to]));
                    }
                    cost = cost >= impossible ? 0 : cost;
                }
            } else if (from != anyPen) {
                cost = penChange(caps_, pens_[from], pens_[to]);
            }
            changes_[from * count + to] = cost;
        }
    }
    combined_.assign(count * count, anyPen);
    for (std::size_t from = 0; from < count; ++from) {
        for (std::size_t to = 0; to < count; ++to) {
            FloorPen pen = from == startPen ? FloorPen{} : pens_[from];
            const FloorPen& need = to == startPen ? FloorPen{} : pens_[to];
            if (need.foreground != FloorPen::anyColour) {
                pen.foreground = need.foreground;
            }
            if (need.background != FloorPen::anyColour) {
                pen.background = need.background;
            }
            combined_[from * count + to] = penIndexOf(pen);
        }
    }
    openedStates_.resize(10 * (count + 1));
    nearest_.assign(count, impossible);
}

// The most an entry anywhere can save by coming from where the last span
// may have ended rather than by a cursor address from anywhere.
long FloorPricer::mostSavedFromLastSpan() const {
    long most = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const long fromLast = nearestTo(row, column)[pens_.size()];
            long anywhere = caps_.cursorAddress(row, column);
            if (row == 1 && column == 1) {
                anywhere = std::min<long>(anywhere, caps_.home);
            }
            most = std::max(most, anywhere - std::min(fromLast, anywhere));
        }
    }
    return most;
}

// Whether raising a place's price is sound: a place a glyph's write left
// (its pen's foreground known) is left only after the last write of that
// cell, once in any paint. Others may be left by several operations (a
// space written and an erase begun at the same column hold the same pen)
// and keep no price.
bool FloorPricer::priceable(const Spot& spot) const {
    return spot.pen != anyPen && spot.pen != startPen &&
           pens_[static_cast<std::size_t>(spot.pen)].foreground != FloorPen::anyColour;
}

// Each stretch's cheapest entry with the prices in, found alone for each
// stretch of the row's cheapest reference (what it shows, or a blank an
// erase leaves): an estimate only, which steers the prices; the bound
// comes from the rows priced with them.
void FloorPricer::countUses(const FloorScreen& next, const std::array<FloorScreen, 9>& blanks,
                            std::array<std::vector<int>, rows + 1>& uses) const {
    for (std::size_t r = 0; r <= rows; ++r) {
        uses[r].assign(r == 0 ? 1 : places_[r].size(), 0);
    }
    for (int row = 1; row <= rows; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row - 1) * columns;
        const FloorCell* wanted = &next[offset];
        const FloorCell* reference = &shown_[offset];
        const auto differing = [&](const FloorCell* shown) {
            int count = 0;
            for (int c = 0; c < columns; ++c) {
                count += looksSame(shown[c], wanted[c]) ? 0 : 1;
            }
            return count;
        };
        int fewest = differing(reference);
        for (const int k : erasedIn_) {
            const FloorCell* blank = &blanks[static_cast<std::size_t>(k)][offset];
            const int count = differing(blank);
            if (count < fewest) {
                fewest = count;
                reference = blank;
            }
        }
        for (int c = 1; c <= columns; ++c) {
            if (looksSame(reference[c - 1], wanted[c - 1]) ||
                (c > 1 && !looksSame(reference[c - 2], wanted[c - 2]))) {
                continue;
            }
            const int pen = penIndexOf(penWriting(wanted[c - 1]));
            const Place to{row, c};
            long best = caps_.cursorAddress(row, c);
            std::size_t bestRow = rows + 1;
            std::size_t bestIndex = 0;
            if (known_) {
                for (int r = 1; r <= rows; ++r) {
                    for (const Spot& spot : lastPlaces_[static_cast<std::size_t>(r)]) {
                        const long cost = plus(plus(motion(Place{r, spot.column}, to), startPrice_),
                                               change(startPen, pen));
                        if (cost < best) {
                            best = cost;
                            bestRow = 0;
                        }
                    }
                }
            }
            for (int r = 1; r <= rows; ++r) {
                const std::vector<Spot>& list = places_[static_cast<std::size_t>(r)];
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const Spot& spot = list[i];
                    if (r == row && spot.column >= c && spot.column <= c + 1) {
                        continue;
                    }
                    const long cost = plus(plus(motion(Place{r, spot.column}, to), spot.price),
                                           change(spot.pen, pen));
                    if (cost < best) {
                        best = cost;
                        bestRow = static_cast<std::size_t>(r);
                        bestIndex = i;
                    }
                }
            }
            if (bestRow <= rows) {
                ++uses[bestRow][bestIndex];
            }
        }
    }
}

// Each place is left at most once in any paint, and where the last span
// ended, once at the span's start. The joint price lets any number of
// entries share one; with a price on each place added to every entry from
// it, the rows' least cost less the sum of the prices is still a lower
// bound (BENCHMARKS.md, "The floor"). The prices are raised where several
// entries share a place and lowered where none uses it, a few rounds, and
// the best bound is kept.
long FloorPricer::placesLeftOnce(const FloorScreen& next, const std::array<FloorScreen, 9>& blanks,
                                 long joint) {
    constexpr int rounds = 6;
    constexpr long step = 1;
    std::array<std::vector<int>, rows + 1> uses;
    long best = joint;
    for (int round = 0; round < rounds; ++round) {
        countUses(next, blanks, uses);
        bool shared = false;
        long prices = 0;
        for (int r = 0; r <= rows; ++r) {
            const auto row = static_cast<std::size_t>(r);
            for (std::size_t i = 0; i < uses[row].size(); ++i) {
                long& price = r == 0 ? startPrice_ : places_[row][i].price;
                if (r == 0 ? !known_ : !priceable(places_[row][i])) {
                    continue;
                }
                shared = shared || uses[row][i] > 1;
                price = std::max(0L, price + step * (uses[row][i] - 1));
                prices += price;
            }
        }
        if (!shared && round == 0) {
            break;
        }
        resetLandings();
        const long bound = rowsFloor(next, blanks) - prices;
        if (bound <= best) {
            break;  // past the best prices, or none gains
        }
        best = bound;
    }
    startPrice_ = 0;
    for (auto& list : places_) {
        for (Spot& spot : list) {
            spot.price = 0;
        }
    }
    resetLandings();
    return best;
}

void FloorPricer::resetLandings() const {
    landings_.assign(static_cast<std::size_t>(rows + 1) * 82 * (pens_.size() + 2), -1);
}

long FloorPricer::price(const FloorScreen& next) {
    for (auto& list : places_) {
        list.clear();
    }
    // The backgrounds a blank wanted cell shows, which an erase may leave.
    std::vector<int>& erasedIn = erasedIn_;
    erasedIn.clear();
    for (const FloorCell& cell : next) {
        const bool fits = caps_.eraseUsesBackground || cell.background == defaultBackground;
        if (cell.glyph == ' ' && fits &&
            std::find(erasedIn.begin(), erasedIn.end(), cell.background) == erasedIn.end()) {
            erasedIn.push_back(cell.background);
        }
    }
    std::array<FloorScreen, 9> blanks{};
    for (const int k : erasedIn) {
        blanks[static_cast<std::size_t>(k)].fill(blankIn(k));
    }
    listPens(next);
    resetLandings();
    // Where this span's stretches may end, and for the next span what
    // ending there costs: a row's places from its plain painting cost what
    // that painting costs beyond the row's cheapest way.
    std::array<std::vector<Spot>, rows + 1> plainPlaces;
    std::array<std::vector<Spot>, rows + 1> otherPlaces;
    std::array<std::vector<Spot>, rows + 1> turnedPlaces;
    for (int row = 1; row <= rows; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row - 1) * columns;
        const auto r = static_cast<std::size_t>(row);
        collectPlaces(row, &shown_[offset], &next[offset], plainPlaces[r]);
        for (const int k : erasedIn) {
            collectPlaces(row, &blanks[static_cast<std::size_t>(k)][offset], &next[offset],
                          otherPlaces[r]);
        }
        // A turned row ends at its delete, its insert or after it.
        int first = 1;
        while (first <= columns && looksSame(shown_[offset + static_cast<std::size_t>(first - 1)],
                                             next[offset + static_cast<std::size_t>(first - 1)])) {
            ++first;
        }
        int last = columns;
        while (last > first && looksSame(shown_[offset + static_cast<std::size_t>(last - 1)],
                                         next[offset + static_cast<std::size_t>(last - 1)])) {
            --last;
        }
        if (first < last && caps_.deleteOne < impossible && caps_.insertOne < impossible &&
            caps_.margins(1, columns) < impossible &&
            shiftedRow(row, &shown_[offset], &next[offset], true) < impossible) {
            for (int c = last; c <= std::min(columns + 1, last + 9); ++c) {
                addPlace(otherPlaces[r], c, 0);
                addPlace(turnedPlaces[r], c, 0);
            }
        }
        places_[r] = plainPlaces[r];
        for (const Spot& spot : otherPlaces[r]) {
            addPlace(places_[r], spot.column, 0, spot.pen);
        }
    }
    // Where clear leaves the cursor, in the pen it erased with.
    for (const int k : erasedIn) {
        addPlace(places_[1], 1, 0, penIndexOf(penErasing(caps_, k)));
    }
    if (!caps_.eraseUsesBackground || erasedIn.empty()) {
        addPlace(places_[1], 1, 0);
    }

    // Each part priced at its own best, and jointly.
    otherWays_.fill(-1);
    changedRows_ = 0;
    for (int row = 1; row <= rows; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row - 1) * columns;
        for (std::size_t c = 0; c < columns; ++c) {
            if (!looksSame(shown_[offset + c], next[offset + c])) {
                ++changedRows_;
                break;
            }
        }
    }
    joint_ = false;
    resetLandings();
    long floor = rowsFloor(next, blanks);
    joint_ = true;
    long joint = rowsFloor(next, blanks);
    // Only where few rows change: over a whole new screen the stretches
    // hardly share a place, and the rounds would cost dearly.
    if (placesLeftOnce_ && changedRows_ <= fewRows) {
        joint = placesLeftOnce(next, blanks, joint);
    }
    if (known_) {
        // Only the span's first operation follows the last span; priced
        // as if none did, the span is dearer by at most what that one
        // entry saved.
        lastAllowed_ = false;
        joint = std::max(joint, rowsFloor(next, blanks) - mostSavedFromLastSpan());
        lastAllowed_ = true;
    }
    joint_ = false;

    if (!known_) {
        // Nothing is known of where the cursor starts: it may stand where
        // the first stretch begins, in the pen that stretch needs (an
        // entry costs at most a cursor address from anywhere).
        floor = std::max(0L, floor - firstMotion_);
        joint = std::max(0L, joint - firstMotion_);
    }
    floor += penFloor(next);
    // The line-drawing glyphs were priced at one byte: entering the set
    // costs smacs, or else each of them its UTF-8 bytes.
    long saved = 0;
    for (std::size_t i = 0; i < next.size() && !caps_.graphicGlyphs.empty(); ++i) {
        if (!looksSame(shown_[i], next[i]) && glyphBytes(next[i]) < glyphLengths[next[i].glyph]) {
            saved += glyphLengths[next[i].glyph] - 1;
        }
    }
    // One path through the cells only a write where they stand makes; its
    // line-drawing glyphs were priced at one byte too.
    const std::vector<FloorPath::Cell> cells = pathCells(next);
    std::vector<long> pathEnds;
    long path = path_.bound(cells, !known_, nullptr, &pathEnds);
    if (known_ && !lastPath_.empty() && !cells.empty()) {
        path = std::max(path, pathFromLastSpan(cells, pathEnds, std::max(floor, joint) - path));
    }
    path = writtenOrMadeOtherwise(next, cells, path, std::max(floor, joint), pathEnds);
    long savedOnPath = 0;
    for (const FloorPath::Cell& cell : cells) {
        const FloorCell& wanted = next[static_cast<std::size_t>(cell.row - 1) * columns +
                                       static_cast<std::size_t>(cell.column - 1)];
        if (cell.bytes == 1) {
            savedOnPath += glyphLengths[wanted.glyph] - 1;
        }
    }
    if (saved > 0 && !graphicsMayBe) {
        floor += std::min<long>(saved, caps_.enterGraphics);
        joint += std::min<long>(saved, caps_.enterGraphics);
    }
    long graphicsOnPath = 0;
    if (savedOnPath > 0 && !graphicsMayBe) {
        graphicsOnPath = std::min<long>(savedOnPath, caps_.enterGraphics);
    }
    path += graphicsOnPath;
    floor = std::max({floor, joint, path});
    graphicsMayBe = graphicsMayBe || saved > 0;
    // The places the next span may start from.
    bool sent = false;
    for (int row = 1; row <= rows; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row - 1) * columns;
        const auto r = static_cast<std::size_t>(row);
        const long plain = plainRow(row, &shown_[offset], &next[offset]);
        if (plain == 0) {
            continue;
        }
        sent = true;
        const long best = rowCost(row, &shown_[offset], &next[offset], false);
        std::vector<Spot> ends;
        for (const Spot& spot : turnedPlaces[r]) {
            addPlace(ends, spot.column, 0, startPen);
        }
        for (const Spot& spot : plainPlaces[r]) {
            addPlace(ends, spot.column, plain - best, startPen);
        }
        for (const int k : erasedIn) {
            const long erased =
                plainRow(row, &blanks[static_cast<std::size_t>(k)][offset], &next[offset]);
            std::vector<Spot> found;
            collectPlaces(row, &blanks[static_cast<std::size_t>(k)][offset], &next[offset], found);
            for (const Spot& spot : found) {
                addPlace(ends, spot.column, std::max(0L, erased - best), startPen);
            }
        }
        if (row == 1) {
            addPlace(ends, 1, 0, startPen);
        }
        lastPlacesNext_[r] = ends;
    }
    if (sent) {
        // A span that sent nothing left the cursor where the one before it did.
        lastPlaces_ = lastPlacesNext_;
        // What the spans so far cost at least beyond their floors where
        // this one's last write of its path's cells is each cell's; not
        // kept where the path was priced by its bytes alone, which says
        // nothing of its ends.
        lastPath_.clear();
        for (std::size_t k = 0; k < cells.size() && cells.size() <= FloorPath::largest; ++k) {
            lastPath_.push_back({cells[k], pathEnds[k] + graphicsOnPath - floor});
        }
    }
    for (auto& list : lastPlacesNext_) {
        list.clear();
    }
    known_ = true;
    shown_ = next;
    marginsMayBe_ = marginsMayBe_ || turnable_;
    turnable_ = false;
    return floor;
}

// The path priced again with its first write reached from the last span's
// last write of its own path's cells: the spans so far cost at least their
// floors and that cell's extra, and from just after it the cursor and pen
// are brought to the first cell at least as FloorPath::step prices it. An
// extra may be less than nothing (the last span's floor was set by another
// price), so the entries are priced from the least of them, which every
// path pays once. `ends` takes the higher bounds by last cell. Not priced
// where no entry is above `below`, by which the other prices stand above
// the path: it would seldom raise the floor, and leaving it out only
// leaves the bound and the ends lower.
long FloorPricer::pathFromLastSpan(const std::vector<FloorPath::Cell>& cells,
                                   std::vector<long>& ends, long below) const {
    std::vector<long> entries(cells.size(), none);
    for (std::size_t v = 0; v < cells.size(); ++v) {
        for (const LastWrite& last : lastPath_) {
            entries[v] = std::min(entries[v], last.extra + path_.step(last.cell, cells[v]));
        }
    }
    const long least = *std::min_element(entries.begin(), entries.end());
    if (*std::max_element(entries.begin(), entries.end()) <= std::max(0L, below)) {
        return 0;
    }
    for (long& entry : entries) {
        entry -= least;
    }
    std::vector<long> endsFromLast;
    const long bound = path_.bound(cells, false, &entries, &endsFromLast) + least;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        ends[k] = std::max(ends[k], endsFromLast[k] + least);
    }
    return bound;
}

// The path bound raised where the span must write every cell it changes.
// A span that sends no string making cells other than by writing them
// where they stand (TerminalCaps::otherMaking) can neither erase, edit,
// turn nor move a row, so each cell that differs is written where it
// stands, and the path through all of them bounds it. One that sends two
// or more such strings pays each beyond the motions the path counts; one
// that sends one alone, that string and what else must then be written
// (madeByOne). One that clears the whole screen (clear or a reset) must
// write every cell but a blank an erase can leave after that. The least
// holds either way, and so for each end of the path: `ends` are raised
// the same way. Priced only where it could raise `floor`, the other
// prices' best.
long FloorPricer::writtenOrMadeOtherwise(const FloorScreen& next,
                                         const std::vector<FloorPath::Cell>& cells, long path,
                                         long floor, std::vector<long>& ends) const {
    long otherwise = plus(path, 2L * caps_.otherMaking);
    if (otherwise <= floor) {
        return path;
    }
    long cleared = impossible;
    if (caps_.clearsScreen) {
        cleared = 0;
        for (const FloorCell& cell : next) {
            cleared += erasable(cell) ? 0 : glyphBytes(cell);
        }
    }
    if (std::min(otherwise, cleared) <= path) {
        return path;
    }
    const std::vector<FloorPath::Cell> all = pathCells(next, true);
    long written = path_.bound(all, !known_);
    if (known_ && !lastPath_.empty() && !all.empty()) {
        std::vector<long> unused(all.size(), 0);
        written = std::max(written, pathFromLastSpan(all, unused, floor - written));
    }
    // Before the first span nothing is known of what one string would
    // leave.
    otherwise = known_ ? std::min(otherwise, plus(path, madeByOne(next, cells)))
                       : plus(path, caps_.otherMaking);
    const long beyond = otherwise >= impossible ? impossible : otherwise - path;
    for (long& end : ends) {
        end = std::max(end, std::min({std::max(written, end), plus(end, beyond), cleared}));
    }
    return std::max(path, std::min({written, otherwise, cleared}));
}

// Whether an erase can leave the cell: a blank, in the pen's background
// where the entry has bce, in the terminal's own colours where it has not.
bool FloorPricer::erasable(const FloorCell& cell) const {
    return cell.glyph == ' ' &&
           (caps_.eraseUsesBackground || cell.background == FloorCell::defaultBackground);
}

// The least a span that sends exactly one string making cells otherwise
// pays beyond the path through the cells only a write can make: the
// string's bytes beyond the motions about it, and the cells that string
// does not make right, which must then be written. Writing those besides
// the path's own cells costs each at least its bytes less the one byte of
// motion its write may stand for, so only glyphs of more than one byte
// count. A string that makes no changed cell right leaves every one to be
// written, which the path through them all prices, so it is not looked
// at. Erases leave blanks; a line edit moves the rows below it; a
// character inserted or deleted is looked at only where it moves blanks
// alone (as everywhere in the floor, cells are moved along a row only by
// turning it within margins), and insert mode by its bytes alone.
long FloorPricer::madeByOne(const FloorScreen& next,
                            const std::vector<FloorPath::Cell>& cells) const {
    constexpr std::size_t cellCount = static_cast<std::size_t>(rows) * columns;
    const auto at = [](int row, int column) {
        return static_cast<std::size_t>(row - 1) * columns + static_cast<std::size_t>(column - 1);
    };
    std::vector<bool> onPath(cellCount, false);
    for (const FloorPath::Cell& cell : cells) {
        onPath[at(cell.row, cell.column)] = true;
    }
    // Beyond a byte, for a cell off the path that must be written.
    std::vector<long> over(cellCount, 0);
    long changedOver = 0;  // of the changed cells off the path
    for (std::size_t i = 0; i < cellCount; ++i) {
        if (!onPath[i]) {
            over[i] = std::max(0L, glyphBytes(next[i]) - 1);
        }
        if (!looksSame(shown_[i], next[i])) {
            changedOver += over[i];
        }
    }
    long least = caps_.insertMode;
    // By row, from each column to the row's end: how many changed blanks an
    // erase makes there, and what the cells there that were right and are
    // no blank cost to write again; then from each row to the last.
    std::vector<long> makesToEnd(static_cast<std::size_t>(rows + 2) * (columns + 2), 0);
    std::vector<long> lostToEnd(makesToEnd.size(), 0);
    const auto slot = [](int row, int column) {
        return static_cast<std::size_t>(row) * (columns + 2) + static_cast<std::size_t>(column);
    };
    std::vector<long> makesBelow(rows + 2, 0);
    std::vector<long> lostBelow(rows + 2, 0);
    for (int row = rows; row >= 1; --row) {
        for (int column = columns; column >= 1; --column) {
            const std::size_t i = at(row, column);
            const bool changed = !looksSame(shown_[i], next[i]);
            makesToEnd[slot(row, column)] =
                makesToEnd[slot(row, column + 1)] + (changed && erasable(next[i]) ? 1 : 0);
            lostToEnd[slot(row, column)] =
                lostToEnd[slot(row, column + 1)] + (changed ? 0 : over[i]);
        }
        const auto r = static_cast<std::size_t>(row);
        makesBelow[r] = makesBelow[r + 1] + makesToEnd[slot(row, 1)];
        lostBelow[r] = lostBelow[r + 1] + lostToEnd[slot(row, 1)];
    }
    // An erase that makes `makes` changed blanks and leaves `lost` to be
    // written again.
    const auto erase = [&](long bytes, long makes, long lost) {
        if (bytes < impossible && makes > 0) {
            least = std::min(least, bytes + changedOver + lost);
        }
    };
    // Columns first..last of a row.
    const auto within = [&](int row, int first, int last, auto& of) {
        return of[slot(row, first)] - of[slot(row, last + 1)];
    };
    // A character deleted at (row, column), or inserted there, where what
    // it moves along is blank: then only blanks move, as an erase of the
    // cells from there to the row's end, or of that one cell, would leave
    // them.
    const auto movesBlanksOnly = [&](int row, int first, int last) {
        for (int c = first; c <= last; ++c) {
            if (shown_[at(row, c)].glyph != ' ' || !shown_[at(row, c)].known) {
                return false;
            }
        }
        return true;
    };
    for (int row = 1; row <= rows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        for (int column = 1; column <= columns; ++column) {
            erase(caps_.clearToEndOfLine, within(row, column, columns, makesToEnd),
                  within(row, column, columns, lostToEnd));
            erase(caps_.eraseToLineStart, within(row, 1, column, makesToEnd),
                  within(row, 1, column, lostToEnd));
            erase(caps_.clearToEndOfScreen,
                  within(row, column, columns, makesToEnd) + makesBelow[r + 1],
                  within(row, column, columns, lostToEnd) + lostBelow[r + 1]);
            erase(caps_.eraseLeast, within(row, column, column, makesToEnd),
                  within(row, column, column, lostToEnd));
            if (movesBlanksOnly(row, column + 1, columns)) {
                erase(caps_.deleteLeast, within(row, column, columns, makesToEnd),
                      within(row, column, columns, lostToEnd));
            }
            if (movesBlanksOnly(row, column, columns - 1)) {
                erase(caps_.insertLeast, within(row, column, column, makesToEnd),
                      within(row, column, column, lostToEnd));
            }
        }
    }
    // A line inserted or deleted at `row`: the rows from there on move one
    // down or up, and a blank row comes in.
    for (int row = 1; row <= rows && caps_.lineEditBeyondMotion < impossible; ++row) {
        for (const int way : {1, -1}) {
            bool makes = false;
            long lost = 0;
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= columns; ++c) {
                    const std::size_t i = at(r, c);
                    FloorCell after = shown_[i];
                    const int from = r - way;
                    if (r >= row && (way > 0 ? r == row : r == rows)) {
                        after = blankIn(caps_.eraseUsesBackground ? next[i].background
                                                                  : FloorCell::defaultBackground);
                    } else if (r >= row) {
                        after = shown_[at(from, c)];
                    }
                    const bool right = looksSame(after, next[i]);
                    makes = makes || (right && !looksSame(shown_[i], next[i]));
                    lost += right ? 0 : over[i];
                }
            }
            if (makes) {
                least = std::min(least, caps_.lineEditBeyondMotion + lost);
            }
        }
    }
    return least;
}

}  // namespace bench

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

long plus(long a, long b) {
    return a >= impossible || b >= impossible ? impossible : a + b;
}

FloorCell blankIn(int background) {
    return FloorCell{' ', 7, static_cast<std::int8_t>(background), true};
}

}  // namespace

FloorPricer::FloorPricer(const TerminalCaps& caps)
    : caps_(caps), shown_(unknownScreen()), landings_(static_cast<std::size_t>(rows + 1) * 82, -1) {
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
// or all of them where the row is painted a way of its own).
long FloorPricer::landing(int row, int column, int excludedFrom, int excludedTo,
                          bool fromLastSpan) const {
    const std::size_t key = static_cast<std::size_t>(row) * 82 + static_cast<std::size_t>(column);
    long& memo = landings_[key];
    long& withinSpan = landingsWithinSpan_[key];
    const Place to{row, column};
    if (memo < 0) {
        long best = caps_.cursorAddress(row, column);
        if (row == 1 && column == 1) {
            best = std::min<long>(best, caps_.home);
        }
        for (int r = 1; r <= rows; ++r) {
            if (r != row) {
                for (const Spot& spot : places_[static_cast<std::size_t>(r)]) {
                    best = std::min(best, motion(Place{r, spot.column}, to));
                }
            }
        }
        withinSpan = best;
        for (int r = 1; r <= rows; ++r) {
            for (const Spot& spot : lastPlaces_[static_cast<std::size_t>(r)]) {
                best = std::min(best, plus(spot.extra, motion(Place{r, spot.column}, to)));
            }
        }
        memo = best;
    }
    long best = fromLastSpan ? memo : withinSpan;
    for (const Spot& spot : places_[static_cast<std::size_t>(row)]) {
        if (spot.column < excludedFrom || spot.column > excludedTo) {
            best = std::min(best, across(spot.column, column));
        }
    }
    return best;
}

// The row painted against `shown`, column by column: each cell right
// already, or written (a run of one ASCII glyph perhaps repeated), or
// covered by an erase (ech, el, or el1 from the row's start) in a
// background the erase can give, after which the cells are priced against
// the blank it left. A stretch costs the motion into it unless the cursor
// stands there already, after the cell before it was written or an erase
// began there.
long FloorPricer::plainRow(int row, const FloorCell* shown, const FloorCell* wanted,
                           long* endingInErase) const {
    // Modes: 0 plain; 1 + i inside an erase in background erasedIn_[i].
    const int modes = 1 + static_cast<int>(erasedIn_.size());
    struct Cost {
        long away = impossible;  // the cursor elsewhere
        long here = impossible;  // the cursor at this column
    };
    std::array<std::array<Cost, 10>, columns + 2> at{};
    at[1][0].away = 0;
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
                *endingInErase = std::min(*endingInErase, plus(landing(row, c, c, c), eraseOpen));
            }
        }
        return 0;
    }
    for (int c = 1; c <= columns; ++c) {
        auto& now = at[static_cast<std::size_t>(c)];
        // Open an erase here, or close one.
        long best = impossible;
        for (const Cost& cost : now) {
            best = std::min({best, cost.away, cost.here});
        }
        long open = impossible;
        if (modes > 1 && best < impossible) {
            for (int m = 0; m < modes; ++m) {
                const Cost& cost = now[static_cast<std::size_t>(m)];
                open = std::min(open, std::min(plus(cost.away, landing(row, c, c, c)), cost.here));
            }
            open = plus(open, eraseOpen);
        }
        for (int m = 1; m < modes; ++m) {
            Cost& into = now[static_cast<std::size_t>(m)];
            into.here = std::min(into.here, open);
            if (c == 1) {
                // el1 leaves the cursor at the erase's end.
                into.away = std::min<long>(into.away, caps_.eraseToLineStart);
            }
        }
        for (int m = 1; m < modes; ++m) {
            now[0].away = std::min(now[0].away, now[static_cast<std::size_t>(m)].away);
            now[0].here = std::min(now[0].here, now[static_cast<std::size_t>(m)].here);
        }
        for (int m = 0; m < modes; ++m) {
            const Cost cost = now[static_cast<std::size_t>(m)];
            if (cost.away >= impossible && cost.here >= impossible) {
                continue;
            }
            const FloorCell reference =
                m == 0 ? shown[c - 1] : blankIn(erasedIn_[static_cast<std::size_t>(m - 1)]);
            const FloorCell& cell = wanted[c - 1];
            auto& next = at[static_cast<std::size_t>(c) + 1][static_cast<std::size_t>(m)];
            if (looksSame(reference, cell)) {
                next.away = std::min({next.away, cost.away, cost.here});
                next.here = std::min(next.here, plus(cost.here, glyphBytes(cell)));
                continue;
            }
            const long standing = std::min(plus(cost.away, landing(row, c, c, c + 1)), cost.here);
            // A run of this one cell from here, written or repeated.
            for (int b = c; b <= columns; ++b) {
                if (b > c && !(looksSame(wanted[b - 1], cell) && looksSame(cell, wanted[b - 1]))) {
                    break;
                }
                const int count = b - c + 1;
                long written = glyphBytes(cell) * count;
                if (glyphBytes(cell) == 1 && count > 1) {
                    written = std::min<long>(written, caps_.at(caps_.repeat, count));
                }
                auto& after = at[static_cast<std::size_t>(b) + 1][static_cast<std::size_t>(m)];
                after.here = std::min(after.here, plus(standing, written));
            }
        }
    }
    long least = impossible;
    for (const Cost& cost : at[columns + 1]) {
        least = std::min({least, cost.away, cost.here});
    }
    if (endingInErase != nullptr) {
        for (int m = 1; m < modes; ++m) {
            const Cost& cost = at[columns + 1][static_cast<std::size_t>(m)];
            *endingInErase = std::min({*endingInErase, cost.away, cost.here});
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
long FloorPricer::shiftedRow(int row, const FloorCell* shown, const FloorCell* wanted) const {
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

long FloorPricer::rowCost(int row, const FloorCell* shown, const FloorCell* wanted, bool erased,
                          long* endingInErase) const {
    long best = plainRow(row, shown, wanted, endingInErase);
    if (best == 0 || erased) {
        return best;
    }
    best = std::min(best, shiftedRow(row, shown, wanted));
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
void FloorPricer::addPlace(std::vector<Spot>& list, int column, long extra) const {
    for (Spot& spot : list) {
        if (spot.column == column) {
            spot.extra = std::min(spot.extra, extra);
            return;
        }
    }
    list.push_back({column, extra});
}

void FloorPricer::collectPlaces(int row, const FloorCell* shown, const FloorCell* wanted,
                                std::vector<Spot>& list) const {
    (void)row;
    const auto add = [&](int column) { addPlace(list, column, 0); };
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
        if (startsStretch) {
            add(c);
        }
        if (endsStretch) {
            add(c + 1);
            if (erasable) {
                add(c);  // el1 ends here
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
        if (shiftedRow(row, shown, wanted) < impossible || movedRow(row, wanted) < impossible) {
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

long FloorPricer::price(const FloorScreen& next) {
    for (auto& list : places_) {
        list.clear();
    }
    std::fill(landings_.begin(), landings_.end(), -1);
    landingsWithinSpan_.assign(landings_.size(), -1);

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
            caps_.margins(1, columns) < impossible) {
            for (int c = last; c <= std::min(columns + 1, last + 9); ++c) {
                addPlace(otherPlaces[r], c, 0);
                addPlace(turnedPlaces[r], c, 0);
            }
        }
        places_[r] = plainPlaces[r];
        for (const Spot& spot : otherPlaces[r]) {
            addPlace(places_[r], spot.column, 0);
        }
    }
    addPlace(places_[1], 1, 0);  // where clear and home leave the cursor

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
            start =
                std::min(start, plus(least, plus(caps_.clearToEndOfScreen, landing(row, 1, 1, 1))));
            // From mid-row above: that row's erase to its end already paid
            // for part of it.
            start = std::min(start,
                             plus(tailErased, std::max(0L, caps_.clearToEndOfScreen - eraseOpen)));
        }
        if (row == 1) {
            start = std::min(start, plus(least, caps_.clearScreen));
        }
        for (std::size_t e = 1; e < cost.size(); ++e) {
            cost[e] = std::min(cost[e], start);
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
            const long here = rowCost(row, shown, &next[offset], e != 0, &endingInErase);
            tailErased = std::min(tailErased, plus(cost[e], endingInErase));
            cost[e] = plus(cost[e], here);
        }
    }
    long floor = *std::min_element(cost.begin(), cost.end());
    if (!known_) {
        // Nothing is known of where the cursor starts: it may stand where
        // the first stretch begins.
        floor = std::max(0L, floor - firstMotion_);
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
    if (saved > 0 && !graphicsMayBe) {
        floor += std::min<long>(saved, caps_.enterGraphics);
    }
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
        std::vector<Spot> ends = turnedPlaces[r];
        for (const Spot& spot : plainPlaces[r]) {
            addPlace(ends, spot.column, plain - best);
        }
        for (const int k : erasedIn) {
            const long erased =
                plainRow(row, &blanks[static_cast<std::size_t>(k)][offset], &next[offset]);
            std::vector<Spot> found;
            collectPlaces(row, &blanks[static_cast<std::size_t>(k)][offset], &next[offset], found);
            for (const Spot& spot : found) {
                addPlace(ends, spot.column, std::max(0L, erased - best));
            }
        }
        if (row == 1) {
            addPlace(ends, 1, 0);
        }
        lastPlacesNext_[r] = ends;
    }
    if (sent) {
        // A span that sent nothing left the cursor where the one before it did.
        lastPlaces_ = lastPlacesNext_;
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

}  // namespace bench

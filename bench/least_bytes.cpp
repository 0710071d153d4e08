/*
 * Prices each screen operation by comparing the new screen with a kept copy of the old one.
 * screenChanged cuts the differing cells of each row into runs; paintRun adds a run's bytes to the
 * operation's cost and moves the kept screen, cursor and colours on. Runs have to be priced from
 * top to bottom and left to right, as each starts from what the one before left.
 */
#include "least_bytes.hpp"

#include "cp437.hpp"

namespace bench {

namespace {

using console::TextScreen;

// Rows and columns count from 1: with 80 columns, (2, 1) is index 80.
std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>(row - 1) * TextScreen::columns +
           static_cast<std::size_t>(column - 1);
}

}  // namespace

PaintCost& PaintCost::operator+=(const PaintCost& other) {
    cursorBytes += other.cursorBytes;
    colorBytes += other.colorBytes;
    glyphBytes += other.glyphBytes;
    cells += other.cells;
    runs += other.runs;
    return *this;
}

int utf8LengthOf(std::uint8_t glyph) {
    const char32_t character = console::cp437ToUnicode(glyph);
    if (character < 0x80) {
        return 1;
    }
    if (character < 0x800) {
        return 2;
    }
    // A full block, U+2588, takes 3 bytes.
    return character < 0x10000 ? 3 : 4;
}

void LeastBytesObserver::screenChanged(const TextScreen& screen,
                                       const console::ScreenDamage& /*damage*/) {
    PaintCost cost;
    for (int row = 1; row <= TextScreen::rows; ++row) {
        int column = 1;
        while (column <= TextScreen::columns) {
            if (screen.cell(row, column) == shown_[indexOf(row, column)]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column <= TextScreen::columns &&
                   !(screen.cell(row, column) == shown_[indexOf(row, column)])) {
                ++column;
            }
            paintRun(cost, screen, row, first, column - 1);
        }
    }
    // An operation that changed no cell still adds an entry, all zeros, so entries stay in step
    // with operations.
    operations_.push_back(cost);
}

void LeastBytesObserver::paintRun(PaintCost& cost, const TextScreen& screen, int row, int first,
                                  int last) {
    ++cost.runs;
    // The unknown cursor at the start is row 0, which no run has, so the first run pays for an
    // address.
    if (row != cursorRow_ || first != cursorColumn_) {
        cost.cursorBytes += static_cast<long>(costs_.cursorAddress(row, first).size());
    }
    for (int column = first; column <= last; ++column) {
        const console::Cell& cell = screen.cell(row, column);
        if (cell.foreground != foreground_) {
            foreground_ = cell.foreground;
            cost.colorBytes += static_cast<long>(costs_.foreground(foreground_).size());
        }
        if (cell.background != background_) {
            background_ = cell.background;
            cost.colorBytes += static_cast<long>(costs_.background(background_).size());
        }
        cost.glyphBytes += utf8LengthOf(cell.glyph);
        ++cost.cells;
        shown_[indexOf(row, column)] = cell;
    }
    // After the last column the terminal's cursor waits to wrap; where it
    // then stands depends on the terminal.
    cursorRow_ = row;
    // Column 0 matches no run, so the next one pays for an address: with 80 columns, a run ending
    // at 79 leaves 80, one ending at 80 leaves 0.
    cursorColumn_ = last < TextScreen::columns ? last + 1 : 0;
}

}  // namespace bench

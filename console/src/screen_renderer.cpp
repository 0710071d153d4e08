/*
 * Turns a TextScreen into terminal bytes and sends only what differs from what the terminal
 * already shows. A paint picks the cells to look at, compares them with the remembered ones, and
 * moves the cursor or changes the pen just where the next glyph needs it. The remembered cells,
 * pen and cursor place are shared by these steps, so code that clears or resets the terminal must
 * forget them too, or later paints would skip cells that are gone. The bytes of a paint gather in
 * one buffer and go out in one write.
 */
#include "screen_renderer.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace console {

namespace {

// Rows and columns count from 1, and neither may be 0: with 80 columns, row 2, column 3 is index
// 82.
std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>(row - 1) * TextScreen::columns +
           static_cast<std::size_t>(column - 1);
}

}  // namespace

int terminalColorOf(int paletteColor) {
    // PC order: black blue green cyan red magenta brown grey; the terminal's:
    // black red green yellow blue magenta cyan white.
    static constexpr int terminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The mask drops the bright bit: 12 (bright red) becomes 4 and gives 1, the terminal's red.
    return terminalOrder[paletteColor & 7];
}

ScreenRenderer::ScreenRenderer(TerminalProfile profile, OutputSink& out)
    : profile_(std::move(profile)), out_(out) {
    buffer_.reserve(16384);
}

void ScreenRenderer::resize(int rows, int columns) {
    rows_ = std::max(0, rows);
    columns_ = std::max(0, columns);
    // A larger window may have new cells beyond the grid, which the next paint then blanks.
    outsideBlank_ = false;
    // The notice names the window's size, so a new size needs it written again.
    noticeShown_ = false;
    compareAll_ = true;
}

void ScreenRenderer::invalidate() {
    known_.fill(false);
    compareAll_ = true;
    pen_ = Pen{};
    cursorRow_ = -1;
    cursorColumn_ = -1;
    // Makes the next paint send the hiding sequence again, in case the cursor was shown meanwhile.
    cursorHidden_ = false;
}

void ScreenRenderer::repaint(const TextScreen& screen) {
    invalidate();
    clearFirst_ = true;
    paint(screen, nullptr);
}

void ScreenRenderer::screenChanged(const TextScreen& screen, const ScreenDamage& damage) {
    paint(screen, &damage);
}

void ScreenRenderer::finish(const TextScreen& screen, const ScreenDamage& pending) {
    const auto& cells = screen.cells();
    // The foreground is not looked at, since a space shows none of it; a coloured background or a
    // blinking cell does count.
    const bool blank = std::all_of(cells.begin(), cells.end(), [](const Cell& cell) {
        return cell.glyph == ' ' && cell.background == 0 && !cell.blink;
    });
    if (!blank) {
        paint(screen, &pending);
        return;
    }
    buffer_.clear();
    clearInDefaultColors();
    out_.write(buffer_);
}

void ScreenRenderer::clearInDefaultColors() {
    // The reset goes first because many terminals fill a cleared screen with the background in
    // force.
    buffer_ += profile_.resetAttributes;
    buffer_ += profile_.clearScreen;
    known_.fill(false);
    compareAll_ = true;
    pen_ = Pen{};
    pen_.known = true;  // the terminal's own colours, no attributes
    cursorRow_ = -1;
    cursorColumn_ = -1;
}

// The size the program needs and the size the window has, word by word
// in lines that fit the window.
void ScreenRenderer::showSizeNotice() {
    const std::string notice = "lotto639 needs a window of at least " +
                               std::to_string(neededColumns) + "x" + std::to_string(neededRows) +
                               "; this one is " + std::to_string(columns_) + "x" +
                               std::to_string(rows_) + ".";
    clearInDefaultColors();
    noticeShown_ = true;
    if (columns_ < 2 || rows_ < 1) {
        return;  // no room for a word
    }
    // One column short of the edge, so that no line makes the terminal wrap
    // or scroll.
    const auto width = static_cast<std::size_t>(columns_ - 1);
    std::size_t at = 0;
    for (int row = 1; row <= std::min(rows_, TextScreen::rows) && at < notice.size(); ++row) {
        // Takes a full line, then steps back to the last space that fits. With 12 columns the
        // width is 11: the first try ends inside "needs", so row 1 gets "lotto639" and row 2
        // "needs a". A word longer than the width has no such space and is cut.
        std::size_t end = std::min(notice.size(), at + width);
        if (end < notice.size()) {
            const std::size_t space = notice.rfind(' ', end);
            if (space != std::string::npos && space > at) {
                end = space;
            }
        }
        buffer_ += profile_.cursorAddress[indexOf(row, 1)];
        buffer_.append(notice, at, end - at);
        at = end;
        while (at < notice.size() && notice[at] == ' ') {
            ++at;
        }
    }
    cursorRow_ = -1;
}

// damage: the cells the operation wrote; without it every cell is compared.
void ScreenRenderer::paint(const TextScreen& screen, const ScreenDamage* damage) {
    buffer_.clear();
    if (!cursorHidden_) {
        buffer_ += profile_.hideCursor;
        cursorHidden_ = true;
    }
    if (tooSmall()) {
        // Sent once per size. Returning here leaves compareAll_ set, so changes made to the screen
        // meanwhile are all drawn once the window has grown.
        if (!noticeShown_) {
            showSizeNotice();
        }
        if (!buffer_.empty()) {
            out_.write(buffer_);
        }
        return;
    }
    const bool largerThanGrid = rows_ > TextScreen::rows || columns_ > TextScreen::columns;
    // The loop below never reaches cells outside the grid, so only a clear can blank them. In both
    // cases compareAll_ is still set, so that the cells wiped here are all sent again.
    if (clearFirst_ || (largerThanGrid && !outsideBlank_)) {
        buffer_ += profile_.resetAttributes;
        buffer_ += profile_.clearScreen;
        known_.fill(false);
        pen_ = Pen{};
        cursorRow_ = -1;
        clearFirst_ = false;
        outsideBlank_ = true;
    }
    const int lastRow = std::min(rows_, TextScreen::rows);
    const int lastColumn = std::min(columns_, TextScreen::columns);
    const auto& cells = screen.cells();
    for (int row = 1; row <= lastRow; ++row) {
        int first = 1;
        int last = lastColumn;
        // The damage only narrows the search; a span that starts past the last visible column
        // draws nothing.
        if (!compareAll_ && damage != nullptr) {
            const ScreenDamage::Span written = damage->row(row);
            first = written.first;
            last = std::min(written.last, lastColumn);
        }
        for (int column = first; column <= last; ++column) {
            if (profile_.bottomRightScrolls && row == rows_ && column == columns_) {
                continue;  // writing there would scroll the whole terminal
            }
            const std::size_t index = indexOf(row, column);
            const Cell& cell = cells[index];
            // A cell written again with the same content costs no bytes.
            if (known_[index] && shown_[index] == cell) {
                continue;
            }
            paintCell(buffer_, row, column, cell);
            shown_[index] = cell;
            known_[index] = true;
        }
    }
    // Only a pass over every visible cell may end here with the flag cleared; from now on the
    // damage is enough.
    compareAll_ = false;
    if (!buffer_.empty()) {
        out_.write(buffer_);
    }
}

void ScreenRenderer::paintCell(std::string& out, int row, int column, const Cell& cell) {
    // Neighbouring cells need no address: after column 5 is written the cursor is known to stand
    // at column 6.
    if (row != cursorRow_ || column != cursorColumn_) {
        out += profile_.cursorAddress[indexOf(row, column)];
    }
    const TerminalProfile::Glyph& glyph = profile_.glyphs[cell.glyph];
    setPen(out, cell, glyph);
    out += glyph.bytes;
    cursorRow_ = row;
    // At the terminal's last column the cursor waits to wrap; where it then
    // stands differs between terminals, so it is taken as unknown.
    cursorColumn_ = column < columns_ ? column + 1 : -1;
}

// Works out the pen the cell needs, then sends the difference from pen_. The order matters: a
// reset wipes colours and attributes, so it comes before anything is switched on.
void ScreenRenderer::setPen(std::string& out, const Cell& cell,
                            const TerminalProfile::Glyph& glyph) {
    Pen wanted;
    wanted.known = true;
    const bool bright = cell.foreground >= 8;
    if (profile_.colors > 0) {
        const int base = terminalColorOf(cell.foreground);
        if (profile_.colors >= 16) {
            // With 16 colours, palette 12 becomes 1 + 8 = 9; with fewer it stays 1 and bold stands
            // for the brightness.
            wanted.foreground = base + (bright ? 8 : 0);
        } else {
            wanted.foreground = base;
            wanted.bold = bright;
        }
        wanted.background = terminalColorOf(glyph.solidBlock ? cell.foreground : cell.background);
    } else {
        // No colours: what has a light background (the prompt bar, the
        // frame's inside) stands out in reverse video, as a block does.
        wanted.reverse = (glyph.solidBlock || cell.background == 7) && !profile_.reverse.empty();
        wanted.bold = bright && !profile_.bold.empty();
    }
    wanted.blink = cell.blink && !profile_.blink.empty();
    wanted.alternate = glyph.alternate;

    // Bold, blink and reverse are switched off only by a full reset. The fresh pen then holds -1
    // for both colours, so going from bold red to plain grey sends foreground and background
    // again.
    const bool mustReset = !pen_.known || (pen_.bold && !wanted.bold) ||
                           (pen_.blink && !wanted.blink) || (pen_.reverse && !wanted.reverse);
    if (mustReset) {
        out += profile_.resetAttributes;
        pen_ = Pen{};
        pen_.known = true;
    }
    if (wanted.bold && !pen_.bold) {
        out += profile_.bold;
    }
    if (wanted.blink && !pen_.blink) {
        out += profile_.blink;
    }
    if (wanted.reverse && !pen_.reverse) {
        out += profile_.reverse;
    }
    // Without colours both stay -1, which must not be used as an index.
    if (wanted.foreground >= 0 && wanted.foreground != pen_.foreground) {
        out += profile_.foreground[static_cast<std::size_t>(wanted.foreground)];
    }
    if (wanted.background >= 0 && wanted.background != pen_.background) {
        out += profile_.background[static_cast<std::size_t>(wanted.background)];
    }
    if (wanted.alternate != pen_.alternate) {
        out += wanted.alternate ? profile_.enterAlternateCharset : profile_.exitAlternateCharset;
    }
    pen_ = wanted;
}

std::string ScreenRenderer::handBackSequence(const TextScreen& screen) const {
    std::string out;
    if (pen_.alternate) {
        out += profile_.exitAlternateCharset;
    }
    out += profile_.resetAttributes;
    // Keeps the cursor inside the window: column 70 in a window 60 wide becomes 60. A size of 0
    // counts as 1, so the address index stays valid.
    const int row = std::min(screen.cursorRow(), std::max(rows_, 1));
    const int column =
        std::min({screen.cursorColumn(), TextScreen::columns, std::max(columns_, 1)});
    out += profile_.cursorAddress[indexOf(row, column)];
    out += profile_.showCursor;
    return out;
}

}  // namespace console

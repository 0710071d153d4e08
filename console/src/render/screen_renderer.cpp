#include "render/screen_renderer.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "model/cell_index.hpp"

namespace console {

namespace {

// Cells that look the same on the terminal: a space shows no foreground.
bool looksSame(const Cell& shown, const Cell& wanted) {
    return shown.glyph == wanted.glyph && shown.background == wanted.background &&
           shown.blink == wanted.blink &&
           (wanted.glyph == ' ' || shown.foreground == wanted.foreground);
}

}  // namespace

int terminalColorOf(int paletteColor) {
    // PC order: black blue green cyan red magenta brown grey; the terminal's:
    // black red green yellow blue magenta cyan white.
    static constexpr int terminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return terminalOrder[paletteColor & 7];
}

ScreenRenderer::ScreenRenderer(TerminalProfile profile, OutputSink& out)
    : profile_(std::move(profile)), out_(out) {
    buffer_.reserve(16384);
    plain_.reserve(4096);
    viaShift_.reserve(4096);
    through_.reserve(256);
    pens_.reserve(mostPens);
    penRanks_.reserve(mostPens);
    toTurnPen_.reserve(mostPens);
}

void ScreenRenderer::resize(int rows, int columns) {
    rows_ = std::max(0, rows);
    columns_ = std::max(0, columns);
    outsideBlank_ = false;
    noticeShown_ = false;
    compareAll_ = true;
}

void ScreenRenderer::invalidate() {
    known_.fill(false);
    compareAll_ = true;
    at_ = Position{};
    cursorHidden_ = false;
    if (margins_ == Margins::set) {
        margins_ = Margins::unknown;
    }
}

void ScreenRenderer::repaint(const TextScreen& screen) {
    invalidate();
    clearFirst_ = true;
    paint(screen, nullptr);
}

void ScreenRenderer::stopUsingTabs() {
    profile_.tabsKept = false;
    motion_.forgetLengthsAlongRows();
}

void ScreenRenderer::screenChanged(const TextScreen& screen, const ScreenDamage& damage) {
    paint(screen, &damage);
}

void ScreenRenderer::finish(const TextScreen& screen, const ScreenDamage& pending) {
    const auto& cells = screen.cells();
    const bool blank = std::all_of(cells.begin(), cells.end(), [](const Cell& cell) {
        return cell.glyph == ' ' && cell.background == 0 && !cell.blink;
    });
    if (!blank) {
        paint(screen, &pending);
        return;
    }
    buffer_.clear();
    releaseMargins(buffer_, at_);
    clearInDefaultColors();
    out_.write(buffer_);
}

void ScreenRenderer::clearInDefaultColors() {
    buffer_ += profile_.resetAttributes;
    buffer_ += profile_.clearScreen;
    known_.fill(false);
    compareAll_ = true;
    at_ = Position{};
    at_.pen.known = true;  // the terminal's own colours, no attributes
    at_.row = 1;           // clearing homes the cursor
    at_.column = 1;
}

// Nothing is known of what the terminal shows: blank it first. Where
// erasing fills with the current background, it is blanked in the
// background most of the screen has, so that the cells blank in it are
// already right; on a terminal larger than the grid what lies outside is
// then erased again in the terminal's own colours.
void ScreenRenderer::startFromNothing(const TextScreen& screen) {
    outsideBlank_ = true;
    const bool tallerThanGrid = rows_ > TextScreen::rows;
    const bool widerThanGrid = columns_ > TextScreen::columns;
    const bool outsideErasable = (!tallerThanGrid || !profile_.clearToEndOfScreen.empty()) &&
                                 (!widerThanGrid || !profile_.clearToEndOfLine.empty()) &&
                                 profile_.cursorAddress;
    const Cell blank{' ', 7, 0, false};
    const auto& cells = screen.cells();
    const auto blanks = std::count_if(
        cells.begin(), cells.end(), [&blank](const Cell& cell) { return looksSame(cell, blank); });
    if (!profile_.eraseUsesBackground || !outsideErasable ||
        blanks < static_cast<long>(cells.size()) / 4) {
        clearInDefaultColors();
        return;
    }
    at_ = Position{};
    setPen(buffer_, penFor(blank, profile_.glyphs[' ']), at_);
    buffer_ += profile_.clearScreen;
    at_.row = 1;  // clearing homes the cursor
    at_.column = 1;
    shown_.fill(blank);
    known_.fill(true);
    compareAll_ = true;
    if (tallerThanGrid || widerThanGrid) {
        eraseOutsideGrid();
    }
}

// In the terminal's own colours: the rows below the grid, then the columns
// right of it, row by row (a row address keeps the column where that is
// shorter). The cursor stands outside the grid afterwards.
void ScreenRenderer::eraseOutsideGrid() {
    buffer_ += profile_.resetAttributes;
    if (rows_ > TextScreen::rows) {
        buffer_ += profile_.cursorAddress(TextScreen::rows + 1, 1);
        buffer_ += profile_.clearToEndOfScreen;
    }
    if (columns_ > TextScreen::columns) {
        const int rows = std::min(rows_, TextScreen::rows);
        for (int row = 1; row <= rows; ++row) {
            const std::string address = profile_.cursorAddress(row, TextScreen::columns + 1);
            const std::string* down = row > 1 ? profile_.rowAddress.at(row) : nullptr;
            buffer_ += down != nullptr && down->size() < address.size() ? *down : address;
            buffer_ += profile_.clearToEndOfLine;
        }
    }
    at_ = Position{};
    at_.pen.known = true;  // the terminal's own colours, no attributes
}

// The program's notice of the size it needs and the size the window has,
// word by word in lines that fit the window.
void ScreenRenderer::showSizeNotice() {
    const std::string notice = sizeNotice_ != nullptr
                                   ? sizeNotice_(neededColumns, neededRows, columns_, rows_)
                                   : std::string();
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
        std::size_t end = std::min(notice.size(), at + width);
        if (end < notice.size()) {
            const std::size_t space = notice.rfind(' ', end);
            if (space != std::string::npos && space > at) {
                end = space;
            }
        }
        buffer_ += motion_.cursorAddress(row, 1);
        buffer_.append(notice, at, end - at);
        at = end;
        while (at < notice.size() && notice[at] == ' ') {
            ++at;
        }
    }
    at_.row = -1;
}

// damage: the cells the operation wrote; without it every cell is compared.
void ScreenRenderer::paint(const TextScreen& screen, const ScreenDamage* damage) {
    try {
        paintNow(screen, damage);
    } catch (...) {
        // Cells were taken as shown before their bytes went out, and the
        // bytes never did: nothing shown is known any more.
        invalidate();
        throw;
    }
}

void ScreenRenderer::paintNow(const TextScreen& screen, const ScreenDamage* damage) {
    buffer_.clear();
    if (!cursorHidden_) {
        buffer_ += profile_.hideCursor;
        cursorHidden_ = true;
    }
    if (tooSmall()) {
        if (!noticeShown_) {
            releaseMargins(buffer_, at_);
            showSizeNotice();
        }
        if (!buffer_.empty()) {
            out_.write(buffer_);
        }
        return;
    }
    const bool largerThanGrid = rows_ > TextScreen::rows || columns_ > TextScreen::columns;
    if (clearFirst_ || (largerThanGrid && !outsideBlank_) ||
        std::none_of(known_.begin(), known_.end(), [](bool known) { return known; })) {
        releaseMargins(buffer_, at_);
        startFromNothing(screen);
        clearFirst_ = false;
        compareAll_ = true;
    }
    const int lastRow = std::min(rows_, TextScreen::rows);
    const int lastColumn = std::min(columns_, TextScreen::columns);
    const auto& cells = screen.cells();
    RowSpans spans{};
    int rowsLookedAt = 0;
    for (int row = 1; row <= lastRow; ++row) {
        RowSpan& span = spans[static_cast<std::size_t>(row)];
        span.last = lastColumn;
        if (!compareAll_ && damage != nullptr) {
            const ScreenDamage::Span written = damage->row(row);
            span.first = written.first;
            span.last = std::min(written.last, lastColumn);
        }
        rowsLookedAt += span.first <= span.last ? 1 : 0;
    }
    // A change within one row (the prompt's turn) is painted row by row. A
    // planned paint moves as if the terminal had its full width.
    if (rowsLookedAt > 1) {
        releaseMargins(buffer_, at_);
    }
    const Plan plan = rowsLookedAt > 1 ? planPaint(screen, spans) : Plan::none;
    if (plan == Plan::sent) {
        compareAll_ = false;
        out_.write(buffer_);
        return;
    }
    const std::size_t rowByRowStart = buffer_.size();
    for (int row = 1; row <= lastRow; ++row) {
        const RowSpan& span = spans[static_cast<std::size_t>(row)];
        if (span.first <= span.last) {
            const Position began = paintRow(row, span.first, span.last, &cells[cellIndex(row, 1)]);
            if (rowsLookedAt == 1 && began.row > 0) {
                turnStart_ = began;
            }
        }
    }
    if (plan == Plan::tried &&
        lengthOnTheLine(planned_) + toTurnStart(planEnd_) <
            lengthOnTheLine(std::string_view(buffer_).substr(rowByRowStart)) + toTurnStart(at_)) {
        // Either way every changed cell shows what the screen holds; only
        // where the paint leaves the cursor and pen differs, and the planned
        // paint sets no margins.
        buffer_.resize(rowByRowStart);
        buffer_ += planned_;
        at_ = planEnd_;
        margins_ = Margins::none;
    }
    compareAll_ = false;
    if (!buffer_.empty()) {
        out_.write(buffer_);
    }
}

// Paints the changed cells of columns first..last of a row, plainly or,
// where the row's text has moved one cell left (the turning prompt), by
// deleting and inserting a character within left and right margins,
// whichever sends less. Without margins the delete pulls every cell right
// of the text along until the insert puts them back, a state the screen
// never had; such a terminal gets the cells written.
ScreenRenderer::Position ScreenRenderer::paintRow(int row, int first, int last,
                                                  const Cell* wanted) {
    RowState before = rowState(row);
    const auto changed = [&](int column) {
        const auto i = static_cast<std::size_t>(column - 1);
        return !before.known[i] || !looksSame(before.shown[i], wanted[i]);
    };
    int from = first;
    while (from <= last && !changed(from)) {
        ++from;
    }
    if (from > last) {
        return {};
    }
    int to = last;
    while (!changed(to)) {
        --to;
    }

    // The margins the terminal holds take this turn as they took the last.
    if (margins_ == Margins::set && row == marginRow_ && marginLeft_ <= from &&
        to <= marginRight_ && turnsWithin(before, marginLeft_, marginRight_, wanted)) {
        viaShift_.clear();
        shiftRow(viaShift_, row, marginLeft_, marginRight_, wanted, before, false);
        buffer_ += viaShift_;
        keepRowState(row, before);
        return turnBegan(row, marginLeft_);
    }
    releaseMargins(buffer_, at_);
    before.at = at_;

    RowState plain = before;
    bool shifted = false;
    plain_.clear();
    paintChanges(plain_, row, from, to, wanted, plain.shown.data(), plain.known.data(), plain.at);

    // Shifted: columns from..to-1 want what from+1..to show. The left margin
    // takes in the cells further left that move along unchanged; the right
    // one stays at `to`, since the cell there shows a blank until written.
    if (profile_.setMargins && profile_.deleteCharacters.at(1) != nullptr &&
        profile_.insertCharacters.at(1) != nullptr && to > from + 1 &&
        turnsWithin(before, from, to, wanted)) {
        int left = from;
        while (left > 1 && turnsWithin(before, left - 1, left, wanted)) {
            --left;
        }
        RowState shift = before;
        viaShift_.clear();
        shiftRow(viaShift_, row, left, to, wanted, shift, true);
        if (viaShift_.size() < plain_.size()) {
            std::swap(plain_, viaShift_);
            plain = shift;
            margins_ = Margins::set;
            marginRow_ = row;
            marginLeft_ = left;
            marginRight_ = to;
            shifted = true;
        }
    }
    buffer_ += plain_;
    keepRowState(row, plain);
    if (shifted) {
        return turnBegan(row, marginLeft_);
    }
    const Cell& cell = wanted[static_cast<std::size_t>(from - 1)];
    Position began;
    began.row = row;
    began.column = from;
    began.pen = penFor(cell, profile_.glyphs[cell.glyph]);
    return began;
}

// A turn within margins begins at the left one, and its write leaves the
// pen as the next turn's write wants it.
ScreenRenderer::Position ScreenRenderer::turnBegan(int row, int left) const {
    Position began = at_;
    began.row = row;
    began.column = left;
    return began;
}

// Whether columns left..right-1 want what left+1..right show.
bool ScreenRenderer::turnsWithin(const RowState& state, int left, int right,
                                 const Cell* wanted) const {
    for (int column = left; column < right; ++column) {
        const auto i = static_cast<std::size_t>(column - 1);
        if (!state.known[i + 1] || !looksSame(state.shown[i + 1], wanted[i])) {
            return false;
        }
    }
    return true;
}

// The terminal's full width back, where margins may be set.
void ScreenRenderer::releaseMargins(std::string& out, Position& at) {
    if (margins_ == Margins::none) {
        return;
    }
    out += profile_.clearMargins;
    margins_ = Margins::none;
    // Not every terminal is known to keep the cursor where it was.
    at.row = -1;
    at.column = -1;
}

std::string_view ScreenRenderer::marginsReset() const {
    return margins_ != Margins::none ? std::string_view(profile_.clearMargins) : std::string_view{};
}

// What the terminal shows of a row, and where its cursor is.
ScreenRenderer::RowState ScreenRenderer::rowState(int row) const {
    RowState state;
    const auto start = static_cast<std::ptrdiff_t>(cellIndex(row, 1));
    std::copy_n(shown_.begin() + start, TextScreen::columns, state.shown.begin());
    std::copy_n(known_.begin() + start, TextScreen::columns, state.known.begin());
    state.at = at_;
    return state;
}

// The way of painting the row that was sent: the terminal now shows it.
void ScreenRenderer::keepRowState(int row, const RowState& state) {
    const auto start = static_cast<std::ptrdiff_t>(cellIndex(row, 1));
    std::copy(state.shown.begin(), state.shown.end(), shown_.begin() + start);
    std::copy(state.known.begin(), state.known.end(), known_.begin() + start);
    at_ = state.at;
}

// Deletes the character at the left margin and inserts a blank at the
// right one, setting the margins first where asked: columns left..right-1
// then show what left+1..right showed and nothing outside moves. The
// insert changes nothing where the margins bound the edits; it is there
// for a terminal that ignores them although its entry has them (several
// that take xterm's), whose row it puts right again. The blank is written
// with the cell wanted there.
void ScreenRenderer::shiftRow(std::string& out, int row, int left, int right, const Cell* wanted,
                              RowState& state, bool setMargins) const {
    Position& at = state.at;
    if (setMargins) {
        out += profile_.setMargins(left, right);
        // Setting margins homes the cursor on some terminals.
        at.row = -1;
        at.column = -1;
    }
    moveByAddress(out, row, left, at);
    out += *profile_.deleteCharacters.at(1);
    for (int column = left; column < right; ++column) {
        const auto i = static_cast<std::size_t>(column - 1);
        state.shown[i] = state.shown[i + 1];
        state.known[i] = state.known[i + 1];
    }
    const auto end = static_cast<std::size_t>(right - 1);
    const Cell& cell = wanted[end];
    const TerminalProfile::Glyph& glyph = profile_.glyphs[cell.glyph];
    moveByAddress(out, row, right, at);
    out += *profile_.insertCharacters.at(1);
    setPen(out, penFor(cell, glyph), at);
    out += glyph.bytes;
    state.shown[end] = cell;
    state.known[end] = true;
    // After a write at the right margin the cursor waits there or stands
    // past it, as the terminal has it: it goes back to the left margin,
    // where the next turn begins, so that its place stays known.
    at.column = -1;
    const std::size_t back = motion_.toLeftMarginLength(left);
    if (back > 0 && back < addressLength(row, left, at)) {
        motion_.appendToLeftMargin(out, left);
        at.row = row;
        at.column = left;
        return;
    }
    moveByAddress(out, row, left, at);
}

// Within margins a carriage return, a tab and the relative moves stop at
// a margin: only the addresses go where they go without them.
void ScreenRenderer::moveByAddress(std::string& out, int row, int column, Position& at) const {
    if (at.row == row && at.column == column) {
        return;
    }
    const std::string* columnAddress = at.row == row ? profile_.columnAddress.at(column) : nullptr;
    // The cursor address is made only where it is the one sent.
    if (columnAddress != nullptr &&
        columnAddress->size() < motion_.cursorAddressLength(row, column)) {
        out += *columnAddress;
    } else {
        out += motion_.cursorAddress(row, column);
    }
    at.row = row;
    at.column = column;
}

// What moveByAddress sends from `at`.
std::size_t ScreenRenderer::addressLength(int row, int column, const Position& at) const {
    const std::size_t address = motion_.cursorAddressLength(row, column);
    const std::string* columnAddress = at.row == row ? profile_.columnAddress.at(column) : nullptr;
    return columnAddress != nullptr ? std::min(columnAddress->size(), address) : address;
}

// The changed cells of columns from..to, left to right: over a stretch of
// cells that are already right it writes them again where that is shorter
// than moving, and a run of one glyph goes out as an erase or a repeat
// where the entry has one and it is shorter.
void ScreenRenderer::paintChanges(std::string& out, int row, int from, int to, const Cell* wanted,
                                  Cell* shown, bool* known, Position& at) {
    const auto isChanged = [&](int column) {
        const auto i = static_cast<std::size_t>(column - 1);
        if (profile_.bottomRightScrolls && row == rows_ && column == columns_) {
            return false;  // writing there would scroll the whole terminal
        }
        return !known[i] || !looksSame(shown[i], wanted[i]);
    };
    int column = from;
    while (column <= to) {
        if (!isChanged(column)) {
            ++column;
            continue;
        }
        // Get there: by moving, or by writing the right cells between.
        if (at.row == row && at.column > 0 && at.column < column) {
            std::string& through = through_;
            through.clear();
            const Position throughAt = at;
            bool possible = true;
            for (int c = at.column; c < column && possible; ++c) {
                const auto i = static_cast<std::size_t>(c - 1);
                const TerminalProfile::Glyph& glyph = profile_.glyphs[wanted[i].glyph];
                const Pen pen = penFor(wanted[i], glyph);
                possible =
                    known[i] && looksSame(shown[i], wanted[i]) && penServes(throughAt.pen, pen);
                through += glyph.bytes;
            }
            std::string moved;
            Position movedAt = at;
            motion_.moveTo(moved, row, column, movedAt);
            if (possible && through.size() < moved.size()) {
                out += through;
                at.column = column;
            } else {
                out += moved;
                at = movedAt;
            }
        } else {
            motion_.moveTo(out, row, column, at);
        }
        // The run of changed cells that want the same cell from here.
        const Cell& cell = wanted[static_cast<std::size_t>(column - 1)];
        int end = column;
        while (end < to && isChanged(end + 1) && wanted[static_cast<std::size_t>(end)] == cell) {
            ++end;
        }
        const int count = end - column + 1;
        const TerminalProfile::Glyph& glyph = profile_.glyphs[cell.glyph];
        setPen(out, penFor(cell, glyph), at);
        const Erase erase = eraseFor(row, column, end, cell, at.pen);
        bool cursorStays = false;
        bool sent = false;
        if (erase == Erase::toRowEnd) {
            out += profile_.clearToEndOfLine;
            cursorStays = true;
            sent = true;
        } else if (erase == Erase::count) {
            out += *profile_.eraseCharacters.at(count);
            cursorStays = true;
            sent = true;
        } else if (profile_.repeat && glyph.bytes.size() == 1 && !glyph.alternate && count > 1) {
            const std::string repeated = profile_.repeat(glyph.bytes[0], count);
            if (!repeated.empty() && repeated.size() < static_cast<std::size_t>(count)) {
                out += repeated;
                sent = true;
            }
        }
        for (int c = column; !sent && c <= end; ++c) {
            out += glyph.bytes;
        }
        for (int c = column; c <= end; ++c) {
            shown[static_cast<std::size_t>(c - 1)] = cell;
            known[static_cast<std::size_t>(c - 1)] = true;
        }
        if (cursorStays) {
            at.row = row;
            at.column = column;
        } else {
            static_cast<CursorMotion::Place&>(at) = placeAfter(row, end);
        }
        column = end + 1;
    }
}

ScreenRenderer::Erase ScreenRenderer::eraseFor(int row, int column, int end, const Cell& cell,
                                               const Pen& pen) const {
    const TerminalProfile::Glyph& glyph = profile_.glyphs[cell.glyph];
    // Erased cells take the background colour, not reverse video or blinking.
    const bool blank = cell.glyph == ' ' && !glyph.solidBlock && !glyph.alternate && !pen.reverse &&
                       !pen.blink && profile_.colors > 0;
    if (!blank || !profile_.eraseUsesBackground) {
        return Erase::none;
    }
    const int count = end - column + 1;
    const bool toRowEnd = columns_ == TextScreen::columns && end == TextScreen::columns &&
                          !(profile_.bottomRightScrolls && row == rows_);
    if (toRowEnd && !profile_.clearToEndOfLine.empty() &&
        profile_.clearToEndOfLine.size() < static_cast<std::size_t>(count)) {
        return Erase::toRowEnd;
    }
    const std::string* erase = profile_.eraseCharacters.at(count);
    // The cursor stays: a move follows, hence the margin.
    return erase != nullptr && erase->size() + 4 < static_cast<std::size_t>(count) ? Erase::count
                                                                                   : Erase::none;
}

// Where the cursor stands after writing a row's cells up to `last`. At the
// terminal's last column it waits to wrap, and where it then stands differs
// between terminals: the column is unknown. A terminal that wraps at once
// (automatic margins without the newline glitch) has already gone to the
// next row, or scrolled: the row is unknown too.
CursorMotion::Place ScreenRenderer::placeAfter(int row, int last) const {
    if (last < columns_) {
        return {row, last + 1};
    }
    return {profile_.wrapsAtOnce ? -1 : row, -1};
}

// How much taking a stretch next costs in a planned paint: the motion to
// its first cell from where the last one left the cursor, or from where the
// paint starts, and the change to its pen, from the tables made for the
// paint.
class ScreenRenderer::PlanCosts final : public StretchCosts {
public:
    explicit PlanCosts(const ScreenRenderer& renderer)
        : renderer_(renderer),
          at_{renderer.at_.row, renderer.at_.column},
          pen_(renderer.pens_.size()) {}

    std::size_t stepCost(const PaintStretch& next) const override {
        return renderer_.motion_.lengthFrom(renderer_.targets_[next.id], at_) +
               penChange(pen_, next.pen);
    }
    std::size_t between(const PaintStretch& from, const PaintStretch& to) const override {
        return renderer_.motion_.lengthFrom(renderer_.targets_[to.id], renderer_.exits_[from.id]) +
               penChange(static_cast<std::size_t>(from.pen), to.pen);
    }
    std::size_t toEnd(const PaintStretch& last) const override {
        if (renderer_.turnStart_.row < 0) {
            return 0;
        }
        return renderer_.motion_.lengthFrom(renderer_.turnTarget_, renderer_.exits_[last.id]) +
               renderer_.toTurnPen_[static_cast<std::size_t>(last.pen)];
    }
    void take(const PaintStretch& next) override {
        pen_ = static_cast<std::size_t>(next.pen);
        at_ = renderer_.exits_[next.id];
    }

private:
    std::size_t penChange(std::size_t from, int to) const {
        return renderer_.penChanges_[from * renderer_.pens_.size() + static_cast<std::size_t>(to)];
    }

    const ScreenRenderer& renderer_;
    CursorMotion::Place at_;
    std::size_t pen_;  // the pen of the stretch taken last; pens_.size(): the start's
};

std::size_t ScreenRenderer::lengthOnTheLine(std::string_view bytes) const {
    if (profile_.newline.empty()) {
        return bytes.size();
    }
    return bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

bool ScreenRenderer::cellChanged(int row, int column, const Cell& wanted) const {
    if (profile_.bottomRightScrolls && row == rows_ && column == columns_) {
        return false;  // writing there would scroll the whole terminal
    }
    const std::size_t i = cellIndex(row, column);
    return !known_[i] || !looksSame(shown_[i], wanted);
}

void ScreenRenderer::keepShown(Shown& into) const {
    into.cells = shown_;
    into.known = known_;
    into.at = at_;
}

void ScreenRenderer::restoreShown(const Shown& from) {
    shown_ = from.cells;
    known_ = from.known;
    at_ = from.at;
}

// The changed cells of each row in stretches of one pen each: a space takes
// the pen of the glyphs beside it, and a stretch goes on over a few cells
// that are right already, which are written again or moved over.
bool ScreenRenderer::collectStretches(const TextScreen& screen, const RowSpans& spans) {
    constexpr int longestGap = 4;
    planner_.clear();
    pens_.clear();
    exits_.clear();
    targets_.clear();
    const auto& cells = screen.cells();
    const auto penAt = [&](int row, int column) {
        const Cell& cell = cells[cellIndex(row, column)];
        return penFor(cell, profile_.glyphs[cell.glyph]);
    };
    const auto fits = [](const Pen& a, const Pen& b) {
        return a.background == b.background && a.bold == b.bold && a.blink == b.blink &&
               a.reverse == b.reverse && a.alternate == b.alternate &&
               (a.foreground < 0 || b.foreground < 0 || a.foreground == b.foreground);
    };
    for (int row = 1; row <= TextScreen::rows; ++row) {
        const RowSpan& span = spans[static_cast<std::size_t>(row)];
        int column = span.first;
        while (column <= span.last) {
            if (!cellChanged(row, column, cells[cellIndex(row, column)])) {
                ++column;
                continue;
            }
            Pen pen = penAt(row, column);
            const int first = column;
            int last = column;
            for (int next = column + 1; next <= span.last && next - last <= longestGap + 1;
                 ++next) {
                if (!cellChanged(row, next, cells[cellIndex(row, next)])) {
                    continue;
                }
                const Pen wanted = penAt(row, next);
                if (!fits(pen, wanted)) {
                    break;
                }
                if (pen.foreground < 0) {
                    pen.foreground = wanted.foreground;
                }
                last = next;
            }
            auto found = std::find(pens_.begin(), pens_.end(), pen);
            if (found == pens_.end()) {
                if (pens_.size() == mostPens) {
                    return false;
                }
                found = pens_.insert(pens_.end(), pen);
            }
            planner_.add(PaintStretch{row, first, last, static_cast<int>(found - pens_.begin())});
            exits_.push_back(exitOf(row, first, last, &cells[cellIndex(row, 1)]));
            targets_.push_back(motion_.target(row, first));
            column = last + 1;
        }
    }
    return !planner_.stretches().empty();
}

// A stretch ends in a run of one cell, which an erase leaves the cursor at
// the start of; else the cursor stands after its last cell.
CursorMotion::Place ScreenRenderer::exitOf(int row, int first, int last, const Cell* wanted) const {
    const Cell& cell = wanted[static_cast<std::size_t>(last - 1)];
    int start = last;
    while (start > first && wanted[static_cast<std::size_t>(start - 2)] == cell &&
           cellChanged(row, start - 1, cell)) {
        --start;
    }
    if (eraseFor(row, start, last, cell, penFor(cell, profile_.glyphs[cell.glyph])) !=
        Erase::none) {
        return {row, start};
    }
    return placeAfter(row, last);
}

void ScreenRenderer::knowPenChanges() {
    const std::size_t count = pens_.size();
    penChanges_.resize((count + 1) * count);
    for (std::size_t from = 0; from <= count; ++from) {
        for (std::size_t to = 0; to < count; ++to) {
            Position at;
            at.pen = from < count ? pens_[from] : at_.pen;
            through_.clear();
            setPen(through_, pens_[to], at);
            penChanges_[from * count + to] =
                static_cast<std::uint8_t>(std::min<std::size_t>(through_.size(), 0xFF));
        }
    }
    toTurnPen_.assign(count, 0);
    if (turnStart_.row < 0) {
        return;
    }
    turnTarget_ = motion_.target(turnStart_.row, turnStart_.column);
    for (std::size_t from = 0; from < count; ++from) {
        Position at;
        at.pen = pens_[from];
        through_.clear();
        setPen(through_, turnStart_.pen, at);
        toTurnPen_[from] = static_cast<std::uint8_t>(std::min<std::size_t>(through_.size(), 0xFF));
    }
}

std::size_t ScreenRenderer::toTurnStart(const Position& at) {
    if (turnStart_.row < 0) {
        return 0;
    }
    Position pen = at;
    through_.clear();
    setPen(through_, turnStart_.pen, pen);
    return motion_.moveLength(turnStart_.row, turnStart_.column, at) + through_.size();
}

void ScreenRenderer::paintStretches(std::string& out, const std::vector<PaintStretch>& order,
                                    const TextScreen& screen) {
    const auto& cells = screen.cells();
    for (const PaintStretch& stretch : order) {
        const std::size_t start = cellIndex(stretch.row, 1);
        paintChanges(out, stretch.row, stretch.first, stretch.last, &cells[start], &shown_[start],
                     &known_[start], at_);
    }
}

// Two orders are priced, each improved by moving runs of stretches and by
// reversing them: each pen's stretches together (the pens ranked so that
// attributes only a reset takes away come last, and each background's pens
// follow one another), and each time the cheapest stretch to take next. The
// cheaper is painted.
ScreenRenderer::Plan ScreenRenderer::planPaint(const TextScreen& screen, const RowSpans& spans) {
    if (!collectStretches(screen, spans)) {
        return Plan::none;
    }
    penRanks_.resize(pens_.size());
    for (std::size_t i = 0; i < pens_.size(); ++i) {
        int rank = 0;
        for (const Pen& other : pens_) {
            const Pen& pen = pens_[i];
            const auto key = [this](const Pen& p) {
                const bool sameBackground = p.background == at_.pen.background;
                return std::make_tuple(p.bold || p.blink || p.reverse, p.bold, p.blink, p.reverse,
                                       p.alternate, !sameBackground, p.background, p.foreground);
            };
            rank += key(other) < key(pen) ? 1 : 0;
        }
        penRanks_[i] = rank;
    }
    knowPenChanges();
    const PlanCosts fromStart(*this);
    planner_.byPen(penRanks_);
    planOrder_ = planner_.improved(fromStart);
    const std::size_t byPenCost = planner_.cost(planOrder_, fromStart);
    PlanCosts costs(*this);
    planner_.cheapestNext(costs);
    const std::vector<PaintStretch>& cheapest = planner_.improved(fromStart);
    const std::size_t cheapestCost = planner_.cost(cheapest, fromStart);
    const std::vector<PaintStretch>& order = byPenCost <= cheapestCost ? planOrder_ : cheapest;
    // Row by row sends what reading order is priced at, give or take what
    // a row's own shortcuts save: it is painted as well only where the
    // planned order is not clearly cheaper.
    const std::size_t planCost = std::min(byPenCost, cheapestCost);
    if (planner_.cost(planner_.stretches(), fromStart) > planCost + planCost / 4 + 16) {
        paintStretches(buffer_, order, screen);
        return Plan::sent;
    }
    if (!beforePlan_) {
        beforePlan_ = std::make_unique<Shown>();
    }
    keepShown(*beforePlan_);
    planned_.clear();
    paintStretches(planned_, order, screen);
    planEnd_ = at_;
    restoreShown(*beforePlan_);
    return Plan::tried;
}

ScreenRenderer::Pen ScreenRenderer::penFor(const Cell& cell,
                                           const TerminalProfile::Glyph& glyph) const {
    Pen wanted;
    wanted.known = true;
    const bool bright = cell.foreground >= 8;
    if (profile_.colors > 0) {
        const int base = terminalColorOf(cell.foreground);
        if (profile_.colors >= 16) {
            wanted.foreground = base + (bright ? 8 : 0);
        } else {
            wanted.foreground = base;
            wanted.bold = bright;
        }
        wanted.background = terminalColorOf(glyph.solidBlock ? cell.foreground : cell.background);
        if (glyph.bytes == " ") {
            wanted.foreground = -1;  // a space shows no foreground: any will do
        }
    } else {
        // No colours: what has a light background (the prompt bar, the
        // frame's inside) stands out in reverse video, as a block does.
        wanted.reverse = (glyph.solidBlock || cell.background == 7) && !profile_.reverse.empty();
        wanted.bold = bright && !profile_.bold.empty();
    }
    wanted.blink = cell.blink && !profile_.blink.empty();
    wanted.alternate = glyph.alternate;
    return wanted;
}

void ScreenRenderer::setPen(std::string& out, const Pen& wanted, Position& at) const {
    Pen& pen = at.pen;
    const bool mustReset = !pen.known || (pen.bold && !wanted.bold) ||
                           (pen.blink && !wanted.blink) || (pen.reverse && !wanted.reverse);
    if (mustReset) {
        out += profile_.resetAttributes;
        pen = Pen{};
        pen.known = true;
    }
    if (wanted.bold && !pen.bold) {
        out += profile_.bold;
    }
    if (wanted.blink && !pen.blink) {
        out += profile_.blink;
    }
    if (wanted.reverse && !pen.reverse) {
        out += profile_.reverse;
    }
    if (wanted.foreground >= 0 && wanted.foreground != pen.foreground) {
        out += profile_.foreground[static_cast<std::size_t>(wanted.foreground)];
    }
    if (wanted.background >= 0 && wanted.background != pen.background) {
        out += profile_.background[static_cast<std::size_t>(wanted.background)];
    }
    if (wanted.alternate != pen.alternate) {
        out += wanted.alternate ? profile_.enterAlternateCharset : profile_.exitAlternateCharset;
    }
    const int foreground = wanted.foreground >= 0 ? wanted.foreground : pen.foreground;
    pen = wanted;
    pen.foreground = foreground;
}

bool ScreenRenderer::penServes(const Pen& pen, const Pen& wanted) {
    return pen.known && wanted.known && pen.background == wanted.background &&
           pen.bold == wanted.bold && pen.blink == wanted.blink && pen.reverse == wanted.reverse &&
           pen.alternate == wanted.alternate &&
           (wanted.foreground < 0 || pen.foreground == wanted.foreground);
}

std::string ScreenRenderer::handBackSequence(const TextScreen& screen) const {
    std::string out(marginsReset());
    if (at_.pen.alternate) {
        out += profile_.exitAlternateCharset;
    }
    out += profile_.resetAttributes;
    const int row = std::min(screen.cursorRow(), std::max(rows_, 1));
    const int column =
        std::min({screen.cursorColumn(), TextScreen::columns, std::max(columns_, 1)});
    out += motion_.cursorAddress(row, column);
    out += profile_.showCursor;
    return out;
}

std::string ScreenRenderer::handBackFromKnownState(const TextScreen& screen) const {
    Pen plain;
    plain.known = true;
    if (!(at_.pen == plain) || !marginsReset().empty()) {
        return handBackSequence(screen);
    }
    std::string out;
    const int row = std::min(screen.cursorRow(), std::max(rows_, 1));
    const int column =
        std::min({screen.cursorColumn(), TextScreen::columns, std::max(columns_, 1)});
    if (at_.row != row || at_.column != column) {
        out += motion_.cursorAddress(row, column);
    }
    out += profile_.showCursor;
    return out;
}

}  // namespace console

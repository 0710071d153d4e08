/*
 * Keeps a grid of coloured character cells and a cursor, and reports each change to an observer.
 * The public calls check their arguments first and raise an illegal function call before touching
 * any state. Printing funnels through writeGlyphs, which wraps and scrolls through lineEnd and
 * scrollWindow and gathers the touched cells in damage_. Each public operation that changes state
 * ends in changed, which hands over that damage and empties it, so the private helpers leave the
 * notifying to their callers.
 */
#include "console/text_screen.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/fatal_error.hpp"
#include "model/cell_index.hpp"
#include "model/screen_observer.hpp"

namespace console {

namespace {

// Raised with the address of the check that failed.
[[noreturn]] void illegalCall(FaultAddress where) {
    throw FatalError(illegalFunctionCall, where);
}

}  // namespace

TextScreen::TextScreen() : damage_(std::make_unique<ScreenDamage>()) {}

// Defined here because destroying damage_ needs the complete ScreenDamage type.
TextScreen::~TextScreen() = default;

const Cell& TextScreen::cell(int row, int column) const {
    if (row < 1 || row > rows || column < 1 || column > columns) {
        illegalCall(LOTTO_FAULT_ADDRESS());
    }
    return cells_[cellIndex(row, column)];
}

// Unchecked, unlike cell: writeGlyphs wraps the column before it calls this.
Cell& TextScreen::at(int row, int column) {
    return cells_[cellIndex(row, column)];
}

std::string TextScreen::rowText(int row) const {
    std::string text;
    text.reserve(columns);
    for (int column = 1; column <= columns; ++column) {
        text.push_back(static_cast<char>(cell(row, column).glyph));
    }
    return text;
}

// Carries the colours in force, so clearing and scrolling fill with the current background.
Cell TextScreen::blankCell() const {
    return Cell{' ', foreground_, background_, blink_};
}

void TextScreen::clearScreen() {
    cells_.fill(blankCell());
    damage_->markRows(1, rows);
    cursorRow_ = 1;
    cursorColumn_ = 1;
    changed();
}

void TextScreen::setColors(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        illegalCall(LOTTO_FAULT_ADDRESS());
    }
    // 16..31 select the colour minus 16, blinking; backgrounds 8..15 show as
    // their dark counterparts.
    blink_ = foreground >= 16;
    foreground_ = static_cast<std::uint8_t>(foreground % 16);
    background_ = static_cast<std::uint8_t>(background % 8);
    changed();
}

void TextScreen::moveCursor(int row, int column) {
    if (row < 1 || row > rows || column < 1 || column > columns) {
        illegalCall(LOTTO_FAULT_ADDRESS());
    }
    cursorRow_ = row;
    cursorColumn_ = column;
    changed();
}

void TextScreen::moveCursor(int column) {
    if (column < 1 || column > columns) {
        illegalCall(LOTTO_FAULT_ADDRESS());
    }
    cursorColumn_ = column;
    changed();
}

// Text too long for the rest of the row starts on a fresh one: with two cells left, three
// characters move down whole. From column 1 it just wraps.
void TextScreen::printLine(std::string_view text) {
    const auto room = static_cast<std::size_t>(columns + 1 - cursorColumn_);
    if (!text.empty() && text.size() > room && cursorColumn_ != 1) {
        lineEnd();
    }
    writeGlyphs(text);
    lineEnd();
    changed();
}

void TextScreen::print(std::string_view text) {
    writeGlyphs(text);
    changed();
}

void TextScreen::printNumberField(std::int16_t value, std::string_view picture) {
    if (picture.empty() || picture.size() > 24 ||
        picture.find_first_not_of('#') != std::string_view::npos) {
        illegalCall(LOTTO_FAULT_ADDRESS());
    }
    const int magnitude = std::abs(static_cast<int>(value));
    std::string digits = std::to_string(magnitude);
    if (value < 0) {
        digits.insert(digits.begin(), '-');
    }
    std::string field;
    // With picture ###, -5 gives one space and -5, while 1234 does not fit and gives %1234, wider
    // than the picture.
    if (digits.size() <= picture.size()) {
        field.assign(picture.size() - digits.size(), ' ');
        field += digits;
    } else {
        field = "%" + digits;
    }
    writeGlyphs(field);
    changed();
}

void TextScreen::writeGlyphs(std::string_view glyphs) {
    for (const char glyph : glyphs) {
        // The wrap waits for the next glyph, so filling the last column leaves the cursor at
        // columns + 1 and does not scroll yet.
        if (cursorColumn_ > columns) {
            lineEnd();
        }
        Cell& target = at(cursorRow_, cursorColumn_);
        target = blankCell();
        target.glyph = static_cast<std::uint8_t>(glyph);
        damage_->mark(cursorRow_, cursorColumn_);
        ++cursorColumn_;
    }
}

void TextScreen::lineEnd() {
    cursorColumn_ = 1;
    // A cursor below the window also scrolls it and comes back to its bottom row.
    if (cursorRow_ >= windowBottom) {
        scrollWindow();
        cursorRow_ = windowBottom;
    } else {
        ++cursorRow_;
    }
}

void TextScreen::scrollWindow() {
    const auto rowStart = [](int row) { return static_cast<std::ptrdiff_t>(cellIndex(row, 1)); };
    // The ranges overlap, which a forward copy allows because the destination starts first.
    std::copy(cells_.begin() + rowStart(2), cells_.begin() + rowStart(windowBottom + 1),
              cells_.begin() + rowStart(1));
    std::fill(cells_.begin() + rowStart(windowBottom), cells_.begin() + rowStart(windowBottom + 1),
              blankCell());
    // Every row of the window moved.
    damage_->markRows(1, windowBottom);
}

void TextScreen::changed() {
    if (observer_ != nullptr) {
        observer_->screenChanged(*this, *damage_);
    }
    // Emptied even without an observer, so one attached later is not told of old changes.
    damage_->clear();
}

}  // namespace console

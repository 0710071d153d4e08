#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// One character cell: a code page 437 glyph in a foreground (0..15) and a
// background (0..7) colour.
struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;

    friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen;

// Told after every screen operation, so that a view of the screen (the
// terminal) is current whenever an operation returns.
class ScreenObserver {
public:
    virtual ~ScreenObserver() = default;
    virtual void screenChanged(const TextScreen& screen) = 0;
};

// The 80x25 text screen: cells, cursor and current colours, with the rules of
// a teletype inside a fixed grid. Rows 1..24 form the scrolling text window;
// row 25 never scrolls.
class TextScreen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr int windowBottom = 24;
    static constexpr std::size_t cellCount = static_cast<std::size_t>(rows) * columns;

    TextScreen() = default;
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    void setObserver(ScreenObserver* observer) { observer_ = observer; }

    void clearScreen();
    void setColors(int foreground, int background);
    void moveCursor(int row, int column);
    void moveCursor(int column);
    void printLine(std::string_view text);
    // Writes the text at the cursor without ending the line.
    void print(std::string_view text);
    void printNumberField(std::int16_t value, std::string_view picture);

    // 1-based row and column.
    const Cell& cell(int row, int column) const;
    // The glyph bytes of one row, 80 of them.
    std::string rowText(int row) const;

    // All cells, row by row.
    const std::array<Cell, cellCount>& cells() const { return cells_; }

    // The columns of `row` that the operation being reported wrote or
    // blanked, first..last (1-based); empty when first > last. Valid while
    // observers are told of the operation.
    struct ColumnSpan {
        int first;
        int last;
    };
    ColumnSpan changedColumns(int row) const;

    int cursorRow() const { return cursorRow_; }
    // 1..81; 81 means just past the end of the row.
    int cursorColumn() const { return cursorColumn_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    bool blinking() const { return blink_; }

private:
    Cell& at(int row, int column);
    Cell blankCell() const;
    void writeGlyphs(std::string_view glyphs);
    void lineEnd();
    void scrollWindow();
    void changed();
    void markWritten(int row, int column);
    void markAllWritten();

    std::array<Cell, cellCount> cells_{};
    // Per row, the first and last column written since observers were last
    // told; first > last when none.
    std::array<ColumnSpan, rows> written_ = [] {
        std::array<ColumnSpan, rows> none{};
        none.fill(ColumnSpan{columns + 1, 0});
        return none;
    }();
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    std::uint8_t foreground_ = 7;
    std::uint8_t background_ = 0;
    bool blink_ = false;
    ScreenObserver* observer_ = nullptr;
};

}  // namespace console

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

class ScreenObserver;
class ScreenDamage;

// The 80x25 text screen: cells, cursor and current colours, with the rules of
// a teletype inside a fixed grid. Rows 1..24 form the scrolling text window;
// row 25 never scrolls.
class TextScreen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr int windowBottom = 24;
    static constexpr std::size_t cellCount = static_cast<std::size_t>(rows) * columns;

    TextScreen();
    ~TextScreen();
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    void setObserver(ScreenObserver* observer) { observer_ = observer; }

    void clearScreen();
    void setColors(int foreground, int background);
    void moveCursor(int row, int column);
    void moveCursor(int column);
    void printLine(std::string_view text);
    // Writes the text at the cursor without ending the line (the failure
    // report's last line).
    void print(std::string_view text);
    void printNumberField(std::int16_t value, std::string_view picture);

    // 1-based row and column.
    const Cell& cell(int row, int column) const;
    // The glyph bytes of one row, 80 of them.
    std::string rowText(int row) const;

    // All cells, row by row.
    const std::array<Cell, cellCount>& cells() const { return cells_; }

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

    std::array<Cell, cellCount> cells_{};
    // What the operation under way has written, for the observer.
    std::unique_ptr<ScreenDamage> damage_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    std::uint8_t foreground_ = 7;
    std::uint8_t background_ = 0;
    bool blink_ = false;
    ScreenObserver* observer_ = nullptr;
};

}  // namespace console

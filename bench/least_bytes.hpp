#pragma once

#include <array>
#include <vector>

#include "console/text_screen.hpp"
#include "screen_observer.hpp"
#include "terminal_costs.hpp"

namespace bench {

// Bytes a terminal must be sent to show some changed cells.
struct PaintCost {
    long cursorBytes = 0;  // cup to the start of each run the cursor is not already at
    long colorBytes = 0;   // setaf / setab where the colour changes from cell to cell
    long glyphBytes = 0;   // the glyphs, UTF-8 encoded
    long cells = 0;
    long runs = 0;

    long total() const { return cursorBytes + colorBytes + glyphBytes; }
    PaintCost& operator+=(const PaintCost& other);
};

// Watches a TextScreen and works out, for every operation, the least a
// terminal must be sent to show what that operation changed: the changed
// cells in horizontal runs, one cursor address per run unless the cursor
// already stands there after the run before, the colour strings where the
// colour changes, and the glyphs. The cursor and the colours carry over from
// one operation to the next, as they do on the terminal.
class LeastBytesObserver : public console::ScreenObserver {
public:
    explicit LeastBytesObserver(const TerminalCosts& costs) : costs_(costs) {}

    void screenChanged(const console::TextScreen& screen,
                       const console::ScreenDamage& damage) override;

    // One entry per operation, in the order they were made.
    const std::vector<PaintCost>& operations() const { return operations_; }

private:
    void paintRun(PaintCost& cost, const console::TextScreen& screen, int row, int first, int last);

    const TerminalCosts& costs_;
    // What the screen showed after the previous operation; a new TextScreen
    // starts as default cells.
    std::array<console::Cell, console::TextScreen::cellCount> shown_{};
    int cursorRow_ = 0;  // 0: not known
    int cursorColumn_ = 0;
    int foreground_ = -1;  // -1: not known
    int background_ = -1;
    std::vector<PaintCost> operations_;
};

// Bytes of a code page 437 glyph sent as UTF-8.
int utf8LengthOf(std::uint8_t glyph);

}  // namespace bench

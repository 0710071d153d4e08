#pragma once

// A terminal for the renderer to draw on whose control strings are readable
// tokens ("<3,5>", "<f12>", "<clear>" ...). It keeps what every cell shows and
// aborts as soon as the renderer sends something a real terminal would get
// wrong: a cell outside the terminal or the grid, a glyph while the cursor
// stands nowhere known or is shown, the bottom-right cell of a terminal that
// scrolls there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.hpp"
#include "render/screen_renderer.hpp"

namespace testing_support {

struct TokenProfileOptions {
    int colors = 16;
    bool blink = false;            // the terminal has a blink attribute
    bool alternateGlyphs = false;  // box drawing comes from the alternate set
    bool bottomRightScrolls = false;
};

console::TerminalProfile tokenProfile(const TokenProfileOptions& options);

// What one cell of the terminal shows.
struct ShownCell {
    static constexpr int unknown = -1;  // whatever was there before the program
    int glyph = unknown;
    int foreground = unknown;
    int background = unknown;
    bool bold = false;
    bool blink = false;
    bool alternate = false;

    friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// What a grid cell must look like on the terminal.
ShownCell expectedLook(const console::Cell& cell, const TokenProfileOptions& options);
// Whether a shown cell looks as wanted: a space shows its background, but
// neither its foreground nor bold.
bool looksAs(const ShownCell& shown, const ShownCell& wanted);

std::string describe(const ShownCell& cell);

class TokenTerminal : public console::OutputSink {
public:
    TokenTerminal(int rows, int columns, bool bottomRightScrolls);

    void write(std::string_view bytes) override;

    // The window changed size; what it shows is no longer known.
    void resize(int rows, int columns);

    const ShownCell& at(int row, int column) const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorShown() const { return cursorShown_; }
    bool alternateSet() const { return pen_.alternate; }
    bool penIsReset() const;
    // How many bytes the renderer has sent in all.
    std::size_t received() const { return received_; }

private:
    void token(std::string_view name);
    void glyph(int code);
    void moveTo(int row, int column);
    std::size_t indexOf(int row, int column) const;

    int rows_;
    int columns_;
    bool bottomRightScrolls_;
    std::vector<ShownCell> cells_;
    ShownCell pen_;      // the attributes the next glyph takes
    int cursorRow_ = 0;  // 0: not known (never placed, or waiting to wrap)
    int cursorColumn_ = 0;
    bool cursorShown_ = true;
    std::size_t received_ = 0;
};

}  // namespace testing_support

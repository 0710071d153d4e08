#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.hpp"

namespace console {

// Where rendered bytes go.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// What the renderer needs to know of a terminal, already expanded from its
// terminfo entry so that painting needs no look-ups.
struct TerminalProfile {
    int colors = 8;
    // cursorAddress[(row - 1) * 80 + (column - 1)] moves to that cell.
    std::vector<std::string> cursorAddress;
    std::string resetAttributes;             // sgr0
    std::string clearScreen;                 // clear
    std::array<std::string, 16> foreground;  // by terminal colour number
    std::array<std::string, 8> background;
    std::string bold;
    std::string blink;
    std::string hideCursor;
    std::string showCursor;
    std::string enterAlternateCharset;  // smacs
    std::string exitAlternateCharset;   // rmacs
    // Set when writing the terminal's last cell could scroll it.
    bool bottomRightScrolls = false;
    // How each code page 437 byte is sent; alternate marks a glyph from the
    // terminal's line-drawing set.
    struct Glyph {
        std::string bytes;
        bool alternate = false;
    };
    std::array<Glyph, 256> glyphs;
};

// Shows a TextScreen on a terminal. It remembers what the terminal shows and
// after every operation sends only the cells that changed.
class ScreenRenderer : public ScreenObserver {
public:
    ScreenRenderer(TerminalProfile profile, OutputSink& out);

    void screenChanged(const TextScreen& screen) override;

    // The terminal's size; cells outside it are not drawn.
    void resize(int rows, int columns);
    // Forget what the terminal shows, so that the next paint sends every cell.
    void invalidate();
    // Blanks the whole terminal and sends every cell again (after a resize,
    // or when someone else has used the terminal).
    void repaint(const TextScreen& screen);

    // The bytes that end the run's painting: attributes reset and the cursor
    // shown where the screen's cursor stands.
    std::string handBackSequence(const TextScreen& screen) const;

    const TerminalProfile& profile() const { return profile_; }

private:
    struct Pen {
        int foreground = -1;
        int background = -1;
        bool bold = false;
        bool blink = false;
        bool alternate = false;
        bool known = false;
    };
    void paintCell(std::string& out, int row, int column, const Cell& cell);
    void setPen(std::string& out, const Cell& cell, bool alternate);

    TerminalProfile profile_;
    OutputSink& out_;
    std::array<Cell, TextScreen::cellCount> shown_{};
    std::array<bool, TextScreen::cellCount> known_{};
    int rows_ = TextScreen::rows;
    int columns_ = TextScreen::columns;
    int cursorRow_ = -1;  // where the terminal's cursor is, if known
    int cursorColumn_ = -1;
    Pen pen_;
    bool cursorHidden_ = false;
    // Whether the part of a larger terminal outside the grid is blank.
    bool outsideBlank_ = false;
    bool clearFirst_ = false;
    // Whether the next paint must look at every cell, not only the ones the
    // operation wrote: nothing is known of what the terminal shows.
    bool compareAll_ = true;
    std::string buffer_;
};

// The terminal colour that shows a palette colour (0..7 of the PC palette):
// the PC order is blue, green, cyan, red... where the terminal's is red,
// green, yellow, blue...
int terminalColorOf(int paletteColor);

}  // namespace console

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <vterm_keycodes.h>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

// One cell as a terminal shows it, with the colours turned back into numbers
// of the PC text palette (0 black, 1 blue, 2 green, 3 cyan, 4 red, ...).
struct TerminalCell {
    // The terminal's own default colour: no colour was ever asked for.
    static constexpr int defaultColor = -1;
    // A colour outside the 16 of the palette (256-colour index, RGB).
    static constexpr int otherColor = -2;

    char32_t glyph = U' ';
    int foreground = defaultColor;
    int background = defaultColor;
    // The same colours as the terminal numbers them (0 black, 1 red, 2
    // green, 3 yellow, 4 blue, ..., 8..15 the bright ones, up to 255;
    // otherColor for RGB), before bold makes a colour bright.
    int foregroundIndex = defaultColor;
    int backgroundIndex = defaultColor;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// The PC palette number that a terminal colour index 0..15 shows (the
// terminal counts red, green, yellow, blue where the PC counts blue, green,
// cyan, red).
int paletteColorOfTerminalIndex(int terminalIndex);

// A real terminal emulator (libvterm) of a fixed size, fed with the bytes a
// program writes. Rows and columns are 1-based.
class TerminalScreen {
public:
    TerminalScreen(int rows, int columns);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int columns);

    // What the terminal answers to queries (cursor position reports and the
    // like) goes here, so that it can be sent back to the program.
    void setReplySink(std::function<void(std::string_view)> sink);

    // Sends to the reply sink what this terminal sends for a key, in the
    // modes the program has set (cursor keys, keypad).
    void pressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    TerminalCell cell(int row, int column) const;
    // The glyphs of columns first..last of a row, as UTF-8.
    std::string text(int row, int first, int last) const;
    std::string rowText(int row) const { return text(row, 1, columns_); }

    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    // True when the terminal's current attributes are the plain defaults
    // (colours never set or reset, no bold, blink or reverse).
    bool penIsReset() const;

    // Every row as text, followed by every row's colours as hexadecimal
    // foreground/background digits ("." for the terminal default).
    std::string dump() const;

private:
    // The libvterm callbacks, which reach the private state.
    struct Callbacks;
    friend struct Callbacks;

    int rows_;
    int columns_;
    VTerm* vterm_;
    VTermState* state_;
    VTermScreen* screen_;
    bool cursorVisible_ = true;
    std::function<void(std::string_view)> replySink_;
};

std::u32string fromUtf8(std::string_view text);

}  // namespace e2e

#pragma once

#include <array>
#include <string>

#include "console/text_screen.hpp"
#include "output_sink.hpp"
#include "screen_observer.hpp"
#include "terminal_profile.hpp"

namespace console {

// Shows a TextScreen on a terminal. It remembers what the terminal shows and
// sends only the cells that changed. A terminal smaller than the program
// needs (80x24: row 25 stays empty) shows a notice instead, until it grows.
class ScreenRenderer : public ScreenObserver {
public:
    ScreenRenderer(TerminalProfile profile, OutputSink& out);

    void screenChanged(const TextScreen& screen, const ScreenDamage& damage) override;

    // The terminal's size; cells outside it are not drawn.
    void resize(int rows, int columns);
    // Forget what the terminal shows, so that the next paint sends every cell.
    void invalidate();
    // Blanks the whole terminal and sends every cell again (after a resize,
    // or when someone else has used the terminal).
    void repaint(const TextScreen& screen);

    // The last paint of a run: what `pending` covers, except that a screen
    // left all blank is cleared in the terminal's own colours, so that
    // nothing of the program's black stays behind on a light theme.
    void finish(const TextScreen& screen, const ScreenDamage& pending);

    static constexpr int neededRows = TextScreen::windowBottom;
    static constexpr int neededColumns = TextScreen::columns;
    bool tooSmall() const { return rows_ < neededRows || columns_ < neededColumns; }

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
        bool reverse = false;
        bool alternate = false;
        bool known = false;
    };
    void paint(const TextScreen& screen, const ScreenDamage* damage);
    void clearInDefaultColors();
    void showSizeNotice();
    void paintCell(std::string& out, int row, int column, const Cell& cell);
    void setPen(std::string& out, const Cell& cell, const TerminalProfile::Glyph& glyph);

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
    bool noticeShown_ = false;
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

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/text_screen.hpp"
#include "pty_session.hpp"
#include "terminal_screen.hpp"

namespace e2e {

// Row 23, columns 8..71: where the prompt turns.
inline constexpr int promptRow = 23;
inline constexpr int promptFirstColumn = 8;
inline constexpr int promptLastColumn = 71;

// Cells of the 80x25 grid that a comparison leaves out.
using CellFilter = std::function<bool(int row, int column)>;
bool inPromptArea(int row, int column);

// Every cell of the grid that the terminal shows (the whole grid on an 80x25
// terminal, its top-left part on a smaller one) shows the model's glyph in
// the model's colours; skipped cells are not looked at. The model's cells are
// copied, so the model may go on painting.
ScreenCondition matchesModel(const console::TextScreen& model, const CellFilter& skip = {});

// The prompt area shows some rotation of the prompt text in black on light
// grey.
ScreenCondition promptTurning();
// The prompt area shows something other than the given text.
ScreenCondition promptDiffersFrom(const std::string& shownBefore);
std::string promptShown(const TerminalScreen& screen);

// A cycle painted as the model painted it, with the prompt turning.
ScreenCondition cycleShown(const console::TextScreen& model);

// Every cell of the grid (of the part the terminal shows) is a space in the
// terminal's own colours, as the program leaves it at its end.
ScreenCondition gridCleared();
// The notice a window too small for the program shows, with its size.
ScreenCondition sizeNoticeShown(int rows, int columns);
// Every cell beyond the grid's 80 columns and 25 rows is a space.
ScreenCondition blankOutsideGrid();

// Text (UTF-8) at a cell and on, in one pair of palette colours (a space
// in its background alone: its foreground is not seen).
ScreenCondition textAt(int row, int column, const std::string& text, int foreground,
                       int background);

// The frame's top-left corner and both shadows, in the frame colour on light
// grey and the shadow colour on black.
ScreenCondition frameIn(int frameColor, int shadowColor);

ScreenCondition allOf(std::vector<ScreenCondition> conditions);

// The five sets of numbers on rows 9..17: six right-aligned numbers of 1..39
// each, strictly ascending, in colours 14, 10, 11, 12, 13 on black, and two
// blank black cells after them.
CheckResult numberSetsWellFormed(const TerminalScreen& screen);

// The failure report's last line, which waits for a key.
inline constexpr const char* reportKeyPrompt = "Hit any key to return to system";

// Some row of the screen holds the text.
bool showsText(const TerminalScreen& screen, const std::string& text);

}  // namespace e2e

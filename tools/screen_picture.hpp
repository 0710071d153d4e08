#pragma once

#include <string>

#include "terminal_screen.hpp"

namespace tools {

// The screen as an SVG picture: one rectangle per run of a background colour
// and one text element per run of glyphs in one foreground colour, on a grid
// of fixed cells in the classic VGA text palette.
std::string screenPicture(const e2e::TerminalScreen& screen);

}  // namespace tools

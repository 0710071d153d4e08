#pragma once

#include <string_view>

#include "console/text_screen.hpp"

namespace widgets {

// A double-lined box with a blank interior, an optional drop shadow
// (shadowColor < 0 paints none) and an optional title set into the top
// border. Leaves the colours at foreground on background.
void drawFramedBox(console::TextScreen& screen, float top, float left, float bottom, float right,
                   int foreground, int background, int shadowColor, std::string_view title);

}  // namespace widgets

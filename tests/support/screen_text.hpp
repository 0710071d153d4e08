#pragma once

#include <string>

#include "console/text_screen.hpp"
#include "model/cp437.hpp"
#include "model/utf8.hpp"

namespace testing_support {

// A row of the screen as UTF-8 text, columns first..last, for readable
// expectations such as "╔═══╗".
inline std::string shownText(const console::TextScreen& screen, int row, int first = 1,
                             int last = console::TextScreen::columns) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        text += console::encodeUtf8(console::cp437ToUnicode(screen.cell(row, column).glyph));
    }
    return text;
}

// True when every cell of the rectangle has these colours.
inline bool coloured(const console::TextScreen& screen, int top, int left, int bottom, int right,
                     int foreground, int background) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const console::Cell& cell = screen.cell(row, column);
            if (cell.foreground != foreground || cell.background != background) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace testing_support

/*
 * Paints a box on a text screen row by row, then its shadow, then its title, as strings printed at
 * cursor positions. The order matters because later prints overwrite earlier ones: the title
 * replaces part of the finished top border. Edges are rounded to whole cells and are inclusive, so
 * left 10 and right 20 give 11 columns, 9 of them inside.
 */
#include "widgets/framed_box.hpp"

#include <string>

#include "console/fatal_error.hpp"
#include "console/make_text.hpp"
#include "widgets/whole.hpp"

namespace widgets {

namespace {

constexpr char topLeft = '\xC9';
constexpr char topRight = '\xBB';
constexpr char bottomLeft = '\xC8';
constexpr char bottomRight = '\xBC';
constexpr char horizontal = '\xCD';
constexpr char vertical = '\xBA';
constexpr char titleOpener = '\xB5';
constexpr char titleCloser = '\xC6';
constexpr char shadow = '\xDB';

std::string borderRow(char left, char fill, char right, int inner) {
    return console::makeText(LOTTO_FAULT_ADDRESS(), [&] {
        std::string row(1, left);
        row.append(static_cast<std::size_t>(inner), fill);
        row.push_back(right);
        return row;
    });
}

}  // namespace

void drawFramedBox(console::TextScreen& screen, float topValue, float leftValue, float bottomValue,
                   float rightValue, int foreground, int background, int shadowColor,
                   std::string_view title) {
    const int top = whole(topValue);
    const int left = whole(leftValue);
    const int bottom = whole(bottomValue);
    const int right = whole(rightValue);
    const int rows = bottom - top + 1;
    const int inner = right - left - 1;
    // An inner width of 0 is allowed and puts the two side borders next to each other. A negative
    // one must stop here, since borderRow casts it to size_t.
    if (rows < 1 || inner < 0) {
        throw console::FatalError(console::illegalFunctionCall, LOTTO_FAULT_ADDRESS());
    }

    screen.setColors(foreground, background);
    for (int k = 1; k <= rows; ++k) {
        std::string text;
        // Tested before the first row, so a box one row high gets the bottom border.
        if (k == rows) {
            text = borderRow(bottomLeft, horizontal, bottomRight, inner);
        } else if (k == 1) {
            text = borderRow(topLeft, horizontal, topRight, inner);
        } else {
            text = borderRow(vertical, ' ', vertical, inner);
        }
        screen.moveCursor(top + k - 1, left);
        screen.printLine(text);
    }

    if (shadowColor >= 0) {
        screen.setColors(shadowColor, 0);
        const std::string side =
            console::makeText(LOTTO_FAULT_ADDRESS(), [] { return std::string(2, shadow); });
        for (int row = top + 1; row <= bottom + 1; ++row) {
            screen.moveCursor(row, right + 1);
            screen.printLine(side);
        }
        // With left 10 and right 20 this covers columns 12 to 21, meeting the side strip, which
        // already fills 21 and 22 on this row.
        screen.moveCursor(bottom + 1, left + 2);
        screen.printLine(console::makeText(LOTTO_FAULT_ADDRESS(), [&] {
            return std::string(static_cast<std::size_t>(right - left), shadow);
        }));
    }

    // The shadow may have changed the colours, and the title needs the box's own.
    screen.setColors(foreground, background);

    if (!title.empty()) {
        screen.moveCursor(top, left + 1);
        screen.printLine(console::makeText(LOTTO_FAULT_ADDRESS(), [&] {
            std::string line(1, titleOpener);
            line += title;
            line.push_back(titleCloser);
            return line;
        }));
    }
}

}  // namespace widgets

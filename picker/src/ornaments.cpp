/*
 * Supplies the ornament glyphs, shuffles the six colours and paints the ornaments at three
 * heights. A colour's index in the palette decides its place: even ones go left, odd ones right.
 * Shuffling only swaps entries, so each colour is used once.
 */
#include "picker/ornaments.hpp"

#include <utility>

namespace picker {

OrnamentLines defaultOrnamentLines() {
    return {"\xD6\xC5\xB7", "\xD3\xC5\xB7", "\xD3\xC5\xBD"};
}

OrnamentPalette shufflePalette(console::RandomSource& random) {
    constexpr int swaps = 25;
    // The draws are all made before the palette changes; a pair of equal indexes swaps an entry
    // with itself.
    std::array<std::pair<int, int>, swaps> pairs{};
    for (auto& [first, second] : pairs) {
        first = random.nextBelow(6);
        second = random.nextBelow(6);
    }
    OrnamentPalette palette{9, 10, 11, 12, 13, 14};
    for (const auto& [first, second] : pairs) {
        std::swap(palette[static_cast<std::size_t>(first)],
                  palette[static_cast<std::size_t>(second)]);
    }
    return palette;
}

void drawOrnaments(console::TextScreen& screen, const OrnamentLines& lines,
                   const OrnamentPalette& palette) {
    constexpr int topRows[3] = {1, 11, 21};
    constexpr int rightColumn = 77;
    for (std::size_t ornament = 0; ornament < palette.size(); ++ornament) {
        // Two ornaments share a height: 2 and 3 both give index 1, row 11.
        const int top = topRows[ornament / 2];
        screen.setColors(palette[ornament], 0);
        if (ornament % 2 == 0) {
            screen.moveCursor(top, 1);
            for (const std::string& line : lines) {
                screen.printLine(line);
            }
        } else {
            screen.moveCursor(top, rightColumn);
            screen.printLine(lines[0]);
            // On the right, the column has to be set again for each further line.
            screen.moveCursor(rightColumn);
            screen.printLine(lines[1]);
            screen.moveCursor(rightColumn);
            screen.printLine(lines[2]);
        }
    }
}

}  // namespace picker

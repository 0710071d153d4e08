#pragma once

#include <array>
#include <string>

#include "console/random_source.hpp"
#include "console/text_screen.hpp"

namespace picker {

// The three lines of glyphs every corner ornament is made of.
using OrnamentLines = std::array<std::string, 3>;
// Positions 1..6 (stored 0..5): a permutation of the bright colours 9..14.
using OrnamentPalette = std::array<int, 6>;

OrnamentLines defaultOrnamentLines();

// 25 random swaps of the reset palette 9..14; 50 draws from the generator.
OrnamentPalette shufflePalette(console::RandomSource& random);

// The six ornaments down the left and right edges, in palette order.
void drawOrnaments(console::TextScreen& screen, const OrnamentLines& lines,
                   const OrnamentPalette& palette);

}  // namespace picker

/*
 * Checks the ornament colours and the ornaments themselves. The shuffle is tested for keeping all
 * six bright colours, for its result from the start state and for how many random numbers it uses.
 * Drawing is tested with an unshuffled palette, so a colour found on the screen tells which
 * palette entry was used.
 */
#include "picker/ornaments.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "screen_text.hpp"

namespace {

using testing_support::shownText;

TEST(OrnamentsTest, ShuffleIsAlwaysAPermutationOfTheBrightColours) {
    console::RandomSource random;
    for (int cycle = 0; cycle < 200; ++cycle) {
        picker::OrnamentPalette palette = picker::shufflePalette(random);
        // Once sorted, the palette equals the full list only if no colour was lost or repeated.
        std::sort(palette.begin(), palette.end());
        ASSERT_EQ(palette, (picker::OrnamentPalette{9, 10, 11, 12, 13, 14}));
    }
}

TEST(OrnamentsTest, ShuffleFromStartStateUsesFiftyDraws) {
    // Worked out independently of this code: the 1-based pairs are (5,4), (4,2), (2,5) ...
    console::RandomSource random;
    console::RandomSource reference;
    EXPECT_EQ(picker::shufflePalette(random), (picker::OrnamentPalette{9, 10, 12, 11, 13, 14}));
    for (int draw = 0; draw < 50; ++draw) {
        reference.nextUniform();
    }
    // Both generators began in the same state, so equal states after 50 draws on the reference
    // show that the shuffle used as many. Later random results depend on that count.
    EXPECT_EQ(random.state(), reference.state());
}

TEST(OrnamentsTest, IdentityPaletteDrawsInOrder) {
    console::TextScreen screen;
    screen.clearScreen();
    const picker::OrnamentPalette identity{9, 10, 11, 12, 13, 14};
    picker::drawOrnaments(screen, picker::defaultOrnamentLines(), identity);

    const struct {
        int top;
        int left;
        int color;
    } ornaments[] = {{1, 1, 9}, {1, 77, 10}, {11, 1, 11}, {11, 77, 12}, {21, 1, 13}, {21, 77, 14}};
    for (const auto& ornament : ornaments) {
        EXPECT_EQ(shownText(screen, ornament.top, ornament.left, ornament.left + 2), "╓┼╖");
        EXPECT_EQ(shownText(screen, ornament.top + 1, ornament.left, ornament.left + 2), "╙┼╖");
        EXPECT_EQ(shownText(screen, ornament.top + 2, ornament.left, ornament.left + 2), "╙┼╜");
        EXPECT_TRUE(testing_support::coloured(screen, ornament.top, ornament.left, ornament.top + 2,
                                              ornament.left + 2, ornament.color, 0))
            << ornament.top << "," << ornament.left;
    }
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screen.cell(row, 80).glyph, ' ') << "column 80 is never written";
    }
    // The last ornament line is on row 23, and the cursor is left at the start of the row below.
    // The colours also stay as the last ornament set them, 14 on 0.
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.foreground(), 14);
    EXPECT_EQ(screen.background(), 0);
}

}  // namespace

/*
 * Exercises widgets::drawFramedBox by painting boxes on a text screen that the fixture clears
 * before each test. The characters are then read back with shownText and the colours with
 * coloured. The tests also fix where the cursor and the current colours are left, which title and
 * shadow settings leave parts out, and which boxes are refused with console::FatalError.
 */
#include "widgets/framed_box.hpp"

#include <gtest/gtest.h>

#include "console/fatal_error.hpp"
#include "screen_text.hpp"

namespace {

using testing_support::coloured;
using testing_support::shownText;

std::string repeat(const std::string& glyph, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += glyph;
    }
    return text;
}

class FramedBoxTest : public testing::Test {
protected:
    FramedBoxTest() { screen.clearScreen(); }
    console::TextScreen screen;
};

TEST_F(FramedBoxTest, ProgramFrameWithShadowAndTitle) {
    widgets::drawFramedBox(screen, 7, 21, 19, 60, 9, 7, 1, " *** LOTTO 6/39 *** ");
    // Columns 21 to 60 are 40 cells: corner, ╡, 20 title characters, ╞, 16 border cells, corner.
    // The read goes on to column 62 to show that the shadow does not start on the top row.
    EXPECT_EQ(shownText(screen, 7, 21, 62), "╔╡ *** LOTTO 6/39 *** ╞" + repeat("═", 16) + "╗  ");
    for (int row = 8; row <= 18; ++row) {
        EXPECT_EQ(shownText(screen, row, 21, 62), "║" + std::string(38, ' ') + "║██") << row;
    }
    EXPECT_EQ(shownText(screen, 19, 21, 62), "╚" + repeat("═", 38) + "╝██");
    // Bottom shadow 23..61 and the right shadow's last cells 61..62.
    EXPECT_EQ(shownText(screen, 20, 21, 63), "  " + repeat("█", 40) + " ");
    EXPECT_TRUE(coloured(screen, 7, 21, 19, 60, 9, 7));
    EXPECT_TRUE(coloured(screen, 8, 61, 20, 62, 1, 0));
    EXPECT_TRUE(coloured(screen, 20, 23, 20, 61, 1, 0));
    // The cells just outside the shadow's two ends must still hold the cleared screen's blank in 7
    // on 0.
    EXPECT_EQ(screen.cell(20, 22), (console::Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.cell(7, 61), (console::Cell{' ', 7, 0, false}));
    // Ends in the border colours below the title line.
    EXPECT_EQ(screen.foreground(), 9);
    EXPECT_EQ(screen.background(), 7);
    EXPECT_EQ(screen.cursorRow(), 8);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(FramedBoxTest, NegativeShadowAndEmptyTitlePaintBorderOnly) {
    widgets::drawFramedBox(screen, 2, 2, 4, 6, 12, 1, -1, "");
    EXPECT_EQ(shownText(screen, 2, 1, 8), " ╔═══╗  ");
    EXPECT_EQ(shownText(screen, 3, 1, 8), " ║   ║  ");
    EXPECT_EQ(shownText(screen, 4, 1, 8), " ╚═══╝  ");
    EXPECT_EQ(shownText(screen, 5, 1, 8), "        ");
    EXPECT_TRUE(coloured(screen, 5, 1, 5, 8, 7, 0));
    EXPECT_EQ(screen.foreground(), 12);
    EXPECT_EQ(screen.background(), 1);
    EXPECT_EQ(screen.cursorRow(), 5);
}

TEST_F(FramedBoxTest, SmallestBoxes) {
    widgets::drawFramedBox(screen, 1, 1, 2, 5, 7, 0, -1, "");
    EXPECT_EQ(shownText(screen, 1, 1, 5), "╔═══╗");
    EXPECT_EQ(shownText(screen, 2, 1, 5), "╚═══╝");

    widgets::drawFramedBox(screen, 5, 1, 8, 2, 7, 0, -1, "");
    EXPECT_EQ(shownText(screen, 5, 1, 3), "╔╗ ");
    EXPECT_EQ(shownText(screen, 6, 1, 3), "║║ ");
    EXPECT_EQ(shownText(screen, 7, 1, 3), "║║ ");
    EXPECT_EQ(shownText(screen, 8, 1, 3), "╚╝ ");

    // Top and bottom both name row 10, so the two borders compete for the same cells.
    widgets::drawFramedBox(screen, 10, 1, 10, 4, 7, 0, -1, "");
    EXPECT_EQ(shownText(screen, 10, 1, 4), "╚══╝") << "a one-row box is its bottom line";
}

TEST_F(FramedBoxTest, ShadowNeverCoversTheBoxAndTitleOverwritesBorder) {
    // Shadow 0 is a colour and is painted; a negative value turns the shadow off. The box spans
    // columns 3 to 10, so its bottom shadow covers 5 to 12, two columns to the right.
    widgets::drawFramedBox(screen, 3, 3, 5, 10, 14, 4, 0, "ab");
    EXPECT_EQ(shownText(screen, 3, 3, 12), "╔╡ab╞══╗  ");
    EXPECT_EQ(shownText(screen, 4, 3, 12), "║      ║██");
    EXPECT_EQ(shownText(screen, 6, 3, 12), "  ████████");
    EXPECT_TRUE(coloured(screen, 6, 5, 6, 12, 0, 0));
}

// Bottom row 4 lies above top row 5, and left and right both at 5 leave one column where the two
// sides need two.
TEST_F(FramedBoxTest, RefusesInvertedOrTooNarrowBoxes) {
    EXPECT_THROW(widgets::drawFramedBox(screen, 5, 5, 4, 10, 7, 0, -1, ""), console::FatalError);
    EXPECT_THROW(widgets::drawFramedBox(screen, 5, 5, 6, 5, 7, 0, -1, ""), console::FatalError);
}

}  // namespace

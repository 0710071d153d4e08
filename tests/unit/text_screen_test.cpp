/*
 * Drives a TextScreen of 25 rows by 80 columns through cursor moves, colour changes and prints,
 * then reads back its cells, row texts and cursor. Positions count from 1, and each operation
 * starts from the cursor and colours the previous one left, so the order of calls within a test
 * matters. Rows 1 to 24 form a window that scrolls when a line ends on row 24 or 25, while row 25
 * stays put. Rejected arguments surface as a FatalError, and an attached observer hears of each
 * operation along with the cells it wrote.
 */
#include "console/text_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/fatal_error.hpp"
#include "model/screen_observer.hpp"

namespace {

using console::Cell;
using console::TextScreen;

// Rows run from 1 to 25. A column may be 81 when it describes a cursor waiting past the last cell
// of a row.
struct Position {
    int row;
    int column;
};

void expectCursor(const TextScreen& screen, Position expected) {
    EXPECT_EQ(screen.cursorRow(), expected.row);
    EXPECT_EQ(screen.cursorColumn(), expected.column);
}

// Fills every row with a letter of its own so that moves and scrolls show.
void fillRows(TextScreen& screen) {
    for (int row = 1; row <= TextScreen::rows; ++row) {
        // The explicit move starts each row afresh: after 80 glyphs the cursor waits at column 81
        // and no line has ended, so even filling row 25 scrolls nothing.
        screen.moveCursor(row, 1);
        for (int column = 1; column <= TextScreen::columns; ++column) {
            // The digit is the row number modulo 10, so rows ten apart look alike: rows 3, 13 and
            // 23 all show '3'.
            screen.printNumberField(static_cast<std::int16_t>(row % 10), "#");
        }
    }
}

TEST(TextScreenTest, StartsBlankInLightGreyOnBlack) {
    TextScreen screen;
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.foreground(), 7);
    EXPECT_EQ(screen.background(), 0);
    expectCursor(screen, {1, 1});
}

TEST(TextScreenTest, ClearScreenBlanksAllRowsInCurrentColoursAndHomesCursor) {
    TextScreen screen;
    fillRows(screen);
    screen.setColors(14, 1);
    screen.clearScreen();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.cell(row, column), (Cell{' ', 14, 1, false})) << row << "," << column;
        }
    }
    expectCursor(screen, {1, 1});
}

TEST(TextScreenTest, SetColorsChangesOnlyLaterCells) {
    TextScreen screen;
    screen.printLine("A");
    screen.setColors(12, 3);
    EXPECT_EQ(screen.cell(1, 1), (Cell{'A', 7, 0, false}));
    expectCursor(screen, {2, 1});
    screen.printLine("B");
    EXPECT_EQ(screen.cell(2, 1), (Cell{'B', 12, 3, false}));
}

// A foreground of 16 or more means blinking in the colour 16 lower, so 25 gives 9 with blink. A
// background of 8 or more drops by 8, so 13 gives 5.
TEST(TextScreenTest, HighColourNumbersBlinkOrShowDark) {
    TextScreen screen;
    screen.setColors(16 + 9, 8 + 5);
    screen.printLine("x");
    EXPECT_EQ(screen.cell(1, 1), (Cell{'x', 9, 5, true}));
}

// Cell positions are those after the call, including any scroll its line end caused, so text
// printed on row 24 is looked for on row 23.
struct PrintCase {
    const char* name;
    Position start;
    std::size_t length;
    Position firstCell;  // where the text's first glyph lands
    Position lastCell;
    Position cursorAfter;
};

class PrintLineTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintLineTest, PlacesTextAndEndsLine) {
    const PrintCase& c = GetParam();
    TextScreen screen;
    screen.moveCursor(c.start.row, c.start.column);
    std::string text(c.length, 'a');
    if (!text.empty()) {
        text.front() = 'F';
        text.back() = 'L';
    }
    screen.printLine(text);
    if (c.length > 0) {
        // In a text of one character the 'L' overwrites the 'F', as front and back are the same
        // character.
        EXPECT_EQ(screen.cell(c.firstCell.row, c.firstCell.column).glyph, c.length > 1 ? 'F' : 'L');
        EXPECT_EQ(screen.cell(c.lastCell.row, c.lastCell.column).glyph, 'L');
    }
    expectCursor(screen, c.cursorAfter);
}

// Text too long for the rest of its row moves down whole: ten glyphs from column 75 would reach
// 84, so they start on the next row, while from 71 they end exactly at 80. Text starting in column
// 1 has nowhere better to go and splits, 100 glyphs becoming 80 and 20. Filling column 80 adds no
// extra line end: 80 glyphs on row 5 leave the cursor on row 6, not 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLineTest,
    testing::Values(PrintCase{"ornamentAtColumn77", {1, 77}, 3, {1, 77}, {1, 79}, {2, 1}},
                    PrintCase{"exactlyEightyFromColumn1", {5, 1}, 80, {5, 1}, {5, 80}, {6, 1}},
                    PrintCase{"tenAtColumn75WrapsFirst", {5, 75}, 10, {6, 1}, {6, 10}, {7, 1}},
                    PrintCase{"tenAtColumn71FitsExactly", {5, 71}, 10, {5, 71}, {5, 80}, {6, 1}},
                    PrintCase{"hundredFromColumn1", {5, 1}, 100, {5, 1}, {6, 20}, {7, 1}},
                    PrintCase{"emptyOnlyEndsLine", {5, 40}, 0, {0, 0}, {0, 0}, {6, 1}},
                    PrintCase{"row23NoScroll", {23, 8}, 64, {23, 8}, {23, 71}, {24, 1}},
                    PrintCase{"row24Scrolls", {24, 1}, 5, {23, 1}, {23, 5}, {24, 1}},
                    PrintCase{"row25WritesThenScrolls", {25, 1}, 5, {25, 1}, {25, 5}, {24, 1}}),
    [](const testing::TestParamInfo<PrintCase>& param) { return param.param.name; });

TEST(TextScreenTest, ScrollMovesWindowUpAndLeavesRow25) {
    TextScreen screen;
    fillRows(screen);
    screen.setColors(4, 2);
    screen.moveCursor(24, 1);
    screen.printLine("new");
    EXPECT_EQ(screen.cell(1, 1).glyph, '2');   // old row 2
    EXPECT_EQ(screen.cell(22, 1).glyph, '3');  // old row 23
    // Old row 24 held '4' throughout; "new" covered its first three cells before the scroll
    // carried it up to row 23.
    EXPECT_EQ(screen.rowText(23).substr(0, 4), "new4");
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
    // The row scrolled in takes the colours current at the time, 4 on 2, not those of the rows
    // around it.
    EXPECT_EQ(screen.cell(24, 80), (Cell{' ', 4, 2, false}));
    EXPECT_EQ(screen.rowText(25), std::string(80, '5'));
    expectCursor(screen, {24, 1});
}

TEST(TextScreenTest, LineEndOnRow25ScrollsWindowNotRow25) {
    TextScreen screen;
    fillRows(screen);
    screen.moveCursor(25, 1);
    screen.printLine("abc");
    EXPECT_EQ(screen.rowText(25).substr(0, 4), "abc5");
    EXPECT_EQ(screen.cell(23, 1).glyph, '4');
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
}

// The move to the next row is put off until another glyph needs a cell. Wrapping at once would put
// the cursor at row 4, column 1 after the first digit.
TEST(TextScreenTest, GlyphInColumn80LeavesCursorAt81UntilNextGlyph) {
    TextScreen screen;
    screen.moveCursor(3, 80);
    screen.printNumberField(7, "#");
    expectCursor(screen, {3, 81});
    screen.printNumberField(8, "#");
    EXPECT_EQ(screen.cell(4, 1).glyph, '8');
    expectCursor(screen, {4, 2});
}

TEST(TextScreenTest, ColumnOnlyMoveKeepsRow) {
    TextScreen screen;
    screen.moveCursor(1, 77);
    screen.printLine("abc");
    screen.moveCursor(77);
    expectCursor(screen, {2, 77});
}

TEST(TextScreenTest, TwoSpacesThenEmptyLineMoveDownTwoRows) {
    TextScreen screen;
    screen.moveCursor(9, 55);
    screen.printLine("  ");
    screen.printLine("");
    expectCursor(screen, {11, 1});
}

// The expected text is for a field of five positions. A minus sign takes one of them, so -1234
// just fits, while -10000 needs six and is printed whole behind a '%'.
struct FieldCase {
    const char* name;
    std::int16_t value;
    const char* field;
};

class NumberFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(NumberFieldTest, RightAlignsOrOverflowsWithPercent) {
    TextScreen screen;
    screen.moveCursor(1, 25);
    screen.printNumberField(GetParam().value, "#####");
    const std::string expected = GetParam().field;
    EXPECT_EQ(screen.rowText(1).substr(24, expected.size()), expected);
    // The cell after the text must still be blank, which catches a field that writes too far. The
    // overflowing "%-32768" covers columns 25 to 31, so column 32 is checked.
    EXPECT_EQ(screen.cell(1, 25 + static_cast<int>(expected.size())).glyph, ' ');
    expectCursor(screen, {1, 25 + static_cast<int>(expected.size())});
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberFieldTest,
    testing::Values(FieldCase{"oneDigit", 7, "    7"}, FieldCase{"twoDigits", 12, "   12"},
                    FieldCase{"highestNumber", 39, "   39"}, FieldCase{"zero", 0, "    0"},
                    FieldCase{"negative", -5, "   -5"}, FieldCase{"largest", 32767, "32767"},
                    FieldCase{"negativeFillsTheField", -1234, "-1234"},
                    FieldCase{"smallestOverflows", -32768, "%-32768"},
                    FieldCase{"negativeOverflows", -10000, "%-10000"}),
    [](const testing::TestParamInfo<FieldCase>& param) { return param.param.name; });

TEST(TextScreenTest, SixFieldsCoverColumns25To54) {
    TextScreen screen;
    screen.moveCursor(9, 25);
    for (const int value : {1, 2, 3, 4, 5, 39}) {
        screen.printNumberField(static_cast<std::int16_t>(value), "#####");
    }
    EXPECT_EQ(screen.rowText(9).substr(24, 30), "    1    2    3    4    5   39");
    expectCursor(screen, {9, 55});
}

// A number field is not moved down whole as printLine text is; it runs on glyph by glyph, three
// digits in columns 78 to 80 and two on the next row.
TEST(TextScreenTest, FieldAtColumn78ContinuesOnNextRowWithoutLineEnd) {
    TextScreen screen;
    screen.moveCursor(4, 78);
    screen.printNumberField(12345, "#####");
    EXPECT_EQ(screen.rowText(4).substr(77), "123");
    EXPECT_EQ(screen.rowText(5).substr(0, 3), "45 ");
    expectCursor(screen, {5, 3});
}

TEST(TextScreenTest, OutOfRangeArgumentsAreIllegalFunctionCalls) {
    TextScreen screen;
    // Returns true only if the call throws a FatalError, whose message and address it checks as
    // well. An exception of another type passes through and fails the test.
    const auto illegal = [](auto&& call) {
        try {
            call();
        } catch (const console::FatalError& error) {
            EXPECT_STREQ(error.what(), "Illegal function call");
            EXPECT_EQ(error.address().segment, 0x0301);
            return true;
        }
        return false;
    };
    EXPECT_TRUE(illegal([&] { screen.moveCursor(0, 1); }));
    EXPECT_TRUE(illegal([&] { screen.moveCursor(26, 1); }));
    EXPECT_TRUE(illegal([&] { screen.moveCursor(1, 81); }));
    EXPECT_TRUE(illegal([&] { screen.moveCursor(0); }));
    EXPECT_TRUE(illegal([&] { screen.moveCursor(81); }));
    EXPECT_TRUE(illegal([&] { screen.setColors(32, 0); }));
    EXPECT_TRUE(illegal([&] { screen.setColors(-1, 0); }));
    EXPECT_TRUE(illegal([&] { screen.setColors(7, 16); }));
    EXPECT_TRUE(illegal([&] { screen.printNumberField(1, ""); }));
    EXPECT_TRUE(illegal([&] { screen.printNumberField(1, std::string(25, '#')); }));
    // A field may have 1 to 24 positions; this is the longest accepted, one short of the case
    // above.
    EXPECT_FALSE(illegal([&] { screen.printNumberField(1, std::string(24, '#')); }));
    // This has to remain the last colour change, because the checks below read the colours it
    // leaves: 31 - 16 = 15 and 15 - 8 = 7.
    EXPECT_FALSE(illegal([&] { screen.setColors(31, 15); }));
    // The largest accepted values select blinking white on light grey.
    EXPECT_EQ(screen.foreground(), 15);
    EXPECT_EQ(screen.background(), 7);
}

}  // namespace

namespace {

// Records, for each operation, the rows and columns it reported written.
class SpanRecorder : public console::ScreenObserver {
public:
    void screenChanged(const TextScreen& /*screen*/, const console::ScreenDamage& damage) override {
        std::string line;
        for (int row = 1; row <= TextScreen::rows; ++row) {
            const auto span = damage.row(row);
            if (!span.empty()) {
                line += std::to_string(row) + ":" + std::to_string(span.first) + "-" +
                        std::to_string(span.last) + " ";
            }
        }
        // Pushed even when no row was written, so a cursor move or colour change shows up as an
        // empty string and reports stay matched to operations one for one.
        reports.push_back(line);
    }
    std::vector<std::string> reports;
};

TEST(TextScreenTest, ObserversLearnWhichCellsEachOperationWrote) {
    TextScreen screen;
    SpanRecorder recorder;
    screen.setObserver(&recorder);
    screen.moveCursor(3, 78);
    screen.setColors(1, 2);
    screen.printLine("abcde");  // does not fit: starts on row 4
    screen.moveCursor(2, 79);
    screen.printNumberField(123, "###");
    screen.moveCursor(24, 1);
    screen.printLine("x");  // scrolls the window
    screen.clearScreen();
    std::string everyRow;
    for (int row = 1; row <= 25; ++row) {
        everyRow += std::to_string(row) + ":1-80 ";
    }
    std::string window;
    for (int row = 1; row <= 24; ++row) {
        window += std::to_string(row) + ":1-80 ";
    }
    // Eight operations give eight reports. The line end after "x" scrolls, so rows 1 to 24 count
    // as written in full, together with the text, in a single report; row 25 appears only once the
    // screen is cleared.
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"", "", "4:1-5 ", "", "2:79-80 3:1-1 ",
                                                          "", window, everyRow}));
}

}  // namespace

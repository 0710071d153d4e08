/*
 * Runs the lottery program against a scripted keyboard and a fixed clock, then compares the
 * resulting screen with one built by hand. ProgramRun wires the parts together, SnapshotKeyboard
 * copies the screen at the moment a key is handed over, and ExpectedScreen paints the layout the
 * copy has to equal. Both sides are flat grids of 25 rows by 80 columns, so expectSameGrid can
 * name the row and column of a difference. Other tests cover the frame colours, the keys that
 * continue, input that runs out, and a clock that changes between readings.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fakes.hpp"
#include "picker/lottery_program.hpp"

namespace {

using console::Cell;
using testing_support::FixedClock;
using testing_support::readingAt;

using Grid = std::array<Cell, console::TextScreen::cellCount>;

// Screen rows and columns count from 1 while the grid counts from 0 along the rows, so row 7,
// column 21 lands at index 6 * 80 + 20 = 500.
Grid gridOf(const console::TextScreen& screen) {
    Grid grid{};
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            grid[static_cast<std::size_t>((row - 1) * 80 + column - 1)] = screen.cell(row, column);
        }
    }
    return grid;
}

// The screen a cycle should show, built from the layout rather than from the
// program's own drawing steps.
class ExpectedScreen {
public:
    // Light grey blanks on black are the state before painting and also the cleared state at the
    // end, so an untouched ExpectedScreen serves as the blank screen.
    ExpectedScreen() { grid_.fill(Cell{' ', 7, 0, false}); }

    // Writes straight through the flat grid with no check at column 80: text that is too long
    // would run on into the next row. Glyphs above 0x7F may be negative as char, hence the cast to
    // an unsigned byte.
    void put(int row, int column, const std::string& glyphs, int foreground, int background) {
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            grid_[static_cast<std::size_t>((row - 1) * 80 + column - 1) + i] =
                Cell{static_cast<std::uint8_t>(glyphs[i]), static_cast<std::uint8_t>(foreground),
                     static_cast<std::uint8_t>(background), false};
        }
    }

    // Later puts overwrite earlier ones, so the order matters: the title has to follow the top
    // border and the number lines have to follow the frame's interior. The sets argument needs at
    // least five entries.
    void paintCycle(int frameColor, const picker::OrnamentPalette& palette,
                    const std::vector<std::vector<int>>& sets, const std::string& dateLine,
                    std::size_t promptTurns) {
        put(7, 21, "\xC9" + std::string(38, '\xCD') + "\xBB", frameColor, 7);
        for (int row = 8; row <= 18; ++row) {
            put(row, 21, "\xBA" + std::string(38, ' ') + "\xBA", frameColor, 7);
        }
        put(19, 21, "\xC8" + std::string(38, '\xCD') + "\xBC", frameColor, 7);
        put(7, 22, "\xB5 *** LOTTO 6/39 *** \xC6", frameColor, 7);
        for (int row = 8; row <= 20; ++row) {
            // Taking 8 from a bright frame colour gives its dark partner, so 9 becomes 1 and 14
            // becomes 6. The shadow lies two columns to the right of the frame and one row below
            // it.
            put(row, 61, "\xDB\xDB", frameColor - 8, 0);
        }
        put(20, 23, std::string(39, '\xDB'), frameColor - 8, 0);

        const int tops[3] = {1, 11, 21};
        // Ornaments go in pairs, left then right, from top to bottom. For i = 3 the top is tops[1]
        // = 11 and the left edge is 77, so the right-hand ones end at column 79.
        for (std::size_t i = 0; i < 6; ++i) {
            const int top = tops[i / 2];
            const int left = i % 2 == 0 ? 1 : 77;
            put(top, left, "\xD6\xC5\xB7", palette[i], 0);
            put(top + 1, left, "\xD3\xC5\xB7", palette[i], 0);
            put(top + 2, left, "\xD3\xC5\xBD", palette[i], 0);
        }
        put(2, 30, dateLine, 7, 0);
        put(5, 24, "Your Lucky Lotto 6/39 Numbers are:", 15, 0);
        const int setColors[5] = {14, 10, 11, 12, 13};
        for (std::size_t k = 0; k < 5; ++k) {
            std::string line;
            // Numbers are right-aligned in five columns, so six of them and the two trailing
            // blanks fill 32 columns, 25 to 56, within the frame. A value of more than five digits
            // would make the padding length wrap around.
            for (const int value : sets[k]) {
                const std::string digits = std::to_string(value);
                line += std::string(5 - digits.size(), ' ') + digits;
            }
            put(9 + 2 * static_cast<int>(k), 25, line + "  ", setColors[k], 0);
        }
        const std::string prompt = picker::promptText;
        // The remainder keeps the split inside the text however long the prompt has been turning.
        // With 2 turns the line starts at the third character and the first two move to the end.
        const std::size_t turn = promptTurns % prompt.size();
        put(23, 8, prompt.substr(turn) + prompt.substr(0, turn), 0, 7);
    }

    const Grid& grid() const { return grid_; }

private:
    Grid grid_{};
};

void expectSameGrid(const Grid& actual, const Grid& expected) {
    int mismatches = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == expected[i]) {
            continue;
        }
        // Only the first ten differences are printed, but all are counted, so a shifted layout
        // does not flood the log and the total below still shows its extent.
        if (++mismatches <= 10) {
            ADD_FAILURE() << "row " << i / 80 + 1 << " column " << i % 80 + 1 << ": glyph 0x"
                          << std::hex << int{actual[i].glyph} << " " << std::dec
                          << int{actual[i].foreground} << " on " << int{actual[i].background}
                          << ", expected 0x" << std::hex << int{expected[i].glyph} << " "
                          << std::dec << int{expected[i].foreground} << " on "
                          << int{expected[i].background};
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A keyboard that follows a script and records the screen at every key it
// hands out.
class SnapshotKeyboard : public testing_support::ScriptedKeyboard {
public:
    // The screen is held by reference and has to outlive the keyboard.
    SnapshotKeyboard(std::deque<console::KeyText> keys, const console::TextScreen& screen)
        : ScriptedKeyboard(std::move(keys)), screen_(screen) {}
    console::KeyText pollKey() override {
        console::KeyText key = ScriptedKeyboard::pollKey();
        // An empty key means nothing was typed at this poll. Skipping it leaves one snapshot for
        // each key, taken before the program can react by clearing or repainting.
        if (!key.empty()) {
            snapshots.push_back(gridOf(screen_));
        }
        return key;
    }
    std::vector<Grid> snapshots;

private:
    const console::TextScreen& screen_;
};

// Members are built in the order they are declared, so the screen has to stay ahead of the
// keyboard that refers to it, and the program has to stay last because it takes references to the
// other four.
struct ProgramRun {
    explicit ProgramRun(std::deque<console::KeyText> keys,
                        console::ClockReading reading = readingAt(2026, 12, 31, 12, 34, 56, 75))
        : keyboard(std::move(keys), screen), clock(reading) {}
    console::TextScreen screen;
    SnapshotKeyboard keyboard;
    FixedClock clock;
    console::RandomSource random;
    picker::LotteryProgram program{screen, keyboard, clock, random};
};

TEST(LotteryCycleTest, TwoCyclesMatchTheLayoutCellByCell) {
    ProgramRun run({"", "", "y", "", "", "n"});
    run.program.run();
    ASSERT_EQ(run.keyboard.snapshots.size(), 2u);

    // Numbers and colour orders worked out independently of this code for
    // the clock second 12:34:56 and a generator fresh from its start state.
    ExpectedScreen cycle1;
    // The "y" comes with the third poll, when the prompt has turned twice: a round's poll comes
    // before its turn. The third turn follows the key, which is why the next cycle starts from
    // three. The clock stands at 56.75 seconds, so the date line shows 57 while the numbers belong
    // to second 56.
    cycle1.paintCycle(9, {11, 13, 9, 14, 12, 10},
                      {{5, 6, 10, 22, 23, 29},
                       {1, 5, 25, 27, 29, 34},
                       {15, 24, 25, 26, 27, 30},
                       {4, 9, 12, 13, 25, 26},
                       {12, 15, 20, 22, 23, 35}},
                      "12-31-26     12:34:57", 2);
    expectSameGrid(run.keyboard.snapshots[0], cycle1.grid());

    // The frame colour advances, the prompt goes on turning from where the
    // first wait left it (three ticks), and the generator is not reset.
    ExpectedScreen cycle2;
    cycle2.paintCycle(10, {14, 10, 11, 13, 9, 12},
                      {{4, 6, 16, 22, 23, 24},
                       {1, 3, 25, 36, 37, 38},
                       {12, 19, 24, 29, 36, 38},
                       {6, 10, 11, 32, 34, 36},
                       {1, 4, 11, 19, 21, 26}},
                      "12-31-26     12:34:57", 3 + 2);
    expectSameGrid(run.keyboard.snapshots[1], cycle2.grid());

    // The end: cleared in light grey on black, cursor home.
    ExpectedScreen blank;
    expectSameGrid(gridOf(run.screen), blank.grid());
    EXPECT_EQ(run.screen.cursorRow(), 1);
    EXPECT_EQ(run.screen.cursorColumn(), 1);
}

TEST(LotteryCycleTest, FrameColourRunsThroughNineToFourteenAndRoundAgain) {
    // Seven "y" answers and the final "n" make eight cycles, enough to pass 14 and see 9 and 10
    // come again.
    ProgramRun run({"y", "y", "y", "y", "y", "y", "y", "n"});
    run.program.run();
    const int expected[] = {9, 10, 11, 12, 13, 14, 9, 10};
    ASSERT_EQ(run.keyboard.snapshots.size(), 8u);
    for (std::size_t cycle = 0; cycle < 8; ++cycle) {
        const Cell& corner = run.keyboard.snapshots[cycle][6 * 80 + 20];  // row 7, column 21
        const Cell& shadow = run.keyboard.snapshots[cycle][7 * 80 + 61];  // row 8, column 62
        EXPECT_EQ(corner.foreground, expected[cycle]) << "cycle " << cycle + 1;
        EXPECT_EQ(shadow.foreground, expected[cycle] - 8) << "cycle " << cycle + 1;
    }
}

struct AnswerCase {
    const char* name;
    console::KeyText key;
    bool continues;
};

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, OnlyYContinues) {
    // The spare "n" ends the second cycle if the key under test continues. Otherwise it stays
    // unread, which is how the poll count tells the two outcomes apart.
    ProgramRun run({GetParam().key, "n"});
    run.program.run();
    EXPECT_EQ(run.keyboard.polls(), GetParam().continues ? 2 : 1);
    EXPECT_EQ(gridOf(run.screen), ExpectedScreen{}.grid()) << "ends on a cleared screen";
    EXPECT_EQ(run.screen.foreground(), 7);
    EXPECT_EQ(run.screen.background(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerTest,
    testing::Values(AnswerCase{"lowerY", "y", true}, AnswerCase{"upperY", "Y", true},
                    AnswerCase{"lowerN", "n", false}, AnswerCase{"upperN", "N", false},
                    AnswerCase{"enter", "\r", false}, AnswerCase{"escape", "\x1b", false},
                    AnswerCase{"space", " ", false}, AnswerCase{"ctrlC", "\x03", false},
                    AnswerCase{"f1", std::string("\0;", 2), false},
                    AnswerCase{"altY", std::string("\0\x15", 2), false}),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

TEST(LotteryCycleTest, KeyTypedDuringPaintingIsAnsweredAfterOneMarqueeStep) {
    ProgramRun run({"n"});
    run.program.paintCycle();
    EXPECT_EQ(run.program.awaitAnswer(), "n");
    EXPECT_EQ(run.keyboard.polls(), 1);
    EXPECT_EQ(run.keyboard.waits(), 1) << "one pause before the poll";
    const std::string prompt = picker::promptText;
    // Offset 7 in the row text is column 8, where the 64-character prompt begins.
    EXPECT_EQ(run.screen.rowText(23).substr(7, 64), prompt.substr(1) + prompt.substr(0, 1));
}

TEST(LotteryCycleTest, EndOfRedirectedInputLeavesThePaintedScreen) {
    console::TextScreen screen;
    // The "y" starts a second cycle, and the script then runs out during its wait. The exception
    // leaves run() before the screen is cleared, so the painted cycle can still be checked.
    testing_support::ScriptedKeyboard keyboard({"", "y"}, /*endsInput=*/true);
    FixedClock clock(readingAt(2026, 12, 31, 12, 34, 56, 75));
    console::RandomSource random;
    picker::LotteryProgram program(screen, keyboard, clock, random);
    EXPECT_THROW(program.run(), console::InputExhausted);
    EXPECT_EQ(screen.rowText(5).substr(23, 34), "Your Lucky Lotto 6/39 Numbers are:");
    EXPECT_EQ(screen.cell(7, 21).foreground, 10) << "the second cycle was painted";
}

TEST(LotteryCycleTest, DateLineTakesDateAndTimeFromOneReading) {
    // Every reading alternates between the last moment of a year and the
    // first of the next, so a line built from several readings would mix
    // them.
    for (int phase = 0; phase < 2; ++phase) {
        console::TextScreen screen;
        testing_support::ScriptedKeyboard keyboard({"n"});
        const testing_support::SequenceClock clock(
            {readingAt(2026, 12, 31, 23, 59, 59, 99), readingAt(2027, 1, 1, 0, 0, 0, 0)},
            testing_support::SequenceClock::AtTheEnd::startAgain);
        // Using up one reading in the second phase swaps which moment the program's first reading
        // gets, so the result does not hang on how many readings come before the date line.
        for (int i = 0; i < phase; ++i) {
            clock.read();
        }
        console::RandomSource random;
        picker::LotteryProgram program(screen, keyboard, clock, random);
        program.paintCycle();
        const std::string line = screen.rowText(2).substr(29, 21);
        // The last moment of the year, 23:59:59.99, rounds up to 24:00:00 and keeps its own date.
        // A line showing 24:00:00 beside 01-01-27 would come from two readings.
        EXPECT_TRUE(line == "12-31-26     24:00:00" || line == "01-01-27     00:00:00") << line;
    }
}

}  // namespace

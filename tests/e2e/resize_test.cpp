// Changes of the terminal's size while the prompt turns: the program blanks
// the terminal and repaints its own screen, drawing nothing beyond the
// terminal's edges; a window smaller than 80x24 shows a notice of the size
// it needs instead, until it grows again.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"
#include "terminfo/terminfo.hpp"

namespace e2e {
namespace {

struct Size {
    int rows;
    int columns;
};

std::string describe(Size size) {
    return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

bool showsPrompt(Size size) {
    return size.rows >= 24 && size.columns >= 80;
}

// The model's screen, the prompt turning and nothing beyond the grid; or,
// on a window too small for it, the notice.
ScreenCondition modelShownOn(const console::TextScreen& model, Size size) {
    if (!showsPrompt(size)) {
        return sizeNoticeShown(size.rows, size.columns);
    }
    return allOf({matchesModel(model, inPromptArea), blankOutsideGrid(), promptTurning()});
}

// What the program wrote after it learnt of a new size: it blanked the
// terminal first, and then addressed no cell beyond the terminal's edges
// (the program runs on an xterm, whose cursor address is ESC [ row ; col H).
::testing::AssertionResult repaintedWithin(const std::string& written, Size size) {
    const std::string clear = console::Terminfo::load("xterm-256color").string("clear");
    const auto blanked = written.find(clear);
    if (blanked == std::string::npos) {
        return ::testing::AssertionFailure()
               << "the terminal was not blanked after the resize to " << describe(size);
    }
    static const std::regex cursorAddress("\x1b\\[([0-9]+);([0-9]+)H");
    const auto from = written.begin() + static_cast<std::ptrdiff_t>(blanked + clear.size());
    for (std::sregex_iterator it(from, written.end(), cursorAddress), end; it != end; ++it) {
        const int row = std::stoi((*it)[1]);
        const int column = std::stoi((*it)[2]);
        if (row > size.rows || column > size.columns) {
            return ::testing::AssertionFailure()
                   << "cell " << row << "," << column << " addressed on a " << describe(size)
                   << " terminal";
        }
    }
    return ::testing::AssertionSuccess();
}

struct ResizeCase {
    const char* name;
    Size start;
    std::vector<Size> then;
};

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, RepaintsWhatFitsAndNothingElse) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const auto& c = GetParam();
    LottoModel model(frozenReading);
    const auto& expected = model.nextCycle();
    auto options = lottoOptions();
    options.rows = c.start.rows;
    options.columns = c.start.columns;
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(modelShownOn(expected, c.start))));

    for (const Size size : c.then) {
        SCOPED_TRACE("at " + describe(size));
        const std::size_t before = session.output().size();
        session.resize(size.rows, size.columns);
        ASSERT_TRUE(succeeded(session.waitFor(modelShownOn(expected, size))));
        if (showsPrompt(size)) {
            // The prompt goes on turning in its place at the new size.
            for (int step = 0; step < 2; ++step) {
                ASSERT_TRUE(succeeded(
                    session.waitFor(allOf({promptDiffersFrom(promptShown(session.screen())),
                                           modelShownOn(expected, size)}))));
            }
        }
        EXPECT_TRUE(repaintedWithin(session.output().substr(before), size));
    }

    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_TRUE(succeeded(blankOutsideGrid()(session.screen())));
}

// On 24 rows the grid's row 25 is never shown and nothing scrolls: row 1
// keeps the top ornaments.
INSTANTIATE_TEST_SUITE_P(
    Resize, Resize,
    ::testing::Values(ResizeCase{"ShrinkTo60x20AndBack", {25, 80}, {{20, 60}, {25, 80}}},
                      ResizeCase{"ShrinkTo72x24AndBack", {25, 80}, {{24, 72}, {25, 80}}},
                      ResizeCase{"GrowTo120x40AndBack", {25, 80}, {{40, 120}, {25, 80}}},
                      ResizeCase{"LoseRow25AndGetItBack", {25, 80}, {{24, 80}, {25, 80}}},
                      ResizeCase{"From80x24ToSmallerAndLarger",
                                 {24, 80},
                                 {{20, 60}, {24, 80}, {40, 120}, {24, 80}}}),
    [](const ::testing::TestParamInfo<ResizeCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace e2e

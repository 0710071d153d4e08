// Standard input from a file or a pipe, standard output to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "screen_checks.hpp"
#include "temporary_file.hpp"

namespace e2e {
namespace {

struct InputCase {
    const char* name;
    const char* input;
    // Cycles painted before the input ends; 0 when an answer other than "Y"
    // ends the run first.
    int cyclesLeftOnScreen;
};

class InputFromFile : public ::testing::TestWithParam<InputCase> {};

// The bytes of the file are the answers. When the file ends first, the run
// ends at that poll: the last cycle stays on the screen just as painted, the
// prompt not yet turned and nothing cleared; otherwise the answer ends it.
TEST_P(InputFromFile, AnswersFromTheFileThenEnds) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const auto& c = GetParam();
    TemporaryFile input("input", c.input);
    auto options = lottoOptions();
    options.stdinFile = input.path();
    PtySession session(freezeClock(options));

    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running\n" << session.screen().dump();
    EXPECT_EQ(*status, ExitStatus::exitedWith(0));
    const auto& screen = session.screen();
    EXPECT_TRUE(screen.cursorVisible()) << "the cursor was left hidden";
    if (c.cyclesLeftOnScreen == 0) {
        EXPECT_TRUE(succeeded(gridCleared()(screen))) << screen.dump();
        EXPECT_EQ(screen.cursorRow(), 1);
        EXPECT_EQ(screen.cursorColumn(), 1);
        return;
    }
    LottoModel model(frozenReading);
    for (int cycle = 1; cycle < c.cyclesLeftOnScreen; ++cycle) {
        model.nextCycle();
    }
    const auto& expected = model.nextCycle();
    EXPECT_TRUE(succeeded(matchesModel(expected)(screen))) << screen.dump();
    // The screen stays as painted; the cursor waits below it, on the empty
    // last row, for the shell's prompt.
    EXPECT_EQ(screen.cursorRow(), console::TextScreen::rows);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Redirection, InputFromFile,
                         ::testing::Values(InputCase{"Empty", "", 1}, InputCase{"Yes", "y", 2},
                                           InputCase{"YesYes", "yY", 3},
                                           InputCase{"YesNo", "yn", 0}, InputCase{"No", "n", 0}),
                         [](const ::testing::TestParamInfo<InputCase>& param) {
                             return std::string(param.param.name);
                         });

// From a pipe the program waits for each byte; the end of the pipe ends the
// run with the screen as it stands.
TEST(Redirection, InputFromAPipeIsReadAsItComes) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.stdinPipe = true;
    PtySession session(freezeClock(options));

    ASSERT_TRUE(succeeded(session.waitFor(matchesModel(model.nextCycle()))));
    session.writeStdin("y");
    ASSERT_TRUE(succeeded(session.waitFor(matchesModel(model.nextCycle()))));
    session.closeStdin();
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(matchesModel(model.screen())(session.screen())))
        << session.screen().dump();
    EXPECT_TRUE(session.screen().cursorVisible()) << "the cursor was left hidden";
}

}  // namespace
}  // namespace e2e

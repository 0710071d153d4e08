// The renderer moves the cursor by tabs to the stops the entry gives
// (every 8 columns), but the terminal's stops may be others: the take-over
// tests them, and where they differ no tab goes out after the screen is
// painted again in full. The screen is exact either way, cycle after cycle
// and turn after turn; where the stops are the entry's, tabs stay in use.
// A stop and a continue test them again, as the shell may have changed
// them meanwhile.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "prompt_turns.hpp"
#include "screen_checks.hpp"
#include "terminfo/terminfo.hpp"

namespace e2e {
namespace {

// What the emulator is given for stops at these columns alone (TBC, then
// HTS at each), the cursor back at the row's start.
std::string stopsAt(const std::vector<int>& columns) {
    std::string bytes = "\x1b[3g";
    for (const int column : columns) {
        bytes += "\x1b[" + std::to_string(column) + "G\x1bH";
    }
    return bytes + "\r";
}

std::string everyFourthColumn() {
    std::vector<int> columns;
    for (int column = 5; column <= 80; column += 4) {
        columns.push_back(column);
    }
    return stopsAt(columns);
}

std::string clearScreenOf(const char* terminal) {
    const console::Terminfo entry = console::Terminfo::load(terminal);
    return entry.output(entry.string("clear"));
}

struct StopsCase {
    const char* name;
    const char* terminal;
    std::string setUp;  // what the emulator's stops are made; empty: its own, every 8
    int columns;
    bool differ;  // from the entry's
};

class TabStops : public ::testing::TestWithParam<StopsCase> {};

TEST_P(TabStops, ScreenStaysExactAndTabsGoOutOnlyToTheEntrysStops) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const StopsCase& c = GetParam();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("TERM", c.terminal);
    options.columns = c.columns;
    options.emulatorSetUp = c.setUp;
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    const std::size_t firstShown = session.output().size();
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 4)));
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 2)));
    // The tty passes the program's bytes on as they are: a tab seen here is
    // one the program sent.
    const std::string& output = session.output();
    const std::size_t lastTab = output.rfind('\t');
    ASSERT_NE(lastTab, std::string::npos) << "the stops were not tested";
    if (c.differ) {
        EXPECT_EQ(output.find('\t', firstShown), std::string::npos)
            << "a tab after the screen was painted again";
        EXPECT_NE(output.find(clearScreenOf(c.terminal), lastTab), std::string::npos)
            << "the screen was not painted again after the last tab";
    } else {
        EXPECT_GT(lastTab, firstShown) << "tabs are no longer used";
    }
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, TabStops,
    ::testing::Values(
        StopsCase{"XtermEntrys", "xterm-256color", "", 80, false},
        StopsCase{"XtermEntrysWider", "xterm-256color", "", 100, false},
        StopsCase{"XtermEveryFourth", "xterm-256color", everyFourthColumn(), 80, true},
        StopsCase{"XtermAList", "xterm-256color", stopsAt({9, 20}), 80, true},
        StopsCase{"XtermNone", "xterm-256color", stopsAt({}), 80, true},
        StopsCase{"XtermNoneWider", "xterm-256color", stopsAt({}), 100, true},
        StopsCase{"ScreenEveryFourth", "screen-256color", everyFourthColumn(), 80, true},
        StopsCase{"LinuxEntrys", "linux", "", 80, false},
        StopsCase{"LinuxNone", "linux", stopsAt({}), 80, true}),
    [](const ::testing::TestParamInfo<StopsCase>& param) { return std::string(param.param.name); });

// Stopped, the shell changes the stops and clears the screen; continued,
// the program tests them again and paints the screen without tabs.
TEST(TabStops, StopsChangedWhileStoppedAreTestedOnContinue) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.jobControl = true;  // a stop of the program's group must stop it
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    const std::size_t firstShown = session.output().size();
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 1)));
    ASSERT_NE(session.output().find('\t', firstShown), std::string::npos)
        << "the entry's stops hold: tabs are used";
    session.sendSignal(SIGTSTP);
    ASSERT_TRUE(session.waitForStop()) << "the program did not stop";
    session.writeAsOtherProgram(everyFourthColumn() + "\x1b[H\x1b[2J$ tabs -4\r\n$ fg\r\n");
    const std::size_t continued = session.output().size();
    session.sendSignal(SIGCONT);
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.screen()))));
    const std::size_t shownAgain = session.output().size();
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 4)));
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 2)));
    const std::string& output = session.output();
    EXPECT_NE(output.find('\t', continued), std::string::npos) << "the stops were not tested";
    EXPECT_EQ(output.find('\t', shownAgain), std::string::npos)
        << "a tab after the screen was painted again";
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

}  // namespace
}  // namespace e2e

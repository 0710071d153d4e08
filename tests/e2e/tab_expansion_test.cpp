// Tabs as cursor motions: used where the tty sends them as they are, and
// never where it turns them into spaces (stty tab3), which would overwrite
// the cells a tab passes over. Either way the screen is exact, cycle after
// cycle and turn after turn.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "prompt_turns.hpp"
#include "screen_checks.hpp"

namespace e2e {
namespace {

struct TabCase {
    const char* name;
    const char* terminal;
    bool expanded;  // the tty turns tabs into spaces
};

class TabExpansion : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabExpansion, ScreenStaysExactAndTabsGoOutOnlyWhereKept) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const TabCase& c = GetParam();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("TERM", c.terminal);
    if (c.expanded) {
        options.adjustModes = [](termios& modes) {
            modes.c_oflag |= OPOST;
            modes.c_oflag = (modes.c_oflag & ~static_cast<tcflag_t>(TABDLY)) | TAB3;
        };
    }
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    // A cell a tab overwrote would stay wrong: the program takes it as
    // shown and never sends it again.
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 4)));
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    ASSERT_TRUE(succeeded(waitForTurns(session, model.screen(), 1)));
    // The tty passes the program's bytes on as they are but for the tabs
    // it expands: a tab seen here is one the program sent.
    EXPECT_EQ(session.output().find('\t') != std::string::npos, !c.expanded);
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Tabs, TabExpansion,
                         ::testing::Values(TabCase{"XtermKept", "xterm-256color", false},
                                           TabCase{"XtermExpanded", "xterm-256color", true},
                                           TabCase{"ScreenKept", "screen-256color", false},
                                           TabCase{"ScreenExpanded", "screen-256color", true},
                                           TabCase{"LinuxKept", "linux", false},
                                           TabCase{"LinuxExpanded", "linux", true}),
                         [](const ::testing::TestParamInfo<TabCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e

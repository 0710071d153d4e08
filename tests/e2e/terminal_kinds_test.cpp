// Terminals beyond the colour emulators: an entry with padding, terminals
// without colours, and a user who asked for none (NO_COLOR).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check_assertions.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "model/cp437.hpp"
#include "model/utf8.hpp"
#include "screen_checks.hpp"
#include "terminfo/terminfo.hpp"

namespace e2e {
namespace {

// Every cell outside the prompt shows the model's glyph, whatever its
// colours; the prompt shows a rotation of its text.
ScreenCondition glyphsOf(const console::TextScreen& model) {
    return [&model](const TerminalScreen& screen) -> CheckResult {
        for (int row = 1; row <= console::TextScreen::windowBottom; ++row) {
            for (int column = 1; column <= console::TextScreen::columns; ++column) {
                if (inPromptArea(row, column)) {
                    continue;
                }
                const char32_t wanted = console::cp437ToUnicode(model.cell(row, column).glyph);
                if (screen.cell(row, column).glyph != wanted) {
                    return CheckResult::failure()
                           << "cell " << row << "," << column << " shows "
                           << console::encodeUtf8(screen.cell(row, column).glyph) << ", not "
                           << console::encodeUtf8(wanted);
                }
            }
        }
        const std::string prompt = picker::promptText;
        const std::string shown = promptShown(screen);
        if ((prompt + prompt).find(shown) == std::string::npos || shown.size() != prompt.size()) {
            return CheckResult::failure() << "the prompt shows \"" << shown << "\"";
        }
        return CheckResult::success();
    };
}

// Where a cell stands out: in reverse video, in bold.
struct Look {
    int row;
    int column;
    bool reverse;
    bool bold;
    const char* what;
};

// With no colours, what has a light background stands out in reverse video
// and the bright colours are bold.
const std::vector<Look> monochromeLooks{
    {23, 8, true, false, "the prompt bar (black on grey)"},
    {23, 71, true, false, "the prompt bar's end"},
    {10, 40, true, true, "the frame's inside (spaces in the frame's colour)"},
    {7, 21, true, true, "the frame (light blue on grey)"},
    {7, 30, true, true, "the title"},
    {9, 29, false, true, "a number's last digit (yellow on black)"},
    {5, 24, false, true, "the heading (white on black)"},
    {2, 30, false, false, "the date (grey on black)"},
    {15, 1, false, false, "the black background"},
};

// A colour sequence of the entry: any setaf or setab it could send.
std::vector<std::string> colorSequencesOf(const std::string& terminalType) {
    const auto entry = console::Terminfo::load(terminalType);
    std::vector<std::string> sequences;
    for (const char* capability : {"setaf", "setab", "setf", "setb"}) {
        for (int color = 0; color < 256; ++color) {
            const std::string sequence = entry.expand(capability, color);
            if (!sequence.empty()) {
                sequences.push_back(sequence);
            }
        }
    }
    return sequences;
}

struct MonochromeCase {
    const char* name;
    const char* terminalType;
    bool noColor;
};

class Monochrome : public ::testing::TestWithParam<MonochromeCase> {};

TEST_P(Monochrome, LightBackgroundsStandOutInReverseVideoAndNoColourIsSent) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const auto& c = GetParam();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("TERM", c.terminalType);
    if (c.noColor) {
        options.set("NO_COLOR", "1");
    }
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(glyphsOf(model.nextCycle()))));

    for (const Look& look : monochromeLooks) {
        const TerminalCell cell = session.screen().cell(look.row, look.column);
        EXPECT_EQ(cell.reverse, look.reverse) << look.what;
        EXPECT_EQ(cell.bold, look.bold) << look.what;
        EXPECT_EQ(cell.foreground, TerminalCell::defaultColor) << look.what;
        EXPECT_EQ(cell.background, TerminalCell::defaultColor) << look.what;
    }
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    for (const std::string& sequence : colorSequencesOf(c.terminalType)) {
        ASSERT_EQ(session.output().find(sequence), std::string::npos)
            << "a colour sequence was sent: ESC" << sequence.substr(1);
    }
}

INSTANTIATE_TEST_SUITE_P(TerminalKinds, Monochrome,
                         ::testing::Values(MonochromeCase{"XtermMono", "xterm-mono", false},
                                           MonochromeCase{"Vt220", "vt220", false},
                                           MonochromeCase{"NoColorOnXterm256", "xterm-256color",
                                                          true}),
                         [](const ::testing::TestParamInfo<MonochromeCase>& param) {
                             return std::string(param.param.name);
                         });

// An empty NO_COLOR asks for nothing: the colours stay.
TEST(TerminalKinds, EmptyNoColorKeepsTheColours) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("NO_COLOR", "");
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(cycleShown(model.nextCycle()))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
}

// vt100 pads its cursor addressing and clears ("$<5>", "$<50>"): the
// padding is the line's business, never text on the screen.
TEST(TerminalKinds, PaddingIsNeverShown) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    LottoModel model(frozenReading);
    auto options = lottoOptions();
    options.set("TERM", "vt100");
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(session.waitFor(glyphsOf(model.nextCycle()))));
    EXPECT_EQ(session.output().find("$<"), std::string::npos);
    session.send("y");
    ASSERT_TRUE(succeeded(session.waitFor(glyphsOf(model.nextCycle()))));
    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_EQ(session.output().find("$<"), std::string::npos);
}

// vt100 holds the output back with XOFF and XON (xon): they stay the
// terminal's flow control, not keys; on xterm Ctrl+S is a key like any
// other.
TEST(TerminalKinds, XoffAndXonAreFlowControlWhereTheEntrySaysSo) {
    for (const char* term : {"vt100", "xterm-256color"}) {
        auto options = lottoOptions();
        options.set("TERM", term);
        PtySession session(options);
        // vt100 has no colours: the prompt is known by its text.
        ASSERT_TRUE(succeeded(session.waitFor("the prompt", [](const TerminalScreen& screen) {
            return promptShown(screen).find("(Y/N)") != std::string::npos;
        }))) << term;
        session.send("\x13\x11");
        if (std::string_view(term) == "vt100") {
            const std::string shown = promptShown(session.screen());
            ASSERT_TRUE(succeeded(session.waitFor(promptDiffersFrom(shown))))
                << term << ": Ctrl+S ended the run";
            session.send("n");
        }
        EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0)) << term;
        EXPECT_TRUE(succeeded(gridCleared()(session.screen()))) << term;
    }
}

}  // namespace
}  // namespace e2e

// The renderer's shortcuts, replayed in a terminal emulator: turning the
// prompt by deleting and inserting a character, erasing a run of blanks and
// repeating a run of one glyph must show exactly what the screen holds, on
// terminals that have each shortcut and on ones that do not.

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.hpp"
#include "model/cp437.hpp"
#include "recording_sink.hpp"
#include "render/screen_renderer.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"
#include "widgets/marquee.hpp"

namespace {

using console::TextScreen;

// A screen shown through the profile of a real entry, and what an emulator
// makes of every byte sent.
struct Shown {
    explicit Shown(const std::string& terminalType)
        : profile(console::profileFor(console::Terminfo::load(terminalType),
                                      console::LocaleFacts::utf8Locale())),
          renderer(profile, out) {
        renderer.resize(TextScreen::rows, TextScreen::columns);
        screen.setObserver(&renderer);
    }

    // The bytes sent since last asked, fed to the emulator.
    std::string sent() {
        std::string bytes = out.take();
        terminal.feed(bytes);
        return bytes;
    }

    // The first cell the emulator shows otherwise than the screen holds.
    std::string firstDifference() const {
        for (int row = 1; row <= TextScreen::rows; ++row) {
            for (int column = 1; column <= TextScreen::columns; ++column) {
                const console::Cell& want = screen.cell(row, column);
                const e2e::TerminalCell shown = terminal.cell(row, column);
                const bool same = shown.glyph == console::cp437ToUnicode(want.glyph) &&
                                  shown.background == want.background &&
                                  (want.glyph == ' ' || shown.foreground == want.foreground);
                if (!same) {
                    return "cell " + std::to_string(row) + "," + std::to_string(column);
                }
            }
        }
        return {};
    }

    console::TerminalProfile profile;
    testing_support::RecordingSink out;
    console::ScreenRenderer renderer;
    TextScreen screen;
    e2e::TerminalScreen terminal{TextScreen::rows, TextScreen::columns};
};

class RendererChoices : public ::testing::TestWithParam<std::string> {};

// The prompt's row between two ornaments, as the program paints it.
void paintPromptRow(TextScreen& screen) {
    screen.clearScreen();
    screen.setColors(11, 0);
    screen.moveCursor(23, 1);
    screen.printLine("\xD3\xC5\xBD");
    screen.moveCursor(23, 77);
    screen.printLine("\xD3\xC5\xBD");
    screen.setColors(0, 7);
}

TEST_P(RendererChoices, ATurnOfThePromptIsADeleteAndAnInsert) {
    Shown shown(GetParam());
    paintPromptRow(shown.screen);
    widgets::Marquee marquee;
    const std::string prompt = "Want another set (Y/N) ?    Remember, our schools win too !!!   ";
    marquee.tick(shown.screen, prompt, 23);
    shown.sent();
    ASSERT_EQ(shown.firstDifference(), "");
    for (int step = 0; step < 70; ++step) {
        marquee.tick(shown.screen, prompt, 23);
        const std::string bytes = shown.sent();
        ASSERT_EQ(shown.firstDifference(), "") << "after step " << step;
        EXPECT_LE(bytes.size(), 20U) << "step " << step;
        if (bytes.size() > 3) {
            EXPECT_NE(bytes.find(*shown.profile.deleteCharacters.at(1)), std::string::npos)
                << "step " << step;
        }
    }
}

TEST_P(RendererChoices, RunsOfOneCellAreErasedOrRepeatedWhereTheEntryAllows) {
    Shown shown(GetParam());
    shown.screen.setColors(15, 0);
    shown.screen.clearScreen();
    shown.screen.moveCursor(5, 1);
    shown.screen.printLine(std::string(80, 'x'));
    shown.sent();
    // 60 spaces over the x's, and the rest of a row erased.
    shown.screen.moveCursor(5, 11);
    shown.screen.printLine(std::string(60, ' '));
    const std::string erased = shown.sent();
    EXPECT_EQ(shown.firstDifference(), "");
    shown.screen.moveCursor(5, 11);
    shown.screen.printLine(std::string(70, ' '));
    const std::string toTheEnd = shown.sent();
    EXPECT_EQ(shown.firstDifference(), "");
    // 40 x's again: a repeat.
    shown.screen.moveCursor(5, 21);
    shown.screen.printLine(std::string(40, 'x'));
    const std::string repeated = shown.sent();
    EXPECT_EQ(shown.firstDifference(), "");

    const auto& p = shown.profile;
    if (p.eraseUsesBackground && !p.eraseCharacters.empty()) {
        EXPECT_LT(erased.size(), 20U) << "an erase of 60 cells";
    } else {
        EXPECT_GE(erased.size(), 60U) << "no erase that keeps the background: spaces";
    }
    if (p.eraseUsesBackground && !p.clearToEndOfLine.empty()) {
        EXPECT_LT(toTheEnd.size(), 20U) << "an erase to the end of the row";
    }
    if (p.repeat) {
        EXPECT_LT(repeated.size(), 20U) << "a repeat of 40 cells";
    } else {
        EXPECT_GE(repeated.size(), 40U);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RendererChoices,
                         ::testing::Values("xterm-256color", "screen-256color", "linux",
                                           "tmux-256color"),
                         [](const ::testing::TestParamInfo<std::string>& terminal) {
                             std::string name = terminal.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

}  // namespace

/*
 * Each test draws on a TextScreen whose observer is a ScreenRenderer, and checks the bytes that
 * the renderer writes to a RecordingSink. Taking from the sink also empties it, so each check sees
 * just the output since the previous take, and many tests throw away the first paint this way.
 * Most profiles here are made of readable tokens such as <f7> or <3,5>, so an expected string
 * spells out motions and pen changes in order. Where the final picture matters more than the exact
 * bytes, a profile from a real terminfo entry is used and the output is replayed on an emulated
 * terminal, which is then compared cell by cell.
 */
#include "render/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "picker/program_identity.hpp"
#include "recording_sink.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"
#include "token_terminal.hpp"

namespace {

using console::ScreenRenderer;
using console::TerminalProfile;
using console::TextScreen;
using testing_support::RecordingSink;

TerminalProfile tokenProfile(int colors) {
    return testing_support::tokenProfile({.colors = colors});
}

// Members are built in the order they are declared: the renderer is handed the sink, so the sink
// must stand before it. The observer is set in the body, once the screen exists, and before any
// drawing, so that the first clear already reaches the renderer.
struct Rendered {
    explicit Rendered(int colors = 16) : renderer(tokenProfile(colors), sink) {
        screen.setObserver(&renderer);
    }
    RecordingSink sink;
    ScreenRenderer renderer;
    TextScreen screen;
};

TEST(ScreenRendererTest, FirstPaintSendsEveryCellThenOnlyChanges) {
    Rendered r;
    r.screen.clearScreen();
    const std::string first = r.sink.take();
    // A terminal whose clear leaves its own colours: every blank goes out,
    // in the background alone (a space shows no foreground).
    EXPECT_EQ(first.rfind("<hide><0><clear><b0>", 0), 0u) << first.substr(0, 40);
    // No token contains a space, so the count is the number of blank cells sent: 25 rows of 80.
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 2000);

    r.screen.moveCursor(3, 5);
    r.screen.setColors(7, 0);
    EXPECT_EQ(r.sink.take(), "") << "moving the cursor or setting colours shows nothing";

    r.screen.printLine("AB");
    // Only the foreground is named: the blanks of the first paint left the pen on background 0, so
    // <b0> would repeat what the terminal already has.
    EXPECT_EQ(r.sink.take(), "<3,5><f7>AB");
    r.screen.moveCursor(3, 5);
    r.screen.printLine("AB");
    EXPECT_EQ(r.sink.take(), "") << "cells that already show the text are not sent again";
}

struct ColorCase {
    const char* name;
    int colors;
    int foreground;
    int background;
    // The tokens expected between the cursor address and the glyph. With background 0 there is no
    // <b0>, since the first paint already set it.
    const char* pen;
};

class PaletteTest : public testing::TestWithParam<ColorCase> {};

// The PC palette has blue in bit 0 and red in bit 2, the terminal the other way round, so those
// bits trade places: 6 (110) becomes 3 (011) and 3 becomes 6. The bright bit stays: 9 = 8+1
// becomes 8+4 = 12. With 8 colours it turns into bold instead, so 9 gives <B><f4>.
TEST_P(PaletteTest, MapsPcPaletteToTerminalColours) {
    const ColorCase& c = GetParam();
    Rendered r(c.colors);
    r.screen.clearScreen();
    r.sink.take();
    r.screen.setColors(c.foreground, c.background);
    r.screen.printLine("x");
    EXPECT_EQ(r.sink.take(), std::string("<1,1>") + c.pen + "x");
}

INSTANTIATE_TEST_SUITE_P(Colours, PaletteTest,
                         testing::Values(ColorCase{"Blue", 16, 1, 0, "<f4>"},
                                         ColorCase{"Red", 16, 4, 0, "<f1>"},
                                         ColorCase{"BrownOnCyan", 16, 6, 3, "<f3><b6>"},
                                         ColorCase{"LightBlueOnLightGrey", 16, 9, 7, "<f12><b7>"},
                                         ColorCase{"Yellow", 16, 14, 0, "<f11>"},
                                         ColorCase{"WhiteOnBlueOf256", 256, 15, 1, "<f15><b4>"},
                                         ColorCase{"BrightAsBoldOf8", 8, 9, 7, "<B><f4><b7>"},
                                         ColorCase{"YellowAsBoldOf8", 8, 14, 0, "<B><f3>"}),
                         [](const testing::TestParamInfo<ColorCase>& param) {
                             // The name becomes part of the test's name, so each must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

TEST(ScreenRendererTest, EightColourTerminalResetsToLeaveBold) {
    Rendered r(8);
    r.screen.clearScreen();
    r.sink.take();
    r.screen.setColors(12, 0);
    r.screen.printLine("a");
    r.screen.setColors(4, 0);
    r.screen.printLine("b");
    // Colour 12 is bold plus <f1>, colour 4 is <f1> alone. Bold is left through the full reset
    // <0>, which also drops both colours, so <f1> and <b0> follow again although neither number
    // changed.
    EXPECT_EQ(r.sink.take(), "<1,1><B><f1>a<2,1><0><f1><b0>b");
}

TEST(ScreenRendererTest, SmallTerminalShowsTheSizeItNeedsUntilItGrows) {
    Rendered r;
    r.renderer.setSizeNotice(picker::programIdentity.sizeNotice);
    // Rows come first here, while the notice names columns first: resize(5, 30) reads as 30x5. The
    // text is broken between words to fit: "lotto639 needs a window of at" takes 29 of the 30
    // columns.
    r.renderer.resize(5, 30);
    r.screen.clearScreen();
    EXPECT_EQ(r.sink.take(),
              "<hide><0><clear><1,1>lotto639 needs a window of at<2,1>least 80x24; this one is"
              "<3,1>30x5.");
    r.screen.printLine("x");
    EXPECT_EQ(r.sink.take(), "");  // the notice stays
    r.renderer.resize(24, 80);
    // The x printed under the notice was kept by the TextScreen, so the repaint can show it now.
    // It needs no cursor address, because the clear leaves the cursor at the top left. 24 rows are
    // enough to end the notice, though the grid has 25.
    r.renderer.repaint(r.screen);
    const std::string repainted = r.sink.take();
    EXPECT_EQ(repainted.rfind("<hide><0><clear><f7><b0>x", 0), 0u) << repainted.substr(0, 40);
    EXPECT_EQ(repainted.find("<25,"), std::string::npos);  // row 25 does not fit
}

TEST(ScreenRendererTest, LargerTerminalIsBlankedOnceOutsideTheGrid) {
    Rendered r;
    r.renderer.resize(30, 100);
    r.screen.clearScreen();
    EXPECT_EQ(r.sink.take().rfind("<hide><0><clear>", 0), 0u);
    r.screen.printLine("x");
    // No second clear: the area outside the grid was blanked with the first paint and the size has
    // not changed since.
    EXPECT_EQ(r.sink.take(), "<1,1><f7>x");
    r.renderer.resize(40, 120);
    r.screen.printLine("y");
    const std::string afterGrowing = r.sink.take();
    // Growing makes the next change a full paint, started by a clear that also blanks the new area
    // around the grid.
    EXPECT_EQ(afterGrowing.rfind("<0><clear>", 0), 0u) << afterGrowing.substr(0, 30);
    // The whole grid is sent again, less the cells of x and y. The count leaves no room for blanks
    // written outside the grid.
    EXPECT_EQ(std::count(afterGrowing.begin(), afterGrowing.end(), ' '), 2000 - 2);
}

TEST(ScreenRendererTest, SkipsTheLastCellWhereWritingItWouldScroll) {
    // Rendered builds its profile from a colour count alone, so this test wires the parts by hand
    // to set the flag before the renderer gets the profile.
    TerminalProfile profile = tokenProfile(16);
    profile.bottomRightScrolls = true;
    RecordingSink sink;
    ScreenRenderer renderer(profile, sink);
    renderer.resize(24, 80);
    TextScreen screen;
    screen.setObserver(&renderer);
    screen.clearScreen();
    const std::string sent = sink.take();
    // At 24 rows the terminal's last cell is row 24, column 80. Of the 1920 cells that fit, that
    // one is left out, so 1919 blanks go out.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 24 * 80 - 1);
}

TEST(ScreenRendererTest, RepaintBlanksTheTerminalAndSendsEverythingAgain) {
    Rendered r;
    r.screen.clearScreen();
    const std::string first = r.sink.take();
    // No cell has changed, so an ordinary update would send nothing; the repaint has to drop what
    // the renderer believes the terminal shows.
    r.renderer.repaint(r.screen);
    EXPECT_EQ(r.sink.take(), first)
        << "the cursor is hidden again too: someone else may have shown it";
}

// Once the terminal's tab stops are known to be elsewhere than the entry
// says, no tab or back tab moves the cursor: the repaint and every change
// after it are exact on a terminal whose stops are every 4 columns.
TEST(ScreenRendererTest, StoppedUsingTabsItPaintsRightWhateverTheStops) {
    TerminalProfile profile = console::profileFor(console::Terminfo::load("xterm-256color"),
                                                  console::LocaleFacts::utf8Locale());
    // profileFor leaves this false even where the entry has tabs, so without it the first half of
    // the test would see no tab at all.
    profile.tabsKept = true;
    RecordingSink sink;
    ScreenRenderer renderer(profile, sink);
    TextScreen screen;
    screen.setObserver(&renderer);
    screen.clearScreen();
    // Single glyphs lie 19 columns apart, which leaves 18 columns to cross each time, and the
    // start shifts with the row so that the moves meet the tab stops differently. From 3, row 2
    // gets columns 5, 24, 43 and 62. From 11 it gets 13, 32, 51 and 70, so the second scatter
    // never lands on the first and each of its glyphs is a change.
    const auto scatter = [&screen](int from, const char* glyph) {
        for (int row = 2; row <= 22; row += 2) {
            for (int column = from + row; column <= 80; column += 19) {
                screen.moveCursor(row, column);
                screen.print(glyph);
            }
        }
    };
    scatter(3, "x");
    ASSERT_TRUE(renderer.usesTabs());
    EXPECT_NE(sink.take().find('\t'), std::string::npos) << "tabs are the cheaper motion here";

    renderer.stopUsingTabs();
    EXPECT_FALSE(renderer.usesTabs());
    // The emulator below is fed only what is sent from here on, so the x glyphs must go out again.
    renderer.repaint(screen);
    scatter(11, "y");
    const std::string sent = sink.take();
    EXPECT_EQ(sent.find('\t'), std::string::npos);
    EXPECT_EQ(sent.find(profile.backTab), std::string::npos);
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    // ESC [3g clears all tab stops; then each round moves to a column and sets a stop there with
    // ESC H: 5, 9, 13 and so on to 77. A tab from column 1 would now land on 5 instead of the
    // entry's 9, so one left in the output would misplace a glyph.
    std::string stops = "\x1b[3g";
    for (int column = 5; column <= 80; column += 4) {
        stops += "\x1b[" + std::to_string(column) + "G\x1bH";
    }
    terminal.feed(stops + sent);
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            // The screen holds only x, y and blanks, whose codes are the same in both types, so a
            // cast is enough to compare them.
            ASSERT_EQ(terminal.cell(row, column).glyph,
                      static_cast<char32_t>(screen.cell(row, column).glyph))
                << row << "," << column;
        }
    }
}

TEST(ScreenRendererTest, HandBackResetsAndShowsCursorAtScreenCursor) {
    Rendered r;
    r.screen.clearScreen();
    r.screen.moveCursor(12, 80);
    r.screen.printNumberField(1, "#");  // cursor now past the end of the row
    // The cursor's column is held to the last one, 80, as the terminal has no cell beyond it.
    EXPECT_EQ(r.renderer.handBackSequence(r.screen), "<0><12,80><show>");
}

// After the last paint, what the closing clear left is not sent again: the
// pen reset and the cursor at the top left. After a paint in colour the
// whole hand-back goes out.
TEST(ScreenRendererTest, HandBackFromKnownStateSendsOnlyWhatIsMissing) {
    Rendered cleared;
    cleared.screen.clearScreen();
    cleared.sink.take();
    // Reset comes before clear, so that the blanks are not left in a pen colour.
    cleared.renderer.finish(cleared.screen, console::ScreenDamage{});
    EXPECT_EQ(cleared.sink.take(), "<0><clear>");
    EXPECT_EQ(cleared.renderer.handBackFromKnownState(cleared.screen), "<show>");

    Rendered elsewhere;
    elsewhere.screen.clearScreen();
    elsewhere.screen.moveCursor(3, 5);
    elsewhere.renderer.finish(elsewhere.screen, console::ScreenDamage{});
    // The clear left the terminal's cursor at 1,1 but the screen's is at 3,5, so the address is
    // needed as well.
    EXPECT_EQ(elsewhere.renderer.handBackFromKnownState(elsewhere.screen), "<3,5><show>");

    Rendered written;
    written.screen.clearScreen();
    written.screen.setColors(12, 0);
    written.screen.moveCursor(2, 1);
    written.screen.print("ab");
    EXPECT_EQ(written.renderer.handBackFromKnownState(written.screen), "<0><2,3><show>")
        << "a pen in colour: the whole hand-back";
    written.screen.moveCursor(2, 1);
    // The reset is still there: asking for the sequence above did not make the renderer count the
    // pen as reset.
    EXPECT_EQ(written.renderer.handBackFromKnownState(written.screen), "<0><2,1><show>");
}

// Every colour of the PC palette, painted for a real terminfo entry and
// replayed on a terminal emulator, shows there as the terminal colour of the
// same name. On a terminal of 8 colours the bright half shows in bold.
struct ShownColour {
    const char* name;
    // Also fixes the row the colour is painted on, 1 + palette, so the sixteen colours fill rows 1
    // to 16.
    int palette;
    int terminalColor;  // 0 black, 1 red, 2 green, 3 yellow, 4 blue, ... 8..15 bright
};

constexpr ShownColour shownColours[] = {
    {"black", 0, 0},         {"blue", 1, 4},
    {"green", 2, 2},         {"cyan", 3, 6},
    {"red", 4, 1},           {"magenta", 5, 5},
    {"brown", 6, 3},         {"light grey", 7, 7},
    {"dark grey", 8, 8},     {"light blue", 9, 12},
    {"light green", 10, 10}, {"light cyan", 11, 14},
    {"light red", 12, 9},    {"light magenta", 13, 13},
    {"yellow", 14, 11},      {"white", 15, 15},
};

class ColoursOnATerminal : public testing::TestWithParam<std::string> {};

TEST_P(ColoursOnATerminal, EveryPaletteColourShowsAsTheTerminalColourOfItsName) {
    const TerminalProfile profile = console::profileFor(console::Terminfo::load(GetParam()),
                                                        console::LocaleFacts::utf8Locale());
    // Read from the entry rather than from its name, so the expectations below follow whatever the
    // entry declares.
    const bool brightColours = profile.colors >= 16;
    RecordingSink sink;
    ScreenRenderer renderer(profile, sink);
    TextScreen screen;
    screen.setObserver(&renderer);
    screen.clearScreen();
    // Row 1 + colour: the colour as foreground in column 1, as background in
    // column 2 (backgrounds are of the first half only).
    for (const ShownColour& colour : shownColours) {
        screen.moveCursor(1 + colour.palette, 1);
        screen.setColors(colour.palette, 0);
        // Black on black is painted too: the F must be sent although nobody could see it, as the
        // glyph is checked before the colours.
        screen.print("F");
        if (colour.palette < 8) {
            screen.setColors(7, colour.palette);
            screen.print("B");
        }
    }
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    // Nothing was taken from the sink, so the emulator gets the first clear and pen settings as
    // well and starts where the renderer assumes.
    terminal.feed(sink.bytes());

    for (const ShownColour& colour : shownColours) {
        SCOPED_TRACE(colour.name);
        const e2e::TerminalCell foreground = terminal.cell(1 + colour.palette, 1);
        ASSERT_EQ(foreground.glyph, U'F');
        const bool bright = colour.terminalColor >= 8;
        // Light red is terminal colour 9: with 16 colours or more it shows as index 9 without
        // bold, with 8 as 9 % 8 = 1 in bold.
        EXPECT_EQ(foreground.foregroundIndex,
                  brightColours ? colour.terminalColor : colour.terminalColor % 8);
        EXPECT_EQ(foreground.bold, bright && !brightColours);
        EXPECT_EQ(foreground.backgroundIndex, 0);
        if (colour.palette < 8) {
            const e2e::TerminalCell background = terminal.cell(1 + colour.palette, 2);
            ASSERT_EQ(background.glyph, U'B');
            EXPECT_EQ(background.backgroundIndex, colour.terminalColor);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ColoursOnATerminal, testing::Values("xterm-256color", "xterm"),
                         [](const testing::TestParamInfo<std::string>& terminal) {
                             std::string name = terminal.param;
                             for (char& c : name) {
                                 // A hyphen is not allowed in a test name: xterm-256color becomes
                                 // xterm_256color.
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

}  // namespace

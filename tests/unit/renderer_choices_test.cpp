// The renderer's shortcuts, replayed in a terminal emulator: turning the
// prompt by deleting a character within margins, erasing a run of blanks and
// repeating a run of one glyph must show exactly what the screen holds, on
// terminals that have each shortcut and on ones that do not.

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.hpp"
#include "model/cp437.hpp"
#include "recording_sink.hpp"
#include "render/deferred_paint.hpp"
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

constexpr char promptText[] = "Want another set (Y/N) ?    Remember, our schools win too !!!   ";

// Three turns of the prompt, each sent.
void turnThePromptThrice(Shown& shown, widgets::Marquee& marquee) {
    for (int step = 0; step < 3; ++step) {
        marquee.tick(shown.screen, promptText, 23);
        shown.sent();
    }
}

// A new round's screen, held and then painted at once: rows in two colours
// each, which a planned paint takes pen by pen.
void paintRowsInTwoColoursAtOnce(Shown& shown, bool clearFirst) {
    console::DeferredPaint held(shown.renderer);
    shown.screen.setObserver(&held);
    if (clearFirst) {
        shown.screen.setColors(7, 0);
        shown.screen.clearScreen();
    }
    for (int row = 2; row <= 20; ++row) {
        shown.screen.setColors(14, 1);
        shown.screen.moveCursor(row, 3);
        shown.screen.printLine("Your Lucky Lotto");
        shown.screen.setColors(10, 3);
        shown.screen.moveCursor(row, 40);
        shown.screen.printLine("6/39 Numbers are:");
    }
    held.flush(shown.screen);
    shown.screen.setObserver(&shown.renderer);
}

// Where the entry has left and right margins, a delete within them; else the
// changed cells written, since a delete and an insert would move the cells
// right of the prompt in between.
TEST_P(RendererChoices, ATurnOfThePromptIsADeleteWithinMarginsOrItsCellsWritten) {
    Shown shown(GetParam());
    paintPromptRow(shown.screen);
    widgets::Marquee marquee;
    const std::string prompt = "Want another set (Y/N) ?    Remember, our schools win too !!!   ";
    marquee.tick(shown.screen, prompt, 23);
    shown.sent();
    ASSERT_EQ(shown.firstDifference(), "");
    const auto& p = shown.profile;
    const std::string* deleteOne = p.deleteCharacters.at(1);
    const std::string* insertOne = p.insertCharacters.at(1);
    for (int step = 0; step < 70; ++step) {
        marquee.tick(shown.screen, prompt, 23);
        const std::string bytes = shown.sent();
        ASSERT_EQ(shown.firstDifference(), "") << "after step " << step;
        if (p.setMargins) {
            // The first turn sets the margins and comes to the prompt's row.
            const std::size_t setting =
                step == 0 ? p.setMargins(8, 71).size() + p.cursorAddress(23, 8).size() : 0;
            EXPECT_LE(bytes.size(), 20U + setting) << "step " << step;
            ASSERT_NE(deleteOne, nullptr);
            if (bytes.size() > 3) {
                EXPECT_NE(bytes.find(*deleteOne), std::string::npos) << "step " << step;
            }
        } else {
            EXPECT_TRUE(deleteOne == nullptr || bytes.find(*deleteOne) == std::string::npos)
                << "step " << step;
            EXPECT_TRUE(insertOne == nullptr || bytes.find(*insertOne) == std::string::npos)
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

// A screen of black blanks, colours and text, painted from nothing on a
// window of the given size and replayed in an emulator of that size.
struct PaintedFromNothing {
    PaintedFromNothing(const std::string& terminalType, int rows, int columns)
        : profile(console::profileFor(console::Terminfo::load(terminalType),
                                      console::LocaleFacts::utf8Locale())),
          renderer(profile, out),
          terminal(rows, columns) {
        renderer.resize(rows, columns);
        screen.setObserver(&renderer);
        paintPromptRow(screen);
        screen.setColors(14, 1);
        screen.moveCursor(5, 20);
        screen.printLine("Your Lucky Numbers");
        screen.setColors(15, 3);
        screen.moveCursor(25, 70);
        screen.printLine("corner end");
        sent = out.take();
        terminal.feed(sent);
    }

    console::TerminalProfile profile;
    testing_support::RecordingSink out;
    console::ScreenRenderer renderer;
    TextScreen screen;
    e2e::TerminalScreen terminal;
    std::string sent;
};

TEST_P(RendererChoices, ALargerWindowCostsTheGridAndTheEraseOutsideIt) {
    constexpr int rows = 40;
    constexpr int columns = 100;
    const PaintedFromNothing grid(GetParam(), TextScreen::rows, TextScreen::columns);
    const PaintedFromNothing larger(GetParam(), rows, columns);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const e2e::TerminalCell shown = larger.terminal.cell(row, column);
            if (row <= TextScreen::rows && column <= TextScreen::columns) {
                const console::Cell& want = larger.screen.cell(row, column);
                ASSERT_EQ(shown.glyph, console::cp437ToUnicode(want.glyph))
                    << "cell " << row << "," << column;
                ASSERT_EQ(shown.background, want.background) << "cell " << row << "," << column;
            } else {
                ASSERT_EQ(shown.glyph, U' ') << "cell " << row << "," << column;
                ASSERT_EQ(shown.background, e2e::TerminalCell::defaultColor)
                    << "outside the grid, cell " << row << "," << column;
            }
        }
    }
    // The erase outside: the default colours, the rows below, the columns
    // right of each row; and the pen set again for the grid.
    const console::TerminalProfile& p = larger.profile;
    std::size_t outside = p.resetAttributes.size();
    if (!p.clearToEndOfScreen.empty()) {
        outside += p.cursorAddress(TextScreen::rows + 1, 1).size() + p.clearToEndOfScreen.size();
    }
    for (int row = 1; row <= TextScreen::rows; ++row) {
        outside += p.cursorAddress(row, TextScreen::columns + 1).size() + p.clearToEndOfLine.size();
    }
    outside += p.background[0].size() + p.foreground[7].size();
    EXPECT_LE(larger.sent.size(), grid.sent.size() + outside)
        << "80x25: " << grid.sent.size() << " bytes";
}

class NewScreenBetweenTurns : public ::testing::TestWithParam<std::string> {};

// A new round's screen comes between two turns of the prompt: its paint
// ends where the turns begin (the prompt's row blanked last, by an erase
// that leaves the cursor at its start), so the next turn sends no motion
// before its first cell.
TEST_P(NewScreenBetweenTurns, ItsPaintEndsWhereTheNextTurnBegins) {
    Shown shown(GetParam());
    paintPromptRow(shown.screen);
    widgets::Marquee marquee;
    turnThePromptThrice(shown, marquee);
    paintRowsInTwoColoursAtOnce(shown, true);
    shown.sent();
    ASSERT_EQ(shown.firstDifference(), "");
    EXPECT_EQ(shown.renderer.cursorRow(), 23);
    EXPECT_EQ(shown.renderer.cursorColumn(), 8);

    shown.screen.setColors(0, 7);
    marquee.tick(shown.screen, promptText, 23);
    const std::string bytes = shown.sent();
    EXPECT_EQ(shown.firstDifference(), "");
    // Only the pen and the prompt's 64 glyphs.
    const console::TerminalProfile& p = shown.profile;
    EXPECT_LE(bytes.size(),
              64 + p.resetAttributes.size() + p.foreground[0].size() + p.background[7].size())
        << testing::PrintToString(bytes);
}

INSTANTIATE_TEST_SUITE_P(Terminals, NewScreenBetweenTurns,
                         ::testing::Values("xterm-256color", "linux"),
                         [](const ::testing::TestParamInfo<std::string>& terminal) {
                             std::string name = terminal.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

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

// A terminal with automatic margins and no newline glitch wraps as soon as
// a row's last column is written: the cursor is then on the next row, and
// only a full address brings it back to the row just written.
TEST(RendererWrap, AfterTheLastColumnATerminalThatWrapsAtOnceIsAddressed) {
    Shown shown("ansi");
    ASSERT_TRUE(shown.profile.wrapsAtOnce);
    shown.screen.setColors(15, 0);
    shown.screen.clearScreen();
    shown.screen.moveCursor(5, 1);
    shown.screen.printLine(std::string(80, 'x'));
    shown.sent();
    shown.screen.moveCursor(5, 3);
    shown.screen.printLine("o");
    EXPECT_EQ(shown.sent(), shown.profile.cursorAddress(5, 3) + "o");
}

// A paint of more than one row after turns within margins moves as if the
// terminal had its full width: the margins are reset before it.
TEST(RendererMargins, APaintOfSeveralRowsAfterTurnsResetsTheMarginsFirst) {
    Shown shown("xterm-256color");
    ASSERT_TRUE(shown.profile.setMargins);
    paintPromptRow(shown.screen);
    widgets::Marquee marquee;
    turnThePromptThrice(shown, marquee);
    ASSERT_NE(shown.renderer.marginsReset(), "") << "the turns set margins";
    paintRowsInTwoColoursAtOnce(shown, false);
    const std::string bytes = shown.sent();
    EXPECT_EQ(bytes.rfind(shown.profile.clearMargins, 0), 0U)
        << testing::PrintToString(bytes.substr(0, 16));
    EXPECT_EQ(shown.renderer.marginsReset(), "");
    EXPECT_EQ(shown.firstDifference(), "");
}

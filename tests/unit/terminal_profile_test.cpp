// The terminal profile and the key bindings are built from a terminal
// description alone: any entry of the terminfo database, loaded by name.

#include "terminfo/terminal_profile.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "keys/key_bindings.hpp"
#include "terminfo/terminfo.hpp"

namespace {

using console::LocaleFacts;
using console::profileFor;
using console::Terminfo;

TEST(TerminfoTest, ReadsAnEntryByNameWithoutATerminal) {
    const Terminfo entry = Terminfo::load("xterm-256color");
    EXPECT_EQ(entry.name(), "xterm-256color");
    EXPECT_EQ(entry.number("colors"), 256);
    EXPECT_TRUE(entry.flag("am"));
    EXPECT_EQ(entry.string("cup"), "\033[%i%p1%d;%p2%dH");
    EXPECT_EQ(entry.expand("cup", 4, 9), "\033[5;10H");
}

TEST(TerminfoTest, AbsentCapabilitiesReadAsNothing) {
    const Terminfo entry = Terminfo::load("dumb");
    EXPECT_EQ(entry.string("cup"), "");
    EXPECT_EQ(entry.string("no-such-capability"), "");
    EXPECT_EQ(entry.number("colors"), std::nullopt);
    EXPECT_FALSE(entry.flag("xenl"));
    EXPECT_EQ(entry.expand("cup", 1, 1), "");
}

TEST(TerminfoTest, AnUnknownNameIsRefused) {
    EXPECT_THROW(Terminfo::load("lotto639-no-such-terminal"), console::TerminfoUnavailable);
}

TEST(TerminfoTest, SeveralEntriesAnswerSideBySide) {
    const Terminfo xterm = Terminfo::load("xterm-256color");
    const Terminfo linuxConsole = Terminfo::load("linux");
    EXPECT_EQ(xterm.number("colors"), 256);
    EXPECT_EQ(linuxConsole.number("colors"), 8);
    EXPECT_EQ(xterm.number("colors"), 256);
}

// How one glyph of the screen is sent to a terminal.
struct GlyphCase {
    const char* name;
    const char* term;
    bool utf8;
    std::uint8_t glyph;
    std::string bytes;
    bool alternate;
};

class ProfileGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(ProfileGlyphs, FallBackFromTheLocaleToTheLineDrawingSetToAscii) {
    const GlyphCase& c = GetParam();
    const auto profile = profileFor(Terminfo::load(c.term),
                                    c.utf8 ? LocaleFacts::utf8Locale() : LocaleFacts::asciiOnly());
    const auto& glyph = profile.glyphs.at(c.glyph);
    EXPECT_EQ(glyph.bytes, c.bytes);
    EXPECT_EQ(glyph.alternate, c.alternate);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ProfileGlyphs,
    ::testing::Values(
        // A UTF-8 locale shows every glyph as its character.
        GlyphCase{"XtermUtf8Corner", "xterm-256color", true, 0xC9, "\u2554", false},
        GlyphCase{"LinuxUtf8Block", "linux", true, 0xDB, "\u2588", false},
        // Without it: the terminal's line-drawing set where its acsc has the glyph...
        GlyphCase{"XtermLineDrawingCorner", "xterm-256color", false, 0xC9, "l", true},
        GlyphCase{"LinuxLineDrawingBlock", "linux", false, 0xDB, "0", true},
        GlyphCase{"Vt100LineDrawingBar", "vt100", false, 0xBA, "x", true},
        // ...else plain ASCII, and a block with no form of its own is a
        // space (painted in the block's colour): xterm's set has no block.
        GlyphCase{"XtermBlockAsSpace", "xterm-256color", false, 0xDB, " ", false},
        GlyphCase{"DumbCorner", "dumb", false, 0xC9, "+", false},
        GlyphCase{"DumbLine", "dumb", false, 0xCD, "-", false},
        GlyphCase{"DumbBar", "dumb", false, 0xBA, "|", false},
        // ASCII is itself everywhere.
        GlyphCase{"DumbLetter", "dumb", false, 'y', "y", false}),
    [](const ::testing::TestParamInfo<GlyphCase>& param) { return std::string(param.param.name); });

TEST(ProfileTest, TakesColoursCursorAndAutoMarginsFromTheEntry) {
    const auto xterm = profileFor(Terminfo::load("xterm-256color"), LocaleFacts::utf8Locale());
    EXPECT_EQ(xterm.colors, 256);
    EXPECT_EQ(xterm.cursorAddress(1, 1), "\033[1;1H");
    EXPECT_EQ(xterm.cursorAddress(25, 80), "\033[25;80H");
    EXPECT_EQ(xterm.foreground.at(12), "\033[94m");
    EXPECT_EQ(xterm.background.at(4), "\033[44m");
    EXPECT_FALSE(xterm.bottomRightScrolls);  // xenl: the last cell waits to wrap
    EXPECT_EQ(xterm.takeOver, "\033[?1h\033=");
    EXPECT_EQ(xterm.keypadLocal, "\033[?1l\033>");

    const auto linuxConsole = profileFor(Terminfo::load("linux"), LocaleFacts::utf8Locale());
    EXPECT_EQ(linuxConsole.colors, 8);
    EXPECT_EQ(linuxConsole.foreground.at(12), "");  // bright colours come as bold

    const auto vt100 = profileFor(Terminfo::load("vt100"), LocaleFacts::asciiOnly());
    EXPECT_EQ(vt100.foreground.at(1), "");  // no colours at all
    EXPECT_EQ(vt100.entryRows, 24);
    EXPECT_EQ(vt100.entryColumns, 80);
}

// The line-drawing set is designated at the take-over (enacs) where a glyph
// may be drawn from it, or where the terminal may still heed a set another
// program left designated; screen says (U8) that it heeds none while it
// decodes UTF-8, so in UTF-8 it is given the keypad's strings alone.
TEST(ProfileTest, DesignatesTheLineDrawingSetOnlyWhereItServes) {
    const Terminfo screen = Terminfo::load("screen-256color");
    EXPECT_EQ(profileFor(screen, LocaleFacts::utf8Locale()).takeOver, "\033[?1h\033=");
    EXPECT_EQ(profileFor(screen, LocaleFacts::asciiOnly()).takeOver, "\033[?1h\033=\033(B\033)0");
    EXPECT_EQ(profileFor(Terminfo::load("vt100"), LocaleFacts::utf8Locale()).takeOver,
              "\033[?1h\033=\033(B\033)0");
}

// The tabs and their stops come from the entry (infocmp): xterm-256color
// ht ^I, cbt \E[Z, it#8; linux ht ^I, it#8 and no cbt; ansi ht \E[I (the
// tab as a sequence), cbt \E[Z, it#8; teleray ht ^I, it#8 but xt, its tabs
// overwrite what they pass; adm3a has neither. None is kept by the tty
// until the session says so.
struct TabsCase {
    const char* name;
    const char* terminal;
    std::string tab;
    std::string backTab;
    int tabWidth;
};

class ProfileTabs : public ::testing::TestWithParam<TabsCase> {};

TEST_P(ProfileTabs, ComeFromTheEntryWhereTheyMoveOnly) {
    const TabsCase& c = GetParam();
    const auto profile = profileFor(Terminfo::load(c.terminal), LocaleFacts::utf8Locale());
    EXPECT_EQ(profile.tab, c.tab);
    EXPECT_EQ(profile.backTab, c.backTab);
    EXPECT_EQ(profile.tabWidth, c.tabWidth);
    EXPECT_FALSE(profile.tabsKept);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ProfileTabs,
    ::testing::Values(TabsCase{"Xterm", "xterm-256color", "\t", "\033[Z", 8},
                      TabsCase{"LinuxNoBackTab", "linux", "\t", "", 8},
                      TabsCase{"AnsiTabSequence", "ansi", "\033[I", "\033[Z", 8},
                      TabsCase{"TelerayTabsOverwrite", "teleray", "", "", 0},
                      TabsCase{"Adm3aNoTabs", "adm3a", "", "", 0}),
    [](const ::testing::TestParamInfo<TabsCase>& param) { return std::string(param.param.name); });

// A move up takes the entry's reverse index where that is shorter and
// ECMA-48's (which moves up from any row but the top), never one that
// scrolls wherever the cursor is.
struct RowsUpCase {
    const char* name;
    const char* terminal;
    std::string oneUp;
    std::string twoUp;
};

class ProfileRowsUp : public ::testing::TestWithParam<RowsUpCase> {};

TEST_P(ProfileRowsUp, TakeTheShortestMoveUpThatKeepsTheColumn) {
    const RowsUpCase& c = GetParam();
    const auto profile = profileFor(Terminfo::load(c.terminal), LocaleFacts::utf8Locale());
    ASSERT_NE(profile.rowsUp.at(1), nullptr);
    ASSERT_NE(profile.rowsUp.at(2), nullptr);
    EXPECT_EQ(*profile.rowsUp.at(1), c.oneUp);
    EXPECT_EQ(*profile.rowsUp.at(2), c.twoUp);
}

// infocmp: xterm-256color and linux have cuu1 \E[A and ri \EM,
// screen-256color cuu1 \EM, vt100 cuu1 \E[A$<2> and ri \EM$<5> (no line
// speed: no padding), bterm ri \EM and no other move up, tek4105 cuu1
// \E[1A and ri \E[T.
INSTANTIATE_TEST_SUITE_P(
    Entries, ProfileRowsUp,
    ::testing::Values(RowsUpCase{"XtermReverseIndex", "xterm-256color", "\033M", "\033[2A"},
                      RowsUpCase{"LinuxReverseIndex", "linux", "\033M", "\033[2A"},
                      RowsUpCase{"ScreenItsOwnMoveUp", "screen-256color", "\033M", "\033[2A"},
                      RowsUpCase{"Vt100ReverseIndexUnpadded", "vt100", "\033M", "\033[2A"},
                      RowsUpCase{"ReverseIndexAlone", "bterm", "\033M", "\033M\033M"},
                      RowsUpCase{"NoReverseIndexThatScrolls", "tek4105", "\033[1A",
                                 "\033[1A\033[1A"}),
    [](const ::testing::TestParamInfo<RowsUpCase>& param) {
        return std::string(param.param.name);
    });

TEST(KeyBindingsTest, ComeFromTheEntryByName) {
    const auto bindings = console::keyBindingsFor(Terminfo::load("xterm-256color"));
    const auto keyFor = [&bindings](const std::string& sequence) {
        const auto it = std::find_if(bindings.begin(), bindings.end(),
                                     [&](const auto& b) { return b.sequence == sequence; });
        return it == bindings.end() ? std::string("(unbound)") : it->key;
    };
    EXPECT_EQ(keyFor("\033OP"), std::string("\0;", 2));         // F1
    EXPECT_EQ(keyFor("\033[1;5D"), std::string("\0s", 2));      // Ctrl+Left
    EXPECT_EQ(keyFor("\033[15;2~"), std::string("\0\x58", 2));  // Shift+F5
    EXPECT_EQ(keyFor("\033"), "(unbound)");
}

}  // namespace

namespace {

// A locale that writes the box-drawing characters two cells wide (GB18030
// does) gets the line-drawing set, as a locale without them does. The locale
// is compiled for the test with localedef, where the machine can.
TEST(LocaleGlyphs, WideCharactersFallBackToTheLineDrawingSet) {
    const auto place =
        std::filesystem::temp_directory_path() / ("lotto639_locale_" + std::to_string(::getpid()));
    std::filesystem::create_directories(place);
    const std::string compile = "localedef -i zh_CN -f GB18030 '" +
                                (place / "zh_CN.GB18030").string() + "' >/dev/null 2>&1";
    const bool compiled = std::system(compile.c_str()) == 0;
    ::setenv("LOCPATH", place.c_str(), 1);
    const bool set = compiled && std::setlocale(LC_ALL, "zh_CN.GB18030") != nullptr;
    if (set) {
        const LocaleFacts locale = LocaleFacts::current();
        EXPECT_EQ(locale.encode(U'\u2554'), "");
        const auto profile = profileFor(Terminfo::load("xterm-256color"), locale);
        EXPECT_EQ(profile.glyphs.at(0xC9).bytes, "l");
        EXPECT_TRUE(profile.glyphs.at(0xC9).alternate);
        // Its one-cell characters are still its own.
        EXPECT_EQ(locale.encode(U'A'), "A");
    }
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(place);
    if (!set) {
        GTEST_SKIP() << "the zh_CN.GB18030 locale cannot be made here";
    }
}

}  // namespace

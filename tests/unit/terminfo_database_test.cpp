// Every terminal description on this machine that can address the cursor,
// painting one whole cycle through the profile built from it: nothing of the
// entry's own notation (padding, parameters) reaches the terminal, and where
// libvterm can stand in for the terminal (ANSI-style cursor addressing),
// every cell shows the glyph of the program's screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "model/cp437.hpp"
#include "model/utf8.hpp"
#include "picker/lottery_program.hpp"
#include "recording_sink.hpp"
#include "render/screen_renderer.hpp"
#include "terminal_screen.hpp"
#include "terminfo/terminal_profile.hpp"
#include "terminfo/terminfo.hpp"

namespace {

using console::TextScreen;

// The folders ncurses reads descriptions from, one subfolder per first
// character of the name.
const std::vector<std::filesystem::path>& databaseFolders() {
    static const std::vector<std::filesystem::path> folders{"/etc/terminfo", "/lib/terminfo",
                                                            "/usr/share/terminfo"};
    return folders;
}

// The names of the entries whose first character is `initial`.
std::vector<std::string> entriesStartingWith(const std::string& initial) {
    std::set<std::string> names;
    for (const auto& folder : databaseFolders()) {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(folder / initial, error)) {
            names.insert(file.path().filename().string());
        }
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> initials() {
    std::set<std::string> found;
    for (const auto& folder : databaseFolders()) {
        std::error_code error;
        for (const auto& sub : std::filesystem::directory_iterator(folder, error)) {
            if (sub.is_directory()) {
                found.insert(sub.path().filename().string());
            }
        }
    }
    return {found.begin(), found.end()};
}

// One cycle and one turn of the prompt, as the program paints them.
std::string paintedCycle(const console::TerminalProfile& profile, TextScreen& screen) {
    testing_support::RecordingSink out;
    console::ScreenRenderer renderer(profile, out);
    renderer.resize(TextScreen::rows, TextScreen::columns);
    screen.setObserver(&renderer);
    const testing_support::FixedClock clock(testing_support::readingAt(2026, 12, 22, 15, 4, 5));
    testing_support::ScriptedKeyboard keyboard(std::deque<console::KeyText>{"y"});
    console::RandomSource random;
    picker::LotteryProgram program(screen, keyboard, clock, random, std::chrono::milliseconds{0});
    screen.clearScreen();
    program.paintCycle();
    program.awaitAnswer();
    screen.setObserver(nullptr);
    return out.bytes();
}

// The entry's notation for padding ("$<5>", "$<2*/>") and for parameters
// ("%p1"), where it reached the bytes sent. (Entries that address the cursor
// in binary send any byte, so looser marks such as "%d" do occur there.)
std::string notationIn(const std::string& bytes) {
    static const std::regex notation(R"(\$<[0-9]+(\.[0-9]+)?[*/]{0,2}>|%p[1-9])");
    std::smatch found;
    if (std::regex_search(bytes, found, notation)) {
        return "\"" + found.str() + "\" at byte " + std::to_string(found.position());
    }
    return {};
}

// Control sequences (ESC [, with at most a leading private marker among its
// parameters), other escape sequences of an escape and one final byte or a
// character set designation, and the two shifts: what libvterm reads as the
// ANSI terminals do.
bool ansiStyle(std::string_view bytes) {
    std::size_t i = 0;
    const auto at = [&bytes](std::size_t n) { return static_cast<unsigned char>(bytes[n]); };
    while (i < bytes.size()) {
        if (at(i) == 0x0E || at(i) == 0x0F) {
            ++i;
            continue;
        }
        if (at(i) != 0x1B || i + 1 >= bytes.size()) {
            return false;
        }
        if (bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            if (j < bytes.size() && at(j) >= 0x3C && at(j) <= 0x3F) {
                ++j;
            }
            while (j < bytes.size() && ((at(j) >= '0' && at(j) <= '9') || at(j) == ';')) {
                ++j;
            }
            if (j >= bytes.size() || at(j) < 0x40 || at(j) > 0x7E) {
                return false;
            }
            i = j + 1;
        } else if ((bytes[i + 1] == '(' || bytes[i + 1] == ')') && i + 2 < bytes.size()) {
            i += 3;
        } else if (at(i + 1) >= 0x30 && at(i + 1) <= 0x7E &&
                   std::string_view("P]X^_").find(bytes[i + 1]) == std::string_view::npos) {
            i += 2;  // not one that opens a control string
        } else {
            return false;
        }
    }
    return true;
}

// libvterm can stand in for the terminal: its cursor addressing is ANSI's
// and so is everything else the renderer sends.
bool libvtermStandsIn(const console::TerminalProfile& profile) {
    if (profile.cursorAddress(1, 1) != "\033[1;1H" ||
        profile.cursorAddress(5, 10) != "\033[5;10H") {
        return false;
    }
    // A repeat, or a column or row address, other than ECMA-48's means
    // something else to libvterm.
    if (profile.repeat && profile.repeat('x', 3) != "x\033[2b") {
        return false;
    }
    const std::string* column = profile.columnAddress.at(5);
    const std::string* row = profile.rowAddress.at(5);
    if ((column != nullptr && *column != "\033[5G") || (row != nullptr && *row != "\033[5d")) {
        return false;
    }
    const std::vector<const std::string*> sent{
        &profile.resetAttributes, &profile.clearScreen, &profile.bold,
        &profile.blink,           &profile.reverse,     &profile.hideCursor,
        &profile.showCursor,      &profile.takeOver,    &profile.home,
        &profile.clearToEndOfLine};
    if (!ansiStyle(profile.clearMargins) ||
        (profile.setMargins && !ansiStyle(profile.setMargins(8, 71)))) {
        return false;
    }
    // libvterm's tab stops are every 8 columns.
    if (profile.tabsKept && profile.tabWidth > 0 &&
        ((!profile.tab.empty() && profile.tab != "\t") || !ansiStyle(profile.backTab) ||
         profile.tabWidth != 8)) {
        return false;
    }
    const std::vector<const console::CountedCapability*> tables{
        &profile.columnAddress,    &profile.rowAddress,      &profile.forward,
        &profile.backward,         &profile.eraseCharacters, &profile.insertCharacters,
        &profile.deleteCharacters, &profile.rowsUp,          &profile.rowsDown};
    const auto ansi = [](const std::string* bytes) { return ansiStyle(*bytes); };
    const auto allAnsi = [](const console::CountedCapability* table) {
        for (int n = 1; n <= table->last(); ++n) {
            const std::string* bytes = table->at(n);
            if (bytes != nullptr && !ansiStyle(*bytes)) {
                return false;
            }
        }
        return true;
    };
    return std::all_of(sent.begin(), sent.end(), ansi) &&
           std::all_of(tables.begin(), tables.end(), allAnsi) &&
           std::all_of(profile.foreground.begin(), profile.foreground.end(), ansiStyle) &&
           std::all_of(profile.background.begin(), profile.background.end(), ansiStyle);
}

// The first cell whose glyph libvterm shows differently from the screen.
std::string firstGlyphMismatch(const std::string& bytes, const TextScreen& screen) {
    e2e::TerminalScreen terminal(TextScreen::rows, TextScreen::columns);
    terminal.feed(bytes);
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            const char32_t wanted = console::cp437ToUnicode(screen.cell(row, column).glyph);
            const char32_t shown = terminal.cell(row, column).glyph;
            if (shown != wanted && !(wanted == U' ' && shown == 0)) {
                return "cell " + std::to_string(row) + "," + std::to_string(column) + " shows " +
                       console::encodeUtf8(shown) + " where the screen has " +
                       console::encodeUtf8(wanted);
            }
        }
    }
    return {};
}

class TerminfoDatabase : public ::testing::TestWithParam<std::string> {};

TEST_P(TerminfoDatabase, EveryEntryPaintsACycleWithoutItsNotationAndShowsItsGlyphs) {
    int painted = 0;
    for (const std::string& name : entriesStartingWith(GetParam())) {
        SCOPED_TRACE("TERM=" + name);
        std::optional<console::Terminfo> entry;
        try {
            entry.emplace(console::Terminfo::load(name));
        } catch (const console::TerminfoUnavailable&) {
            continue;  // not readable by this ncurses (a broken or foreign file)
        }
        if (entry->string("cup").empty()) {
            continue;
        }
        entry->setOutputSpeed(15);  // B38400: padding sent as the entry asks
        for (const bool utf8 : {true, false}) {
            const auto locale =
                utf8 ? console::LocaleFacts::utf8Locale() : console::LocaleFacts::asciiOnly();
            for (const bool color : {true, false}) {
                // With tabs as motions too, where the tty sends them as they are.
                for (const bool tabs : {false, true}) {
                    auto profile = console::profileFor(*entry, locale, color);
                    profile.tabsKept = tabs;
                    const char* way = tabs ? ", tabs" : "";
                    TextScreen screen;
                    const std::string bytes = paintedCycle(profile, screen);
                    EXPECT_EQ(notationIn(bytes), "")
                        << (utf8 ? "UTF-8" : "ASCII") << (color ? ", colours" : ", no colours")
                        << way;
                    if (!utf8 || !libvtermStandsIn(profile)) {
                        continue;
                    }
                    EXPECT_EQ(firstGlyphMismatch(bytes, screen), "")
                        << (color ? "colours" : "no colours") << way;
                }
            }
        }
        ++painted;
    }
    RecordProperty("entries", painted);
}

INSTANTIATE_TEST_SUITE_P(ByInitial, TerminfoDatabase, ::testing::ValuesIn(initials()),
                         [](const ::testing::TestParamInfo<std::string>& initial) {
                             std::string name;
                             for (const char c : initial.param) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) != 0
                                             ? std::string(1, c)
                                             : "x" + std::to_string(static_cast<int>(c));
                             }
                             return name;
                         });

}  // namespace

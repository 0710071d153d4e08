// The screen in a locale without UTF-8: the box glyphs come through the
// terminal's alternate character set as its terminfo entry describes it, or
// as ASCII stand-ins where the entry has no form for them. Where the entry
// switches sets with SO and SI (screen, tmux, the Linux console), its enacs
// must have made the second set the line-drawing one first; the emulator,
// like screen and tmux, starts with ASCII in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ios>
#include <memory>
#include <string>

#include "check_assertions.hpp"
#include "console/text_screen.hpp"
#include "escaped_bytes.hpp"
#include "lotto_model.hpp"
#include "lotto_run.hpp"
#include "model/cp437.hpp"
#include "screen_checks.hpp"
#include "terminfo/terminfo.hpp"

namespace e2e {
namespace {

using testing_support::escapedBytes;

// The VT100 line-drawing letter that stands for each box glyph the program
// shows, and the ASCII stand-in for a terminal without that letter. The
// double lines have no form of their own there: they become single lines.
struct LineDrawingForm {
    char32_t boxGlyph;
    char letter;
    char standIn;
};

constexpr std::array<LineDrawingForm, 14> lineDrawingForms{{
    {U'╔', 'l', '+'},
    {U'╓', 'l', '+'},
    {U'╗', 'k', '+'},
    {U'╖', 'k', '+'},
    {U'╚', 'm', '+'},
    {U'╙', 'm', '+'},
    {U'╝', 'j', '+'},
    {U'╜', 'j', '+'},
    {U'╡', 'u', '+'},
    {U'╞', 't', '+'},
    {U'═', 'q', '-'},
    {U'║', 'x', '|'},
    {U'┼', 'n', '+'},
    {U'█', '0', ' '},  // (where there is no block: a space in its colour)
}};

// What the emulator shows for a byte written while its VT100 line-drawing
// set is selected. That set has no block: the block's letter '0', and the
// extra letters some entries use (rxvt's "E"), show as themselves.
char32_t shownInLineDrawingSet(char byte) {
    switch (byte) {
    case 'j':
        return U'┘';
    case 'k':
        return U'┐';
    case 'l':
        return U'┌';
    case 'm':
        return U'└';
    case 'n':
        return U'┼';
    case 'q':
        return U'─';
    case 't':
        return U'├';
    case 'u':
        return U'┤';
    case 'x':
        return U'│';
    default:
        return static_cast<unsigned char>(byte);
    }
}

// The terminal's alternate-set byte for a line-drawing letter: acsc pairs
// each letter with it. 0 when the entry lacks the letter.
char alternateByteOf(const std::string& acsc, char letter) {
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        if (acsc[i] == letter) {
            return acsc[i + 1];
        }
    }
    return 0;
}

struct AlternateSet {
    std::string acsc;
    std::string enter;  // smacs
    std::string exit;   // rmacs

    explicit AlternateSet(const console::Terminfo& entry)
        : acsc(entry.string("acsc")), enter(entry.string("smacs")), exit(entry.string("rmacs")) {}

    bool showsBlockAsSpace(std::uint8_t glyph) const {
        return console::cp437ToUnicode(glyph) == U'█' &&
               (enter.empty() || alternateByteOf(acsc, '0') == 0);
    }

    char32_t shownFor(char32_t glyph) const {
        const auto form =
            std::find_if(lineDrawingForms.begin(), lineDrawingForms.end(),
                         [glyph](const LineDrawingForm& f) { return f.boxGlyph == glyph; });
        if (form == lineDrawingForms.end()) {
            return glyph;
        }
        const char byte = enter.empty() ? char{0} : alternateByteOf(acsc, form->letter);
        return byte != 0 ? shownInLineDrawingSet(byte) : static_cast<char32_t>(form->standIn);
    }
};

// The model's screen with every box glyph replaced by what this terminal
// shows for it; colours and all other glyphs as they are.
std::unique_ptr<console::TextScreen> asShownOn(const console::TextScreen& model,
                                               const AlternateSet& set) {
    auto shown = std::make_unique<console::TextScreen>();
    for (int row = 1; row <= console::TextScreen::rows; ++row) {
        for (int column = 1; column <= console::TextScreen::columns; ++column) {
            const console::Cell& cell = model.cell(row, column);
            shown->moveCursor(row, column);
            if (set.showsBlockAsSpace(cell.glyph)) {
                // A space in the block's colour looks the same.
                shown->setColors(cell.foreground, cell.foreground % 8);
                shown->print(" ");
                continue;
            }
            const char32_t glyph = set.shownFor(console::cp437ToUnicode(cell.glyph));
            const auto byte = console::unicodeToCp437(glyph);
            if (!byte) {
                ADD_FAILURE() << "no code page 437 form for U+" << std::hex
                              << static_cast<unsigned>(glyph);
                continue;
            }
            shown->setColors(cell.foreground, cell.background);
            shown->print(std::string(1, static_cast<char>(*byte)));
        }
    }
    return shown;
}

// The first byte beyond ASCII in what the program wrote, with the bytes
// around it.
::testing::AssertionResult onlyAscii(const std::string& output) {
    const auto beyond = std::find_if(output.begin(), output.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (beyond == output.end()) {
        return ::testing::AssertionSuccess();
    }
    const auto at = static_cast<std::size_t>(beyond - output.begin());
    const auto from = at < 16 ? 0 : at - 16;
    return ::testing::AssertionFailure()
           << "byte " << at << " of " << output.size() << " is beyond ASCII: after \""
           << escapedBytes(output.substr(from, at - from)) << "\" comes \""
           << escapedBytes(output.substr(at, 16)) << "\"";
}

// A terminal left in its alternate set shows the shell's text as line
// drawing: the last switch into it must be followed by a switch back.
::testing::AssertionResult alternateSetLeft(const std::string& output, const AlternateSet& set) {
    if (set.enter.empty()) {
        return ::testing::AssertionSuccess();
    }
    const auto lastEnter = output.rfind(set.enter);
    if (lastEnter == std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    const auto lastExit = output.rfind(set.exit);
    if (set.exit.empty() || lastExit == std::string::npos || lastExit < lastEnter) {
        return ::testing::AssertionFailure() << "the alternate set entered at byte " << lastEnter
                                             << " of " << output.size() << " is never left";
    }
    return ::testing::AssertionSuccess();
}

std::string terminalTypeName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class LineDrawingOn : public ::testing::TestWithParam<std::string> {};

TEST_P(LineDrawingOn, BoxGlyphsShowThroughTheAlternateSetAndNoByteIsBeyondAscii) {
    LOTTO_E2E_REQUIRE_FROZEN_CLOCK();
    const std::string terminalType = GetParam();
    const AlternateSet set(console::Terminfo::load(terminalType));
    LottoModel model(frozenReading);
    const auto expected = asShownOn(model.nextCycle(), set);

    auto options = lottoOptions();
    options.set("TERM", terminalType).set("LANG", "C").set("LC_ALL", "C");
    PtySession session(freezeClock(options));
    ASSERT_TRUE(succeeded(
        session.waitFor(allOf({matchesModel(*expected, inPromptArea), promptTurning()}))));
    EXPECT_TRUE(onlyAscii(session.output()));

    session.send("n");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exitedWith(0));
    EXPECT_TRUE(succeeded(gridCleared()(session.screen())));
    EXPECT_TRUE(onlyAscii(session.output()));
    EXPECT_TRUE(alternateSetLeft(session.output(), set));
}

INSTANTIATE_TEST_SUITE_P(LineDrawing, LineDrawingOn,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color",
                                           "tmux-256color", "linux", "rxvt-unicode-256color"),
                         terminalTypeName);

}  // namespace
}  // namespace e2e

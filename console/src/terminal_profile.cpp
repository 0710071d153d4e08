/*
 * Turns a terminfo entry and the locale's encoder into ready-made strings, so that drawing needs
 * no further capability lookups. profileFor reads the entry's capabilities, expands the cursor and
 * colour patterns for each value in use, then settles one form for each of the 256 CP437 bytes.
 * LocaleFacts supplies the encoder for that last step, and its empty result is what sends a glyph
 * on to the line-drawing letters and then to ASCII.
 */
#include "terminal_profile.hpp"

#include <langinfo.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "console/text_screen.hpp"
#include "cp437.hpp"
#include "utf8.hpp"

namespace console {

namespace {

// Line-drawing letters of the VT100 set, for terminals that cannot show the
// box glyphs as characters.
char lineDrawingLetterOf(char32_t glyph) {
    // Double and mixed lines share the letter of their single-line form, since the VT100 set has
    // single lines only: 0x2554 and 0x250C both give 'l'. Zero means no letter, and both callers
    // test for it.
    switch (glyph) {
    case 0x2550:
    case 0x2500:
        return 'q';  // horizontal
    case 0x2551:
    case 0x2502:
        return 'x';  // vertical
    case 0x2554:
    case 0x2553:
    case 0x2552:
    case 0x250C:
        return 'l';
    case 0x2557:
    case 0x2556:
    case 0x2555:
    case 0x2510:
        return 'k';
    case 0x255A:
    case 0x2559:
    case 0x2558:
    case 0x2514:
        return 'm';
    case 0x255D:
    case 0x255C:
    case 0x255B:
    case 0x2518:
        return 'j';
    case 0x2561:
    case 0x2562:
    case 0x2563:
    case 0x2524:
        return 'u';
    case 0x255E:
    case 0x255F:
    case 0x2560:
    case 0x251C:
        return 't';
    case 0x2566:
    case 0x2564:
    case 0x2565:
    case 0x252C:
        return 'w';
    case 0x2569:
    case 0x2567:
    case 0x2568:
    case 0x2534:
        return 'v';
    case 0x256C:
    case 0x256B:
    case 0x256A:
    case 0x253C:
        return 'n';
    case 0x2588:
    case 0x2593:
        return '0';  // solid block
    case 0x2592:
    case 0x2591:
        return 'a';  // checkerboard
    default:
        return 0;
    }
}

// Plain ASCII for glyphs that have no better form on this terminal.
char asciiStandInOf(char32_t glyph) {
    // Corners, tees and crossings reach the default and become a plus sign: 0x2554 gives 'l', then
    // '+'.
    switch (lineDrawingLetterOf(glyph)) {
    case 'q':
        return '-';
    case 'x':
        return '|';
    case '0':
    case 'a':
        return '#';
    case 0:
        return '?';
    default:
        return '+';
    }
}

// An empty result means the locale cannot write the character; profileFor relies on that to try
// its other forms.
std::string encodeInCurrentLocale(char32_t character) {
    char bytes[MB_LEN_MAX];
    // A fresh state for each call, so that no shift state carries over from an earlier character.
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<std::size_t>(-1)) {
        return {};
    }
    return std::string(bytes, length);
}

}  // namespace

// Reads the process's locale, so setlocale must have run first; until then a program is in the "C"
// locale. The encoder also follows whatever locale is in force when it is called.
LocaleFacts LocaleFacts::current() {
    const char* codeset = nl_langinfo(CODESET);
    return {codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0, encodeInCurrentLocale};
}

LocaleFacts LocaleFacts::utf8Locale() {
    return {true, encodeUtf8};
}

LocaleFacts LocaleFacts::asciiOnly() {
    return {false, [](char32_t character) {
                return character < 0x80 ? std::string(1, static_cast<char>(character))
                                        : std::string{};
            }};
}

TerminalProfile profileFor(const Terminfo& entry, const LocaleFacts& locale) {
    TerminalProfile profile;
    profile.colors = entry.number("colors").value_or(0);
    profile.cursorAddress.reserve(TextScreen::cellCount);
    const std::string cup = entry.string("cup");
    // Row by row, counting from 0: the string for a cell sits at row * TextScreen::columns +
    // column, and a reader must index it the same way.
    for (int row = 0; row < TextScreen::rows; ++row) {
        for (int column = 0; column < TextScreen::columns; ++column) {
            profile.cursorAddress.push_back(Terminfo::expandPattern(cup, row, column));
        }
    }
    profile.resetAttributes = entry.string("sgr0");
    profile.clearScreen = entry.string("clear");
    const std::string setaf = entry.string("setaf");
    const std::string setab = entry.string("setab");
    // Rounded down to a palette size handled here: 256 colours give 16, 15 give 8, and 4 give
    // none.
    const int usable = profile.colors >= 16 ? 16 : (profile.colors >= 8 ? 8 : 0);
    for (int color = 0; color < usable; ++color) {
        profile.foreground[static_cast<std::size_t>(color)] = Terminfo::expandPattern(setaf, color);
    }
    // Backgrounds stop at 8 even where 16 foregrounds are usable.
    for (int color = 0; color < 8 && usable > 0; ++color) {
        profile.background[static_cast<std::size_t>(color)] = Terminfo::expandPattern(setab, color);
    }
    profile.bold = entry.string("bold");
    profile.blink = entry.string("blink");
    profile.hideCursor = entry.string("civis");
    profile.showCursor = entry.string("cnorm");
    profile.enterAlternateCharset = entry.string("smacs");
    profile.exitAlternateCharset = entry.string("rmacs");
    // With am but no xenl, the cursor wraps as soon as the last column is written, so filling the
    // bottom right cell scrolls the screen.
    profile.bottomRightScrolls = entry.flag("am") && !entry.flag("xenl");
    profile.takeOver = entry.string("smkx") + entry.string("enacs");
    profile.keypadLocal = entry.string("rmkx");
    const int lines = entry.number("lines").value_or(0);
    const int columns = entry.number("cols").value_or(0);
    profile.entryRows = lines > 0 ? lines : TextScreen::rows;
    profile.entryColumns = columns > 0 ? columns : TextScreen::columns;

    // acsc pairs a VT100 line-drawing letter with the byte this terminal
    // uses for it in its alternate set.
    const std::string acsc = entry.string("acsc");
    // Both are needed: the acsc bytes mean line drawing only after smacs has switched the set.
    const bool lineDrawing = !acsc.empty() && !profile.enterAlternateCharset.empty();
    const auto alternateByteOf = [&acsc](char letter) -> char {
        // Steps by pairs, so a letter is never matched against a replacement byte, and an odd last
        // byte is ignored.
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            if (acsc[i] == letter) {
                return acsc[i + 1];
            }
        }
        return 0;
    };
    // Byte 0xC9 is 0x2554: a UTF-8 locale encodes it directly; otherwise an acsc pair for 'l'
    // supplies the byte, and failing that it becomes '+'.
    for (int byte = 0; byte < 256; ++byte) {
        TerminalProfile::Glyph& glyph = profile.glyphs[static_cast<std::size_t>(byte)];
        const char32_t character = cp437ToUnicode(static_cast<std::uint8_t>(byte));
        if (character < 0x80) {
            glyph.bytes = std::string(1, static_cast<char>(character));
            continue;
        }
        glyph.bytes = locale.encode ? locale.encode(character) : std::string{};
        if (!glyph.bytes.empty()) {
            continue;
        }
        const char letter = lineDrawingLetterOf(character);
        const char alternate = lineDrawing && letter != 0 ? alternateByteOf(letter) : char{0};
        if (alternate != 0) {
            glyph.bytes = std::string(1, alternate);
            // Tells whoever prints the glyph that its byte needs the alternate set switched on.
            glyph.alternate = true;
        } else {
            glyph.bytes = std::string(1, asciiStandInOf(character));
        }
    }
    return profile;
}

}  // namespace console

#include "terminfo/terminal_profile.hpp"

#include <langinfo.h>
#include <wchar.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "console/text_screen.hpp"
#include "model/cp437.hpp"
#include "model/utf8.hpp"

namespace console {

namespace {

// Line-drawing letters of the VT100 set, for terminals that cannot show the
// box glyphs as characters.
char lineDrawingLetterOf(char32_t glyph) {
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

constexpr char32_t fullBlock = 0x2588;

// The bytes the current locale writes `character` as, when it takes one
// cell: a locale (GB18030, EUC-JP) may write the box-drawing characters as
// two cells wide, which would break the layout; those read as none.
std::string encodeInCurrentLocale(char32_t character) {
    if (::wcwidth(static_cast<wchar_t>(character)) != 1) {
        return {};
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<std::size_t>(-1)) {
        return {};
    }
    return std::string(bytes, length);
}

}  // namespace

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

namespace {

// The colour strings of an entry, by terminal colour number (ANSI order:
// black, red, green, yellow, blue, magenta, cyan, white). Entries without
// setaf/setab may have the older setf/setb, which count blue before red.
std::string colorString(const Terminfo& entry, const char* ansi, const char* older, int color) {
    const std::string ansiPattern = entry.string(ansi);
    if (!ansiPattern.empty()) {
        return entry.outputWith(ansiPattern, color);
    }
    const int swapped = (color & ~5) | ((color & 1) << 2) | ((color & 4) >> 2);
    return entry.outputWith(entry.string(older), swapped);
}

// The entry's reverse index (ri) where it moves the cursor up a row,
// keeping the column, from any row but the top: terminfo defines ri on the
// top row alone, where it scrolls, and some entries' ri scrolls wherever
// the cursor is or inserts a line. ECMA-48's reverse index does move up;
// it is recognised without its padding. Empty where ri is not known to.
std::string reverseIndexUp(const Terminfo& entry) {
    constexpr std::string_view ecma48ReverseIndex = "\033M";
    const std::string ri = entry.string("ri");
    Terminfo unpadded = entry;
    unpadded.setOutputSpeed(0);
    return unpadded.output(ri) == ecma48ReverseIndex ? entry.output(ri) : std::string{};
}

}  // namespace

TerminalProfile profileFor(const Terminfo& entry, const LocaleFacts& locale, bool useColor) {
    TerminalProfile profile;
    // Every string goes out as the output routine would send it, padding
    // included: nothing of the entry's own notation may reach the screen.
    const auto send = [&entry](const std::string& capability, int affectedLines = 1) {
        return entry.output(capability, affectedLines);
    };
    const auto sendCapability = [&](const char* name) { return send(entry.string(name)); };

    const int colors = entry.number("colors").value_or(0);
    const bool hasColorStrings =
        (!entry.string("setaf").empty() || !entry.string("setf").empty()) &&
        (!entry.string("setab").empty() || !entry.string("setb").empty());
    profile.colors = useColor && hasColorStrings && colors >= 8 ? colors : 0;
    profile.cursorAddress = [entry, cup = entry.string("cup")](int row, int column) {
        return entry.outputWith(cup, row - 1, column - 1);
    };
    profile.resetAttributes = sendCapability("sgr0");
    profile.clearScreen = send(entry.string("clear"), TextScreen::rows);
    const int usable = profile.colors >= 16 ? 16 : (profile.colors >= 8 ? 8 : 0);
    for (int color = 0; color < usable; ++color) {
        profile.foreground[static_cast<std::size_t>(color)] =
            colorString(entry, "setaf", "setf", color);
    }
    for (int color = 0; color < 8 && usable > 0; ++color) {
        profile.background[static_cast<std::size_t>(color)] =
            colorString(entry, "setab", "setb", color);
    }
    profile.bold = sendCapability("bold");
    profile.blink = sendCapability("blink");
    profile.reverse = sendCapability("rev");
    if (profile.reverse.empty()) {
        profile.reverse = sendCapability("smso");
    }
    profile.showCursor = sendCapability("cnorm");
    // A cursor hidden with no way to show it again stays hidden after the
    // run: without cnorm it is never hidden.
    profile.hideCursor = profile.showCursor.empty() ? std::string{} : sendCapability("civis");
    profile.enterAlternateCharset = sendCapability("smacs");
    profile.exitAlternateCharset = sendCapability("rmacs");
    profile.bottomRightScrolls = entry.flag("am") && !entry.flag("xenl");
    profile.wrapsAtOnce = profile.bottomRightScrolls;
    profile.keypadLocal = sendCapability("rmkx");
    profile.home = sendCapability("home");
    profile.carriageReturn = sendCapability("cr");
    profile.clearToEndOfLine = sendCapability("el");
    // Some entries reset the attributes as part of erasing the line
    // (ESC [ m ESC [ K): the renderer's idea of the pen would go wrong.
    if (profile.clearToEndOfLine.find('m') != std::string::npos) {
        profile.clearToEndOfLine.clear();
    }
    profile.clearToEndOfScreen = sendCapability("ed");
    if (profile.clearToEndOfScreen.find('m') != std::string::npos) {
        profile.clearToEndOfScreen.clear();
    }
    profile.eraseUsesBackground = entry.flag("bce");
    // A table of a counted capability for 1..80, with the one-step form
    // where that is shorter: `single`, or `otherStep` where shorter still.
    const auto counted = [&entry, &sendCapability](const char* name, const char* single,
                                                   bool motion, const std::string& otherStep = {}) {
        const std::string pattern = entry.string(name);
        std::string one = single != nullptr ? sendCapability(single) : std::string{};
        if (!otherStep.empty() && (one.empty() || otherStep.size() < one.size())) {
            one = otherStep;
        }
        if (pattern.empty() && one.empty()) {
            return CountedCapability{};
        }
        // A newline or tab in a motion would be changed by the tty's output
        // processing or a tab setting; such a one-step form is not used.
        const std::string step =
            motion && one.find_first_of("\n\t") != std::string::npos ? std::string{} : one;
        return CountedCapability(TextScreen::columns, [entry, pattern, step, motion](int n) {
            std::string bytes = pattern.empty() ? std::string{} : entry.outputWith(pattern, n);
            if (n == 1 && !step.empty() && (bytes.empty() || step.size() <= bytes.size())) {
                bytes = step;
            }
            // A few one-step motions where that is shorter (backspaces).
            const auto times = static_cast<std::size_t>(n);
            if (motion && n > 1 && !step.empty() &&
                (bytes.empty() || step.size() * times < bytes.size())) {
                bytes.clear();
                for (int i = 0; i < n; ++i) {
                    bytes += step;
                }
            }
            if (motion && bytes.find_first_of("\n\t") != std::string::npos) {
                bytes.clear();
            }
            return bytes;
        });
    };
    // The same for an address that counts from 0.
    const auto address = [&entry](const char* name, int last) {
        const std::string pattern = entry.string(name);
        if (pattern.empty()) {
            return CountedCapability{};
        }
        return CountedCapability(
            last, [entry, pattern](int n) { return entry.outputWith(pattern, n - 1); });
    };
    // A tab is a motion only to stops the entry says where they are; one
    // that the tty's newline processing would change is none.
    if (const int tabWidth = entry.number("it").value_or(0); tabWidth > 0 && !entry.flag("xt")) {
        const auto tabMotion = [&sendCapability](const char* name) {
            std::string bytes = sendCapability(name);
            return bytes.find('\n') == std::string::npos ? bytes : std::string{};
        };
        profile.tab = tabMotion("ht");
        profile.backTab = tabMotion("cbt");
        profile.tabWidth = profile.tab.empty() && profile.backTab.empty() ? 0 : tabWidth;
    }
    profile.columnAddress = address("hpa", TextScreen::columns);
    profile.rowAddress = address("vpa", TextScreen::rows);
    profile.forward = counted("cuf", "cuf1", true);
    profile.backward = counted("cub", "cub1", true);
    // The renderer moves up only to a row above the cursor's and from a
    // known column: a reverse index is never sent from the top row, nor
    // while the cursor waits to wrap.
    profile.rowsUp = counted("cuu", "cuu1", true, reverseIndexUp(entry));
    profile.rowsDown = counted("cud", "cud1", true);
    profile.eraseCharacters = counted("ech", nullptr, false);
    profile.insertCharacters = counted("ich", "ich1", false);
    profile.deleteCharacters = counted("dch", "dch1", false);
    // Only the two-sided form with its reset: a terminal left with margins
    // would bound the shell's editing and scrolling after the run.
    if (const std::string smglr = entry.string("smglr");
        !smglr.empty() && Terminfo::takesNumbersOnly(smglr) && !entry.string("mgc").empty()) {
        profile.setMargins = [entry, smglr](int left, int right) {
            return entry.outputWith(smglr, left - 1, right - 1);
        };
        profile.clearMargins = sendCapability("mgc");
        // Expanded once now: the library keeps what it learns of a pattern
        // on the heap, and the first turn, while the program waits, should
        // allocate nothing.
        (void)profile.setMargins(1, TextScreen::columns);
    }
    if (const std::string rep = entry.string("rep"); !rep.empty()) {
        profile.repeat = [entry, rep](char glyph, int count) {
            return entry.outputWith(rep, static_cast<unsigned char>(glyph), count);
        };
    }
    const int lines = entry.number("lines").value_or(0);
    const int columns = entry.number("cols").value_or(0);
    profile.entryRows = lines > 0 ? lines : TextScreen::rows;
    profile.entryColumns = columns > 0 ? columns : TextScreen::columns;

    // acsc pairs a VT100 line-drawing letter with the byte this terminal
    // uses for it in its alternate set.
    const std::string acsc = entry.string("acsc");
    const bool lineDrawing = !acsc.empty() && !profile.enterAlternateCharset.empty();
    const auto alternateByteOf = [&acsc](char letter) -> char {
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            if (acsc[i] == letter) {
                return acsc[i + 1];
            }
        }
        return 0;
    };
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
            glyph.alternate = true;
        } else if (character == fullBlock) {
            // A space in the block's colour looks the same.
            glyph.bytes = " ";
            glyph.solidBlock = true;
        } else {
            glyph.bytes = std::string(1, asciiStandInOf(character));
        }
    }
    // Designating the sets serves only a run that may draw from the
    // line-drawing set, or a terminal that might still show text from one
    // another program left designated. One that ignores the designations
    // while it decodes UTF-8 (U8) is given none where every glyph goes out
    // as UTF-8.
    const bool drawsFromTheSet = std::any_of(profile.glyphs.begin(), profile.glyphs.end(),
                                             [](const auto& glyph) { return glyph.alternate; });
    const bool setsUnheeded = locale.utf8 && entry.number("U8").value_or(0) > 0;
    profile.takeOver = sendCapability("smkx");
    if (drawsFromTheSet || !setsUnheeded) {
        profile.takeOver += sendCapability("enacs");
    }
    return profile;
}

}  // namespace console

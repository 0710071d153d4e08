#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "terminfo/terminfo.hpp"

namespace console {

// What the process locale says about characters beyond ASCII.
struct LocaleFacts {
    // Whether the terminal's characters travel UTF-8 encoded (and keys
    // arrive so).
    bool utf8 = false;
    // The bytes the locale writes a character as; empty when it has none.
    std::function<std::string(char32_t)> encode;

    // The locale the process runs in (set from the environment first).
    static LocaleFacts current();
    // A UTF-8 locale, and the C locale: ASCII only.
    static LocaleFacts utf8Locale();
    static LocaleFacts asciiOnly();
};

// A capability that takes a count or a place (1..last), expanded for a value
// when first asked for: a run uses a few dozen of them, not all. The room
// for every value is made at once, so that asking allocates nothing (the
// strings are short).
class CountedCapability {
public:
    CountedCapability() = default;
    CountedCapability(int last, std::function<std::string(int n)> make)
        : make_(std::move(make)),
          made_(static_cast<std::size_t>(last) + 1),
          known_(static_cast<std::size_t>(last) + 1, false) {}

    // The bytes for n; nullptr where there are none (the entry lacks the
    // capability, or n is out of its range).
    const std::string* at(int n) const {
        if (n < 1 || static_cast<std::size_t>(n) >= made_.size()) {
            return nullptr;
        }
        const auto i = static_cast<std::size_t>(n);
        if (!known_[i]) {
            made_[i] = make_(n);
            known_[i] = true;
        }
        return made_[i].empty() ? nullptr : &made_[i];
    }
    bool empty() const { return !make_; }
    int last() const { return static_cast<int>(made_.size()) - 1; }

private:
    std::function<std::string(int)> make_;
    mutable std::vector<std::string> made_;
    mutable std::vector<bool> known_;
};

// What the renderer needs to know of a terminal, already expanded from its
// terminfo entry so that painting needs no look-ups.
struct TerminalProfile {
    // 0: no colours; 8: bright foregrounds as bold; 16 or more: all 16.
    int colors = 8;
    // The bytes that move the cursor to a cell of the grid (1-based), made
    // when first asked for: a run addresses a few dozen cells, not all 2000.
    std::function<std::string(int row, int column)> cursorAddress;
    std::string resetAttributes;             // sgr0
    std::string clearScreen;                 // clear
    std::array<std::string, 16> foreground;  // by terminal colour number
    std::array<std::string, 8> background;
    std::string bold;
    std::string blink;
    std::string reverse;  // rev, or standout where the entry has no rev
    std::string hideCursor;
    std::string showCursor;
    std::string enterAlternateCharset;  // smacs
    std::string exitAlternateCharset;   // rmacs
    // Sent when the program takes the terminal: the keypad's application
    // strings (smkx) and, where sets are switched with SO/SI, the
    // line-drawing set designated (enacs), but not where the terminal
    // ignores designations in UTF-8 and every glyph goes out so.
    // keypadLocal (rmkx) undoes the first when it hands the terminal back.
    std::string takeOver;
    std::string keypadLocal;
    // Cursor motions and row edits, where the entry has them, by their
    // count or place (1..80, rows 1..25); empty where the entry lacks the
    // capability. The renderer takes whichever is shortest.
    std::string home;                    // home
    std::string carriageReturn;          // cr
    CountedCapability columnAddress;     // hpa: to column n
    CountedCapability rowAddress;        // vpa: to row n
    CountedCapability forward;           // cuf, or cuf1 repeated where shorter
    CountedCapability backward;          // cub, or cub1 repeated where shorter
    CountedCapability rowsUp;            // cuu, or cuu1 or ri for 1
    CountedCapability rowsDown;          // cud, or cud1 for 1
    CountedCapability eraseCharacters;   // ech
    CountedCapability insertCharacters;  // ich, or ich1 for 1
    CountedCapability deleteCharacters;  // dch, or dch1 for 1
    std::string clearToEndOfLine;        // el
    // Left and right margins (smglr, columns 1..80), which bound the
    // character edits on a terminal that keeps them, and their reset (mgc);
    // both empty where the entry lacks either.
    std::function<std::string(int left, int right)> setMargins;
    std::string clearMargins;
    std::string clearToEndOfScreen;  // ed
    // "\n" where the tty sends a newline as a carriage return and a line
    // feed (OPOST and ONLCR): the next row's start for two bytes. Empty
    // where it does not; the session sets it, the entry cannot tell.
    std::string newline;
    // A tab (ht) to the next stop and a back tab (cbt) to the one before,
    // the stops every tabWidth columns from the first (it): empty, and 0,
    // where the entry lacks them or its tabs overwrite what they pass (xt).
    std::string tab;
    std::string backTab;
    int tabWidth = 0;
    // Set where the tty sends a tab as it is, not as spaces (OPOST with
    // TAB3), which would overwrite the cells on the way: only then do the
    // tabs move the cursor. The session sets it, the entry cannot tell.
    bool tabsKept = false;
    // Erasing fills with the current background (bce); otherwise erased
    // cells show the terminal's own colours.
    bool eraseUsesBackground = false;
    // rep: a run of one ASCII glyph, `count` long; empty where the entry
    // has no repeat.
    std::function<std::string(char glyph, int count)> repeat;
    // The size the entry gives, for a tty that cannot tell its own.
    int entryRows = 25;
    int entryColumns = 80;
    // Set when writing the terminal's last cell could scroll it.
    bool bottomRightScrolls = false;
    // Set when writing a row's last column takes the cursor to the next row
    // at once, not with the next glyph.
    bool wrapsAtOnce = false;
    // How each code page 437 byte is sent; alternate marks a glyph from the
    // terminal's line-drawing set, solidBlock a full block sent as a space
    // in the block's colour (where the terminal cannot show the block).
    struct Glyph {
        std::string bytes;
        bool alternate = false;
        bool solidBlock = false;
    };
    std::array<Glyph, 256> glyphs;
};

// The profile of the terminal `entry` describes, in a locale with `locale`'s
// encoding. The glyphs come as the locale's characters where it has them,
// else from the terminal's line-drawing set, else as plain ASCII. Without
// useColor (the user asked for no colour) or where the entry has no
// colours, the profile has none (colors 0): the renderer then paints in
// reverse video and bold.
TerminalProfile profileFor(const Terminfo& entry, const LocaleFacts& locale, bool useColor = true);

}  // namespace console

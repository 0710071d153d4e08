#pragma once

#include <array>
#include <string>
#include <vector>

namespace bench {

// What each capability the floor may use costs on one terminal type, in
// bytes that reach the terminal, as its terminfo entry spells it (expanded,
// padding as the output routine sends it at no line speed; a newline counts
// as the carriage return and line feed the tty's output processing makes of
// it). `none` where the entry lacks it or where it cannot be used.
struct TerminalCaps {
    static constexpr int none = 1 << 20;
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    // Reads the entry; throws std::runtime_error when the type is unknown or
    // lacks cursor addressing or colours.
    // newlineStartsLine: the tty turns a newline into a carriage return and
    // line feed (OPOST and ONLCR, as the program leaves them and as a new
    // pseudo-terminal has them), so "\n" moves to the next row's start.
    explicit TerminalCaps(const std::string& terminalType, bool newlineStartsLine = true);

    std::string name;
    int colors = 8;                    // 8: bright foregrounds need bold
    bool eraseUsesBackground = false;  // bce
    bool autoMargins = false;          // am: writing past column 80 goes on below
    int tabWidth = 0;                  // it; 0: no tab stops to move by

    int cursorAddress(int row, int column) const {
        return cup[static_cast<std::size_t>(row - 1) * columns +
                   static_cast<std::size_t>(column - 1)];
    }
    // Tables by count or place n = 1..80; none where there is no way.
    int at(const std::vector<int>& table, int n) const {
        return n >= 1 && n <= columns ? table[static_cast<std::size_t>(n)] : none;
    }

    std::vector<int> cup;              // 2000 cells
    std::vector<int> columnAddress;    // hpa
    std::vector<int> rowAddress;       // vpa (1..25)
    std::vector<int> forward;          // cheapest of cuf n and cuf1 (n = 1)
    std::vector<int> backward;         // cheapest of cub n, cub1 and n backspaces
    std::vector<int> rowsUp;           // cheapest of cuu n, cuu1 and ri (n = 1), column kept
    std::vector<int> rowsDown;         // cheapest of cud n and a cud1 that keeps the column
    std::vector<int> eraseCharacters;  // ech
    std::vector<int> repeat;           // rep of one ASCII glyph n times
    // smglr for the margins left..right (1..80), where the entry has it
    // and mgc to reset them; none elsewhere.
    int margins(int left, int right) const {
        return marginTable[static_cast<std::size_t>(left) * (columns + 1) +
                           static_cast<std::size_t>(right)];
    }
    std::vector<int> marginTable;  // (columns + 1) squared
    int insertOne = none;          // cheapest of ich1 and ich 1
    int deleteOne = none;          // cheapest of dch1 and dch 1
    int home = none;
    int carriageReturn = none;
    int tab = none;
    int backTab = none;           // cbt
    int lineStart = none;         // to the next row's column 1: a newline, or nel
    int eraseToLineStart = none;  // el1
    int insertLine = none;        // cheapest of il1 and il 1
    int deleteLine = none;        // cheapest of dl1 and dl 1
    int enterGraphics = none;     // smacs
    // Glyphs (Unicode) the line-drawing set shows for one byte, by acsc.
    std::vector<char32_t> graphicGlyphs;
    int clearToEndOfLine = none;    // el
    int clearToEndOfScreen = none;  // ed
    int clearScreen = none;         // clear (homes the cursor)
    int resetAttributes = none;     // sgr0
    int originalPair = none;        // op
    int bold = none;
    std::array<int, 16> foreground{};  // setaf, by terminal colour number
    std::array<int, 8> background{};   // setab

    // The fewest bytes that leave the cursor in one row whatever row it
    // stood in: an address (cup, vpa, home, clear, margins), a move that
    // runs into the top or bottom, or a reset.
    int rowFromAnywhere = none;
    // The cheapest of rs1..rs3 and is1..is3, which may also set the pen.
    int resetTerminal = none;
    // The fewest bytes a string that makes cells other than by writing
    // them where they stand adds to a paint beyond the motions about it:
    // an erase (ech, el, el1, ed), a character inserted or deleted (ich,
    // dch, or insert mode, smir), and il or dl less the cheapest other way
    // to the row's start where they leave the cursor. Not clear and the
    // resets, which blank the whole screen (FloorPricer prices a span that
    // sends one by the cells it must write after), and not scrolling (ri,
    // a newline or a write past the last row, csr), which the path leaves
    // out.
    int otherMaking = none;
    int eraseLeast = none;   // ech with any count
    int insertLeast = none;  // ich1, ich
    int deleteLeast = none;  // dch1, dch
    int insertMode = none;   // smir
    int lineEditBeyondMotion = none;
    // Whether the entry has clear or a reset at all.
    bool clearsScreen = false;
};

}  // namespace bench

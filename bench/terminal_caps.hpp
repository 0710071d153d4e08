#pragma once

#include <array>
#include <string>
#include <vector>

namespace bench {

// What each capability the floor may use costs on one terminal type, in
// bytes, as its terminfo entry spells it (expanded, padding as the output
// routine sends it at no line speed). `none` where the entry lacks it or
// where it cannot be used.
struct TerminalCaps {
    static constexpr int none = 1 << 20;
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    // Reads the entry; throws std::runtime_error when the type is unknown or
    // lacks cursor addressing or colours.
    explicit TerminalCaps(const std::string& terminalType);

    std::string name;
    int colors = 8;                    // 8: bright foregrounds need bold
    bool eraseUsesBackground = false;  // bce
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
    std::vector<int> eraseCharacters;  // ech
    std::vector<int> repeat;           // rep of one ASCII glyph n times
    int insertOne = none;              // cheapest of ich1 and ich 1
    int deleteOne = none;              // cheapest of dch1 and dch 1
    int home = none;
    int carriageReturn = none;
    int tab = none;
    int clearToEndOfLine = none;    // el
    int clearToEndOfScreen = none;  // ed
    int clearScreen = none;         // clear (homes the cursor)
    int resetAttributes = none;     // sgr0
    int originalPair = none;        // op
    int bold = none;
    std::array<int, 16> foreground{};  // setaf, by terminal colour number
    std::array<int, 8> background{};   // setab
};

}  // namespace bench

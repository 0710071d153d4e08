#pragma once

#include <string>

#include "terminal_profile.hpp"

namespace bench {

// The strings a terminal type needs to show a cell: where to go, which
// colours, as its terminfo entry spells them.
class TerminalCosts {
public:
    // Reads the entry; throws std::runtime_error when the type is unknown or
    // lacks cursor addressing or 16 colours.
    explicit TerminalCosts(const std::string& terminalType);

    // cup for a cell of the 80x25 grid (1-based).
    std::string cursorAddress(int row, int column) const;
    // setaf / setab for a colour of the PC text palette.
    const std::string& foreground(int paletteColor) const;
    const std::string& background(int paletteColor) const;

private:
    console::TerminalProfile profile_;
};

}  // namespace bench

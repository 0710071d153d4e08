#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/text_screen.hpp"
#include "terminfo/terminal_profile.hpp"

namespace console {

// Chooses the bytes that move the terminal's cursor: whichever of the cursor
// address and the shorter motions the profile has (home, column or row
// address, relative moves, carriage return, a newline to the next row's
// start), alone or a move up or down followed by one along the row, sends
// least.
class CursorMotion {
public:
    // Where the terminal's cursor stands, 1-based; -1: not known.
    struct Place {
        int row = -1;
        int column = -1;
    };

    // The profile must outlive this.
    explicit CursorMotion(const TerminalProfile& profile) : profile_(profile) {}

    // Appends the shortest way from `at` to the cell, and sets `at` to it.
    void moveTo(std::string& out, int row, int column, Place& at) const;
    // The cursor address of a cell, valid until the next one is made.
    const std::string& cursorAddress(int row, int column) const;
    std::size_t cursorAddressLength(int row, int column) const;

private:
    // The bytes that reach the terminal for one of the profile's strings.
    std::size_t costOf(const std::string& bytes) const;

    const TerminalProfile& profile_;
    // The lengths of the cursor addresses worked out so far, by cell, one
    // more than the length (0: not yet): the cheapest move is chosen by
    // length, and the address itself is made again when it is the one sent.
    // A table of the addresses would hold 64 KiB for a few dozen used.
    mutable std::array<std::uint16_t, TextScreen::cellCount> addressLengths_{};
    mutable std::string address_;  // the address made last
};

}  // namespace console

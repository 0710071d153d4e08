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
    // What that way comes to on the line, without making it.
    std::size_t moveLength(int row, int column, const Place& at) const;
    // The cursor address of a cell, valid until the next one is made.
    const std::string& cursorAddress(int row, int column) const;
    std::size_t cursorAddressLength(int row, int column) const;

private:
    // A way to a cell: the cursor address, or up to three strings sent one
    // after another (nullptr: none); and its length on the line.
    struct Way {
        bool address = true;
        std::array<const std::string*, 3> parts{};
        std::size_t cost = 0;
    };
    Way cheapestWay(int row, int column, const Place& at) const;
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

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "console/text_screen.hpp"
#include "terminfo/terminal_profile.hpp"

namespace console {

// Chooses the bytes that move the terminal's cursor: whichever of the cursor
// address and the shorter motions the profile has (home, column or row
// address, relative moves, tabs, carriage return, a newline to the next
// row's start), alone or a move up or down followed by one along the row,
// sends least.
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
    std::size_t moveLength(int row, int column, const Place& at) const {
        return lengthFrom(target(row, column), at);
    }
    // A cell to move to, with the lengths of the ways to it that do not
    // depend on where the cursor stands, for pricing many moves to it.
    struct Target {
        int row = 1;
        int column = 1;
        std::size_t address = 0;        // its cursor address
        std::size_t home = 0;           // home, where it is the first cell
        std::size_t columnAddress = 0;  // its column's address
        std::size_t fromRowStart = 0;   // a carriage return and a move right or tabs
        std::size_t rowAddress = 0;     // its row's address
    };
    Target target(int row, int column) const;
    std::size_t lengthFrom(const Target& target, const Place& at) const;
    // The way back to column `left` of the cursor's row from anywhere on it
    // right of `left`, the same whether or not the terminal holds a left
    // margin there: a carriage return goes to the margin, or to column 1
    // where margins are not kept, and from either the first tab reaches the
    // same stop, from which backspaces come back. Its length, 0 where there
    // is none.
    std::size_t toLeftMarginLength(int left) const;
    void appendToLeftMargin(std::string& out, int left) const;
    // The profile's tabs changed: the lengths along a row priced with them
    // are priced again.
    void forgetLengthsAlongRows() { relativeLengths_.fill(0); }
    // The cursor address of a cell, valid until the next one is made.
    const std::string& cursorAddress(int row, int column) const;
    std::size_t cursorAddressLength(int row, int column) const;

private:
    // The first part of a way, which brings the cursor to the row, and the
    // second, along it; a cursor address is neither.
    enum class ToRow : std::uint8_t { stay, home, rowAddress, rowsUp, rowsDown, newline };
    // relative: a move right or left, or tabs and such a move, from the
    // known column.
    enum class AlongRow : std::uint8_t {
        stay,
        columnAddress,
        relative,
        carriageReturn,
        carriageReturnRelative
    };
    struct Way {
        bool address = true;
        ToRow toRow = ToRow::stay;
        AlongRow along = AlongRow::stay;
        std::size_t cost = 0;
    };
    Way wayFrom(const Target& target, const Place& at) const;

    // Tabs (back tabs where negative) to a stop, then `rest` cells right
    // (left where negative).
    struct TabWay {
        std::size_t cost;
        int tabs = 0;
        int rest = 0;
    };
    TabWay tabWay(int from, int to) const;
    // The cheapest way from column `from` to `to` of the relative moves and
    // tabs, and the way itself. With tabs it is priced once for each pair
    // of columns: the planner asks for the same pairs very many times.
    std::size_t relativeLength(int from, int to) const {
        if (!profile_.tabsKept || profile_.tabWidth <= 0) {
            return plainLength(from, to);
        }
        // Past the grid, on a wider window.
        if (from > TextScreen::columns) {
            return std::min(plainLength(from, to), tabWay(from, to).cost);
        }
        std::uint8_t& known =
            relativeLengths_[static_cast<std::size_t>(from - 1) * TextScreen::columns +
                             static_cast<std::size_t>(to - 1)];
        if (known == 0) {
            known = knownRelativeLength(from, to);
        }
        return known == notTabled ? std::min(plainLength(from, to), tabWay(from, to).cost)
                                  : known - 1U;
    }
    std::size_t plainLength(int from, int to) const {
        return to > from ? lengthOf(profile_.forward, forward_, to - from)
                         : lengthOf(profile_.backward, backward_, from - to);
    }
    std::uint8_t knownRelativeLength(int from, int to) const;
    void appendRelative(std::string& out, int from, int to) const;

    // The lengths of a counted capability's strings by count or place, two
    // more than the length (0: not asked yet, 1: none), so that the cheapest
    // way is found without looking at a string; a string is made when its
    // length is first asked for, as the profile makes it.
    template <std::size_t size>
    struct Lengths {
        std::array<std::uint16_t, size> known{};
    };
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max() / 4;
    template <std::size_t size>
    std::size_t lengthOf(const CountedCapability& capability, Lengths<size>& lengths, int n) const {
        if (n < 1 || static_cast<std::size_t>(n) >= size) {
            return lengthOutsideTables(capability, n);
        }
        std::uint16_t& known = lengths.known[static_cast<std::size_t>(n)];
        if (known == 0) {
            known = knownLength(capability, n);
        }
        return known == 1 ? none : known - 2U;
    }
    static std::size_t lengthOutsideTables(const CountedCapability& capability, int n);
    static std::uint16_t knownLength(const CountedCapability& capability, int n);

    const TerminalProfile& profile_;
    // The lengths of the cursor addresses worked out so far, by cell, one
    // more than the length (0: not yet): the cheapest move is chosen by
    // length, and the address itself is made again when it is the one sent.
    // A table of the addresses would hold 64 KiB for a few dozen used.
    mutable std::array<std::uint16_t, TextScreen::cellCount> addressLengths_{};
    mutable Lengths<TextScreen::columns + 1> columnAddresses_;
    mutable Lengths<TextScreen::rows + 1> rowAddresses_;
    mutable Lengths<TextScreen::columns + 1> forward_;
    mutable Lengths<TextScreen::columns + 1> backward_;
    mutable Lengths<TextScreen::rows + 1> rowsUp_;
    mutable Lengths<TextScreen::rows + 1> rowsDown_;
    // By column pair (from, to), one more than the length along the row
    // (0: not yet; notTabled: none, or too long for a byte).
    static constexpr std::uint8_t notTabled = 0xFF;
    mutable std::array<std::uint8_t,
                       static_cast<std::size_t>(TextScreen::columns) * TextScreen::columns>
        relativeLengths_{};
    mutable std::string address_;  // the address made last
};

}  // namespace console

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "floor_screen.hpp"
#include "terminal_caps.hpp"

namespace bench {

// The floor: a lower bound of the bytes that turn what the terminal shows
// into the next screen, span by span (a span is what a program sends
// between two waits), whatever order the cells are painted in.
// BENCHMARKS.md says what it counts and why no program can send less.
//
// The bytes of a span are priced in parts that no byte belongs to twice:
// the pen (each colour a changed cell needs, set at least once), and for
// each changed row its cells (written, repeated, erased, or the row turned
// by a character deleted within margins, or the whole row moved) with the
// motion into each stretch of them, priced from the cheapest place the
// cursor can stand before it: the end of some other stretch of the span, or
// where the last span may have left it.
class FloorPricer {
public:
    explicit FloorPricer(const TerminalCaps& caps);

    // The floor of the span that shows `next`; the terminal then shows it.
    long price(const FloorScreen& next);

    // A place the cursor can stand at: column 81 waits to wrap after 80.
    struct Place {
        int row = 0;
        int column = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };
    // A place a span may end at, and what ending there costs beyond the
    // span's floor (its row painted a dearer way).
    struct Spot {
        int column = 0;
        long extra = 0;
    };

private:
    using Row = std::array<FloorCell, TerminalCaps::columns>;

    // endingInErase, where given, takes the least cost that leaves an
    // erase open to the row's end.
    long rowCost(int row, const FloorCell* shown, const FloorCell* wanted, bool erased,
                 long* endingInErase = nullptr) const;
    long plainRow(int row, const FloorCell* shown, const FloorCell* wanted,
                  long* endingInErase = nullptr) const;
    long shiftedRow(int row, const FloorCell* shown, const FloorCell* wanted) const;
    long movedRow(int row, const FloorCell* wanted) const;
    void collectPlaces(int row, const FloorCell* shown, const FloorCell* wanted,
                       std::vector<Spot>& list) const;
    void addPlace(std::vector<Spot>& list, int column, long extra) const;
    long landing(int row, int column, int excludedFrom, int excludedTo,
                 bool fromLastSpan = true) const;
    long motion(const Place& from, const Place& to) const;
    long across(int from, int column) const;
    long acrossOnce(int from, int column) const;
    long tabsFrom(int start, int column) const;
    long glyphBytes(const FloorCell& cell) const;
    long through(const FloorCell* wanted, int from, int to) const;
    long penFloor(const FloorScreen& next);

    const TerminalCaps& caps_;
    FloorScreen shown_;
    bool known_ = false;  // whether anything was sent yet
    // Where stretches of this span and the last may end, by row (0: none).
    std::array<std::vector<Spot>, TerminalCaps::rows + 1> places_;
    std::array<std::vector<Spot>, TerminalCaps::rows + 1> lastPlaces_;
    std::array<std::vector<Spot>, TerminalCaps::rows + 1> lastPlacesNext_;
    mutable std::vector<long> landings_;
    mutable std::vector<long> landingsWithinSpan_;
    std::vector<long> acrossTable_;
    std::vector<int> erasedIn_;  // backgrounds an erase may leave in this span
    // The colours the pen may hold when a span starts.
    std::array<bool, 17> foregroundMayBe{};
    std::array<bool, 9> backgroundMayBe{};
    bool boldMayBe = false;
    bool graphicsMayBe = false;
    // Whether an earlier span may have set margins for a turn, and whether
    // this one may turn a row.
    bool marginsMayBe_ = false;
    mutable bool turnable_ = false;
    long firstMotion_ = 0;
};

}  // namespace bench

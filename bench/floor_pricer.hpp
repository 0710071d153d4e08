#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "floor_path.hpp"
#include "floor_pen.hpp"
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
// where the last span may have left it. A second, joint price adds to each
// such entry the pen strings between, from the pen its place was left in
// to the pen it needs; the floor is the larger of the two. Where few rows
// change, the joint price is raised by prices on places that no paint can
// leave twice. A third price asks the paint to be one path through the
// cells that must be written where they stand (FloorPath).
class FloorPricer {
public:
    // Without `placesLeftOnce`, entries may share a place as in the joint
    // price alone (to compare against).
    explicit FloorPricer(const TerminalCaps& caps, bool placesLeftOnce = true);
    // With the paths' motions and bounds kept in `path`, to share with
    // other pricers of its terminal type.
    explicit FloorPricer(FloorPath& path, bool placesLeftOnce = true);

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
    // `pen` indexes the span's pens: what the cursor's last write there
    // left the pen as.
    struct Spot {
        int column = 0;
        long extra = 0;
        int pen = 0;
        // Added to every entry from here, to be paid back once: raised
        // where several entries would leave the place at once.
        long price = 0;
    };

private:
    using Row = std::array<FloorCell, TerminalCaps::columns>;

    void setUp();

    // endingInErase, where given, takes the least cost that leaves an
    // erase open to the row's end.
    long rowCost(int row, const FloorCell* shown, const FloorCell* wanted, bool erased,
                 long* endingInErase = nullptr) const;
    long plainRow(int row, const FloorCell* shown, const FloorCell* wanted,
                  long* endingInErase = nullptr) const;
    // onlyWhether: 0 where the row can be turned at all, without its price.
    long shiftedRow(int row, const FloorCell* shown, const FloorCell* wanted,
                    bool onlyWhether = false) const;
    long movedRow(int row, const FloorCell* wanted) const;
    // The cells of `next` that only a write where they stand can make; all:
    // every cell that differs.
    std::vector<FloorPath::Cell> pathCells(const FloorScreen& next, bool all = false) const;
    // cells: the path's, pathCells(next).
    long writtenOrMadeOtherwise(const FloorScreen& next, const std::vector<FloorPath::Cell>& cells,
                                long path, long floor, std::vector<long>& ends) const;
    long madeByOne(const FloorScreen& next, const std::vector<FloorPath::Cell>& cells) const;
    bool erasable(const FloorCell& cell) const;
    long pathFromLastSpan(const std::vector<FloorPath::Cell>& cells, std::vector<long>& ends,
                          long below) const;
    long otherWays(int row, const FloorCell* shown, const FloorCell* wanted) const;
    void collectPlaces(int row, const FloorCell* shown, const FloorCell* wanted,
                       std::vector<Spot>& list) const;
    void addPlace(std::vector<Spot>& list, int column, long extra, int pen = anyPen) const;
    long landing(int row, int column, int excludedFrom, int excludedTo, bool fromLastSpan = true,
                 int pen = anyPen) const;
    const long* nearestTo(int row, int column) const;
    // Every way into (row, column) in a pen that serves `pen`, as
    // reach(cost, the pen then held); as landing().
    template <typename Reach>
    void reachFrom(int row, int column, int excludedFrom, int excludedTo, bool fromLastSpan,
                   int pen, Reach reach) const {
        const std::size_t count = pens_.size();
        const long* nearest = nearestTo(row, column);
        for (std::size_t q = 0; q < count; ++q) {
            if (q != startPen && nearest[q] < none) {
                const int from = static_cast<int>(q);
                reach(nearest[q] + change(from, pen), combined(from, pen));
            }
        }
        const long fromLast = joint_ ? nearest[count] : nearest[count + 1];
        if (fromLastSpan && lastAllowed_ && fromLast < none) {
            reach(fromLast + change(startPen, pen), combined(anyPen, pen));
        }
        for (const Spot& spot : places_[static_cast<std::size_t>(row)]) {
            if (spot.column < excludedFrom || spot.column > excludedTo) {
                const long motion = across(spot.column, column);
                if (motion < none) {
                    reach(motion + spot.price + change(spot.pen, pen), combined(spot.pen, pen));
                }
            }
        }
    }
    static constexpr long none = TerminalCaps::none;
    long motion(const Place& from, const Place& to) const;
    long across(int from, int column) const;
    long acrossOnce(int from, int column) const;
    long tabsFrom(int start, int column) const;
    long glyphBytes(const FloorCell& cell) const;
    long through(const FloorCell* wanted, int from, int to) const;
    long penFloor(const FloorScreen& next);
    long rowsFloor(const FloorScreen& next, const std::array<FloorScreen, 9>& blanks) const;
    // The joint price with each place left at most once, from prices on
    // the places; at least `joint`.
    long placesLeftOnce(const FloorScreen& next, const std::array<FloorScreen, 9>& blanks,
                        long joint);
    // Whether a place's price may be raised: one write alone leaves it.
    bool priceable(const Spot& spot) const;
    // How many stretches of `next` come cheapest from each place, by row
    // and index in places_ (row 0: where the last span ended).
    void countUses(const FloorScreen& next, const std::array<FloorScreen, 9>& blanks,
                   std::array<std::vector<int>, TerminalCaps::rows + 1>& uses) const;
    // The span's pens, and what turning one into another costs.
    void listPens(const FloorScreen& next);
    int penIndexOf(const FloorPen& pen) const;
    long change(int from, int to) const {
        return joint_ ? changes_[static_cast<std::size_t>(from) * pens_.size() +
                                 static_cast<std::size_t>(to)]
                      : 0;
    }
    void resetLandings() const;
    long mostSavedFromLastSpan() const;
    // The pen held after one that serves `to` was made from `from`.
    int combined(int from, int to) const {
        return combined_[static_cast<std::size_t>(from) * pens_.size() +
                         static_cast<std::size_t>(to)];
    }

    // Pens 0 and 1: one that serves every cell, and the one the span
    // starts with (any an earlier span may have left).
    static constexpr int anyPen = 0;
    static constexpr int startPen = 1;

    std::unique_ptr<FloorPath> ownPath_;
    FloorPath& path_;
    const TerminalCaps& caps_;
    FloorScreen shown_;
    bool known_ = false;  // whether anything was sent yet
    // Where stretches of this span and the last may end, by row (0: none).
    std::array<std::vector<Spot>, TerminalCaps::rows + 1> places_;
    std::array<std::vector<Spot>, TerminalCaps::rows + 1> lastPlaces_;
    std::array<std::vector<Spot>, TerminalCaps::rows + 1> lastPlacesNext_;
    // The last span's path cells, each with what the spans so far cost at
    // least beyond their floors where it is the last written (empty: none,
    // and the next path's first entry is free).
    struct LastWrite {
        FloorPath::Cell cell;
        long extra = 0;
    };
    std::vector<LastWrite> lastPath_;
    bool placesLeftOnce_ = true;
    long startPrice_ = 0;  // on every entry from where the last span ended
    mutable std::vector<long> landings_;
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
    // Whether entries are priced with the pen strings before them, and
    // whether any may come from where the last span ended.
    mutable bool joint_ = false;
    mutable bool lastAllowed_ = true;
    std::vector<FloorPen> pens_;
    std::array<int, std::size_t{18} * 10> penIndex_{};
    std::vector<long> changes_;
    std::vector<int> erasePens_;  // by erasedIn_
    std::vector<int> combined_;
    mutable std::vector<long> nearest_;
    mutable std::vector<long> rowStates_;
    mutable std::array<long, TerminalCaps::rows + 1> otherWays_{};
    int changedRows_ = 0;
    static constexpr int fewRows = 3;
    mutable std::vector<long> openedStates_;
};

}  // namespace bench

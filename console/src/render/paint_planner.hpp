#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace console {

// A stretch of one row to paint, columns first..last, in one pen: an index
// into the caller's pens, which rank gives an order of.
struct PaintStretch {
    int row = 0;
    int first = 0;
    int last = 0;
    int pen = 0;
    // Its place among the planner's stretches, which the planner gives it.
    std::size_t id = 0;
};

// What taking a stretch next costs from where the paint stands, in bytes
// (the motion to it and the change of pen), and the paint standing after
// it once it is taken; and what ending the paint after a stretch costs.
class StretchCosts {
public:
    virtual ~StretchCosts() = default;
    virtual std::size_t stepCost(const PaintStretch& next) const = 0;
    virtual void take(const PaintStretch& next) = 0;
    // What going from the end of one stretch, in its pen, to the next costs.
    virtual std::size_t between(const PaintStretch& from, const PaintStretch& to) const = 0;
    // What going from the end of the last stretch to where the next paint
    // is expected to begin costs: nothing where none is expected.
    virtual std::size_t toEnd(const PaintStretch& /*last*/) const { return 0; }
};

// Puts the stretches of a large paint in an order that sends less than row
// by row in reading order, which changes pen at every change of colour:
// each pen's stretches together, or each next stretch the cheapest to go
// on with. The costs an improvement asks for are asked once after clear(),
// each two stretches' kept in a table. Holds its room, so that planning
// allocates nothing once warm.
class PaintPlanner {
public:
    void clear();
    void add(PaintStretch stretch) {
        stretch.id = stretches_.size();
        stretches_.push_back(stretch);
    }
    const std::vector<PaintStretch>& stretches() const { return stretches_; }

    // Reading order within each pen, the pens by rank (rank[pen]).
    const std::vector<PaintStretch>& byPen(const std::vector<int>& rank);
    // From the start, each time the stretch that costs least to take next
    // (the first in reading order of those that cost the same).
    const std::vector<PaintStretch>& cheapestNext(StretchCosts& costs);
    // The order last made, each stretch or run of a few that follow one
    // another moved, one at a time, to the place where by `costs` it costs
    // least (from the start as `costs` stands), and runs reversed where
    // that costs less, until no move saves more.
    const std::vector<PaintStretch>& improved(const StretchCosts& costs);
    // What an order of the stretches costs by `costs`, from the start as
    // `costs` stands: the sum of what each costs after the one before it,
    // and the end after the last.
    std::size_t cost(const std::vector<PaintStretch>& order, const StretchCosts& costs);

    // Orders of more stretches than this are not improved and their costs
    // are not kept: the table holds each two.
    static constexpr std::size_t mostImproved = 128;
    // An improvement moves runs of up to this many stretches together: a
    // corner ornament's three rows, or a stretch of a box's side, move as one.
    static constexpr std::size_t longestChain = 4;
    // And reverses runs of up to this many: enough for a walk up a box's
    // side and back; searching longer ones costs more than they save.
    static constexpr std::size_t longestReversed = 18;

private:
    // The costs between each two stretches by id, and from the start and
    // to the end: row n stands for the start, column n for the end.
    void knowCosts(const StretchCosts& costs);
    std::size_t step(std::size_t from, std::size_t to) const {
        return costs_[from * (stretches_.size() + 1) + to];
    }
    // One pass of improvements over sequence_, each saying whether it
    // changed the order.
    bool moveRuns();
    bool reverseSegments();

    std::vector<PaintStretch> stretches_;
    std::vector<PaintStretch> order_;
    std::vector<bool> taken_;
    bool costsKnown_ = false;
    std::vector<std::uint16_t> costs_;   // [from][to], by id
    std::vector<std::size_t> sequence_;  // ids, improved
    // What reversing a run that starts, or ends, at each place of
    // sequence_ saves there.
    std::vector<long> opening_;
    std::vector<long> closing_;
};

}  // namespace console

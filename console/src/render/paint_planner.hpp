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
// it once it is taken.
class StretchCosts {
public:
    virtual ~StretchCosts() = default;
    virtual std::size_t stepCost(const PaintStretch& next) const = 0;
    virtual void take(const PaintStretch& next) = 0;
    // What going from the end of one stretch, in its pen, to the next costs.
    virtual std::size_t between(const PaintStretch& from, const PaintStretch& to) const = 0;
};

// Puts the stretches of a large paint in an order that sends less than row
// by row in reading order, which changes pen at every change of colour:
// each pen's stretches together, or each next stretch the cheapest to go
// on with. Holds its room, so that planning allocates nothing once warm.
class PaintPlanner {
public:
    PaintPlanner();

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
    // The order last made, each stretch moved, one at a time, to the place
    // where by `costs` it costs least (from the start as `costs` stands),
    // until no move saves more. The costs are asked for once after clear().
    const std::vector<PaintStretch>& improved(const StretchCosts& costs);

    // Orders of more stretches than this are not improved: the costs
    // between each two are kept.
    static constexpr std::size_t mostImproved = 128;

private:
    std::size_t cost(std::size_t from, std::size_t to) const {
        return costs_[from * stretches_.size() + to];
    }

    std::vector<PaintStretch> stretches_;
    std::vector<PaintStretch> order_;
    std::vector<bool> taken_;
    bool costsKnown_ = false;
    std::vector<std::size_t> fromStart_;  // by id
    std::vector<std::uint16_t> costs_;    // [from][to], by id
    std::vector<std::size_t> sequence_;   // places in order_, improved
    std::vector<PaintStretch> moved_;
};

}  // namespace console

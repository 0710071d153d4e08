#pragma once

#include <cstddef>
#include <vector>

namespace console {

// A stretch of one row to paint, columns first..last, in one pen: an index
// into the caller's pens, which rank gives an order of.
struct PaintStretch {
    int row = 0;
    int first = 0;
    int last = 0;
    int pen = 0;
};

// What taking a stretch next costs from where the paint stands, in bytes
// (the motion to it and the change of pen), and the paint standing after
// it once it is taken.
class StretchCosts {
public:
    virtual ~StretchCosts() = default;
    virtual std::size_t stepCost(const PaintStretch& next) const = 0;
    virtual void take(const PaintStretch& next) = 0;
};

// Puts the stretches of a large paint in an order that sends less than row
// by row in reading order, which changes pen at every change of colour:
// each pen's stretches together, or each next stretch the cheapest to go
// on with. Holds its room, so that planning allocates nothing once warm.
class PaintPlanner {
public:
    PaintPlanner();

    void clear();
    void add(const PaintStretch& stretch) { stretches_.push_back(stretch); }
    const std::vector<PaintStretch>& stretches() const { return stretches_; }

    // Reading order within each pen, the pens by rank (rank[pen]).
    const std::vector<PaintStretch>& byPen(const std::vector<int>& rank);
    // From the start, each time the stretch that costs least to take next
    // (the first in reading order of those that cost the same).
    const std::vector<PaintStretch>& cheapestNext(StretchCosts& costs);

private:
    std::vector<PaintStretch> stretches_;
    std::vector<PaintStretch> order_;
    std::vector<bool> taken_;
};

}  // namespace console

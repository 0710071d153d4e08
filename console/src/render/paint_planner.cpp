#include "render/paint_planner.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

namespace console {

namespace {

// A whole screen in one pen per cell is 2000 stretches; the lottery's
// screens have about a hundred.
constexpr std::size_t room = 512;

}  // namespace

PaintPlanner::PaintPlanner() {
    stretches_.reserve(room);
    order_.reserve(room);
    taken_.reserve(room);
}

void PaintPlanner::clear() {
    stretches_.clear();
    order_.clear();
}

const std::vector<PaintStretch>& PaintPlanner::byPen(const std::vector<int>& rank) {
    order_.assign(stretches_.begin(), stretches_.end());
    // Reading order breaks the ties (a stable sort would allocate).
    const auto key = [&rank](const PaintStretch& stretch) {
        return std::make_tuple(rank[static_cast<std::size_t>(stretch.pen)], stretch.row,
                               stretch.first);
    };
    std::sort(order_.begin(), order_.end(),
              [&key](const PaintStretch& a, const PaintStretch& b) { return key(a) < key(b); });
    return order_;
}

const std::vector<PaintStretch>& PaintPlanner::cheapestNext(StretchCosts& costs) {
    order_.clear();
    taken_.assign(stretches_.size(), false);
    for (std::size_t step = 0; step < stretches_.size(); ++step) {
        std::size_t best = 0;
        std::size_t bestCost = std::numeric_limits<std::size_t>::max();
        for (std::size_t i = 0; i < stretches_.size(); ++i) {
            if (taken_[i]) {
                continue;
            }
            const std::size_t cost = costs.stepCost(stretches_[i]);
            if (cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        }
        taken_[best] = true;
        costs.take(stretches_[best]);
        order_.push_back(stretches_[best]);
    }
    return order_;
}

}  // namespace console

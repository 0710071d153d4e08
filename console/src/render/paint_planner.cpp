#include "render/paint_planner.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

namespace console {

namespace {

// A whole screen in one pen per cell is 2000 stretches; the lottery's
// screens have 55 to 75.
constexpr std::size_t room = 256;

}  // namespace

PaintPlanner::PaintPlanner() {
    stretches_.reserve(room);
    order_.reserve(room);
    taken_.reserve(room);
    fromStart_.reserve(mostImproved);
    sequence_.reserve(mostImproved);
    costs_.reserve(mostImproved * mostImproved);
    moved_.reserve(room);
}

void PaintPlanner::clear() {
    stretches_.clear();
    order_.clear();
    costsKnown_ = false;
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

// Or-opt: taking a stretch out between its neighbours saves what reaching
// it and leaving it cost beyond going straight on; putting it between two
// others costs what reaching and leaving it there adds.
const std::vector<PaintStretch>& PaintPlanner::improved(const StretchCosts& costs) {
    const std::size_t n = order_.size();
    if (n < 3 || n > mostImproved) {
        return order_;
    }
    if (!costsKnown_) {
        fromStart_.resize(n);
        costs_.resize(n * n);
        for (std::size_t i = 0; i < n; ++i) {
            fromStart_[i] = costs.stepCost(stretches_[i]);
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t cost = i == j ? 0 : costs.between(stretches_[i], stretches_[j]);
                costs_[i * n + j] = static_cast<std::uint16_t>(
                    std::min<std::size_t>(cost, std::numeric_limits<std::uint16_t>::max()));
            }
        }
        costsKnown_ = true;
    }
    // The order as places in order_; npos: the start, or the end.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    const auto step = [this](std::size_t from, std::size_t to) -> long {
        if (to == none) {
            return 0;
        }
        const std::size_t id = order_[to].id;
        return static_cast<long>(from == none ? fromStart_[id] : cost(order_[from].id, id));
    };
    sequence_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        sequence_[i] = i;
    }
    constexpr int passes = 4;
    for (int pass = 0; pass < passes; ++pass) {
        bool moved = false;
        for (std::size_t p = 0; p < n; ++p) {
            const std::size_t x = sequence_[p];
            const std::size_t before = p > 0 ? sequence_[p - 1] : none;
            const std::size_t after = p + 1 < n ? sequence_[p + 1] : none;
            const long saved = step(before, x) + step(x, after) - step(before, after);
            long best = 0;
            std::size_t bestSlot = none;
            for (std::size_t q = 0; q <= n; ++q) {
                if (q == p || q == p + 1) {
                    continue;
                }
                const std::size_t a = q > 0 ? sequence_[q - 1] : none;
                const std::size_t b = q < n ? sequence_[q] : none;
                const long added = step(a, x) + step(x, b) - step(a, b);
                if (saved - added > best) {
                    best = saved - added;
                    bestSlot = q;
                }
            }
            if (bestSlot != none) {
                sequence_.erase(sequence_.begin() + static_cast<std::ptrdiff_t>(p));
                const std::size_t slot = bestSlot > p ? bestSlot - 1 : bestSlot;
                sequence_.insert(sequence_.begin() + static_cast<std::ptrdiff_t>(slot), x);
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    moved_.clear();
    for (const std::size_t i : sequence_) {
        moved_.push_back(order_[i]);
    }
    std::swap(order_, moved_);
    return order_;
}

}  // namespace console

#include "render/paint_planner.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

namespace console {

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

void PaintPlanner::knowCosts(const StretchCosts& costs) {
    const std::size_t n = stretches_.size();
    if (costsKnown_ || n > mostImproved) {
        return;
    }
    const std::size_t side = n + 1;
    costs_.resize(side * side);
    const auto kept = [](std::size_t cost) {
        return static_cast<std::uint16_t>(
            std::min<std::size_t>(cost, std::numeric_limits<std::uint16_t>::max()));
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            costs_[i * side + j] = i == j ? 0 : kept(costs.between(stretches_[i], stretches_[j]));
        }
        costs_[i * side + n] = kept(costs.toEnd(stretches_[i]));
        costs_[n * side + i] = kept(costs.stepCost(stretches_[i]));
    }
    costs_[n * side + n] = 0;
    costsKnown_ = true;
}

const std::vector<PaintStretch>& PaintPlanner::cheapestNext(StretchCosts& costs) {
    knowCosts(costs);
    const std::size_t n = stretches_.size();
    order_.clear();
    taken_.assign(n, false);
    std::size_t last = n;  // the start
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t best = 0;
        std::size_t bestCost = std::numeric_limits<std::size_t>::max();
        for (std::size_t i = 0; i < n; ++i) {
            if (taken_[i]) {
                continue;
            }
            const std::size_t cost =
                costsKnown_ ? this->step(last, i) : costs.stepCost(stretches_[i]);
            if (cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        }
        taken_[best] = true;
        costs.take(stretches_[best]);
        order_.push_back(stretches_[best]);
        last = best;
    }
    return order_;
}

std::size_t PaintPlanner::cost(const std::vector<PaintStretch>& order, const StretchCosts& costs) {
    knowCosts(costs);
    const std::size_t n = stretches_.size();
    std::size_t total = 0;
    const PaintStretch* last = nullptr;
    for (const PaintStretch& stretch : order) {
        if (costsKnown_) {
            total += step(last != nullptr ? last->id : n, stretch.id);
        } else {
            total += last != nullptr ? costs.between(*last, stretch) : costs.stepCost(stretch);
        }
        last = &stretch;
    }
    if (last != nullptr) {
        total += costsKnown_ ? step(last->id, n) : costs.toEnd(*last);
    }
    return total;
}

// Or-opt: taking a run out between its neighbours saves what reaching it
// and leaving it cost beyond going straight on; putting it between two
// others costs what reaching and leaving it there adds.
bool PaintPlanner::moveRuns() {
    const std::size_t n = sequence_.size() - 1;
    const std::size_t side = n + 1;
    const std::uint16_t* const table = costs_.data();
    const auto stepCost = [table, side](std::size_t from, std::size_t to) {
        return static_cast<long>(table[from * side + to]);
    };
    bool moved = false;
    for (std::size_t length = 1; length <= longestChain; ++length) {
        for (std::size_t p = 0; p + length <= n; ++p) {
            const std::size_t first = sequence_[p];
            const std::size_t last = sequence_[p + length - 1];
            const std::size_t before = p > 0 ? sequence_[p - 1] : n;
            const std::size_t after = sequence_[p + length];
            const long saved =
                stepCost(before, first) + stepCost(last, after) - stepCost(before, after);
            // Into slot q, between a and b: the slots next to the run
            // change nothing.
            const std::uint16_t* const fromLast = table + last * side;
            long best = 0;
            std::size_t bestSlot = 0;
            std::size_t a = n;
            for (std::size_t q = 0; q <= n; ++q) {
                const std::size_t b = sequence_[q];
                if (q < p || q > p + length) {
                    const long added = static_cast<long>(table[a * side + first]) +
                                       static_cast<long>(fromLast[b]) -
                                       static_cast<long>(table[a * side + b]);
                    if (saved - added > best) {
                        best = saved - added;
                        bestSlot = q;
                    }
                }
                a = b;
            }
            if (best > 0) {
                const auto begin = sequence_.begin();
                const auto from = static_cast<std::ptrdiff_t>(p);
                const auto to = static_cast<std::ptrdiff_t>(p + length);
                const auto slot = static_cast<std::ptrdiff_t>(bestSlot);
                if (bestSlot < p) {
                    std::rotate(begin + slot, begin + from, begin + to);
                } else {
                    std::rotate(begin + from, begin + to, begin + slot);
                }
                moved = true;
            }
        }
    }
    return moved;
}

// 2-opt for costs that differ by direction: reversing the run i..j between
// a and b trades (a, s_i) and (s_j, b) for (a, s_j) and (s_i, b), and each
// step inside it for the step back. By sums of the steps forward and back
// along the order, what it saves is a part that i alone sets, one that j
// alone sets, less the two new steps: each run is priced at once. The
// best is made each time.
bool PaintPlanner::reverseSegments() {
    const std::size_t n = sequence_.size() - 1;
    const std::size_t side = n + 1;
    const std::uint16_t* const table = costs_.data();
    const auto stepCost = [table, side](std::size_t from, std::size_t to) {
        return static_cast<long>(table[from * side + to]);
    };
    opening_.resize(n);
    closing_.resize(n);
    const auto sum = [&] {
        long forward = 0;
        long backward = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (k > 0) {
                forward += stepCost(sequence_[k - 1], sequence_[k]);
                backward += stepCost(sequence_[k], sequence_[k - 1]);
            }
            opening_[k] = stepCost(k > 0 ? sequence_[k - 1] : n, sequence_[k]) - forward + backward;
            closing_[k] = forward + stepCost(sequence_[k], sequence_[k + 1]) - backward;
        }
    };
    bool reversed = false;
    // Each reversal saves a byte or more, so this bound is seldom met.
    for (std::size_t round = 0; round < n; ++round) {
        sum();
        long best = 0;
        std::size_t bestFirst = 0;
        std::size_t bestLast = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::uint16_t* const fromBefore = table + (i > 0 ? sequence_[i - 1] : n) * side;
            const std::uint16_t* const fromFirst = table + sequence_[i] * side;
            const long opening = opening_[i];
            const std::size_t end = std::min(n, i + longestReversed);
            for (std::size_t j = i + 1; j < end; ++j) {
                const long saved = opening + closing_[j] -
                                   static_cast<long>(fromBefore[sequence_[j]]) -
                                   static_cast<long>(fromFirst[sequence_[j + 1]]);
                if (saved > best) {
                    best = saved;
                    bestFirst = i;
                    bestLast = j;
                }
            }
        }
        if (best == 0) {
            break;
        }
        const auto begin = sequence_.begin();
        std::reverse(begin + static_cast<std::ptrdiff_t>(bestFirst),
                     begin + static_cast<std::ptrdiff_t>(bestLast) + 1);
        reversed = true;
    }
    return reversed;
}

// Moving runs and reversing them each leave orders the other improves, so
// they take turns until neither saves more.
const std::vector<PaintStretch>& PaintPlanner::improved(const StretchCosts& costs) {
    const std::size_t n = order_.size();
    if (n < 3 || n > mostImproved) {
        return order_;
    }
    knowCosts(costs);
    // The order as ids, then n: the end (and before the first, the start).
    sequence_.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        sequence_[i] = order_[i].id;
    }
    sequence_[n] = n;
    constexpr int passes = 3;
    for (int pass = 0; pass < passes; ++pass) {
        const bool moved = moveRuns();
        // Reversing stops where none is left to make: an order no move
        // changed since has none.
        if (!moved && pass > 0) {
            break;
        }
        if (!reverseSegments() && !moved) {
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        order_[i] = stretches_[sequence_[i]];
    }
    return order_;
}

}  // namespace console

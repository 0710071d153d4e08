// The paint planner's two orders: each pen's stretches together in reading
// order, the pens by their rank; and each time the stretch that costs least
// to take next, the first in reading order among equals.

#include "render/paint_planner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using console::PaintPlanner;
using console::PaintStretch;

std::vector<int> rowsOf(const std::vector<PaintStretch>& order) {
    std::vector<int> rows;
    rows.reserve(order.size());
    for (const PaintStretch& stretch : order) {
        rows.push_back(stretch.row);
    }
    return rows;
}

// Rows 1..6 in reading order, in pens 0, 1, 0, 2, 1, 0.
PaintPlanner sixStretches() {
    PaintPlanner planner;
    const int pens[] = {0, 1, 0, 2, 1, 0};
    for (int row = 1; row <= 6; ++row) {
        planner.add(PaintStretch{row, 1, 3, pens[row - 1]});
    }
    return planner;
}

TEST(PaintPlanner, ByPenKeepsReadingOrderWithinEachPen) {
    PaintPlanner planner = sixStretches();
    EXPECT_EQ(rowsOf(planner.byPen({0, 1, 2})), (std::vector<int>{1, 3, 6, 2, 5, 4}));
    EXPECT_EQ(rowsOf(planner.byPen({2, 0, 1})), (std::vector<int>{2, 5, 4, 1, 3, 6}));
    EXPECT_EQ(planner.stretches().size(), 6U);
}

// A change of pen costs 10, a row of distance 1.
class PenAndDistance : public console::StretchCosts {
public:
    std::size_t stepCost(const PaintStretch& next) const override {
        return (next.pen == pen_ ? 0U : 10U) + static_cast<std::size_t>(std::abs(next.row - row_));
    }
    void take(const PaintStretch& next) override {
        pen_ = next.pen;
        row_ = next.row;
    }

private:
    int pen_ = 0;
    int row_ = 1;
};

TEST(PaintPlanner, CheapestNextStaysInAPenWhileChangingItCostsMore) {
    PaintPlanner planner = sixStretches();
    PenAndDistance costs;
    EXPECT_EQ(rowsOf(planner.cheapestNext(costs)), (std::vector<int>{1, 3, 6, 5, 2, 4}));
}

TEST(PaintPlanner, CheapestNextTakesReadingOrderAmongEquals) {
    PaintPlanner planner;
    for (int row = 1; row <= 4; ++row) {
        planner.add(PaintStretch{row, 1, 3, 0});
    }
    class Flat : public console::StretchCosts {
    public:
        std::size_t stepCost(const PaintStretch&) const override { return 5; }
        void take(const PaintStretch&) override {}
    } flat;
    EXPECT_EQ(rowsOf(planner.cheapestNext(flat)), (std::vector<int>{1, 2, 3, 4}));
    planner.clear();
    EXPECT_TRUE(planner.stretches().empty());
    EXPECT_TRUE(planner.cheapestNext(flat).empty());
}

}  // namespace

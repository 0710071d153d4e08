// The paint planner's two orders: each pen's stretches together in reading
// order, the pens by their rank; and each time the stretch that costs least
// to take next, the first in reading order among equals; and an order
// improved by moving single stretches where they cost less, or by reversing
// runs of them.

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
    std::size_t between(const PaintStretch& from, const PaintStretch& to) const override {
        return (to.pen == from.pen ? 0U : 10U) +
               static_cast<std::size_t>(std::abs(to.row - from.row));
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

// What an order costs by those costs, from the start.
std::size_t costOf(const std::vector<PaintStretch>& order) {
    PenAndDistance costs;
    std::size_t total = 0;
    for (const PaintStretch& stretch : order) {
        total += costs.stepCost(stretch);
        costs.take(stretch);
    }
    return total;
}

TEST(PaintPlanner, ImprovedMovesStretchesToWhereTheyCostLeast) {
    PaintPlanner planner;
    const int pens[] = {0, 1, 0, 1};
    for (int row = 1; row <= 4; ++row) {
        planner.add(PaintStretch{row, 1, 3, pens[row - 1]});
    }
    // Pen 1 first: 11 to row 2, 2 to row 4, 13 back to row 1, 2 to row 3.
    EXPECT_EQ(costOf(planner.byPen({1, 0})), 28U);
    const PenAndDistance costs;
    const std::vector<PaintStretch> improved = planner.improved(costs);
    EXPECT_EQ(costOf(improved), 15U) << "rows 1, 3 in pen 0, then 2, 4 in pen 1";
    EXPECT_EQ(improved.size(), 4U);
    EXPECT_EQ(rowsOf(planner.improved(costs)), rowsOf(improved)) << "nothing more to save";
    EXPECT_EQ(planner.cost(improved, costs), 15U) << "priced from the table";
    EXPECT_EQ(planner.cost(planner.byPen({1, 0}), costs), 28U);
    EXPECT_EQ(planner.cost(planner.stretches(), costs), 33U) << "reading order";
}

// The same, and the paint expected to go on from row 4 in pen 0: ending in
// pen 1 costs 12, and a row of distance 1.
class EndingInPenZero : public PenAndDistance {
public:
    std::size_t toEnd(const PaintStretch& last) const override {
        return (last.pen == 0 ? 0U : 12U) + static_cast<std::size_t>(std::abs(4 - last.row));
    }
};

TEST(PaintPlanner, ImprovedPricesTheEndAfterTheLastStretch) {
    PaintPlanner planner;
    const int pens[] = {0, 1, 0, 1};
    for (int row = 1; row <= 4; ++row) {
        planner.add(PaintStretch{row, 1, 3, pens[row - 1]});
    }
    const EndingInPenZero costs;
    EXPECT_EQ(planner.cost(planner.stretches(), costs), 45U) << "reading order, 12 to the end";
    EXPECT_EQ(planner.cost(planner.byPen({0, 1}), costs), 27U) << "rows 1, 3, 2, 4: 15 and 12";
    const std::vector<PaintStretch> improved = planner.improved(costs);
    EXPECT_EQ(planner.cost(improved, costs), 25U) << "rows 1, 2, 4, 3: 24 and 1";
    EXPECT_EQ(improved.back().pen, 0);
}

// Costs read from a table by id; the last row is from the start.
class Table : public console::StretchCosts {
public:
    std::size_t stepCost(const PaintStretch& next) const override { return cost_[5][next.id]; }
    void take(const PaintStretch&) override {}
    std::size_t between(const PaintStretch& from, const PaintStretch& to) const override {
        return cost_[from.id][to.id];
    }

private:
    // Each step of ids 0, 4, 3, 2, 1 costs 1; reading order steps from 1 to
    // 2 for 5, and moving any one or two stretches elsewhere saves nothing.
    static constexpr std::size_t cost_[6][5] = {
        {0, 1, 1, 5, 1}, {5, 0, 5, 5, 5}, {1, 1, 0, 1, 1},
        {5, 1, 1, 0, 1}, {5, 5, 5, 1, 0}, {1, 1, 5, 1, 1},
    };
};

TEST(PaintPlanner, ImprovedReversesARunWhereNoMoveSaves) {
    PaintPlanner planner;
    for (int row = 1; row <= 5; ++row) {
        planner.add(PaintStretch{row, 1, 3, row - 1});
    }
    const Table costs;
    EXPECT_EQ(planner.cost(planner.byPen({0, 1, 2, 3, 4}), costs), 9U);
    EXPECT_EQ(planner.cost(planner.improved(costs), costs), 5U) << "ids 0, 4, 3, 2, 1 or as cheap";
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
        std::size_t between(const PaintStretch&, const PaintStretch&) const override { return 5; }
    } flat;
    EXPECT_EQ(rowsOf(planner.cheapestNext(flat)), (std::vector<int>{1, 2, 3, 4}));
    planner.clear();
    EXPECT_TRUE(planner.stretches().empty());
    EXPECT_TRUE(planner.cheapestNext(flat).empty());
}

}  // namespace

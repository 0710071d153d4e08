// The floor's path bound: its motions are the true shortest ones, checked
// against moves worked out by hand; and its bound through a few cells is
// never above the cheapest path through them found by trying every order,
// and equal to it where the order is plain.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "floor_path.hpp"
#include "terminal_caps.hpp"

namespace {

struct MotionCase {
    const char* type;
    const char* what;
    int fromRow;
    int fromColumn;
    int toRow;
    int toColumn;
    int bytes;
};

const MotionCase motionCases[] = {
    {"xterm-256color", "after column 80, the next write wraps", 5, 81, 6, 1, 0},
    {"xterm-256color", "up one row by ri", 5, 10, 4, 10, 2},
    {"xterm-256color", "a short hop right, written through", 5, 10, 5, 13, 3},
    {"xterm-256color", "to the next row's start by CR LF", 5, 30, 6, 1, 2},
    {"xterm-256color", "far by a cursor address", 3, 5, 20, 70, 8},
    {"xterm-256color", "home", 10, 10, 1, 1, 3},
    {"xterm-256color", "waiting to wrap, back as from column 80", 5, 81, 5, 79, 1},
    {"screen-256color", "after column 80, the next write wraps", 12, 81, 13, 1, 0},
    {"screen-256color", "up one row by cuu1", 5, 10, 4, 10, 2},
    {"screen-256color", "down two rows and right by CR LF twice", 5, 30, 7, 2, 5},
    {"linux", "up one row by ri", 5, 10, 4, 10, 2},
    {"linux", "to the row's start by cr", 12, 40, 12, 1, 1},
    {"linux", "to the next tab stop", 7, 1, 7, 9, 1},
};

TEST(FloorMotions, AreTheShortestChainsOfWhatTheEntryHas) {
    for (const MotionCase& c : motionCases) {
        const bench::TerminalCaps caps(c.type);
        bench::FloorMotions motions(caps);
        EXPECT_EQ(motions.cost(c.fromRow, c.fromColumn, c.toRow, c.toColumn), c.bytes)
            << c.type << ": " << c.what;
    }
}

// What a paint that knows nothing of the terminal may send before its
// first cell: a cursor address (home for the top left) and the cell's
// colours (op or sgr0 for the default ones).
long plainStart(const bench::TerminalCaps& caps, const bench::FloorPath::Cell& cell) {
    long bytes = cell.row == 1 && cell.column == 1 ? std::min(caps.home, caps.cursorAddress(1, 1))
                                                   : caps.cursorAddress(cell.row, cell.column);
    const long toDefault = std::min(caps.originalPair, caps.resetAttributes);
    const auto foreground =
        static_cast<std::size_t>(static_cast<unsigned char>(cell.pen.foreground));
    const auto background =
        static_cast<std::size_t>(static_cast<unsigned char>(cell.pen.background));
    if (cell.pen.foreground == bench::FloorCell::defaultForeground &&
        cell.pen.background == bench::FloorCell::defaultBackground) {
        return bytes + toDefault;
    }
    if (cell.pen.foreground != bench::FloorPen::anyColour) {
        bytes += cell.pen.foreground == bench::FloorCell::defaultForeground
                     ? toDefault
                     : caps.foreground[foreground];
    }
    return bytes + (cell.pen.background == bench::FloorCell::defaultBackground
                        ? toDefault
                        : caps.background[background]);
}

// The cheapest path through `cells` over every order that begins at a cell
// for its entry and, where `last` is a cell's index, ends there.
constexpr std::size_t anyEnd = static_cast<std::size_t>(-1);
long cheapestPathFrom(bench::FloorPath& path, const std::vector<bench::FloorPath::Cell>& cells,
                      const std::vector<long>& entries, std::size_t last = anyEnd) {
    std::vector<std::size_t> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    long bytes = 0;
    for (const auto& cell : cells) {
        bytes += cell.bytes;
    }
    long best = bench::TerminalCaps::none;
    do {
        if (last != anyEnd && order.back() != last) {
            continue;
        }
        long steps = entries[order[0]];
        for (std::size_t i = 1; i < order.size(); ++i) {
            steps += path.step(cells[order[i - 1]], cells[order[i]]);
        }
        best = std::min(best, steps);
    } while (std::next_permutation(order.begin(), order.end()));
    return bytes + best;
}

// The cheapest path through `cells` over every order, with the same steps;
// nothingKnown: begun by plainStart.
long cheapestPath(bench::FloorPath& path, const std::vector<bench::FloorPath::Cell>& cells,
                  bool nothingKnown = false) {
    std::vector<long> entries(cells.size(), 0);
    for (std::size_t i = 0; i < cells.size() && nothingKnown; ++i) {
        entries[i] = plainStart(path.caps(), cells[i]);
    }
    return cheapestPathFrom(path, cells, entries);
}

bench::FloorPath::Cell cellAt(int row, int column, int foreground, int background) {
    return {
        row, column, {static_cast<std::int8_t>(foreground), static_cast<std::int8_t>(background)},
        1,   column, column};
}

struct PlainCase {
    const char* what;
    std::vector<bench::FloorPath::Cell> cells;
};

const PlainCase plainCases[] = {
    {"one stretch of one pen", {cellAt(5, 10, 1, 0), cellAt(5, 11, 1, 0), cellAt(5, 12, 1, 0)}},
    {"one row in two pens",
     {cellAt(5, 10, 1, 0), cellAt(5, 11, 2, 0), cellAt(5, 12, 2, 0), cellAt(5, 20, 1, 0)}},
    {"two cells far apart", {cellAt(3, 10, 1, 0), cellAt(20, 70, 1, 0)}},
};

// Where nothing is known of the terminal, a paint must first put the
// cursor in a row of its own and set its first cell's colours, or reset
// the terminal: each entry's cheapest of these.
struct StartCase {
    const char* type;
    int rowFromAnywhere;
    int resetTerminal;
};

const StartCase startCases[] = {
    {"xterm-256color", 3, 8},   // home; rs1, ESC c and the palette's reset
    {"screen-256color", 3, 3},  // home; is2, which only picks a character set
    {"linux", 3, 5},            // home; rs1
};

TEST(FloorStart, IsTheCheapestStringToARowOrAReset) {
    for (const StartCase& c : startCases) {
        const bench::TerminalCaps caps(c.type);
        EXPECT_EQ(caps.rowFromAnywhere, c.rowFromAnywhere) << c.type;
        EXPECT_EQ(caps.resetTerminal, c.resetTerminal) << c.type;
    }
}

// Where the entry says its line-drawing set is not honoured in UTF-8 (U8,
// as linux and screen have it), the floor prices the box glyphs at their
// UTF-8 bytes; xterm-256color's set shows the cross in one byte.
struct GraphicsCase {
    const char* type;
    bool crossInOneByte;
};

const GraphicsCase graphicsCases[] = {
    {"xterm-256color", true}, {"screen-256color", false},      {"linux", false},
    {"tmux-256color", false}, {"rxvt-unicode-256color", true},
};

TEST(FloorGraphics, AreTheLineDrawingSetWhereItIsHonouredInUtf8) {
    constexpr char32_t cross = 0x253C;
    for (const GraphicsCase& c : graphicsCases) {
        const bench::TerminalCaps caps(c.type);
        const bool found = std::find(caps.graphicGlyphs.begin(), caps.graphicGlyphs.end(), cross) !=
                           caps.graphicGlyphs.end();
        EXPECT_EQ(found, c.crossInOneByte) << c.type;
    }
}

// Two glyphs in the default colours at the top left, where nothing is
// known: on xterm-256color rs1 (ESC c resets the terminal, which homes the
// cursor and leaves the default colours) and the glyphs, 8 bytes and 2,
// is a paint a program may send, cheaper than home and sgr0 (3 and 6).
TEST(FloorStart, IsWhatTheCheapestPaintSendsAtTheTopLeft) {
    const bench::TerminalCaps caps("xterm-256color");
    bench::FloorPath path(caps);
    const std::vector<bench::FloorPath::Cell> cells{
        cellAt(1, 1, bench::FloorCell::defaultForeground, bench::FloorCell::defaultBackground),
        cellAt(1, 2, bench::FloorCell::defaultForeground, bench::FloorCell::defaultBackground)};
    EXPECT_EQ(path.bound(cells, true), 8 + 2);
    EXPECT_EQ(cheapestPath(path, cells, true), 3 + 6 + 2);
    EXPECT_EQ(path.bound(cells), 2);
}

class FloorPathBound : public testing::TestWithParam<std::string> {};

TEST_P(FloorPathBound, IsTheCheapestPathWhereTheOrderIsPlain) {
    const bench::TerminalCaps caps(GetParam());
    bench::FloorPath path(caps);
    for (const PlainCase& c : plainCases) {
        EXPECT_EQ(path.bound(c.cells), cheapestPath(path, c.cells)) << c.what;
    }
}

// Up to 8 cells drawn at random (a fixed seed) over a few rows, in a few
// pens, spaces among them.
TEST_P(FloorPathBound, IsNeverAboveTheCheapestPathThroughAFewCells) {
    const bench::TerminalCaps caps(GetParam());
    bench::FloorPath path(caps);
    std::mt19937 draw(639);
    int exact = 0;
    for (int sample = 0; sample < 60; ++sample) {
        std::vector<bench::FloorPath::Cell> cells;
        const int count = 2 + static_cast<int>(draw() % 7);
        while (static_cast<int>(cells.size()) < count) {
            const int row = 5 + static_cast<int>(draw() % 3);
            const int column = 70 + static_cast<int>(draw() % 11);
            const bool space = draw() % 4 == 0;
            bench::FloorPath::Cell cell =
                cellAt(row, column, 1 + static_cast<int>(draw() % 3), static_cast<int>(draw() % 3));
            if (space) {
                cell.pen.foreground = bench::FloorPen::anyColour;
            }
            if (std::none_of(cells.begin(), cells.end(), [&](const auto& other) {
                    return other.row == row && other.column == column;
                })) {
                cells.push_back(cell);
            }
        }
        const long bound = path.bound(cells);
        const long cheapest = cheapestPath(path, cells);
        EXPECT_LE(bound, cheapest) << "sample " << sample;
        exact += bound == cheapest ? 1 : 0;
        EXPECT_LE(path.bound(cells, true), cheapestPath(path, cells, true)) << "sample " << sample;
        EXPECT_GE(path.bound(cells, true), bound) << "sample " << sample;
    }
    // Prices on leaving each cell close most of the gap an arborescence
    // alone leaves.
    EXPECT_GE(exact, 50);
    RecordProperty("exact", exact);
}

// With what each cell costs to begin with, the bound and the bound of each
// end are never above the cheapest path that begins so, and ends there.
TEST_P(FloorPathBound, WithEntriesAndEndsIsNeverAboveTheCheapestSuchPath) {
    const bench::TerminalCaps caps(GetParam());
    bench::FloorPath path(caps);
    std::mt19937 draw(1639);
    int raised = 0;
    int exactEnds = 0;
    int allEnds = 0;
    for (int sample = 0; sample < 40; ++sample) {
        std::vector<bench::FloorPath::Cell> cells;
        std::vector<long> entries;
        const int count = 2 + static_cast<int>(draw() % 6);
        while (static_cast<int>(cells.size()) < count) {
            const int row = 5 + static_cast<int>(draw() % 3);
            const int column = 1 + static_cast<int>(draw() % 30);
            if (std::none_of(cells.begin(), cells.end(), [&](const auto& other) {
                    return other.row == row && other.column == column;
                })) {
                cells.push_back(cellAt(row, column, 1 + static_cast<int>(draw() % 2), 0));
                entries.push_back(static_cast<long>(draw() % 7));
            }
        }
        std::vector<long> ends;
        const long bound = path.bound(cells, false, &entries, &ends);
        EXPECT_LE(bound, cheapestPathFrom(path, cells, entries)) << "sample " << sample;
        ASSERT_EQ(ends.size(), cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            EXPECT_GE(ends[k], bound) << "sample " << sample << ", end " << k;
            const long cheapestEnd = cheapestPathFrom(path, cells, entries, k);
            EXPECT_LE(ends[k], cheapestEnd) << "sample " << sample << ", end " << k;
            exactEnds += ends[k] == cheapestEnd ? 1 : 0;
            ++allEnds;
        }
        raised += bound > path.bound(cells) ? 1 : 0;
    }
    // Entries that cost something raise the bound where every cell's does.
    EXPECT_GE(raised, 10);
    RecordProperty("raised", raised);
    // A cell made the path's end can leave for no other: that bounds most
    // ends exactly, where the edge back from it alone would bound a third.
    EXPECT_GE(exactEnds * 10, allEnds * 9);
    RecordProperty("exact ends", exactEnds);
}

INSTANTIATE_TEST_SUITE_P(MeasuredTypes, FloorPathBound,
                         testing::Values("xterm-256color", "screen-256color", "linux"),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

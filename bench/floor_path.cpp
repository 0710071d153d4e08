#include "floor_path.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "cheapest_arborescence.hpp"

namespace bench {

namespace {

constexpr int columns = TerminalCaps::columns;
// Rounds begun again from the best prices once the steps have shrunk away.
constexpr int restarts = 2;

int runStartOf(const FloorPath::Cell& cell) {
    return cell.runStart > 0 ? std::min(cell.runStart, cell.column) : cell.column;
}

int runEndOf(const FloorPath::Cell& cell) {
    return std::max(cell.runEnd, cell.column);
}

// A path through every cell from `start`, taking each time the cheapest
// next one.
std::vector<std::size_t> greedyPath(std::size_t size, const std::vector<int>& cost,
                                    std::size_t start) {
    std::vector<bool> seen(size, false);
    seen[0] = true;  // the root
    seen[start] = true;
    std::vector<std::size_t> order{start};
    while (order.size() + 1 < size) {
        const std::size_t here = order.back();
        int least = std::numeric_limits<int>::max();
        std::size_t next = here;
        for (std::size_t to = 1; to < size; ++to) {
            if (!seen[to] && cost[here * size + to] < least) {
                least = cost[here * size + to];
                next = to;
            }
        }
        seen[next] = true;
        order.push_back(next);
    }
    return order;
}

// The path made shorter by moving runs of up to three cells elsewhere in
// it while any such move gains; its cost, an upper bound to size the
// steps by.
long shortenedPath(std::size_t size, const std::vector<int>& cost, std::vector<std::size_t> order) {
    // Edges back to the root cost nothing; from it, what the first cell
    // costs to begin with.
    const auto edge = [&](std::size_t from, std::size_t to) {
        return to == 0 ? 0L : static_cast<long>(cost[from * size + to]);
    };
    const std::size_t n = order.size();
    const auto at = [&](std::size_t i) { return i < n ? order[i] : std::size_t{0}; };
    bool gained = true;
    for (int pass = 0; pass < 50 && gained; ++pass) {
        gained = false;
        for (std::size_t length = 1; length <= 3 && length < n; ++length) {
            for (std::size_t i = 0; i + length <= n; ++i) {
                const std::size_t first = order[i];
                const std::size_t last = order[i + length - 1];
                const std::size_t before = i == 0 ? 0 : order[i - 1];
                const std::size_t after = at(i + length);
                const long removed = edge(before, first) + edge(last, after) - edge(before, after);
                // Between positions j - 1 and j of the path without the run.
                for (std::size_t j = 0; j <= n; ++j) {
                    if (j >= i && j <= i + length) {
                        continue;
                    }
                    const std::size_t left = j == 0 ? 0 : order[j - 1];
                    const std::size_t right = at(j);
                    const long added = edge(left, first) + edge(last, right) - edge(left, right);
                    if (added < removed) {
                        std::vector<std::size_t> run(order.begin() + static_cast<long>(i),
                                                     order.begin() + static_cast<long>(i + length));
                        order.erase(order.begin() + static_cast<long>(i),
                                    order.begin() + static_cast<long>(i + length));
                        const std::size_t into = j > i ? j - length : j;
                        order.insert(order.begin() + static_cast<long>(into), run.begin(),
                                     run.end());
                        gained = true;
                        break;
                    }
                }
            }
        }
    }
    long total = n > 0 ? edge(0, order[0]) : 0;
    for (std::size_t i = 1; i < n; ++i) {
        total += edge(order[i - 1], order[i]);
    }
    return total;
}

// The arborescence's cost at the prices with the edge back from `back`,
// less the sum of the prices: a bound of every path that ends at `back`.
double pricedBound(int count, const std::vector<int>& cost, const std::vector<double>& price,
                   std::size_t back, std::vector<int>& parents) {
    const double tree = cheapestArborescence(count, cost, price, parents);
    double prices = 0;
    for (const double p : price) {
        prices += p;
    }
    return tree + price[back] - prices;
}

// Moves the prices along the subgradient of the last arborescence and the
// edge back from `back` (up where a node is left more than once, down where
// it is left never), deflected towards the last step's, by `amount` over
// the step's squared length; false where every node is left once: a path,
// whose cost is then the bound.
bool stepPrices(const std::vector<int>& parents, std::size_t back, double amount,
                std::vector<int>& leaves, std::vector<double>& direction,
                std::vector<double>& price) {
    const std::size_t size = price.size();
    std::fill(leaves.begin(), leaves.end(), 0);
    for (std::size_t node = 1; node < size; ++node) {
        ++leaves[static_cast<std::size_t>(parents[node])];
    }
    ++leaves[back];
    double norm = 0;
    bool path = true;
    for (std::size_t node = 0; node < size; ++node) {
        const double g = leaves[node] - 1;
        path = path && g == 0;
        direction[node] = 0.7 * g + 0.3 * direction[node];
        norm += direction[node] * direction[node];
    }
    if (path || norm == 0) {
        return false;
    }
    for (std::size_t node = 0; node < size; ++node) {
        price[node] += amount / norm * direction[node];
    }
    return true;
}

// Up to this many nodes (a prompt step has about 60), each cell's end bound is priced again with
// the cell made a leaf: O(count^3) in all.
constexpr std::size_t endsAsLeaves = 129;

// A path that ends at a cell leaves it for no other cell: the cheapest
// arborescence in which it has no child, and the edge back from it, bound
// every such path whatever the prices. Raises `ends` (by cell) to the best
// such bound over a few rounds from `start`, the prices following the
// subgradient as for the path with free ends.
void raiseEndsAsLeaves(std::vector<int> cost, const std::vector<double>& start,
                       std::vector<long>& ends) {
    const std::size_t size = start.size();
    const int count = static_cast<int>(size);
    // Dearer than any path through the cells, so that no cheapest
    // arborescence takes it while another exists.
    constexpr int barred = 1 << 24;
    constexpr int rounds = 40;
    std::vector<int> parents;
    std::vector<int> kept(size);
    std::vector<int> leaves(size);
    std::vector<double> price;
    std::vector<double> direction(size);
    for (std::size_t cell = 1; cell < size; ++cell) {
        for (std::size_t to = 1; to < size; ++to) {
            kept[to] = cost[cell * size + to];
            if (to != cell) {
                cost[cell * size + to] = barred;
            }
        }
        price = start;
        std::fill(direction.begin(), direction.end(), 0.0);
        double best = -1e18;
        double scale = 1.0;
        int sinceBetter = 0;
        for (int round = 0; round < rounds && scale > 1e-3; ++round) {
            const double bound = pricedBound(count, cost, price, cell, parents);
            if (bound > best + 1e-9) {
                best = bound;
                sinceBetter = 0;
            } else if (++sinceBetter >= 4) {
                scale /= 2;
                sinceBetter = 0;
            }
            // No path is at hand to size the steps by: aim a few bytes higher.
            if (!stepPrices(parents, cell, scale * 3.0, leaves, direction, price)) {
                break;
            }
        }
        for (std::size_t to = 1; to < size; ++to) {
            cost[cell * size + to] = kept[to];
        }
        const auto bound = static_cast<long>(std::ceil(best - 1e-6));
        ends[cell - 1] = std::max(ends[cell - 1], bound);
    }
}

}  // namespace

FloorPath::FloorPath(const TerminalCaps& caps) : caps_(caps), motions_(caps) {}

long FloorPath::step(const Cell& from, const Cell& to) {
    int motion = TerminalCaps::none;
    for (int exit = from.column + 1; exit <= runEndOf(from) + 1; ++exit) {
        // Without am a write in the last column leaves the cursor there.
        const int after = exit > columns && !caps_.autoMargins ? columns : exit;
        for (int entry = runStartOf(to); entry <= to.column; ++entry) {
            motion = std::min(motion, motions_.cost(from.row, after, to.row, entry));
        }
    }
    return motion + penChange(caps_, from.pen, to.pen);
}

long FloorPath::start(const Cell& first) const {
    return std::min<long>(caps_.rowFromAnywhere + penFromNothingKnown(caps_, first.pen),
                          caps_.resetTerminal);
}

long FloorPath::bound(const std::vector<Cell>& cells, bool nothingKnown,
                      const std::vector<long>* entries, std::vector<long>* ends) {
    long bytes = 0;
    long least = cells.empty() || (!nothingKnown && entries == nullptr) ? 0 : TerminalCaps::none;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        bytes += cells[i].bytes;
        if (nothingKnown) {
            least = std::min(least, start(cells[i]));
        } else if (entries != nullptr) {
            least = std::min(least, (*entries)[i]);
        }
    }
    // Where a thousand cells or more must be written (a whole screen
    // without bce) the motions between them are few and the rounds would
    // take seconds: their bytes alone are the bound there, and the least
    // any of them costs to begin with.
    if (cells.size() <= 1 || cells.size() > largest) {
        if (ends != nullptr) {
            ends->assign(cells.size(), bytes + least);
        }
        return bytes + least;
    }
    std::vector<int> key;
    key.reserve(cells.size() * 8 + 1);
    key.push_back(nothingKnown ? 1 : entries != nullptr ? 2 : 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        key.insert(key.end(), {cell.row, cell.column, cell.pen.foreground, cell.pen.background,
                               static_cast<int>(cell.bytes), runStartOf(cell), runEndOf(cell)});
        if (entries != nullptr && !nothingKnown) {
            key.push_back(static_cast<int>((*entries)[i]));
        }
    }
    auto known = bounds_.find(key);
    if (known == bounds_.end()) {
        known = bounds_.emplace(std::move(key), heldKarp(cells, nothingKnown, entries)).first;
    }
    if (ends != nullptr) {
        ends->clear();
        for (const long end : known->second.ends) {
            ends->push_back(bytes + end);
        }
    }
    return bytes + known->second.bound;
}

// Node 0 is a root joined to every cell both ways at no cost (from it, at
// what the cell costs to begin with where nothing is known, or what its
// entry says), so that the
// path through the cells becomes a cycle through the root: an arborescence
// from the root and one edge back. With a price added to every edge that
// leaves a cell, less the sum of the prices, the cheapest such pair is a
// lower bound whatever the prices, since a path leaves each cell once; the
// prices follow the subgradient, up where the arborescence leaves a cell
// more than once, down where it ends there.
FloorPath::Found FloorPath::heldKarp(const std::vector<Cell>& cells, bool nothingKnown,
                                     const std::vector<long>* entries) {
    const int count = static_cast<int>(cells.size()) + 1;
    const auto size = static_cast<std::size_t>(count);
    std::vector<int> cost(size * size, 0);
    for (std::size_t to = 1; to < size; ++to) {
        if (nothingKnown) {
            cost[to] = static_cast<int>(start(cells[to - 1]));
        } else if (entries != nullptr) {
            cost[to] = static_cast<int>((*entries)[to - 1]);
        }
    }
    for (std::size_t from = 1; from < size; ++from) {
        for (std::size_t to = 1; to < size; ++to) {
            cost[from * size + to] =
                from == to ? 0 : static_cast<int>(step(cells[from - 1], cells[to - 1]));
        }
    }
    long upper = std::numeric_limits<long>::max();
    for (const std::size_t start : {std::size_t{1}, size / 2, size - 1}) {
        upper = std::min(upper, shortenedPath(size, cost, greedyPath(size, cost, start)));
    }
    // The root's price starts above every cell's cheapest way in, so that
    // the first arborescence leaves the root about once.
    std::vector<double> price(size, 0.0);
    for (std::size_t to = 1; to < size; ++to) {
        int least = std::numeric_limits<int>::max();
        for (std::size_t from = 1; from < size; ++from) {
            if (from != to) {
                least = std::min(least, cost[from * size + to]);
            }
        }
        price[0] = std::max(price[0], static_cast<double>(least) + 1);
    }
    std::vector<int> parents;
    std::vector<int> leaves(size, 0);
    std::vector<double> direction(size, 0.0);
    std::vector<double> bestPrice = price;
    double best = 0;
    const auto reached = [&] { return std::ceil(best - 1e-6) >= static_cast<double>(upper); };
    // Rounds from `price` until the steps have shrunk away; false where the
    // arborescence became a path, whose cost is then the bound.
    const auto follow = [&](int rounds, double scale, int patience) {
        int sinceBetter = 0;
        std::fill(direction.begin(), direction.end(), 0.0);
        for (int round = 0; round < rounds; ++round) {
            std::size_t back = 1;
            for (std::size_t cell = 2; cell < size; ++cell) {
                if (price[cell] < price[back]) {
                    back = cell;
                }
            }
            const double bound = pricedBound(count, cost, price, back, parents);
            if (bound > best + 1e-9) {
                best = bound;
                bestPrice = price;
                sinceBetter = 0;
            } else if (++sinceBetter >= patience) {
                scale /= 2;
                sinceBetter = 0;
            }
            if (reached() || scale < 1e-3) {
                return true;
            }
            if (!stepPrices(parents, back, scale * (static_cast<double>(upper) - bound), leaves,
                            direction, price)) {
                return false;  // a path: the bound is its cost
            }
        }
        return true;
    };
    const int rounds = count <= 64 ? 300 : count <= 600 ? 150 : 50;
    bool more = follow(rounds, 1.0, 4);
    // Once the steps have shrunk, rounds again from the best prices, with
    // smaller steps and more patience, while they still raise the bound.
    for (int restart = 0; restart < restarts && more && !reached(); ++restart) {
        const double before = best;
        price = bestPrice;
        more = follow(rounds, 0.5, 8);
        if (best < before + 0.05) {
            break;
        }
    }
    // A path that ends at a given cell is closed by the edge back from it:
    // with any prices its cost is at least the arborescence's and that
    // edge's, so with the best prices, the best bound but for that edge.
    const auto ceiling = [](double bound) { return static_cast<long>(std::ceil(bound - 1e-6)); };
    Found found;
    found.bound = std::min(upper, ceiling(best));
    const double lowest = *std::min_element(bestPrice.begin() + 1, bestPrice.end());
    for (std::size_t cell = 1; cell < size; ++cell) {
        found.ends.push_back(std::max(found.bound, ceiling(best + bestPrice[cell] - lowest)));
    }
    if (size <= endsAsLeaves) {
        raiseEndsAsLeaves(cost, bestPrice, found.ends);
    }
    return found;
}

}  // namespace bench

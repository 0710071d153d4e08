#include "cheapest_arborescence.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace bench {

namespace {

constexpr double unreachable = std::numeric_limits<double>::infinity();

}  // namespace

double cheapestArborescence(int count, const std::vector<int>& cost,
                            const std::vector<double>& leaving, std::vector<int>& parents) {
    const auto n = static_cast<std::size_t>(count);
    // into[v * n + x]: the cheapest edge into group v from group x, priced
    // against v's contracted cycles, and which edge it is (from * n + to).
    // A group is named by one of its nodes.
    std::vector<double> into(n * n, unreachable);
    std::vector<std::size_t> edge(n * n, 0);
    for (std::size_t v = 1; v < n; ++v) {
        for (std::size_t x = 0; x < n; ++x) {
            if (x != v) {
                into[v * n + x] = cost[x * n + v] + leaving[x];
                edge[v * n + x] = x * n + v;
            }
        }
    }
    // The contraction forest: nodes 0..n-1, then one for each cycle, each
    // with the edge it chose into itself (in its own group's prices).
    std::vector<int> forestParent(n, -1);
    std::vector<std::vector<int>> children(n);
    std::vector<std::size_t> chosen(n, 0);
    std::vector<double> chosenCost(n, 0);
    std::vector<int> forestOf(n);
    for (std::size_t v = 0; v < n; ++v) {
        forestOf[v] = static_cast<int>(v);
    }
    std::vector<std::size_t> active(n);
    for (std::size_t v = 0; v < n; ++v) {
        active[v] = v;
    }
    // 0: not reached yet, 1: on the path being grown, 2: joined to the root.
    std::vector<int> state(n, 0);
    state[0] = 2;
    std::vector<std::size_t> path;
    std::vector<bool> merging(n, false);
    for (std::size_t start = 1; start < n; ++start) {
        if (state[start] != 0 || forestParent[start] >= 0) {
            continue;  // reached, or no longer a group of its own
        }
        path.assign(1, start);
        state[start] = 1;
        while (!path.empty()) {
            const std::size_t a = path.back();
            std::size_t from = a;
            double least = unreachable;
            for (const std::size_t x : active) {
                if (x != a && into[a * n + x] < least) {
                    least = into[a * n + x];
                    from = x;
                }
            }
            const auto f = static_cast<std::size_t>(forestOf[a]);
            chosen[f] = edge[a * n + from];
            chosenCost[f] = least;
            if (state[from] == 2) {
                for (const std::size_t x : path) {
                    state[x] = 2;
                }
                path.clear();
                break;
            }
            if (state[from] == 0) {
                state[from] = 1;
                path.push_back(from);
                continue;
            }
            // A cycle, from `from` to `a` along the path: one group now,
            // named `from`.
            std::vector<std::size_t> members;
            while (path.back() != from) {
                members.push_back(path.back());
                path.pop_back();
            }
            members.push_back(from);
            const std::size_t cycle = forestParent.size();
            forestParent.push_back(-1);
            children.emplace_back();
            chosen.push_back(0);
            chosenCost.push_back(0);
            for (const std::size_t m : members) {
                forestParent[static_cast<std::size_t>(forestOf[m])] = static_cast<int>(cycle);
                children[cycle].push_back(forestOf[m]);
                merging[m] = true;
            }
            for (const std::size_t x : active) {
                if (merging[x]) {
                    continue;
                }
                double in = unreachable;
                std::size_t inEdge = 0;
                double out = unreachable;
                std::size_t outEdge = 0;
                for (const std::size_t m : members) {
                    const double saved =
                        into[m * n + x] - chosenCost[static_cast<std::size_t>(forestOf[m])];
                    if (saved < in) {
                        in = saved;
                        inEdge = edge[m * n + x];
                    }
                    if (into[x * n + m] < out) {
                        out = into[x * n + m];
                        outEdge = edge[x * n + m];
                    }
                }
                into[from * n + x] = in;
                edge[from * n + x] = inEdge;
                into[x * n + from] = out;
                edge[x * n + from] = outEdge;
            }
            for (const std::size_t m : members) {
                merging[m] = false;
            }
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](std::size_t x) {
                                            return x != from &&
                                                   std::find(members.begin(), members.end(), x) !=
                                                       members.end();
                                        }),
                         active.end());
            forestOf[from] = static_cast<int>(cycle);
            path.push_back(from);
        }
    }
    // Each group keeps the edge it chose into itself; the node that edge
    // enters drops the edges of the cycles around it, whose other members
    // keep theirs.
    parents.assign(n, -1);
    std::vector<int> open;
    for (std::size_t f = 1; f < forestParent.size(); ++f) {
        if (forestParent[f] < 0) {
            open.push_back(static_cast<int>(f));
        }
    }
    while (!open.empty()) {
        const auto top = static_cast<std::size_t>(open.back());
        open.pop_back();
        const std::size_t entered = chosen[top] % n;
        parents[entered] = static_cast<int>(chosen[top] / n);
        auto x = entered;
        while (x != top) {
            const auto up = static_cast<std::size_t>(forestParent[x]);
            for (const int sibling : children[up]) {
                if (static_cast<std::size_t>(sibling) != x) {
                    open.push_back(sibling);
                }
            }
            x = up;
        }
    }
    double total = 0;
    for (std::size_t v = 1; v < n; ++v) {
        const auto u = static_cast<std::size_t>(parents[v]);
        total += cost[u * n + v] + leaving[u];
    }
    return total;
}

}  // namespace bench

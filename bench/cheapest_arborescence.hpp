#pragma once

#include <vector>

namespace bench {

// The cheapest spanning arborescence of a complete digraph, rooted at node
// 0: every other node has exactly one parent, and following parents from
// any node reaches the root. The edge from u to v costs
// cost[u * count + v] + leaving[u]; the diagonal and the edges into the
// root are not used. Edmonds' algorithm on a dense graph, in O(count^2):
// the cheapest edge into each node is followed back until it closes a
// cycle, which is contracted into one node whose edges in are priced by
// what they save against the cycle's own. Fills `parents` (the root's is
// -1) and returns the arborescence's cost.
double cheapestArborescence(int count, const std::vector<int>& cost,
                            const std::vector<double>& leaving, std::vector<int>& parents);

}  // namespace bench

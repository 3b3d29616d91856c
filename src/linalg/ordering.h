// Node ordering for a small band: reverse Cuthill-McKee on the node graph of
// the element connectivity, each connected piece started from a
// pseudo-peripheral node (George-Liu search).
#pragma once

#include <span>
#include <vector>

namespace elsa::linalg {

// Undirected graph on nodes 0 .. n-1 in compressed rows: the neighbours of
// node v are adj[start[v] .. start[v+1]).
struct NodeGraph {
    std::vector<int> start;
    std::vector<int> adj;
    int nodes() const { return static_cast<int>(start.size()) - 1; }
    int degree(int v) const { return start[static_cast<std::size_t>(v) + 1] - start[static_cast<std::size_t>(v)]; }
};

// The graph in which two nodes are neighbours when an element joins them.
// Element e holds the nodes members[first[e] .. first[e+1]) (0-based; entries
// outside 0 .. n-1 are ignored). Repeated pairs are merged.
NodeGraph node_graph(int n, std::span<const int> first, std::span<const int> members);

// A node order (order[i] is the node placed i-th) that makes the band of the
// graph small. Every connected piece comes whole, in turn, the piece holding
// the lowest-numbered node first; isolated nodes keep their relative place
// among the pieces.
std::vector<int> reverse_cuthill_mckee(const NodeGraph& g);

// Largest |position(u) - position(v)| over the edges of the graph, for the
// order given (order[i] is the node placed i-th); 0 without edges.
int graph_bandwidth(const NodeGraph& g, std::span<const int> order);

}  // namespace elsa::linalg

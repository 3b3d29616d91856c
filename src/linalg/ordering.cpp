/*
 * Builds the node adjacency of the element connectivity in compressed rows, orders the nodes by
 * reverse Cuthill-McKee and measures the band of a given order. node_graph turns each element into
 * its distinct nodes and every ordered pair of them into a row entry, then merges each row.
 * reverse_cuthill_mckee takes each connected piece from a pseudo-peripheral root found by repeated
 * breadth-first level searches, and graph_bandwidth reads an order back through its inverse.
 */
#include "linalg/ordering.h"

#include <algorithm>
#include <cstdlib>

namespace elsa::linalg {

NodeGraph node_graph(int n, std::span<const int> first, std::span<const int> members) {
    // A negative n counts as zero nodes, which yields start = {0} and no edges.
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    // Each element's distinct nodes, in place of its member list.
    std::vector<int> nodes;
    std::vector<std::size_t> bounds{0};
    nodes.reserve(members.size());
    // With fewer than two entries in first there are no elements. Example: members {3, 1, 3}
    // become nodes {1, 3}, so a repeated node never pairs with itself.
    for (std::size_t e = 0; e + 1 < first.size(); ++e) {
        const std::size_t begin = nodes.size();
        for (int k = first[e]; k < first[e + 1]; ++k) {
            const int v = members[static_cast<std::size_t>(k)];
            if (v >= 0 && v < n) nodes.push_back(v);
        }
        std::sort(nodes.begin() + static_cast<std::ptrdiff_t>(begin), nodes.end());
        nodes.erase(std::unique(nodes.begin() + static_cast<std::ptrdiff_t>(begin), nodes.end()), nodes.end());
        bounds.push_back(nodes.size());
    }
    // Rows with room for every pair, then sorted and merged in place.
    std::vector<std::size_t> room(nn + 1, 0);
    // room[v + 1] counts v's pairs, one for each other node of every element that holds v, with
    // repeats across elements included; the prefix sum then makes room[v] the start of v's row in
    // pairs.
    for (std::size_t e = 0; e + 1 < bounds.size(); ++e)
        for (std::size_t i = bounds[e]; i < bounds[e + 1]; ++i)
            room[static_cast<std::size_t>(nodes[i]) + 1] += bounds[e + 1] - bounds[e] - 1;
    for (std::size_t v = 0; v < nn; ++v) room[v + 1] += room[v];
    std::vector<int> pairs(room[nn]);
    // fill is the next free slot of each row and advances as pairs are written.
    std::vector<std::size_t> fill(room.begin(), room.end() - 1);
    for (std::size_t e = 0; e + 1 < bounds.size(); ++e)
        for (std::size_t i = bounds[e]; i < bounds[e + 1]; ++i)
            for (std::size_t j = bounds[e]; j < bounds[e + 1]; ++j)
                if (i != j) pairs[fill[static_cast<std::size_t>(nodes[i])]++] = nodes[j];
    NodeGraph g;
    g.start.assign(nn + 1, 0);
    g.adj.reserve(pairs.size());
    // Each row is sorted and deduplicated in place, then copied, so adj holds ascending distinct
    // neighbours and start is rebuilt from the shrunk rows.
    for (std::size_t v = 0; v < nn; ++v) {
        const auto b0 = pairs.begin() + static_cast<std::ptrdiff_t>(room[v]);
        const auto b1 = pairs.begin() + static_cast<std::ptrdiff_t>(room[v + 1]);
        std::sort(b0, b1);
        const auto end = std::unique(b0, b1);
        g.adj.insert(g.adj.end(), b0, end);
        g.start[v + 1] = static_cast<int>(g.adj.size());
    }
    return g;
}

namespace {

// Breadth-first level structure from `root` within its piece: the nodes in
// level order into `levels`, the number of levels returned. `mark` holds the
// stamp of the search that last reached a node.
int level_structure(const NodeGraph& g, int root, std::vector<int>& mark, int stamp, std::vector<int>& levels,
                    int& last_level_begin) {
    levels.clear();
    levels.push_back(root);
    mark[static_cast<std::size_t>(root)] = stamp;
    std::size_t begin = 0;
    int depth = 0;
    // Each pass handles one level; last_level_begin ends at the start of the deepest level, whose
    // pass adds nothing. Example: path 0-1-2 from 0 gives levels {0}, {1}, {2}, depth 3,
    // last_level_begin 2.
    while (begin < levels.size()) {
        const std::size_t end = levels.size();
        last_level_begin = static_cast<int>(begin);
        ++depth;
        for (std::size_t i = begin; i < end; ++i) {
            const int v = levels[i];
            for (int k = g.start[static_cast<std::size_t>(v)]; k < g.start[static_cast<std::size_t>(v) + 1]; ++k) {
                const int w = g.adj[static_cast<std::size_t>(k)];
                // A new stamp per search stands in for clearing mark; here stamps start at 1, so
                // the initial zeros never match.
                if (mark[static_cast<std::size_t>(w)] != stamp) {
                    mark[static_cast<std::size_t>(w)] = stamp;
                    levels.push_back(w);
                }
            }
        }
        begin = end;
    }
    return depth;
}

}  // namespace

std::vector<int> reverse_cuthill_mckee(const NodeGraph& g) {
    const int n = g.nodes();
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    std::vector<int> order;
    order.reserve(nn);
    std::vector<int> mark(nn, 0);
    std::vector<char> placed(nn, 0);
    std::vector<int> levels;
    std::vector<int> next;
    int stamp = 0;
    // Seeds run in node order and skip placed nodes, so each piece starts from its lowest unplaced
    // node.
    for (int seed = 0; seed < n; ++seed) {
        if (placed[static_cast<std::size_t>(seed)]) continue;
        // Pseudo-peripheral start: from the root, take the node of smallest
        // degree in the deepest level; move there while the depth grows.
        int root = seed;
        int last_begin = 0;
        int depth = level_structure(g, root, mark, ++stamp, levels, last_begin);
        for (;;) {
            int best = levels[static_cast<std::size_t>(last_begin)];
            for (std::size_t i = static_cast<std::size_t>(last_begin); i < levels.size(); ++i) {
                const int v = levels[i];
                if (g.degree(v) < g.degree(best) || (g.degree(v) == g.degree(best) && v < best)) best = v;
            }
            std::vector<int> trial;
            int trial_begin = 0;
            const int trial_depth = level_structure(g, best, mark, ++stamp, trial, trial_begin);
            // Depth strictly grows at each move and cannot exceed the piece's node count, so the
            // search ends; an isolated node stops at once with depth 1.
            if (trial_depth <= depth) break;
            root = best;
            depth = trial_depth;
            levels.swap(trial);
            last_begin = trial_begin;
        }
        // Cuthill-McKee from the root: each node's unplaced neighbours in
        // increasing degree (then node number), then the whole piece reversed.
        const std::size_t piece_begin = order.size();
        order.push_back(root);
        placed[static_cast<std::size_t>(root)] = 1;
        for (std::size_t i = piece_begin; i < order.size(); ++i) {
            const int v = order[i];
            next.clear();
            for (int k = g.start[static_cast<std::size_t>(v)]; k < g.start[static_cast<std::size_t>(v) + 1]; ++k) {
                const int w = g.adj[static_cast<std::size_t>(k)];
                // Nodes are marked placed when queued, so none enters order twice.
                if (!placed[static_cast<std::size_t>(w)]) {
                    placed[static_cast<std::size_t>(w)] = 1;
                    next.push_back(w);
                }
            }
            std::sort(next.begin(), next.end(), [&](int a, int b) {
                return g.degree(a) != g.degree(b) ? g.degree(a) < g.degree(b) : a < b;
            });
            order.insert(order.end(), next.begin(), next.end());
        }
        // Only this piece is reversed; earlier pieces keep their place ahead of it.
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(piece_begin), order.end());
    }
    return order;
}

int graph_bandwidth(const NodeGraph& g, std::span<const int> order) {
    std::vector<int> pos(order.size(), 0);
    // pos inverts the order, so pos[v] is v's place. Each edge appears in both rows, which leaves
    // the maximum unchanged. Example: order {2, 0, 1} with edge 0-2 gives |1 - 0| = 1.
    for (std::size_t i = 0; i < order.size(); ++i) pos[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    int band = 0;
    for (int v = 0; v < g.nodes(); ++v)
        for (int k = g.start[static_cast<std::size_t>(v)]; k < g.start[static_cast<std::size_t>(v) + 1]; ++k)
            band = std::max(band, std::abs(pos[static_cast<std::size_t>(v)] -
                                           pos[static_cast<std::size_t>(g.adj[static_cast<std::size_t>(k)])]));
    return band;
}

}  // namespace elsa::linalg

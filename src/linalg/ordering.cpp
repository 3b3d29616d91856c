#include "linalg/ordering.h"

#include <algorithm>
#include <cstdlib>

namespace elsa::linalg {

NodeGraph node_graph(int n, std::span<const int> first, std::span<const int> members) {
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    std::vector<std::vector<int>> rows(nn);
    std::vector<int> nodes;
    for (std::size_t e = 0; e + 1 < first.size(); ++e) {
        nodes.clear();
        for (int k = first[e]; k < first[e + 1]; ++k) {
            const int v = members[static_cast<std::size_t>(k)];
            if (v >= 0 && v < n) nodes.push_back(v);
        }
        std::sort(nodes.begin(), nodes.end());
        nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
        for (const int a : nodes)
            for (const int b : nodes)
                if (a != b) rows[static_cast<std::size_t>(a)].push_back(b);
    }
    NodeGraph g;
    g.start.assign(nn + 1, 0);
    for (std::size_t v = 0; v < nn; ++v) {
        std::vector<int>& r = rows[v];
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        g.start[v + 1] = g.start[v] + static_cast<int>(r.size());
    }
    g.adj.reserve(static_cast<std::size_t>(g.start[nn]));
    for (const std::vector<int>& r : rows) g.adj.insert(g.adj.end(), r.begin(), r.end());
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
    while (begin < levels.size()) {
        const std::size_t end = levels.size();
        last_level_begin = static_cast<int>(begin);
        ++depth;
        for (std::size_t i = begin; i < end; ++i) {
            const int v = levels[i];
            for (int k = g.start[static_cast<std::size_t>(v)]; k < g.start[static_cast<std::size_t>(v) + 1]; ++k) {
                const int w = g.adj[static_cast<std::size_t>(k)];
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
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(piece_begin), order.end());
    }
    return order;
}

int graph_bandwidth(const NodeGraph& g, std::span<const int> order) {
    std::vector<int> pos(order.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) pos[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    int band = 0;
    for (int v = 0; v < g.nodes(); ++v)
        for (int k = g.start[static_cast<std::size_t>(v)]; k < g.start[static_cast<std::size_t>(v) + 1]; ++k)
            band = std::max(band, std::abs(pos[static_cast<std::size_t>(v)] -
                                           pos[static_cast<std::size_t>(g.adj[static_cast<std::size_t>(k)])]));
    return band;
}

}  // namespace elsa::linalg

// Node ordering for a small band: reverse Cuthill-McKee orders worked out by
// hand (breadth-first levels, neighbours by increasing degree, reversed) and
// the bandwidths they give.
#include <gtest/gtest.h>

#include <vector>

#include "linalg/ordering.h"

namespace {

using elsa::linalg::graph_bandwidth;
using elsa::linalg::node_graph;
using elsa::linalg::reverse_cuthill_mckee;

struct Elements {
    std::vector<int> first{0};
    std::vector<int> members;
    Elements& add(std::vector<int> nodes) {
        members.insert(members.end(), nodes.begin(), nodes.end());
        first.push_back(static_cast<int>(members.size()));
        return *this;
    }
};

TEST(Ordering, HandWorkedOrders) {
    struct Case {
        const char* name;
        int n;
        Elements elements;
        std::vector<int> order;
        int band_before, band_after;
    };
    const std::vector<Case> cases = {
        // A chain 0-3-1-4-2 numbered out of step: the end 0 is peripheral,
        // the chain comes out in one sweep, reversed.
        {"chain", 5, Elements().add({0, 3}).add({3, 1}).add({1, 4}).add({4, 2}), {2, 4, 1, 3, 0}, 3, 1},
        // A star: from the centre the search moves to leaf 1 (deeper levels),
        // then 1, 0, 2, 3 reversed.
        {"star", 4, Elements().add({0, 1}).add({0, 2}).add({0, 3}), {3, 2, 0, 1}, 3, 2},
        // Two pieces and an isolated node: each piece whole, in the order of
        // its lowest node; a node outside the graph (-1) is ignored.
        {"pieces", 5, Elements().add({3, 4, -1}).add({0, 2}), {2, 0, 1, 4, 3}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = node_graph(c.n, c.elements.first, c.elements.members);
        std::vector<int> natural(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i) natural[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(graph_bandwidth(g, natural), c.band_before);
        const std::vector<int> order = reverse_cuthill_mckee(g);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(graph_bandwidth(g, order), c.band_after);
    }
}

// A strip of N quadrilaterals numbered along the bottom row, then the top
// row: the diagonal of each quadrilateral spans N + 1 places. Column by
// column (2 nodes each) the widest element spans 3.
TEST(Ordering, StripNumberedRowByRowComesOutColumnByColumn) {
    constexpr int kN = 10;
    Elements e;
    for (int j = 0; j + 1 < kN; ++j) e.add({j, j + 1, kN + j + 1, kN + j});
    const auto g = node_graph(2 * kN, e.first, e.members);
    EXPECT_EQ(g.degree(0), 3);
    EXPECT_EQ(g.degree(1), 5);
    std::vector<int> natural(2 * kN);
    for (int i = 0; i < 2 * kN; ++i) natural[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(graph_bandwidth(g, natural), kN + 1);
    const std::vector<int> order = reverse_cuthill_mckee(g);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(2 * kN));
    EXPECT_EQ(graph_bandwidth(g, order), 3);
    // Every node once.
    std::vector<int> seen(2 * kN, 0);
    for (const int v : order) ++seen[static_cast<std::size_t>(v)];
    EXPECT_EQ(seen, std::vector<int>(2 * kN, 1));
}

TEST(Ordering, EmptyGraph) {
    const auto g = node_graph(0, std::vector<int>{0}, std::vector<int>{});
    EXPECT_TRUE(reverse_cuthill_mckee(g).empty());
    EXPECT_EQ(graph_bandwidth(g, std::vector<int>{}), 0);
}

}  // namespace

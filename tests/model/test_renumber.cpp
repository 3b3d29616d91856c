// Equation plan for a small band: a chain of three nodes numbered 1-3-2 along
// its length, worked by hand.
#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"

namespace {

// Node 1 has X and Y free, node 2 X only, node 3 X and Z (IDEQ stored column
// by column: X of nodes 1..3, then Y, ...): equations 1 (1X), 2 (1Y), 3 (2X),
// 4 (3X), 5 (3Z). Elements 1-3 and 3-2, with a fixed freedom (0) in the list.
// Node order: element 1 spans 1..5 (band 5), element 2 spans 3..5 (3).
// The chain's end node 1 is peripheral: 1, 3, 2 reversed is 2, 3, 1, so 2X
// is 1, 3X 2, 3Z 3, 1X 4, 1Y 5: element 1 spans 2..5 (4), element 2 1..3 (3).
TEST(EquationPlan, ChainNumberedAcross) {
    const int nnode = 3;
    std::vector<int> ideq(6 * nnode, 0);
    auto set = [&](int node, int dof, int eq) { ideq[static_cast<std::size_t>(dof * nnode + node - 1)] = eq; };
    set(1, 0, 1);
    set(1, 1, 2);
    set(2, 0, 3);
    set(3, 0, 4);
    set(3, 2, 5);
    const std::vector<int> first{0, 5, 8};
    const std::vector<int> eqs{1, 2, 0, 4, 5, /**/ 4, 5, 3};
    const elsa::EquationPlan plan = elsa::plan_equations(ideq.data(), nnode, first, eqs);
    EXPECT_EQ(plan.node_band, 5);
    EXPECT_EQ(plan.renumbered_band, 4);
    EXPECT_EQ(plan.node_order, (std::vector<int>{2, 3, 1}));
}

}  // namespace

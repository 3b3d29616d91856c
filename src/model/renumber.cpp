// Equation order for a small band: the node graph of the elements' equation
// numbers, reverse Cuthill-McKee on it, and the band that order gives.
#include <algorithm>
#include <cstdlib>

#include "linalg/ordering.h"
#include "model/model.h"

namespace elsa {

namespace {

// Half bandwidth of the elements for the equation numbers `map` gives (map[e]
// is the equation that equation e becomes; 0 and the negative entries of
// slaved freedoms stay as they are), by the rule of the element routines:
// largest nonzero entry less smallest nonzero entry plus one.
int band_of(std::span<const int> first, std::span<const int> eqs, const std::vector<int>& map) {
    int band = 0;
    for (std::size_t e = 0; e + 1 < first.size(); ++e) {
        int largest = 0, smallest = 100000;
        for (int k = first[e]; k < first[e + 1]; ++k) {
            int q = eqs[static_cast<std::size_t>(k)];
            if (q == 0) continue;
            if (q > 0 && static_cast<std::size_t>(q) < map.size()) q = map[static_cast<std::size_t>(q)];
            largest = std::max(largest, q);
            smallest = std::min(smallest, q);
        }
        band = std::max(band, largest - smallest + 1);
    }
    return band;
}

}  // namespace

EquationPlan plan_equations(const int* ideq, int nnode, std::span<const int> first, std::span<const int> eqs) {
    const std::size_t nn = static_cast<std::size_t>(nnode);
    auto code = [&](int n, int k) { return ideq[static_cast<std::size_t>(k) * nn + static_cast<std::size_t>(n)]; };
    int neqn = 0;
    for (int n = 0; n < nnode; ++n)
        for (int k = 0; k < 6; ++k) neqn = std::max(neqn, code(n, k));
    std::vector<int> owner(static_cast<std::size_t>(neqn) + 1, -1);
    for (int n = 0; n < nnode; ++n)
        for (int k = 0; k < 6; ++k)
            if (code(n, k) > 0) owner[static_cast<std::size_t>(code(n, k))] = n;

    std::vector<int> members(eqs.size(), -1);
    for (std::size_t i = 0; i < eqs.size(); ++i)
        if (eqs[i] > 0 && eqs[i] <= neqn) members[i] = owner[static_cast<std::size_t>(eqs[i])];
    const linalg::NodeGraph g = linalg::node_graph(nnode, first, members);
    const std::vector<int> order = linalg::reverse_cuthill_mckee(g);

    // Equations in the new node order, X ... ZZ within a node.
    std::vector<int> map(static_cast<std::size_t>(neqn) + 1, 0);
    std::vector<int> same(static_cast<std::size_t>(neqn) + 1, 0);
    int next = 0;
    for (const int n : order)
        for (int k = 0; k < 6; ++k)
            if (code(n, k) > 0) map[static_cast<std::size_t>(code(n, k))] = ++next;
    for (int q = 0; q <= neqn; ++q) same[static_cast<std::size_t>(q)] = q;

    EquationPlan plan;
    plan.node_band = band_of(first, eqs, same);
    plan.renumbered_band = band_of(first, eqs, map);
    plan.node_order.reserve(order.size());
    for (const int n : order) plan.node_order.push_back(n + 1);
    return plan;
}

}  // namespace elsa

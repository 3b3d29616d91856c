// Support reactions of a static analysis (`elsa --reactions`): for every load
// case a table of the forces and moments the supports exert on the structure
// at every node with a held degree of freedom or a boundary spring, and the
// equilibrium of the applied loads and the reactions about the origin.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "run/job.h"

namespace elsa {

// The reactions of one load case: the nodes listed in the table (ascending),
// six components per node, and the two resultants about the origin.
struct LoadCaseReactions {
    std::vector<int> nodes;
    std::vector<double> values;  // 6 per listed node: X, Y, Z forces, XX, YY, ZZ moments
    std::array<double, 6> applied{};
    std::array<double, 6> reactions{};
};

// Forms the reactions of load case `lcase` (1-based) from the displacements
// `u` of that load case (equation e at u[e - 1]) and what the model input
// kept in job.reactions. A pure function of them, for tests as well.
LoadCaseReactions reactions_of(const ReactionState& rs, int lcase, std::span<const double> u);

// Reads the displacements of all load cases from the solver's output on
// unit 2, prints the reaction table and the equilibrium lines of every load
// case and hands the reactions to the viewer files.
void print_reactions(Job& job);

}  // namespace elsa

// Model input: nodal points and nodal loads/masses.
#pragma once

#include <span>
#include <vector>

#include "run/job.h"

namespace elsa {

// Reads, generates and prints the nodal points; numbers the equations into
// IDEQ and saves it on unit 8. Returns NEQN. The equations follow the nodes
// in `node_order` (node numbers from 1, every node once), or in node number
// order when it is empty.
int nodinp(Job& job, int* ideq, double* xc, double* yc, double* zc, double* tc, int nnode,
           std::span<const int> node_order = {});

// A node order for a small band, found from the equation numbers IDEQ
// (numbered in node order) and the element equation lists (element e holds
// eqs[first[e] .. first[e+1])): reverse Cuthill-McKee on the node graph. The
// half bandwidths are those of the element routines' rule, with the present
// numbering and with the equations numbered in `node_order`.
struct EquationPlan {
    std::vector<int> node_order;  // node numbers from 1
    int node_band = 0;
    int renumbered_band = 0;
};
EquationPlan plan_equations(const int* ideq, int nnode, std::span<const int> first, std::span<const int> eqs);

// Reads and prints the nodal loads and masses and writes them block by block on unit 3.
void loads(Job& job, const int* ideq, double* rblk, double* rnode, double* xmblk, int nnode, int neqblk,
           int nlcase);

}  // namespace elsa

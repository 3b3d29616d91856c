// Model input: nodal points and nodal loads/masses.
#pragma once

#include "run/job.h"

namespace elsa {

// Reads, generates and prints the nodal points; numbers the equations into
// IDEQ and saves it on unit 8. Returns NEQN.
int nodinp(Job& job, int* ideq, double* xc, double* yc, double* zc, double* tc, int nnode);

// Reads and prints the nodal loads and masses and writes them block by block on unit 3.
void loads(Job& job, const int* ideq, double* rblk, double* rnode, double* xmblk, int nnode, int neqblk,
           int nlcase);

}  // namespace elsa

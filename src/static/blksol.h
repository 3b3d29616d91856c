// Blocked banded equation solver for the static analysis.
#pragma once

#include "linalg/band_solver.h"
#include "run/job.h"

namespace elsa {

// Solves K U = R for all the load cases of `solver`, whose stiffness records
// (band and load columns, one record per block of equations) the assembly
// left on its stiffness unit. Negative pivots are warned of in the report; a
// zero pivot on an equation, or one that kept only round-off of its diagonal,
// stops the run. At the end the solver's first work unit holds the
// displacements, one record of NEQBLK x NLCASE per block, last block first.
void blksol(Job& job, linalg::BandSolver& solver);

}  // namespace elsa

// Static solution, displacement printout and the assembly by blocks.
#pragma once

#include "model/disprt.h"
#include "run/job.h"

namespace elsa {

// Assembles the blocked stiffness, loads and masses (units 4 and 9) from the
// element records (unit 2) and the nodal load blocks (unit 3).
void assemb(Job& job, double* amat, double* rload, double* elmult, double* xmass, int neltot, int nblks, int ma,
            int nlcase, int mhband, double& rigtol, int& nzmass);

// Static analysis: solution, displacement printout, stress recovery, time log.
void static_solution(Job& job);

}  // namespace elsa

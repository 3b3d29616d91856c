// Static solution, displacement printout and the assembly by blocks.
#pragma once

#include "driver/job.h"

namespace elsa {

// Assembles the blocked stiffness, loads and masses (units 4 and 9) from the
// element records (unit 2) and the nodal load blocks (unit 3).
void assemb(Job& job, double* amat, double* rload, double* elmult, double* xmass, int neltot, int nblks, int ma,
            int nlcase, int mhband, double& rigtol, int& nzmass);

// Static analysis: solution, displacement printout, stress recovery, time log.
void static_solution(Job& job);

// Prints NV nodal vectors stored by blocks (last block first) on unit `nunit`.
// mode 1: static displacements, 2: eigenvectors, 3: response spectrum results.
void disprt(Job& job, int* ideq, double* d, double* vblk, int neqblk, int nnode, int nv, int nblks, int neqn,
            int nunit, int mode);

}  // namespace elsa

// Blocked banded equation solver for the static analysis.
#pragma once

#include <cstdint>

#include "driver/job.h"

namespace elsa {

// Solves K U = R for all NLCASE load cases. K is the symmetric banded stiffness
// that the assembly left on unit `kin`, one record per block of NEQBLK
// equations: the upper band column of band after column of band (NEQBLK x
// MHBAND), then the NLCASE load columns. Factor blocks go to `fac`; `w1` and
// `w2` carry partly reduced following blocks; at the end `w1` holds the
// displacements, one record of NEQBLK x NLCASE per block, last block first.
void blksol(Job& job, double* ablk, double* bblk, int* ltop, int neqn, int mhband, int nlcase, int nblks,
            int neqblk, std::int64_t nta, int ncolb, io::ScratchUnit& kin, io::ScratchUnit& fac,
            io::ScratchUnit& w1, io::ScratchUnit& w2);

}  // namespace elsa

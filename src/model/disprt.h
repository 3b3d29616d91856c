// The nodal printout of vectors (DISPRT), shared by the static solution, the
// eigenvalue analysis and the response spectrum analysis.
#pragma once

#include "run/job.h"

namespace elsa {

// What the printed vectors are; chooses the heading words and where the unit is read from.
inline constexpr int kPrintDisplacements = 1;  // "  LOAD" "  CASE"; the unit is rewound
inline constexpr int kPrintEigenvectors = 2;   // "EIGEN-" "VECTOR"; read from the unit's current position
inline constexpr int kPrintSpectrum = 3;       // " MODE " "NUMBER"; rewound and its first record skipped

// Prints NV nodal vectors stored by blocks (last block first, NEQBLK x NV per
// record) on unit `nunit`, node by node from NNODE down to 1. IDEQ is read
// back from the first record of unit 8 into `ideq` (6 NNODE words); `d`
// holds 6 NV words, `vblk` one block of NEQBLK x NV words.
void disprt(Job& job, int* ideq, double* d, double* vblk, int neqblk, int nnode, int nv, int nblks, int neqn,
            int nunit, int mode);

}  // namespace elsa

// The nodal printout of vectors (DISPRT), shared by the static solution, the
// eigenvalue analysis and the response spectrum analysis.
#pragma once

#include <vector>

#include "run/job.h"

namespace elsa {

// What the printed vectors are; chooses the heading words and where the unit is read from.
inline constexpr int kPrintDisplacements = 1;  // "  LOAD" "  CASE"; the unit is rewound
inline constexpr int kPrintEigenvectors = 2;   // "EIGEN-" "VECTOR"; read from the unit's current position
inline constexpr int kPrintSpectrum = 3;       // " MODE " "NUMBER"; rewound and its first record skipped

// Prints NV nodal vectors stored by blocks (last block first, NEQBLK x NV per
// record) on unit `nunit`, node by node from NNODE down to 1. IDEQ is read
// back from the first record of unit 8 into `ideq` (6 NNODE words); `d`
// holds 6 NV words, `vblk` one block of NEQBLK x NV words. Returns, for each
// vector, its translation component of the largest magnitude.
struct LargestTranslation {
    double value = 0.0;
    int node = 0;  // 0: every translation is zero
    int dof = 0;   // 1, 2, 3 for X, Y, Z
};
std::vector<LargestTranslation> disprt(Job& job, int* ideq, double* d, double* vblk, int neqblk, int nnode, int nv, int nblks, int neqn,
            int nunit, int mode);

}  // namespace elsa

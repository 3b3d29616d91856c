// Natural frequencies and mode shapes of K·φ = λ·M·φ with the lumped masses:
// the eigen driver, the determinant search for a band that fits in core, and
// subspace iteration on the blocked stiffness with its Sturm sequence check.
#pragma once

#include <cstdint>
#include <vector>

#include "run/job.h"

namespace elsa::eigen {

// Control values of the eigen control card, after their defaults, and the
// unit table that the solvers rotate while they work.
struct Eigen {
    int kprt = 0;      // additional printing: 0 none, 1 all, negative: only the KPRT != 0 lists
    int ksturm = 0;    // 1 passes the Sturm sequence check
    int maxcyc = 16;   // subspace iteration cycles
    double contol = 1.0e-5;
    double fcut = 1.0e8;   // cut-off frequency, cycles per second
    double eigcut = 0.0;   // the cut-off as an eigenvalue (2π FCUT)²
    int nvtap = 0;         // starting vectors read from TAPE10

    // Unit table: stiffness, factors, three vector units, masses. The
    // solvers exchange the numbers held here; the results always end on
    // unit 7.
    int iustf = io::kUnitStiffness, iufac = io::kUnitTape10, iuva = io::kUnitElements, iuvb = io::kUnitLoads,
        iuvc = io::kUnitModes, iumas = io::kUnitMasses;

    // Results for the later analyses: periods and reached tolerances.
    std::vector<double> tper;
    std::vector<double> tolv;
};

inline constexpr double kTwoPi = 8.0 * 0.78539816339744830961566084581987572;  // 8·arctan(1)

// The eigen driver: control card, solution, unit 2 header, frequency table,
// mode shapes and time log. Called for NDYN = 1, 2 and 3.
void eigdrv(Job& job);

// ---------------------------------------------------------------- numerics

// Generalized Jacobi diagonalization of the symmetric pair (a, b) of order n,
// both held in full, column by column: on return a and b are diagonal,
// eig(i) = a(i,i)/b(i,i) and the columns of q are the eigenvectors (not yet
// scaled by 1/√b(i,i)). `d` is a work vector of n reals. With `out` set,
// kprt selects the sweep numbers (kprt = 1) and the current eigenvalues
// (kprt != 0). Returns false, after printing the rotation check, when a pair
// cannot be rotated (the pencil is not definite).
bool jacobi(double* a, double* b, double* q, double* eig, double* d, int n, double rtolj, int kprt,
            io::OutUnit* out);

// Clusters of the converged eigenvalues and the Sturm check shift placed
// above the highest one.
struct Clusters {
    int nconv = 0;              // eigenvalues counted below the shift
    std::vector<double> upb;    // upper bound of each cluster
    std::vector<int> ncls;      // eigenvalues in each cluster
    double shift = 0.0;
    int nexp = 0;               // eigenvalues expected below the shift
};
// ev(0..nitv) ascending, rt their last relative changes. nconv = 0 when no
// eigenvalue within the first nfreq has converged.
Clusters sturm_clusters(const double* ev, const double* rt, int nfreq, int nitv, double contol);

}  // namespace elsa::eigen

// The two eigen solvers and the pieces the driver hands them.
#pragma once

#include <cstdint>

#include "eigen/eigen.h"
#include "linalg/band_solver.h"
#include "run/job.h"
#include "storage/layout.h"

namespace elsa::eigen {

// Sizes of the blocked stiffness (no load columns).
using Blocks = linalg::BlockedBand;

// Starting vectors from TAPE10 (unit 10, header, frequencies, blocks last
// first): re-blocked to the model's blocks, weighted by the masses and
// written on unit 7 as NBLKS blocks of NEQBLK x nitv. Sets e.nvtap to the
// number of vectors found. A TAPE10 that is empty or does not fit the model
// stops the run with a message.
void tapvec(Job& job, Eigen& e, const Blocks& s, int nitv);

// Subspace iteration with nitv vectors on the blocked stiffness, followed by
// the Sturm sequence check unless it is passed. Leaves OMEGA and the mode
// shapes on unit 7, TPER and TOLV in e, and may lower job.ctl.nfreq.
void sspceb(Job& job, Eigen& e, const Blocks& s, int nitv);

// Sturm sequence check with the eigenvalues ev and their last relative
// changes rt (nitv of each, ascending): prints the clusters, the shift and
// whether eigenvalues are missing. Leaves the stiffness and factor units
// exchanged, the stiffness blocks overwritten by the shifted factors.
void sturm_check(Job& job, Eigen& e, const Blocks& s, int nitv, const double* ev, const double* rt);

// Determinant search on the band held in core (one block). Leaves OMEGA and
// the mode shapes on unit 7 and TPER in e; job.ctl.nfreq returns the number of
// eigenpairs delivered. Returns false, with the stiffness and mass units as
// the assembly left them, when the search ends without a single eigenpair
// (a cluster of nearly equal roots can defeat it).
bool secntd(Job& job, Eigen& e, int neqn, int mhband);

}  // namespace elsa::eigen

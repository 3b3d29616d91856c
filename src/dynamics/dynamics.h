// The dynamic analyses that start from the modes of an eigen solution: the
// forced response by mode superposition with its time-history output, and the
// response spectrum analysis.
#pragma once

#include "run/job.h"

namespace elsa {

// Forced response (NDYN = 2 and -2): reads its cards, forms the modal loads,
// integrates the modal equations and reports the requested histories.
void modsup(Job& job);

// Ground direction codes of every equation block on unit 3 (1, 2, 3 for X,
// Y, Z translations, 0 otherwise).
void grdirs(Job& job);

// Response spectrum analysis (NDYN = 3 and -3).
void spectr(Job& job);

// One step of the modal integration: the 3 x 3 step matrix A (rows new
// acceleration, velocity, displacement; columns the old ones, row-major) and
// the load vector B of the theta method for one mode.
struct ModalStep {
    double a[3][3];
    double b[3];
};
ModalStep modal_step(double omega, double damp, double delt);

// Modal displacement history of one mode: RMOD(1..NSTEPS) in, the
// displacements at steps NPRINT + 1, 2 NPRINT + 1, ... out (NOUTS values).
void integrate_mode(double omega, double damp, double delt, const double* rmod, int nsteps, int nprint,
                    double* qout, int nouts);

// CQC correlation coefficient of two modes with circular frequencies
// wi <= wj and one damping ratio.
double cqc_rho(double wi, double wj, double zeta);

}  // namespace elsa

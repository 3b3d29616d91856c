// Step-by-step direct integration of the coupled equations of motion
// M a + C v + K u = R(t) with C = ALPHA M + BETA K, by the theta method
// (THETA = 1.4): the dynamic load stages, the factorization of the effective
// stiffness, the integration loop and the histories of the requested
// displacements and element stresses.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "elements/records.h"
#include "run/job.h"

namespace elsa::step {

inline constexpr double kTheta = 1.4;

// The whole analysis, after the assembly has left the effective stiffness
// K + CMASS M on unit 4 and the mass blocks on unit 9.
void dirint(Job& job);

// Dynamic load data as the load stages leave it: DYNF and IARR are NEQN x
// NFUNC, column by column.
struct DynamicLoads {
    int neqn = 0, nfunc = 0;
    std::vector<double> dynf;
    std::vector<int> iarr;
    void write(io::ScratchUnit& u) const;
    void read(io::ScratchUnit& u);
};

// Time functions: NPTS(n) and TF(2n-1, p) time, TF(2n, p) value, leading
// dimension 2 NFUNC.
struct TimeFunctions {
    int nfunc = 0, maxpts = 0;
    std::vector<int> npts;
    std::vector<double> tf;
    double time(int n, int p) const { return tf[idx(2 * n - 1, p)]; }
    double value(int n, int p) const { return tf[idx(2 * n, p)]; }
    std::size_t idx(int row, int p) const {
        return static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(2 * nfunc) * static_cast<std::size_t>(p - 1);
    }
};

// Load stages (execution mode writes the scratch records, a data check only
// reads, echoes and tests the cards).
std::vector<double> masvec(Job& job);                      // unit 9 mass blocks -> XMASS
void dloads(Job& job);                                      // load cards -> DYNF, IARR on unit 2
void grdmot(Job& job, const std::vector<double>& xmass);    // ground motion card -> unit 2
void arrtim(Job& job);                                      // arrival times -> arrival steps on unit 2
TimeFunctions tfuncs(Job& job, std::int64_t tf_word);       // time function cards
void stplds(Job& job, const TimeFunctions& f);              // one load record per step on unit 2

// Arrival step of an arrival time given in steps (nearest step, one half up, plus one).
int arrival_step(double steps);
// Load of equation amplitude under function n at step m (sampled at
// (m - 1) DELT + THETA DELT after the start); the caller has checked the
// function's point spacing.
double sample(const TimeFunctions& f, int n, int m, int arrival_step, double delt, double time);

// The constants of the integration for a step DELT and damping ALPHA, BETA.
struct StepConstants {
    double cmass, b1, b2, b3, g, a1, a2, a3, delt;
    StepConstants(double delt, double alpha, double beta);
};

// Output requests and histories. An output set holds up to eight
// (node or element, component) pairs; for a stress set each request also
// names the stored element record its stress is formed from.
inline constexpr int kSet = 8;
struct OutSet {
    int nr = 0;
    std::array<int, kSet> id{}, comp{}, rec{}, nstr{};
};
struct GroupSets {
    int itype = 0;
    std::vector<OutSet> sets;
};
struct RequestSets {
    std::vector<OutSet> disp;
    std::vector<GroupSets> groups;
    std::vector<StressRecord> records;  // one per element that carries a request
};
struct Requests {
    int kout_d = 1, kspace_d = 0, kout_s = 1, kspace_s = 0;
    int ndreq = 0, nseq = 0;
    std::vector<int> ld;     // LD then LS, equation numbers
    std::vector<int> nsets;  // stress sets per group
    RequestSets sets;
};
Requests sbsreq(Job& job);
// Prints the stored histories (unit 4 displacements, unit 7 stress equations).
void sbshst_displacements(Job& job, const Requests& rq, int nouts, int nbuf, double dt);
void sbshst_stresses(Job& job, const Requests& rq, int nouts, int nbuf, double dt);

}  // namespace elsa::step

// Sturm sequence check after subspace iteration: the converged eigenvalues
// are grouped into clusters, a shift is placed just above the highest one,
// and the count of negative pivots of K − μ·M (the number of eigenvalues below
// μ) is compared with the number found below it.
#include <algorithm>
#include <span>
#include <utility>

#include "eigen/solvers.h"
#include "io/layout.h"

namespace elsa::eigen {

Clusters sturm_clusters(const double* ev, const double* rt, int nfreq, int nitv, double contol) {
    Clusters c;
    auto ub = [&](int i) { return 1.01 * ev[i]; };
    auto lb = [&](int i) { return 0.99 * ev[i]; };
    for (int i = 0; i < nfreq; ++i) c.nconv += rt[i] < contol ? 1 : 0;
    if (c.nconv < 1) return c;
    c.upb.push_back(ub(0));
    c.ncls.push_back(1);
    for (int i = 1; i < c.nconv; ++i) {
        if (ub(i - 1) > lb(i)) {
            c.upb.back() = ub(i);
            ++c.ncls.back();
        } else {
            c.upb.push_back(ub(i));
            c.ncls.push_back(1);
        }
    }
    for (int i = c.nconv; i < nitv && ub(i - 1) > lb(i) && rt[i] <= contol; ++i) {
        c.upb.back() = ub(i);
        ++c.ncls.back();
        ++c.nconv;
    }
    c.shift = c.upb.back();
    c.nexp = c.nconv;
    return c;
}

// Sturm sequence check: the shifted blocks K − μ·M go to the factor unit,
// which then becomes the stiffness unit of the factorization that counts
// the eigenvalues below μ.
void sturm_check(Job& job, Eigen& e, const Blocks& s, int nitv, const double* ev, const double* rt) {
    const double t0 = timer();
    const Clusters cl = sturm_clusters(ev, rt, job.ctl.nfreq, nitv, e.contol);
    if (cl.nconv < 1) {
        io::write(job.report, "(' ***ERROR   SOLUTION STOP IN *SCHECK*',/,12X,'NO EIGENVALUES FOUND.',/,1X)");
        stop_run(job);
    }
    io::write(job.report, "(' UPPER BOUNDS ON EIGENVALUE CLUSTERS ')");
    io::write(job.report, "(' ',6E22.14)", cl.upb);
    io::write(job.report, "(' NO OF EIGENVALUES IN EACH CLUSTER')");
    io::write(job.report, "(' ',6I22)", cl.ncls);
    std::vector<int> cum(cl.ncls);
    for (std::size_t c = 1; c < cum.size(); ++c) cum[c] += cum[c - 1];
    io::write(job.report, "(' NO OF EIGENVALUES LESS THAN UPPER BOUNDS ')");
    io::write(job.report, "(' ',6I22)", cum);
    // Approximations of the iteration below the shift, converged or not: a
    // Sturm count above them is what was truly missed.
    int below = 0;
    for (int i = 0; i < nitv; ++i) below += ev[i] < cl.shift ? 1 : 0;

    const int n = s.neqblk;
    // K - shift·M goes block by block onto the factor unit, which then serves
    // as the stiffness unit of its factorization onto the stiffness unit:
    // the two exchange their roles.
    linalg::BandSolver solver(s, {job.unit(e.iufac), job.unit(e.iustf), job.unit(e.iuva), job.unit(e.iuvc)});
    WorkLayout lay(job.work);
    solver.place(lay);
    const auto sm = lay.reals(n);
    check_storage(job, lay.last() + solver.heap_words());
    solver.shift_blocks(job.unit(e.iustf), job.unit(e.iumas), job.unit(e.iufac), cl.shift, sm.data());
    std::swap(e.iustf, e.iufac);
    job.eigen.blocks_saved = false;  // the factors of K − μ·M go over the stiffness on unit 4
    job.eigen.blocks_gone = "THE STURM SEQUENCE CHECK OF THE PRECEDING SUBSPACE ITERATION FACTORED K - SHIFT * M "
                            "OVER THEM (KSTURM = 1 ON THE EIGENVALUE CARD PASSES THE CHECK AND KEEPS THEM)";

    io::write(job.report, "(' ','CHECK APPLIED AT SHIFT',E22.14)", cl.shift);
    const linalg::Factorization f = solver.factor();
    if (f.zero_eq > 0) {
        io::write(job.report,
                  "(' ***ERROR   SOLUTION STOP IN *DECOMP*',/,12X,'ZERO PIVOT FOUND DURING FACTORIZATION',/,12X,"
                  "'EQUATION NUMBER =',I5,/,1X)",
                  f.zero_eq);
        stop_run(job);
    }
    const int nneg = f.negatives;
    if (nneg == cl.nexp) {
        io::write(job.report, "(' WE FOUND THE LOWEST',I4,' EIGENVALUES')", nneg);
    } else if (nneg > cl.nexp) {
        const int missing = nneg - below;
        if (missing > 0) {
            io::write(job.report, "(' THERE ARE',I4,' EIGENVALUES MISSING ')", missing);
        } else {
            io::write(job.report, "(' WE FOUND THE LOWEST',I4,' EIGENVALUES')", nneg);
            io::write(job.report, "(' ',I4,' OF THEM NOT CONVERGED TO THE TOLERANCE')", nneg - cl.nexp);
        }
    } else {
        io::write(job.report, "(' STURM COUNT',I4,' IS BELOW THE',I4,' EIGENVALUES FOUND UNDER THE SHIFT')", nneg,
                  cl.nexp);
    }
    io::write(job.report, "(' TIME FOR STURM SEQUENCE CHECK',F7.3)", timer() - t0);
}

}  // namespace elsa::eigen

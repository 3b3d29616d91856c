// The step-by-step driver: storage checks of every stage, the factorization
// of the effective stiffness K + CMASS M, and the theta-method integration.
#include <algorithm>
#include <cmath>
#include <span>

#include "dynamics/step.h"
#include "dynamics/viewer.h"
#include "io/layout.h"
#include "linalg/band_solver.h"

namespace elsa::step {

StepConstants::StepConstants(double dt, double alpha, double beta) : delt(dt) {
    const double tau = kTheta * dt;
    cmass = (3.0 * alpha * tau + 6.0) / (3.0 * beta * tau + tau * tau);
    const double am = alpha - cmass * beta;
    b1 = 6.0 / (tau * tau) + 3.0 * am / tau;
    b2 = 6.0 / tau + 2.0 * am;
    b3 = am * tau / 2.0 + 2.0;
    g = 6.0 / (3.0 * beta * tau + tau * tau) / kTheta;
    const double gb = g * beta;
    a1 = 3.0 * gb / tau - 6.0 / (tau * tau) / kTheta;
    a2 = 2.0 * gb - 6.0 / tau / kTheta;
    a3 = tau * gb / 2.0 + 1.0 - 3.0 / kTheta;
}

namespace {

linalg::BlockedBand system_of(const Job& job) {
    linalg::BlockedBand sys;
    sys.neqn = job.eq.neqn;
    sys.neqblk = job.eq.neqblk;
    sys.nblks = job.eq.nblks;
    sys.mhband = job.eq.mhband;
    return sys;
}

// The factor of the effective stiffness: stiffness on unit 4, factor on unit
// 3; partly reduced blocks alternate between units 10 and 7 (unit 1 keeps the
// element stress records that the stress histories and a restart read). Its
// two blocks and column tops live on the heap beside the work array.
class EffectiveStiffness {
public:
    EffectiveStiffness(Job& job, const linalg::BlockedBand& sys)
        : solver_(sys, {job.unit(io::kUnitStiffness), job.unit(io::kUnitLoads), job.unit(io::kUnitTape10),
                        job.unit(io::kUnitModes)}),
          a_(static_cast<std::size_t>(sys.block_words())),
          tops_(static_cast<std::size_t>(sys.ncolb())) {
        solver_.use(a_.data(), nullptr, tops_.data());
    }

    // Factorizes it. A negative pivot is reported and passed; a zero pivot on
    // an equation stops the run.
    void factor(Job& job) {
        const int neqn = solver_.system().neqn;
        std::vector<double> b(a_.size());
        solver_.use(a_.data(), b.data(), tops_.data());
        solver_.factor([&](int e0, const linalg::PivotLog& log) {
            for (const linalg::NegativePivot& p : log.negatives)
                if (e0 + p.row + 1 <= neqn)
                    io::write(job.report,
                              "(' WARNING.   NEGATIVE PIVOT ENCOUNTERED DURING MATRIX',' DECOMPOSITION AT EQUATION NUMBER (',"
                              "I5,')',1X)",
                              e0 + p.row + 1);
            if (log.zero_row >= 0 && e0 + log.zero_row + 1 <= neqn) {
                io::write(job.report, "(' STOP.  ZERO PIVOT ENCOUNTERED AT EQUATION (',I5,')')", e0 + log.zero_row + 1);
                stop_run(job);
            }
        });
        solver_.use(a_.data(), nullptr, tops_.data());
    }

    linalg::BandSolver& solver() { return solver_; }

private:
    linalg::BandSolver solver_;
    std::vector<double> a_;
    std::vector<int> tops_;
};

void decdyn(Job& job, const linalg::BlockedBand& sys) {
    EffectiveStiffness k(job, sys);
    k.factor(job);
}

// Solution with the factor of unit 3 for one load vector. A single factor
// block is read at the first step and kept.
class FactorSolver {
public:
    FactorSolver(Job& job, const linalg::BlockedBand& sys)
        : factor_(job, sys), neqn_(sys.neqn),
          x_(static_cast<std::size_t>(std::int64_t{sys.nblks} * sys.neqblk + sys.mhband)) {}

    void solve(double* r) {
        std::copy(r, r + neqn_, x_.begin());
        factor_.solver().solve(x_.data(), static_cast<std::int64_t>(x_.size()), 1, true);
        std::copy(x_.begin(), x_.begin() + neqn_, r);
    }

private:
    EffectiveStiffness factor_;
    int neqn_;
    std::vector<double> x_;
};

// The integration loop: NSTEPS theta-method steps from rest. Histories of the
// LD and LS equations at every NPRINT-th step go to units 4 and 7 in records
// of NBUF output times.
void stpint(Job& job, const linalg::BlockedBand& sys, const std::vector<double>& xmass, const Requests& rq, int nbuf) {
    const int neqn = job.eq.neqn;
    const std::size_t n = static_cast<std::size_t>(neqn);
    const StepConstants c(job.step.delt, job.step.alpha, job.step.beta);
    const double dt = job.step.delt, h2 = dt / 2.0, d3 = dt * dt / 3.0, d6 = dt * dt / 6.0;
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
    io::ScratchUnit& u7 = job.unit(io::kUnitModes);
    io::ScratchUnit& u10 = job.unit(io::kUnitTape10);
    u4.rewind();
    u2.rewind();
    u7.rewind();
    u10.rewind();
    const int n10 = std::max(job.ctl.n10sv, 0);
    const int i10u = n10 / 100 % 10, i10v = n10 / 10 % 10, i10a = n10 % 10;
    std::vector<double> r(n), u(n, 0.0), v(n, 0.0), acc(n, 0.0);
    const int nd = rq.ndreq, ns = rq.nseq;
    std::vector<double> hd(static_cast<std::size_t>(nbuf) * static_cast<std::size_t>(nd));
    std::vector<double> hs(static_cast<std::size_t>(nbuf) * static_cast<std::size_t>(ns));
    FactorSolver solver(job, sys);
    auto flush = [&] {
        if (nd >= 1) u4.write({std::span<const double>(hd)});
        if (ns >= 1) u7.write({std::span<const double>(hs)});
    };
    int kb = 0;
    for (int m = 1; m <= job.step.nsteps; ++m) {
        progress("step-by-step integration, time step", m, job.step.nsteps);
        u2.read({std::span<double>(r)});
        for (std::size_t i = 0; i < n; ++i) r[i] += xmass[i] * (c.b1 * u[i] + c.b2 * v[i] + c.b3 * acc[i]);
        solver.solve(r.data());
        for (std::size_t i = 0; i < n; ++i) {
            const double w = c.g * r[i] + c.a1 * u[i] + c.a2 * v[i] + c.a3 * acc[i];
            u[i] += dt * v[i] + d3 * acc[i] + d6 * w;
            v[i] += (acc[i] + w) * h2;
            acc[i] = w;
        }
        if (n10 >= 1) {
            if (i10u >= 1 && m % i10u == 0) u10.write({std::span<const double>(u)});
            if (i10v >= 1 && m % i10v == 0) u10.write({std::span<const double>(v)});
            if (i10a >= 1 && m % i10a == 0) u10.write({std::span<const double>(acc)});
        }
        if (m % job.step.nprint == 0) job.vtk.add_history(m * dt, u);
        if (nbuf > 0 && m % job.step.nprint == 0) {
            for (int q = 0; q < nd; ++q)
                hd[static_cast<std::size_t>(q) * static_cast<std::size_t>(nbuf) + static_cast<std::size_t>(kb)] =
                    u[static_cast<std::size_t>(rq.ld[static_cast<std::size_t>(q)] - 1)];
            for (int q = 0; q < ns; ++q)
                hs[static_cast<std::size_t>(q) * static_cast<std::size_t>(nbuf) + static_cast<std::size_t>(kb)] =
                    u[static_cast<std::size_t>(rq.ld[static_cast<std::size_t>(nd + q)] - 1)];
            if (++kb == nbuf) {
                kb = 0;
                flush();
            }
        }
    }
    if (kb > 0) flush();
}

// Words that the history output holds at once: every output time of every
// request of one kind read back with its record buffer, and for the stresses
// the displacement vector, each requested element's stresses at every output
// time and the plotted values of every output set.
std::int64_t history_words(const Job& job, const Requests& rq, std::int64_t nouts, std::int64_t nbuf) {
    const RequestSets& rs = rq.sets;
    const auto plots = [&](int koutyp, std::int64_t nsets) { return koutyp == 2 ? nsets * nouts * kSet : 0; };
    const std::int64_t disp = rq.ndreq > 0 ? (nouts + nbuf) * rq.ndreq + plots(rq.kout_d, std::int64_t(rs.disp.size())) : 0;
    std::int64_t stress = 0;
    if (rq.nseq > 0) {
        std::int64_t nstr = 0, nsets = 0;
        for (const StressRecord& r : rs.records) nstr += r.nstr;
        for (const GroupSets& g : rs.groups) nsets += std::int64_t(g.sets.size());
        stress = (nouts + nbuf) * rq.nseq + job.eq.neqn + kMaxStr + nouts * nstr + plots(rq.kout_s, nsets);
    }
    return 1 + std::max(disp, stress);
}

}  // namespace

void dirint(Job& job) {
    const bool restart = job.ctl.ndyn == -4;
    if (restart) {
        if (!job.step_restart.saved)
            deck_error(job, "RESTART WITH NDYN = -4 NEEDS THE FACTORED EFFECTIVE STIFFNESS OF A PRECEDING STEP-BY-STEP "
                            "PROBLEM OF THE SAME RUN (NDYN = 4, EXECUTION MODE); THERE IS NONE");
        job.ctl.nnode = job.step_restart.nnode;
    }
    job.step_restart.saved = false;
    const bool exec = !job.data_check();
    const double t1 = job.timlog[5];
    const std::int64_t nnode = job.ctl.nnode, neqn = job.eq.neqn, neqblk = job.eq.neqblk, mh = job.eq.mhband;
    const std::int64_t nfunc = job.step.nfunc;

    check_storage(job, 1 + 6 * nnode + neqn + neqblk);
    std::vector<double> xmass;
    if (exec) xmass = masvec(job);
    if (nfunc < 1) {
        io::write(job.report, "(' *** ERROR   NO DYNAMIC FUNCTIONS (INPUTS)',/,1X)");
        stop_run(job);
    }
    check_storage(job, 1 + 6 * nnode + 2 * neqn * nfunc);
    dloads(job);
    if (job.step.ngrnd != 0) {
        check_storage(job, 1 + 2 * neqn * nfunc + 2 * neqn);
        grdmot(job, xmass);
    }
    check_storage(job, 1 + 2 * neqn * nfunc + job.step.narriv);
    arrtim(job);
    const std::int64_t tf_word = 1 + nfunc;
    const TimeFunctions f = tfuncs(job, tf_word);
    check_storage(job, tf_word + 2 * nfunc * f.maxpts + neqn + 2 * neqn * nfunc + neqn);
    if (exec) stplds(job, f);
    const double t2 = timer();

    check_storage(job, 1 + neqn + 6 * nnode);
    const Requests rq = sbsreq(job);
    const double t3 = timer();

    const std::int64_t nreq = rq.ndreq + rq.nseq;
    const std::int64_t lx = 1 + nreq + neqn;
    const std::int64_t e1 = lx + (2 * mh + 1) * neqblk + mh;
    const std::int64_t e2 = lx + (mh + 1) * neqblk + 4 * neqn + rq.nseq + mh + rq.ndreq;
    check_storage(job, std::max(e1, e2));
    const linalg::BlockedBand sys = system_of(job);
    const int ncpl = sys.coupled_blocks();
    io::write(job.report,
              "(' E Q U A T I O N   P A R A M E T E R S',/,/,5X,'TOTAL NUMBER OF EQUATIONS       =',I5,/,5X,"
              "'1/2 EQUATION BANDWIDTH          =',I5,/,5X,'NUMBER OF EQUATIONS PER BLOCK   =',I5,/,5X,"
              "'TOTAL NUMBER OF EQUATION BLOCKS =',I5,/,5X,'NUMBER OF COUPLING BLOCKS       =',I5,/,/,1X)",
              job.eq.neqn, job.eq.mhband, job.eq.neqblk, job.eq.nblks, ncpl);
    const std::int64_t lblk = neqblk * mh, ncolb = neqblk + mh - 1;
    // The two blocks and their column tops (held on the heap beside the work
    // array) and the factorizer's own column window.
    check_storage(job, lx + 2 * lblk + ncolb + linalg::factor_heap_words(sys));
    if (exec && !restart) decdyn(job, sys);
    const double t4 = timer();

    // The integration holds the load, displacement, velocity and acceleration
    // vectors, one factor block with its column tops, the solution vector
    // with the coupling rows of the last block and one band column of the
    // reduction; the history buffer takes what is left.
    const std::int64_t lh = lx + 4 * neqn + lblk + ncolb + std::int64_t{job.eq.nblks} * neqblk + mh +
                            std::min(mh, neqblk);
    check_storage(job, lh);
    const std::int64_t freew = job.mtot - lh;
    const int nouts = job.step.nsteps / job.step.nprint;
    int nbuf = 0;
    if (nreq == 0) {
        // Nothing is asked for: the integration runs (its state vectors may
        // still go to unit 10) and no history is kept.
        io::write(job.report, "(' *** NOTE    NO OUTPUT REQUESTS.  THE INTEGRATION RUNS WITHOUT HISTORIES.',/,1X)");
        io::write(job.console, "(1X,'*** NOTE    NO OUTPUT REQUESTS.  THE INTEGRATION RUNS WITHOUT HISTORIES.')");
    } else {
        if (freew < nreq) memchk(job, nreq - freew);
        nbuf = static_cast<int>(std::min<std::int64_t>(freew / nreq, nouts));
    }
    // The history output that follows the integration must fit as well:
    // checked before the steps are spent.
    if (exec && nouts > 0) check_storage(job, history_words(job, rq, nouts, nbuf));
    if (exec) viewer_begin_history(job, nouts);
    if (exec) stpint(job, sys, xmass, rq, nbuf);
    const double t5 = timer();

    const double dt_out = job.step.nprint * job.step.delt;
    if (exec && nouts > 0 && rq.ndreq > 0) sbshst_displacements(job, rq, nouts, nbuf, dt_out);
    const double t6 = timer();
    if (exec && nouts > 0 && rq.nseq > 0) sbshst_stresses(job, rq, nouts, nbuf, dt_out);
    const double t7 = timer();

    const double d[6] = {t2 - t1, t3 - t2, t4 - t3, t5 - t4, t6 - t5, t7 - t6};
    io::write(job.report,
              "(' T I M E   L O G    (PARTICULAR SOLUTION)',/,/,5X,'FORM DYNAMIC LOADS          =',F9.3,/,5X,"
              "'PROCESS OUTPUT REQUESTS     =',F9.3,/,5X,'MATRIX DECOMPOSITION        =',F9.3,/,5X,"
              "'STEP-BY-STEP INTEGRATION    =',F9.3,/,5X,'DISPLACEMENT OUTPUT         =',F9.3,/,5X,"
              "'ELEMENT STRESS OUTPUT       =',F9.3,/,/,5X,'TOTAL STEP-BY-STEP ANALYSIS =',F9.3,/,/,/,/,1X)",
              d[0], d[1], d[2], d[3], d[4], d[5], d[0] + d[1] + d[2] + d[3] + d[4] + d[5]);
    if (exec) {
        job.step_restart.saved = true;
        job.step_restart.nnode = job.ctl.nnode;
    }
}

}  // namespace elsa::step

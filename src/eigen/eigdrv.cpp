// Eigen driver: the eigen control card, the choice of solver, the mass count
// check, the eigen records for the later analyses (header with the periods on
// unit 2, frequencies and mode shapes on unit 7), the frequency table, the
// mode-shape printout and the time log.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "eigen/solvers.h"
#include "io/layout.h"
#include "model/disprt.h"
#include "run/eigen_header.h"

namespace elsa::eigen {

namespace {

std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }

void too_few_masses(Job& job, int required) {
    io::write(job.report,
              "(/,/,/,' ***ERROR   SOLUTION TERMINATED.',/,12X,'NUMBER OF NON-ZERO MASSES REQUIRED     =',I5,/,12X,"
              "'NUMBER OF EXISTING MASSES IN THE MODEL =',I5)",
              required, job.eq.nzmass);
    stop_run(job);
}

// Sets up and runs the solver; returns true when subspace iteration solved.
bool eigset(Job& job, Eigen& e) {
    // Each call restarts from the default unit table, because the solvers exchange its entries
    // while they work.
    const Eigen fresh;
    e.iustf = fresh.iustf;
    e.iufac = fresh.iufac;
    e.iuva = fresh.iuva;
    e.iuvb = fresh.iuvb;
    e.iuvc = fresh.iuvc;
    e.iumas = fresh.iumas;
    io::write(job.report,
              "(/,/,/,/,' SOLUTION IS SOUGHT FOR FOLLOWING EIGENPROBLEM',/,/,/,' NUMBER OF EQUATIONS                "
              "=',I5,/,/,' HALF BANDWIDTH OF STIFFNESS MATRIX =',I5,/,/,' NUMBER OF EQUATION BLOCKS          =',I5,/,/,"
              "' NUMBER OF EQUATIONS PER BLOCK      =',I5,/,/,' NUMBER OF EIGENVALUES REQUIRED     =',I5,/,/)",
              job.eq.neqn, job.eq.mhband, job.eq.nblks, job.eq.neqblk, job.ctl.nfreq);
    // nfreq = 4 gives 8 vectors; nfreq = 20 gives 28.
    int nitv = job.ctl.nfreq > 8 ? job.ctl.nfreq + 8 : 2 * job.ctl.nfreq;
    if (job.eq.mstor <= 0) {
        if (job.eq.nzmass < job.ctl.nfreq) too_few_masses(job, job.ctl.nfreq);
        // A true result means the determinant search delivered the roots, so no subspace iteration
        // runs.
        if (secntd(job, e, job.eq.neqn, job.eq.mhband)) return false;
        // Nothing delivered: the same band, in one block, by subspace
        // iteration, which separates a cluster of nearly equal roots. The
        // model may have fewer masses than the usual number of vectors.
        static constexpr std::string_view kNote =
            "THE DETERMINANT SEARCH COMPUTED NO EIGENVALUES (NEARLY EQUAL ROOTS CAN DEFEAT IT); "
            "SUBSPACE ITERATION SOLUTION IS CARRIED OUT INSTEAD";
        io::write(job.report, "(/,' *** NOTE.  ',A,/,1X)", kNote);
        io::write(job.console, "(1X,'*** NOTE.  ',A)", kNote);
        // Without NAD, the vector count drops to the mass count but not below NFREQ: nfreq = 4,
        // nitv = 8, nzmass = 5 gives 5.
        if (job.ctl.nad == 0) nitv = std::max(job.ctl.nfreq, std::min(nitv, job.eq.nzmass));
    }
    if (job.ctl.nad != 0) nitv = job.ctl.nad;
    if (nitv < job.ctl.nfreq)
        deck_error(job, "NUMBER OF SUBSPACE ITERATION VECTORS NAD =" + std::to_string(job.ctl.nad) +
                            " IS BELOW THE NUMBER OF FREQUENCIES NFREQ =" + std::to_string(job.ctl.nfreq));
    // Stops the run when the model has fewer non-zero masses than iteration vectors.
    if (job.eq.nzmass < nitv) too_few_masses(job, nitv);
    const Blocks s{job.eq.neqn, job.eq.neqblk, job.eq.nblks, job.eq.mhband};
    // Starting vectors from TAPE10 are written on unit 7 before sspceb runs.
    if (e.nvtap > 0) tapvec(job, e, s, nitv);
    sspceb(job, e, s, nitv);
    return true;
}

}  // namespace

// Starting vectors from TAPE10 (unit 10): re-blocks its vectors to the
// blocks of the model, weights them by the masses and writes them on unit 7
// as NBLKS blocks of NEQBLK x nitv, the columns after the TAPE10 vectors zero.
// The file must hold a row for every equation; the surplus rows of the last
// block need none (they are zero).
void tapvec(Job& job, Eigen& e, const Blocks& s, int nitv) {
    io::ScratchUnit& tape = job.unit(io::kUnitTape10);
    tape.rewind();
    // The header has the form of the eigen header's integer part.
    int head[6] = {};
    // The header is six integers; a missing header record is a deck error.
    if (!tape.try_read({std::span<int>(head, 6)}))
        deck_error(job, "NVTAP =" + std::to_string(e.nvtap) +
                            " STARTING VECTORS ARE TO BE READ FROM TAPE10, BUT TAPE10 HOLDS NO VECTORS");
    const int nblk10 = head[1], neqb10 = head[2], nvec = head[5];
    // At least one column is left for vectors not taken from TAPE10, and the TAPE10 blocks must
    // cover every model equation.
    if (nvec < 1 || nvec > nitv - 1 || nblk10 < 1 || neqb10 < 1 ||
        std::int64_t{nblk10} * neqb10 < s.neqn)
        deck_error(job, "TAPE10 DOES NOT FIT THE MODEL: " + std::to_string(nvec) + " VECTORS IN " +
                            std::to_string(nblk10) + " BLOCKS OF " + std::to_string(neqb10) + " EQUATIONS, FOR " +
                            std::to_string(s.neqn) + " EQUATIONS AND AT MOST " + std::to_string(nitv - 1) +
                            " VECTORS");
    e.nvtap = nvec;
    const int n = s.neqblk;
    WorkLayout lay(job.work);
    // a holds one TAPE10 block (neqb10 x nvec), b one model block (n x nitv), xm that model
    // block's masses.
    const auto sa = lay.reals(std::int64_t{neqb10} * nvec), sb = lay.reals(std::int64_t{n} * nitv), sm = lay.reals(n);
    check_storage(job, lay.last());
    double* a = sa.data();
    double* b = sb.data();
    double* xm = sm.data();
    const std::int64_t na = std::int64_t{neqb10} * nvec;
    const std::int64_t nb = std::int64_t{n} * nitv;
    try {
        tape.skip();
        // Reads through to the last record; the blocks are then taken from the last record back
        // toward the first, by backspacing.
        for (int k = 0; k < nblk10; ++k) tape.read({words(a, na)});
        io::ScratchUnit& mas = job.unit(e.iumas);
        io::ScratchUnit& out = job.unit(io::kUnitModes);
        mas.rewind();
        mas.read({words(xm, n)});
        out.rewind();
        // Leaves the tape before the record now in a, so that backspace, read, backspace reaches
        // the record before it.
        tape.backspace();
        std::fill(b, b + nb, 0.0);
        int ii = 0, l = 0, kb = 1, written = 0;
        for (;;) {
            ++ii;
            ++l;
            // Row ii of the TAPE10 block becomes row l of the model block, for each vector, scaled
            // by the mass of that row.
            for (int j = 0; j < nvec; ++j) b[std::int64_t{j} * n + l - 1] = a[std::int64_t{j} * neqb10 + ii - 1] * xm[l - 1];
            bool write = false;
            // With neqn = 10, neqblk = 4, neqb10 = 5, nblk10 = 2: model block 1 takes TAPE10 rows
            // 1–4 and block 2 takes row 5 plus rows 1–3 of the next record. Block 3 takes rows 4–5
            // and is written at the tape's end, with its surplus rows zero.
            if (ii == neqb10) {
                ii = 0;
                ++kb;
                if (kb > nblk10) {
                    write = true;
                } else {
                    tape.backspace();
                    tape.read({words(a, na)});
                    tape.backspace();
                }
            }
            if (!write && l == n) {
                l = 0;
                write = true;
            }
            if (!write) continue;
            out.write({words(b, nb)});
            // Stops once every model block is written, even if TAPE10 rows remain.
            if (++written == s.nblks) break;
            if (kb > nblk10) break;
            // Unit e.iumas holds one mass record per model block, in order.
            mas.read({words(xm, n)});
            std::fill(b, b + nb, 0.0);
        }
        // A short file leaves the remaining blocks zero.
        std::fill(b, b + nb, 0.0);
        for (; written < s.nblks; ++written) out.write({words(b, nb)});
    } catch (const io::ScratchError&) {
        // A TAPE10 read failure inside the copy becomes a deck error.
        deck_error(job, "TAPE10 RECORDS DO NOT HOLD THE VECTORS ITS HEADER ANNOUNCES");
    }
}

void eigdrv(Job& job) {
    const double t0 = timer();
    Eigen e;
    io::write(job.report, "(' ',/,/,' E I G E N V A L U E   A N A L Y S I S   ',/,/)");
    // Three integers, two reals and one integer from the eigen control card.
    io::read(job.deck, "(3I5,2F10.0,I5)", e.kprt, e.ksturm, e.maxcyc, e.contol, e.fcut, e.nvtap);
    // Positive KPRT and KSTURM are folded to 1; a negative KPRT stays as read.
    if (e.kprt > 0) e.kprt = 1;
    if (e.ksturm > 0) e.ksturm = 1;
    if (e.maxcyc == 0) e.maxcyc = 16;
    if (e.contol == 0.0) e.contol = 1.0e-5;
    if (e.fcut == 0.0) e.fcut = 1.0e8;
    io::write(job.report, job.eq.mstor < 1 ? "(' DETERMINANT SEARCH SOLUTION IS CARRIED OUT ')"
                                        : "(' SUBSPACE ITERATION SOLUTION IS CARRIED OUT ')");
    io::write(job.report,
              "(' ',/,/,' CONTROL INFORMATION',/,/,5X,'FLAG FOR ADDITIONAL PRINTING  =',I5,/,7X,'EQ.0, SUPPRESS',/,7X,"
              "'EQ.1, PRINT',/,/,5X,'STURM SEQUENCE CHECK FLAG (*) =',I5,/,7X,'EQ.0, PERFORM CHECK',/,7X,'EQ.1, PASS',"
              "/,/,5X,'MAXIMUM ITERATION CYCLES (*)  =',I5,/,/,5X,'CONVERGENCE TOLERANCE (*)     =',E14.4,/,/,5X,"
              "'CUT-OFF FREQUENCY (CPS)       =',E14.4,/,/,5X,'NUMBER OF STARTING ITERATION   ',/,5X,"
              "'VECTORS TO BE READ FROM        ',/,5X,'TAPE10 (*)                    =',I5,/,/,/,5X,"
              "'(*)  APPLICABLE TO SUBSPACE',/,5X,'     ITERATION SOLUTIONS ONLY',1X)",
              e.kprt, e.ksturm, e.maxcyc, e.contol, e.fcut, e.nvtap);
    if (job.ctl.nfreq < 1)
        deck_error(job, "NUMBER OF FREQUENCIES NFREQ =" + std::to_string(job.ctl.nfreq) +
                            " ON THE CONTROL CARD: AT LEAST ONE IS REQUIRED FOR AN EIGENVALUE ANALYSIS");
    if (e.fcut < 0.0) deck_error(job, "CUT-OFF FREQUENCY FCUT = " + std::to_string(e.fcut) + " IS NEGATIVE");
    // A data-check run stops here, after the card is checked.
    if (job.data_check()) return;

    // The cut-off as an eigenvalue ω²: FCUT = 1 gives (2π)² ≈ 39.48.
    e.eigcut = (kTwoPi * e.fcut) * (kTwoPi * e.fcut);
    // Cleared before solving, so modes_saved stays false if the run stops before the printout.
    job.eigen.modes_saved = false;
    const bool subspace = eigset(job, e);
    const double t1 = timer();

    const int nf = job.ctl.nfreq;
    job.eigen.tper = e.tper;
    job.eigen.tolv = e.tolv;
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    u2.rewind();
    EigenHeader head;
    head.neqn = job.eq.neqn;
    head.nblks = job.eq.nblks;
    head.neqblk = job.eq.neqblk;
    head.mhband = job.eq.mhband;
    head.nfreq = nf;
    head.tper = job.eigen.tper;
    head.write(u2);

    io::ScratchUnit& u7 = job.unit(io::kUnitModes);
    u7.rewind();
    if (3 * std::int64_t{nf} > job.mtot) memchk(job, 3 * std::int64_t{nf} - job.mtot);
    double* w = job.work.real(1);
    // The first record of unit 7 holds the nf circular frequencies ω in rad/s.
    u7.read({words(w, nf)});
    // Expands each ω in place into (ω, ω/2π, 2π/ω), working downward so that no unread value is
    // overwritten: ω = 2π gives 1 cycle/s and a period of 1 s.
    for (int i = nf; i >= 1; --i) {
        const double om = w[i - 1];
        w[3 * i - 3] = om;
        w[3 * i - 2] = om / kTwoPi;
        w[3 * i - 1] = kTwoPi / om;
    }
    for (int i = 1; i <= nf; ++i) job.vtk.set_mode(i, w[3 * i - 2], w[3 * i - 1]);
    // The summary on the console: the frequencies found, the first six on one
    // line and the highest on a second when there are more.
    {
        std::vector<double> cps(static_cast<std::size_t>(std::min(nf, 6)));
        // The cycles-per-second value of mode i + 1 sits at index 3i + 1.
        for (std::size_t i = 0; i < cps.size(); ++i) cps[i] = w[3 * i + 1];
        io::write(job.console, "(1X,'MODES FOUND',I5,':  FREQUENCIES (CYCLES/SEC)',1P,6E12.4)", nf,
                  std::span<const double>(cps));
        if (nf > 6) io::write(job.console, "(1X,'HIGHEST, MODE',I5,':',1P,E12.4)", nf, w[3 * nf - 2]);
        job.console.flush();
    }
    // Only subspace iteration has reached tolerances to print in a fifth column.
    if (!subspace) {
        io::write(job.report,
                  "(' ','PRINT OF FREQUENCIES',/,/,' MODE       CIRCULAR   ',/,' NUMBER     FREQUENCY    FREQUENCY    "
                  "PERIOD     ',/,'           (RAD/SEC)  (CYCLES/SEC)    (SEC)      ')");
        for (int i = 1; i <= nf; ++i)
            io::write(job.report, "(' ',I4,6X,4(E10.4,2X))", i, w[3 * i - 3], w[3 * i - 2], w[3 * i - 1]);
    } else {
        io::write(job.report,
                  "(' ','PRINT OF FREQUENCIES',/,/,' MODE       CIRCULAR   ',/,' NUMBER     FREQUENCY    FREQUENCY    "
                  "PERIOD    TOLERANCE ',/,'           (RAD/SEC)  (CYCLES/SEC)    (SEC)      ')");
        for (int i = 1; i <= nf; ++i)
            io::write(job.report, "(' ',I4,6X,4(E10.4,2X))", i, w[3 * i - 3], w[3 * i - 2], w[3 * i - 1],
                      job.eigen.tolv[static_cast<std::size_t>(i - 1)]);
    }

    WorkLayout lay(job.work);
    const auto ideq = lay.ints(6 * std::int64_t{job.ctl.nnode});
    const auto d = lay.reals(6 * std::int64_t{nf});
    const auto vblk = lay.reals(std::int64_t{job.eq.neqblk} * nf);
    check_storage(job, lay.last());
    io::write(job.report, "(/,/,/,' PRINT OF EIGENVECTORS',/,/,1X)");
    disprt(job, ideq.data(), d.data(), vblk.data(), job.eq.neqblk, job.ctl.nnode, nf, job.eq.nblks,
           job.eq.neqn, io::kUnitModes, 2);
    // Set only after the mode shapes are printed from unit 7.
    job.eigen.modes_saved = true;
    const double t2 = timer();
    io::write(job.report,
              "(/,/,/,/,' E I G E N S O L U T I O N   T I M E   L O G',/,/,5X,'EIGENSOLUTION =',F8.3,/,5X,"
              "'PRINTING      =',F8.3,/)",
              t1 - t0, t2 - t1);
}

}  // namespace elsa::eigen

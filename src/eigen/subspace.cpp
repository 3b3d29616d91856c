// Subspace iteration on the blocked stiffness: starting vectors, one
// factorization of K, then cycles of K·X̄ = M·X for all vectors, projection of
// K and M on the subspace, the reduced problem by Jacobi rotations, the
// convergence test and the next vectors, all block by block through the
// scratch units.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "eigen/solvers.h"
#include "io/layout.h"

namespace elsa::eigen {

namespace {

// Views n words at p as a span, the form that scratch-unit reads and writes take; cwords is the
// read-only counterpart used for report output.
std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }
std::span<const double> cwords(const double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }

constexpr std::string_view kRigidBody =
    "(' ***ERROR   SOLUTION STOP IN *SSPCEB* ',/,12X,'RIGID BODY MODE(S) FOUND.',/,1X)";

// Prints an n×n matrix stored column by column (entry i,j at m[i + j·n]), one row per report line,
// gathering each row into a contiguous buffer first.
void print_matrix(Job& job, std::string_view heading, const double* m, int n) {
    io::write(job.report, heading);
    std::vector<double> row(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) row[static_cast<std::size_t>(j)] = m[i + std::int64_t{j} * n];
        io::write(job.report, "(' ',12E11.4)", row);
    }
}

void print_pair(Job& job, const double* ar, const double* br, int n) {
    print_matrix(job, "(' MATRIX AR')", ar, n);
    print_matrix(job, "(' MATRIX BR')", br, n);
}

// Starting vectors: the TAPE10 vectors (already mass-weighted on unit
// e.iuvc), the vector of all ones, and unit vectors at the equations with the
// largest ratios of mass to stiffness, spread over the blocks. Written
// mass-weighted on e.iuvb, except the unit vectors.
void invect(Job& job, Eigen& e, const Blocks& s, int nitv, double* x, double* xm, int* ieq) {
    const int n = s.neqblk;
    const int nblks = s.nblks;
    // Number of unit starting vectors: nvtap of the nitv vectors come from TAPE10 and one is the
    // ones vector, so nitv = 8 with nvtap = 2 gives ns = 5.
    const int ns = nitv - 1 - e.nvtap;
    io::ScratchUnit& mas = job.unit(e.iumas);
    io::ScratchUnit& stf = job.unit(e.iustf);
    const std::int64_t nnv = std::int64_t{n} * nitv;

    if (ns > 0) {
        // Each pass asks every block for f times its even share ceil(left/blocks), capped at n; ns
        // = 5 over 2 blocks gives 3 per block with f = 1 and 6 with f = 2. A pass that collects
        // fewer than ns equations starts over with f doubled, so found restarts from zero.
        for (int f = 1;; f *= 2) {
            auto step = [&](int left, int blocks) { return std::min(((left - 1) / blocks + 1) * f, n); };
            int nstep = step(ns, nblks);
            // full is fixed by the first share only; when that share already covers a whole block,
            // doubling cannot help and a short pass stops the run.
            const bool full = nstep == n;
            int found = 0;
            mas.rewind();
            stf.rewind();
            for (int kb = 1; kb <= nblks && found < ns; ++kb) {
                mas.read({words(xm, n)});
                stf.read({words(x, n)});
                // x becomes the mass-to-stiffness ratio of each equation; a zero stiffness gives
                // ratio 0, so that equation is never picked.
                for (int i = 0; i < n; ++i) x[i] = x[i] != 0.0 ? xm[i] / x[i] : 0.0;
                const int npart = n / nstep;
                bool miss = false;
                for (int p = 1; p <= nstep && found < ns; ++p) {
                    double best = 0.0;
                    int pos = -1;
                    // Together the two scans find the largest ratio. Among equal maxima the first
                    // scan keeps the last one below split, and the second scan replaces it only on
                    // a strictly larger value, so ties reach further into the block as p grows.
                    const int split = std::min(p * npart, n);
                    for (int i = 0; i < split; ++i)
                        if (x[i] >= best) best = x[i], pos = i;
                    for (int i = std::max(split - 1, 0); i < n; ++i)
                        if (x[i] > best) best = x[i], pos = i;
                    // No positive ratio is left in this block, so this pick is lost here and the
                    // remaining count is shared over the later blocks.
                    if (best == 0.0) {
                        miss = true;
                        continue;
                    }
                    // Stores the global 1-based equation number and zeroes its ratio so the same
                    // equation cannot be chosen twice.
                    ieq[found++] = (kb - 1) * n + pos + 1;
                    x[pos] = 0.0;
                }
                // With f = 1 and 5 still needed after block 1 of 3, step(5, 2) gives 3 picks per
                // remaining block.
                if (miss && !full && kb < nblks) nstep = step(ns - found, nblks - kb);
            }
            if (found >= ns) break;
            if (full) {
                io::write(job.report,
                          "(' ***ERROR   SOLUTION STOP IN *INVECT*',/,12X,'INSUFFICIENT NUMBER OF FINITE "
                          "EIGENVALUES.',/,1X)");
                stop_run(job);
            }
        }
    }

    io::ScratchUnit& tape = job.unit(e.iuvc);
    io::ScratchUnit& out = job.unit(e.iuvb);
    mas.rewind();
    out.rewind();
    tape.rewind();
    // One record of nitv columns per block: the TAPE10 columns first, then column nvtap holding
    // the mass diagonal (M times the ones vector), then the ns unit vectors.
    for (int kb = 1; kb <= nblks; ++kb) {
        mas.read({words(xm, n)});
        if (e.nvtap > 0) tape.read({words(x, std::int64_t{n} * e.nvtap)});
        double* ones = x + std::int64_t{e.nvtap} * n;
        std::copy(xm, xm + n, ones);
        std::fill(ones + n, x + nnv, 0.0);
        for (int l = 0; l < ns; ++l) {
            // r is the equation's 1-based row within block kb; equations of other blocks fall
            // outside 1..n and leave their column zero in this block.
            const int r = ieq[l] - (kb - 1) * n;
            if (r >= 1 && r <= n) x[std::int64_t{e.nvtap + 1 + l} * n + r - 1] = 1.0;
        }
        out.write({words(x, nnv)});
    }
    if (e.kprt == 1 && ns > 0) {
        io::write(job.report, "(' PRINT OF VECTOR IEQ')");
        io::write(job.report, "(' ',20I6)", std::span<const int>(ieq, static_cast<std::size_t>(ns)));
    }
}

// Reduced matrices, Jacobi, convergence test and the next iteration vectors
// (or the final results) for one cycle.
struct Cycle {
    double* ev;
    double* rt;
    double* ar;
    double* br;
    // Reduced eigenvectors, column i for eigenvalue i, rescaled after Jacobi to unit BR norm.
    double* q;
    double* xb;
    double* y;
    double* eig;
    double* xm;
};

// x (n x nitv) times q (nitv x nitv) into out.
void times_q(const double* x, const double* q, int n, int nitv, double* out) {
    // Column i of out is the sum of the columns of x weighted by column i of the column-major q;
    // zero weights are skipped, and out must not overlap x.
    for (int i = 0; i < nitv; ++i) {
        double* o = out + std::int64_t{i} * n;
        std::fill(o, o + n, 0.0);
        for (int m = 0; m < nitv; ++m) {
            const double f = q[m + std::int64_t{i} * nitv];
            if (f == 0.0) continue;
            const double* xm = x + std::int64_t{m} * n;
            for (int l = 0; l < n; ++l) o[l] += f * xm[l];
        }
    }
}

// Adds this block's share of xᵢ·yⱼ to the upper triangle (i ≤ j) of the column-major m; summed
// over all blocks this gives the full product.
void add_products(const double* x, const double* y, int n, int nitv, double* m) {
    for (int j = 0; j < nitv; ++j) {
        const double* yj = y + std::int64_t{j} * n;
        for (int i = 0; i <= j; ++i) {
            const double* xi = x + std::int64_t{i} * n;
            double sum = 0.0;
            for (int l = 0; l < n; ++l) sum += xi[l] * yj[l];
            m[i + std::int64_t{j} * nitv] += sum;
        }
    }
}

// Runs one cycle after the solve: builds AR and BR, writes M·X̄ to e.iuvc, then solves and sorts
// the reduced problem. It either writes the next vectors to e.iuvb and returns, or writes the
// final results.
void eigsol(Job& job, Eigen& e, const Blocks& s, int nitv, const Cycle& w, int& ncyc) {
    const int n = s.neqblk;
    const std::int64_t nnv = std::int64_t{n} * nitv;
    const std::int64_t nn = std::int64_t{nitv} * nitv;
    io::ScratchUnit& mas = job.unit(e.iumas);
    io::ScratchUnit& xbar = job.unit(e.iuva);
    io::ScratchUnit& ybar = job.unit(e.iuvc);
    io::ScratchUnit& yin = job.unit(e.iuvb);
    mas.rewind();
    ybar.rewind();
    yin.rewind();
    std::fill(w.ar, w.ar + nn, 0.0);
    std::fill(w.br, w.br + nn, 0.0);
    for (int kb = 1; kb <= s.nblks; ++kb) {
        // X̄ is read backwards from its current position: backspace, read, backspace leaves the
        // unit one record further back each time, while the mass and iteration-vector units
        // advance from their start.
        xbar.backspace();
        xbar.read({words(w.xb, nnv)});
        xbar.backspace();
        yin.read({words(w.y, nnv)});
        mas.read({words(w.xm, n)});
        // Y is the right-hand side of K·X̄ = Y, so this accumulates AR = X̄ᵀ K X̄.
        add_products(w.xb, w.y, n, nitv, w.ar);
        // Y is overwritten with M·X̄ using the diagonal mass; it is kept on e.iuvc for the next
        // vectors and gives BR = X̄ᵀ M X̄.
        for (int j = 0; j < nitv; ++j)
            for (int l = 0; l < n; ++l) w.y[std::int64_t{j} * n + l] = w.xm[l] * w.xb[std::int64_t{j} * n + l];
        ybar.write({words(w.y, nnv)});
        add_products(w.xb, w.y, n, nitv, w.br);
    }
    // Mirrors the accumulated upper triangles so jacobi receives full symmetric matrices.
    for (int j = 0; j < nitv; ++j)
        for (int i = j + 1; i < nitv; ++i) {
            w.ar[i + std::int64_t{j} * nitv] = w.ar[j + std::int64_t{i} * nitv];
            w.br[i + std::int64_t{j} * nitv] = w.br[j + std::int64_t{i} * nitv];
        }
    double tj = 0.0;
    if (e.kprt != 0) {
        print_pair(job, w.ar, w.br, nitv);
        tj = timer();
    }
    if (!jacobi(w.ar, w.br, w.q, w.eig, w.xb, nitv, 1.0e-12, e.kprt, &job.report)) stop_run(job);
    // Scales each eigenvector column by 1/sqrt of the diagonalized BR entry so that qᵢᵀ BR qᵢ = 1;
    // a diagonal that is not positive, NaN included, stops the run.
    for (int i = 0; i < nitv; ++i) {
        const double bii = w.br[i + std::int64_t{i} * nitv];
        if (!(bii > 0.0)) {
            io::write(job.report,
                      "(' ***ERROR   SOLUTION STOP IN *EIGSOL*',/,12X,'NEGATIVE DIAGONAL ELEMENT IN MATRIX BR.',/,/,"
                      "1X)");
            print_pair(job, w.ar, w.br, nitv);
            stop_run(job);
        }
        const double f = 1.0 / std::sqrt(bii);
        for (int m = 0; m < nitv; ++m) w.q[m + std::int64_t{i} * nitv] *= f;
    }
    if (e.kprt != 0) {
        io::write(job.report, "(' TIME FOR JACOBI ITERATION  ',F10.4)", timer() - tj);
        io::write(job.report, "(' AR AND BR AFTER JACOBI DIAGONALIZATION ')");
        print_pair(job, w.ar, w.br, nitv);
    }
    // Bubble sort into ascending eigenvalues; each swap also moves the eigenvector column and the
    // BR diagonal so they stay paired with their eigenvalue.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < nitv; ++i) {
            if (!(w.eig[i + 1] < w.eig[i])) continue;
            std::swap(w.eig[i], w.eig[i + 1]);
            std::swap(w.br[i + std::int64_t{i} * nitv], w.br[(i + 1) + std::int64_t{i + 1} * nitv]);
            std::swap_ranges(w.q + std::int64_t{i} * nitv, w.q + std::int64_t{i + 1} * nitv,
                             w.q + std::int64_t{i + 1} * nitv);
            swapped = true;
        }
    }
    for (int i = 0; i < nitv; ++i) {
        if (!(w.eig[i] > 0.0)) {
            io::write(job.report,
                      "(' ***ERROR   SOLUTION STOP IN *EIGSOL*',/,12X,'INADMISSIBLE NEGATIVE EIGENVALUE CALCULATED.',/,"
                      "1X)");
            stop_run(job);
        }
        // With a previous estimate of 4.0 and a new value of 4.02, rt = 0.02/4.02 ≈ 0.005.
        w.rt[i] = std::fabs(w.ev[i] - w.eig[i]) / w.eig[i];
    }
    if (e.kprt != 0) {
        io::write(job.report, "(' RELATIVE TOLERANCE REACHED ON EIGENVALUES IS NOW   ')");
        io::write(job.report, "(' ',12E11.4)", cwords(w.rt, nitv));
    }
    // Eigenvalues below eigcut are passed over. At the first one at or above eigcut, nfreq shrinks
    // to end there if that one has converged: eig 0.5, 2, 3 with eigcut 1, nfreq 3 and rt[1]
    // within contol sets nfreq to 2.
    for (int i = 0; i < job.ctl.nfreq; ++i) {
        if (w.eig[i] < e.eigcut) continue;
        if (w.rt[i] <= e.contol) job.ctl.nfreq = i + 1;
        break;
    }
    bool converged = true;
    for (int i = 0; i < job.ctl.nfreq; ++i) converged = converged && w.rt[i] <= e.contol;
    if (converged) {
        io::write(job.report,
                  "(' CONVERGENCE ACHIEVED IN *EIGSOL*',/,'   NUMBER OF EIGENVALUES = ',I3,/,"
                  "'   RELATIVE TOLERANCE    = ',E12.4,/,/,1X)",
                  job.ctl.nfreq, e.contol);
        // Makes the caller's do-while stop after this cycle.
        ncyc = e.maxcyc;
    } else {
        // Turns full printing on for the remaining two cycles.
        if (ncyc == e.maxcyc - 2) e.kprt = 1;
        if (ncyc >= e.maxcyc) {
            io::write(job.report, "(' WE ACCEPT THE CURRENT EIGENVALUE APPROXIMATIONS    ')");
            // sspceb skips the Sturm check when ksturm is 1.
            e.ksturm = 1;
        } else {
            // The next iteration vectors are Ȳ·Q = M X̄ Q, written over e.iuvb.
            std::copy(w.eig, w.eig + nitv, w.ev);
            yin.rewind();
            ybar.rewind();
            for (int kb = 1; kb <= s.nblks; ++kb) {
                ybar.read({words(w.y, nnv)});
                times_q(w.y, w.q, n, nitv, w.xb);
                yin.write({words(w.xb, nnv)});
            }
            return;
        }
    }

    // Final results: eigenvalues, circular frequencies and the mode shapes
    // X̄·Q, written after the frequencies on the unit that held Ȳ.
    std::copy(w.eig, w.eig + nitv, w.ev);
    // ev keeps the eigenvalues and eig now holds their square roots, the circular frequencies.
    for (int i = 0; i < nitv; ++i) w.eig[i] = std::sqrt(w.eig[i]);
    // Rotates the unit numbers: X̄ becomes e.iuvc, the Ȳ unit becomes e.iuvb for the results, and
    // the old iteration-vector unit becomes e.iuva.
    const int a = e.iuva, b = e.iuvb, c = e.iuvc;
    e.iuvc = a;
    e.iuvb = c;
    e.iuva = b;
    io::ScratchUnit& res = job.unit(e.iuvb);
    io::ScratchUnit& src = job.unit(e.iuvc);
    res.rewind();
    // Only the first nfreq frequencies are written, ahead of the nblks mode-shape records.
    res.write({words(w.eig, job.ctl.nfreq)});
    src.rewind();
    for (int kb = 1; kb <= s.nblks; ++kb) {
        src.read({words(w.xb, nnv)});
        times_q(w.xb, w.q, n, nitv, w.y);
        res.write({words(w.y, nnv)});
    }
}

}  // namespace

void sspceb(Job& job, Eigen& e, const Blocks& s, int nitv) {
    const int n = s.neqblk;
    const std::int64_t nnv = std::int64_t{n} * nitv;
    const std::int64_t lblk = s.band_words();
    const int ncolb = s.ncolb();
    // The factor of the stiffness on e.iufac; partly reduced following
    // blocks alternate between e.iuva and e.iuvc.
    linalg::BandSolver solver(s, {job.unit(e.iustf), job.unit(e.iufac), job.unit(e.iuva), job.unit(e.iuvc)});

    const double t0 = timer();
    {
        WorkLayout lay(job.work);
        const auto x = lay.reals(nnv), xm = lay.reals(n);
        // At least one int is reserved even when no unit vectors are needed.
        const auto ieq = lay.ints(std::max(nitv - 1 - e.nvtap, 1));
        check_storage(job, lay.last());
        invect(job, e, s, nitv, x.data(), xm.data(), ieq.data());
    }
    const double t1 = timer();
    {
        WorkLayout lay(job.work);
        solver.place(lay);
        check_storage(job, lay.last() + solver.heap_words());
        const linalg::Factorization f = solver.factor();
        // Zero-based row of the final equation within the last block; neqn = 250, n = 100 and
        // nblks = 3 give 49.
        const int last_row = s.neqn - (s.nblks - 1) * n - 1;
        // A zero equation reported by the factorization, or a value at the final equation that is
        // not above rigtol (NaN included), is reported as a rigid-body mode.
        if (f.zero_eq > 0 || !(f.last[last_row] > job.eq.rigtol)) {
            io::write(job.report, kRigidBody);
            stop_run(job);
        }
    }
    const double t2 = timer();
    if (e.kprt == 1) {
        io::write(job.report, "(' TIME FOR GENERATION OF INITIAL TR-VECTORS',F6.2)", t1 - t0);
        io::write(job.report, "(' TIME FOR STIFFNESS FACTORIZATION ',F6.2)", t2 - t1);
    }

    // EV and RT keep their places; the solution and the reduced problem lay
    // out their sections after them.
    WorkLayout keep(job.work);
    double* ev = keep.reals(nitv).data();
    double* rt = keep.reals(nitv).data();
    WorkLayout sol(job.work, keep.next());
    const auto sa = sol.reals(lblk), sb = sol.reals(nnv), sc = sol.reals(s.window_rows() * nitv);
    const auto st = sol.ints(ncolb);
    solver.use(sa.data(), sb.data(), st.data());
    check_storage(job, sol.last() + solver.solve_heap_words());
    const std::int64_t nn = std::int64_t{nitv} * nitv;
    // sol and red both start right after EV and RT, so the solver's sections and the
    // reduced-problem buffers share the same words; each layout gets its own storage check.
    WorkLayout red(job.work, keep.next());
    const Cycle w{ev,
                  rt,
                  red.reals(nn).data(),
                  red.reals(nn).data(),
                  red.reals(nn).data(),
                  red.reals(nnv).data(),
                  red.reals(nnv).data(),
                  red.reals(nitv).data(),
                  red.reals(n).data()};
    check_storage(job, red.last());
    // Zero estimates make rt equal 1 for every eigenvalue in the first cycle.
    std::fill(ev, ev + nitv, 0.0);
    int ncyc = 0;
    // Runs at most maxcyc cycles; eigsol ends the loop early by setting ncyc to maxcyc.
    do {
        ++ncyc;
        progress("subspace iteration, cycle (at most)", ncyc, e.maxcyc);
        io::write(job.report, "(/,/,/,/,' ITERATION NUMBER (*SSPCEB*) = ',I4,/,/,/,/,1X)", ncyc);
        const double c0 = timer();
        // The iteration vectors on e.iuvb, the solution onto e.iuva.
        solver.solve_blocks(job.unit(e.iuvb), job.unit(e.iuva), job.unit(e.iuvc), nitv, sc.data());
        const double c1 = timer();
        eigsol(job, e, s, nitv, w, ncyc);
        const double c2 = timer();
        if (e.kprt == 1) {
            io::write(job.report, "(' TIME USED IN ITERN STEP',F6.2)", c2 - c0);
            io::write(job.report, "(' TIME FOR EIGENVALUE SOLN',F6.2)", c2 - c1);
        }
    } while (ncyc < e.maxcyc);

    io::write(job.report, "(/,/,/,' WE SOLVED FOR THE FOLLOWING EIGENVALUES')");
    io::write(job.report, "(' ',6E22.14)", cwords(ev, job.ctl.nfreq));
    e.tper.assign(static_cast<std::size_t>(job.ctl.nfreq), 0.0);
    e.tolv.assign(static_cast<std::size_t>(job.ctl.nfreq), 0.0);
    for (int i = 0; i < job.ctl.nfreq; ++i) {
        e.tolv[static_cast<std::size_t>(i)] = rt[i];
        // Period 2π/ω with ω = sqrt(eigenvalue).
        e.tper[static_cast<std::size_t>(i)] = kTwoPi / std::sqrt(ev[i]);
    }
    if (e.ksturm != 1) {
        // The check lays out its sections after EV and RT.
        const std::vector<double> evs(ev, ev + nitv), rts(rt, rt + nitv);
        sturm_check(job, e, s, nitv, evs.data(), rts.data());
    }
}

}  // namespace elsa::eigen

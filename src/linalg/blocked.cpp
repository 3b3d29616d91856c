#include "linalg/blocked.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace elsa::linalg {

namespace {

std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }
std::span<int> ints(int* p, int n) { return {p, static_cast<std::size_t>(n)}; }

}  // namespace

std::int64_t factor_heap_words(const BlockedBand& sys) {
    return band::factorizer_words(sys.shape()) + std::int64_t{sys.ncolb()} * sys.nrhs;
}

double* factor_blocks(const BlockedBand& sys, const FactorUnits& units, double* a, double* b, int* ltop,
                      const PivotCallback& on_pivots, FactorTimes* times) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::duration numeric{};
    const band::BlockShape shape = sys.shape();
    const int n = sys.neqblk;
    const int ncolb = sys.ncolb();
    const int nrhs = sys.nrhs;
    const int ncpl = sys.factor_ncpl();
    const std::int64_t nband = sys.band_words();
    const std::int64_t nta = sys.block_words();
    io::ScratchUnit& kin = units.stiffness;
    io::ScratchUnit& fac = units.factor;
    kin.rewind();
    fac.rewind();
    units.work1.rewind();
    units.work2.rewind();

    band::BlockFactorizer factorizer(shape);
    // Loads of the block (rows 0..n-1) and their contributions to the rows of
    // the coupled following blocks (rows n..ncolb-1), one column per load.
    std::vector<double> rhs(static_cast<std::size_t>(ncolb) * static_cast<std::size_t>(nrhs));

    // `a` is the block being factorized, `b` the following block being
    // updated; with a single coupled block the updated block stays in memory
    // and the two swap roles.
    io::ScratchUnit* win = &units.work1;  // partly reduced blocks written by the previous block
    io::ScratchUnit* wout = &units.work2;
    if (sys.first_in_place)
        kin.skip();
    else
        kin.read({words(a, nta)});
    // Original diagonals of the equations, taken when a block is first read
    // from the stiffness unit, for the lost-pivot test.
    std::vector<double> diag0(sys.lost_pivot > 0.0 ? static_cast<std::size_t>(sys.nblks) * static_cast<std::size_t>(n) : 0);
    const auto keep_diagonal = [&](const double* blk, int block) {
        if (diag0.empty()) return;
        std::copy(blk, blk + n, diag0.begin() + static_cast<std::ptrdiff_t>(block - 1) * n);
    };
    keep_diagonal(a, 1);
    for (int nb = 1; nb <= sys.nblks; ++nb) {
        if (nb > 1 && ncpl > 1) {
            win->rewind();
            wout->rewind();
            win->read({words(a, nta)});
        }
        const int e0 = (nb - 1) * n;
        Clock::time_point t0 = Clock::now();
        band::PivotLog log = factorizer.factor(a, ltop);
        numeric += Clock::now() - t0;
        if (!diag0.empty()) {
            const int rows = std::min(log.zero_row < 0 ? n : log.zero_row, sys.neqn - e0);
            for (int r = 0; r < rows; ++r) {
                const double d0 = std::fabs(diag0[static_cast<std::size_t>(e0 + r)]);
                if (std::fabs(a[r]) <= sys.lost_pivot * d0) {
                    log.lost_row = r;
                    log.lost_ratio = std::fabs(a[r]) / d0;
                    break;
                }
            }
        }
        on_pivots(e0, log);
        // A zero pivot ends the block: its later columns stay as they were.
        const int done = log.zero_row < 0 ? ncolb : log.zero_row + 1;

        // Forward reduction of the loads; the coupling rows collect what the
        // following blocks' loads lose.
        double* load = a + nband;
        t0 = Clock::now();
        if (nrhs > 0) {
            // Rows 0..n-1 take the loads; the coupling rows collect sums and
            // start from zero.
            for (int l = 0; l < nrhs; ++l) {
                double* col = rhs.data() + std::int64_t{l} * ncolb;
                std::memcpy(col, load + std::int64_t{l} * n, sizeof(double) * static_cast<std::size_t>(n));
                std::fill(col + n, col + ncolb, 0.0);
            }
            band::forward_reduce(a, ltop, shape, done, rhs.data(), ncolb, nrhs);
            for (int l = 0; l < nrhs; ++l)
                std::memcpy(load + std::int64_t{l} * n, rhs.data() + std::int64_t{l} * ncolb,
                            sizeof(double) * static_cast<std::size_t>(n));
        }
        numeric += Clock::now() - t0;

        for (int k = 1; k <= ncpl && nb + k <= sys.nblks; ++k) {
            // A block is read from the stiffness unit the first time the band
            // reaches it, later from the work unit of the previous block.
            if (nb == 1 || k == ncpl) {
                kin.read({words(b, nta)});
                keep_diagonal(b, nb + k);
            } else
                win->read({words(b, nta)});
            t0 = Clock::now();
            factorizer.update_following(k, b);
            double* bload = b + nband;
            const int c0 = k * n;
            const int c1 = std::min(c0 + n, ncolb);
            for (int l = 0; l < nrhs; ++l) {
                const double* from = rhs.data() + std::int64_t{l} * ncolb;
                double* to = bload + std::int64_t{l} * n - c0;
                for (int c = c0; c < c1; ++c) to[c] += from[c];
            }
            numeric += Clock::now() - t0;
            if (ncpl > 1) wout->write({words(b, nta)});
        }

        if (nb < sys.nblks || !sys.keep_last) fac.write({words(a, nta), ints(ltop, ncolb)});
        if (nb == sys.nblks) break;
        if (ncpl == 1)
            std::swap(a, b);
        else
            std::swap(win, wout);
    }
    if (times) {
        times->numeric = std::chrono::duration<double>(numeric).count();
        times->total = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return a;
}

void solve_in_memory(const BlockedBand& sys, io::ScratchUnit& factor, double* f, int* ltop, double* x,
                     std::int64_t ldx, int nvec) {
    const band::BlockShape shape = sys.shape();
    const int n = sys.neqblk;
    const int ncolb = sys.ncolb();
    const std::int64_t nta = sys.block_words();
    for (int v = 0; v < nvec; ++v) std::fill(x + v * ldx + sys.neqn, x + (v + 1) * ldx, 0.0);

    // Forward reduction and division by the pivots, block after block.
    factor.rewind();
    for (int nb = 1; nb <= sys.nblks; ++nb) {
        factor.read({words(f, nta), ints(ltop, ncolb)});
        double* xb = x + std::int64_t{nb - 1} * n;
        band::forward_reduce(f, ltop, shape, ncolb, xb, ldx, nvec);
        for (int r = 0; r < n; ++r) {
            const double d = f[r];
            if (d == 0.0) continue;
            for (int v = 0; v < nvec; ++v) xb[v * ldx + r] /= d;
        }
    }
    // Back substitution from the last block (still in memory) to the first,
    // reading the factor unit backwards.
    for (int nb = sys.nblks; nb >= 1; --nb) {
        factor.backspace();
        if (nb < sys.nblks) {
            factor.read({words(f, nta), ints(ltop, ncolb)});
            factor.backspace();
        }
        band::back_substitute(f, ltop, shape, ncolb, x + std::int64_t{nb - 1} * n, ldx, nvec);
    }
}

}  // namespace elsa::linalg

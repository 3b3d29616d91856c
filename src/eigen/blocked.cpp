/*
 * Factorizes the blocked band out of core and solves it for many vectors at once. decomp hands a
 * BlockedBand without load columns to linalg::factor_blocks, counting negative pivots block by
 * block until the first zero pivot on a model equation. vecsol streams the factor records of
 * e.iufac forward while keeping a sliding window of ncpl + 1 vector blocks. It saves each fully
 * reduced leading block on e.iuvc, then walks iufac and iuvc backwards to back-substitute. The two
 * heap-word functions size the storage check before either runs.
 */
#include "eigen/blocked.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "linalg/band_kernel.h"
#include "linalg/blocked.h"

namespace elsa::eigen {

namespace {

std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }
std::span<int> ints(int* p, int n) { return {p, static_cast<std::size_t>(n)}; }

// Vector block (n rows by nv columns) <-> rows [row, row + n) of the window.
void scatter(const double* blk, int n, int nv, double* c, std::int64_t ldc, std::int64_t row) {
    // Column v of the window starts at c + v·ldc; the block goes to rows row .. row + n - 1 of
    // each column.
    for (int v = 0; v < nv; ++v)
        std::memcpy(c + v * ldc + row, blk + std::int64_t{v} * n, sizeof(double) * static_cast<std::size_t>(n));
}
void gather(double* blk, int n, int nv, const double* c, std::int64_t ldc, std::int64_t row) {
    for (int v = 0; v < nv; ++v)
        std::memcpy(blk + std::int64_t{v} * n, c + v * ldc + row, sizeof(double) * static_cast<std::size_t>(n));
}

// Columns of a factor block that were reduced: a zero pivot on a surplus row
// ends the block, and the columns after it keep their assembled values.
int reduced_columns(const double* f, const Blocks& s, int nb) {
    // Only the last block can have surplus rows: for neqn = 10, neqblk = 4, nb = 3 this gives 2,
    // so local rows 2 and 3 are checked; for nb = 1 it gives 10, and the loop does not run.
    const int first_surplus = s.neqn - (nb - 1) * s.neqblk;  // local row of the first row beyond NEQN
    for (int r = std::max(first_surplus, 0); r < s.neqblk; ++r)
        if (f[r] == 0.0) return r + 1;
    return s.ncolb();
}

// The blocked system that decomp factorizes: no load columns.
linalg::BlockedBand system_of(const Blocks& s) {
    linalg::BlockedBand sys;
    sys.neqn = s.neqn;
    sys.neqblk = s.neqblk;
    sys.nblks = s.nblks;
    sys.mhband = s.mhband;
    sys.nrhs = 0;
    // At least one coupled block, even for a single block, matching the floor in Blocks::ncpl.
    sys.ncpl = std::max(s.ncpl(), 1);
    return sys;
}

}  // namespace

std::int64_t decomp_heap_words(const Blocks& s) { return linalg::factor_heap_words(system_of(s)); }

// One band column, never longer than a block.
std::int64_t vecsol_heap_words(const Blocks& s) { return std::min(s.mhband, s.neqblk); }

std::int64_t Blocks::window_rows() const {
    // For neqblk = 4, mhband = 6: ncolb = 9, ncpl = 4/4 + 1 = 2, so coupled = 12 rows, which is
    // more than 9.
    const std::int64_t coupled = std::int64_t{ncpl() + 1} * neqblk;
    return std::max<std::int64_t>(coupled, ncolb());
}

Factorization decomp(Job& job, const Eigen& e, const Blocks& s, double* a, double* b, int* ltop) {
    const linalg::BlockedBand sys = system_of(s);
    Factorization out;
    const auto count = [&](int e0, const band::PivotLog& log) {
        // Once a zero pivot is found, later blocks add no negative pivots and cannot replace
        // zero_eq.
        if (out.zero_eq > 0) return;  // the factors after a zero pivot are not used
        out.nneg += log.negative_count();
        // zero_row is local to the block starting at equation offset e0; a zero on a surplus row
        // beyond NEQN is ignored, and zero_eq is one-based.
        if (log.zero_row >= 0 && e0 + log.zero_row + 1 <= s.neqn) out.zero_eq = e0 + log.zero_row + 1;
    };
    out.last = linalg::factor_blocks(sys, {job.unit(e.iustf), job.unit(e.iufac), job.unit(e.iuva), job.unit(e.iuvc)},
                                     a, b, ltop, count);
    return out;
}

void vecsol(Job& job, const Eigen& e, const Blocks& s, int nitv, double* a, double* b, double* c, int* ltop) {
    const band::BlockShape shape{s.neqblk, s.mhband};
    const std::int64_t lblk = s.lblk();
    const int ncolb = s.ncolb();
    const int n = s.neqblk;
    const int ncpl = s.ncpl();
    const std::int64_t ldc = s.window_rows();
    const std::int64_t nnv = std::int64_t{n} * nitv;
    io::ScratchUnit& fac = job.unit(e.iufac);
    io::ScratchUnit& vin = job.unit(e.iuvb);
    io::ScratchUnit& vout = job.unit(e.iuva);
    io::ScratchUnit& scr = job.unit(e.iuvc);
    fac.rewind();
    vin.rewind();
    vout.rewind();
    scr.rewind();

    // Each factor record holds LBLK reals followed by NCOLB column tops; block 1 is loaded before
    // the forward loop.
    fac.read({words(a, lblk), ints(ltop, ncolb)});
    // Rows not yet loaded must be zero, since the reduction adds into them.
    std::fill(c, c + ldc * nitv, 0.0);
    int loaded = 0;  // vector blocks read from vin
    // Preloads the block and its coupled blocks, or every block when there are fewer.
    for (int m = 0; m <= ncpl && loaded < s.nblks; ++m, ++loaded) {
        vin.read({words(b, nnv)});
        scatter(b, n, nitv, c, ldc, std::int64_t{m} * n);
    }

    // Forward reduction and division by the pivots, block after block.
    for (int nb = 1;; ++nb) {
        // Reduces the whole window with this block's factors, which also updates the coupled
        // blocks below it.
        band::forward_reduce(a, ltop, shape, reduced_columns(a, s, nb), c, ldc, nitv);
        for (int r = 0; r < n; ++r) {
            const double d = a[r];
            // A zero pivot exists only on a surplus row; the row is left undivided.
            if (d == 0.0) continue;
            for (int v = 0; v < nitv; ++v) c[v * ldc + r] /= d;
        }
        if (nb == s.nblks) break;
        // The next block's factors are read before the window shifts, so a and the new top block
        // match.
        fac.read({words(a, lblk), ints(ltop, ncolb)});
        gather(b, n, nitv, c, ldc, 0);
        // The top block is fully reduced; it is kept on iuvc for back substitution.
        scr.write({words(b, nnv)});
        for (int v = 0; v < nitv; ++v) {
            double* cv = c + v * ldc;
            // Moves the window up by one block and clears the freed bottom block.
            std::memmove(cv, cv + n, sizeof(double) * static_cast<std::size_t>(ldc - n));
            std::fill(cv + ldc - n, cv + ldc, 0.0);
        }
        // The next vector block enters at the last coupled slot, row ncpl·n.
        if (loaded < s.nblks) {
            vin.read({words(b, nnv)});
            scatter(b, n, nitv, c, ldc, std::int64_t{ncpl} * n);
            ++loaded;
        }
    }

    // Back substitution from the last block to the first.
    fac.backspace();
    for (int nb = s.nblks;; --nb) {
        // The top of the window holds block nb's reduced values, and the rows below hold the
        // already solved later blocks.
        band::back_substitute(a, ltop, shape, reduced_columns(a, s, nb), c, ldc, nitv);
        gather(b, n, nitv, c, ldc, 0);
        // The solution blocks therefore appear on iuva with the last block first.
        vout.write({words(b, nnv)});
        if (nb == 1) break;
        fac.backspace();
        fac.read({words(a, lblk), ints(ltop, ncolb)});
        fac.backspace();
        // The same pattern reads the reduced blocks back from iuvc, from nblks - 1 down to 1.
        scr.backspace();
        scr.read({words(b, nnv)});
        scr.backspace();
        for (int v = 0; v < nitv; ++v) {
            double* cv = c + v * ldc;
            // Moves the window down one block, dropping its bottom rows, to make room at the top.
            std::memmove(cv + n, cv, sizeof(double) * static_cast<std::size_t>(ldc - n));
        }
        scatter(b, n, nitv, c, ldc, 0);
    }
}

}  // namespace elsa::eigen

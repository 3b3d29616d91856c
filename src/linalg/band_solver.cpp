#include "linalg/band_solver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace elsa::linalg {

namespace {

std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }
std::span<int> ints(int* p, int n) { return {p, static_cast<std::size_t>(n)}; }

// Vector block (n rows by nv columns) <-> rows [row, row + n) of the window.
void scatter(const double* blk, int n, int nv, double* c, std::int64_t ldc, std::int64_t row) {
    for (int v = 0; v < nv; ++v)
        std::memcpy(c + v * ldc + row, blk + std::int64_t{v} * n, sizeof(double) * static_cast<std::size_t>(n));
}
void gather(double* blk, int n, int nv, const double* c, std::int64_t ldc, std::int64_t row) {
    for (int v = 0; v < nv; ++v)
        std::memcpy(blk + std::int64_t{v} * n, c + v * ldc + row, sizeof(double) * static_cast<std::size_t>(n));
}

}  // namespace

void BandSolver::place(WorkLayout& lay, std::int64_t second_words) {
    const std::int64_t nta = sys_.block_words();
    a_ = lay.reals(nta).data();
    b_ = lay.reals(std::max(second_words, nta)).data();
    tops_ = lay.ints(sys_.ncolb()).data();
}

void BandSolver::shift_blocks(io::ScratchUnit& stiffness, io::ScratchUnit& masses, io::ScratchUnit& shifted,
                              double shift, double* xm) {
    const int n = sys_.neqblk;
    const std::int64_t lblk = sys_.band_words();
    stiffness.rewind();
    masses.rewind();
    shifted.rewind();
    for (int kb = 1; kb <= sys_.nblks; ++kb) {
        stiffness.read({words(a_, lblk)});
        masses.read({words(xm, n)});
        for (int i = 0; i < n; ++i) a_[i] -= shift * xm[i];
        shifted.write({words(a_, lblk)});
    }
}

Factorization BandSolver::factor(const PivotCallback& on_pivots, FactorTimes* times) {
    Factorization out;
    const auto tell = [&](int e0, const PivotLog& log) {
        if (on_pivots) on_pivots(e0, log);
        if (out.zero_eq > 0) return;  // the factors after a zero pivot are not used
        out.negatives += log.negative_count();
        if (log.zero_row >= 0 && e0 + log.zero_row + 1 <= sys_.neqn) out.zero_eq = e0 + log.zero_row + 1;
    };
    kept_ = false;
    if (sys_.neqn < 2 && sys_.keep_last) {
        // One equation of the static solution (which keeps the last block):
        // the pivot is the stiffness itself.
        io::ScratchUnit& kin = units_.stiffness;
        kin.rewind();
        units_.factor.rewind();
        units_.work1.rewind();
        units_.work2.rewind();
        if (sys_.first_in_place)
            kin.skip();
        else
            kin.read({words(a_, sys_.block_words())});
        band::column_tops(a_, sys_.shape(), tops_);
        units_.factor.write({words(a_, sys_.block_words()), ints(tops_, sys_.ncolb())});
        PivotLog log;
        if (a_[0] < 0.0) log.negatives.push_back({0, a_[0]});
        if (a_[0] == 0.0) log.zero_row = 0;
        tell(0, log);
        out.last = a_;
        return out;
    }
    out.last = factor_blocks(sys_, units_, a_, b_, tops_, tell, times);
    return out;
}

void BandSolver::solve(double* x, std::int64_t ldx, int nvec, bool keep) {
    if (!(keep && sys_.nblks == 1)) {
        solve_in_memory(sys_, units_.factor, a_, tops_, x, ldx, nvec);
        return;
    }
    // A single factor block, read once and kept.
    if (!kept_) {
        io::ScratchUnit& fac = units_.factor;
        fac.rewind();
        fac.read({words(a_, sys_.block_words()), ints(tops_, sys_.ncolb())});
        kept_ = true;
    }
    const band::BlockShape shape = sys_.shape();
    for (int v = 0; v < nvec; ++v) {
        double* xv = x + v * ldx;
        std::fill(xv + sys_.neqn, xv + ldx, 0.0);
        band::forward_reduce(a_, tops_, shape, sys_.ncolb(), xv, 0, 1);
        for (int i = 0; i < sys_.neqblk; ++i)
            if (a_[i] != 0.0) xv[i] /= a_[i];
        band::back_substitute(a_, tops_, shape, sys_.ncolb(), xv, 0, 1);
    }
}

void BandSolver::solve_loads(const Factorization& f, io::ScratchUnit& out,
                             const std::function<void(int nb, bool read)>& on_block) {
    const band::BlockShape shape = sys_.shape();
    const int n = sys_.neqblk;
    const int nlcase = sys_.nrhs;
    const int nblks = sys_.nblks;
    const int ncolb = sys_.ncolb();
    const std::int64_t nband = shape.band_words();
    const std::int64_t nta = sys_.block_words();
    io::ScratchUnit& fac = units_.factor;
    if (sys_.neqn < 2) {
        // One equation: u = r / k for every load case.
        double* load = a_ + nband;
        const double d = a_[0];
        for (int l = 0; l < nlcase; ++l) load[std::int64_t{l} * n] /= d;
        out.write({words(load, std::int64_t{n} * nlcase)});
        return;
    }
    // The last factor block is still in memory (with its column tops) when
    // it sits in the first block; it is then not read back. Its record stays
    // there until the factor unit or the work array is needed again (the back
    // substitution does not change it: the solution leaves from x, and the
    // caller's phases after it keep clear of it). In the second block it is
    // written at once, to be read back into the first.
    const double* last = f.last;
    const bool last_in_memory = last == a_;
    const std::array<io::WItem, 2> last_record{io::WItem(std::span<const double>(last, static_cast<std::size_t>(nta))),
                                               io::WItem(ints(tops_, ncolb))};
    if (last_in_memory)
        fac.write_later(last_record);
    else
        fac.write_items(last_record);

    // Back substitution from the last block to the first. x holds the block
    // being solved (rows 0..n-1) and below it the solved blocks that its band
    // reaches (at least NCOLB rows in all).
    const std::int64_t ldx = std::int64_t{(sys_.mhband - 2) / n + 2} * n;
    double* x = b_;
    std::fill(x, x + ldx * nlcase, 0.0);
    out.rewind();
    double* factor = a_;
    const double* load = a_ + nband;
    std::vector<io::WItem> disp;
    for (int l = 0; l < nlcase; ++l)
        disp.emplace_back(std::span<const double>(x + l * ldx, static_cast<std::size_t>(n)));
    for (int nb = nblks; nb >= 1; --nb) {
        // (the unit steps back over the last record once it is written)
        if (nb < nblks || !last_in_memory) fac.backspace();
        if (on_block) on_block(nb, false);
        const bool read = nb < nblks || !last_in_memory;
        if (read) fac.read({words(factor, nta), ints(tops_, ncolb)});
        if (on_block) on_block(nb, true);
        if (read) fac.backspace();

        const int valid = nb == nblks ? sys_.neqn - (nblks - 1) * n : n;
        for (int l = 0; l < nlcase; ++l) {
            double* xl = x + l * ldx;
            std::memmove(xl + n, xl, sizeof(double) * static_cast<std::size_t>(ldx - n));
            const double* rl = load + std::int64_t{l} * n;
            for (int r = 0; r < n; ++r) xl[r] = r < valid ? rl[r] / factor[r] : rl[r];
        }
        band::back_substitute(factor, tops_, shape, ncolb, x, ldx, nlcase);
        out.write_items(disp);
        if (nb == nblks && last_in_memory) fac.backspace();
    }
}

// Columns of a factor block that were reduced: a zero pivot on a surplus row
// ends the block, and the columns after it keep their assembled values.
int BandSolver::reduced_columns(const double* f, int nb) const {
    const int first_surplus = sys_.neqn - (nb - 1) * sys_.neqblk;  // local row of the first row beyond NEQN
    for (int r = std::max(first_surplus, 0); r < sys_.neqblk; ++r)
        if (f[r] == 0.0) return r + 1;
    return sys_.ncolb();
}

void BandSolver::solve_blocks(io::ScratchUnit& vin, io::ScratchUnit& vout, io::ScratchUnit& scr, int nitv,
                              double* c) {
    const band::BlockShape shape = sys_.shape();
    const std::int64_t lblk = sys_.band_words();
    const int ncolb = sys_.ncolb();
    const int n = sys_.neqblk;
    const int ncpl = sys_.coupled_blocks();
    const std::int64_t ldc = sys_.window_rows();
    const std::int64_t nnv = std::int64_t{n} * nitv;
    double* a = a_;
    double* b = b_;
    int* ltop = tops_;
    io::ScratchUnit& fac = units_.factor;
    fac.rewind();
    vin.rewind();
    vout.rewind();
    scr.rewind();
    kept_ = false;

    fac.read({words(a, lblk), ints(ltop, ncolb)});
    std::fill(c, c + ldc * nitv, 0.0);
    int loaded = 0;  // vector blocks read from vin
    for (int m = 0; m <= ncpl && loaded < sys_.nblks; ++m, ++loaded) {
        vin.read({words(b, nnv)});
        scatter(b, n, nitv, c, ldc, std::int64_t{m} * n);
    }

    // Forward reduction and division by the pivots, block after block.
    for (int nb = 1;; ++nb) {
        band::forward_reduce(a, ltop, shape, reduced_columns(a, nb), c, ldc, nitv);
        for (int r = 0; r < n; ++r) {
            const double d = a[r];
            if (d == 0.0) continue;
            for (int v = 0; v < nitv; ++v) c[v * ldc + r] /= d;
        }
        if (nb == sys_.nblks) break;
        fac.read({words(a, lblk), ints(ltop, ncolb)});
        gather(b, n, nitv, c, ldc, 0);
        scr.write({words(b, nnv)});
        for (int v = 0; v < nitv; ++v) {
            double* cv = c + v * ldc;
            std::memmove(cv, cv + n, sizeof(double) * static_cast<std::size_t>(ldc - n));
            std::fill(cv + ldc - n, cv + ldc, 0.0);
        }
        if (loaded < sys_.nblks) {
            vin.read({words(b, nnv)});
            scatter(b, n, nitv, c, ldc, std::int64_t{ncpl} * n);
            ++loaded;
        }
    }

    // Back substitution from the last block to the first.
    fac.backspace();
    for (int nb = sys_.nblks;; --nb) {
        band::back_substitute(a, ltop, shape, reduced_columns(a, nb), c, ldc, nitv);
        gather(b, n, nitv, c, ldc, 0);
        vout.write({words(b, nnv)});
        if (nb == 1) break;
        fac.backspace();
        fac.read({words(a, lblk), ints(ltop, ncolb)});
        fac.backspace();
        scr.backspace();
        scr.read({words(b, nnv)});
        scr.backspace();
        for (int v = 0; v < nitv; ++v) {
            double* cv = c + v * ldc;
            std::memmove(cv + n, cv, sizeof(double) * static_cast<std::size_t>(ldc - n));
        }
        scatter(b, n, nitv, c, ldc, 0);
    }
}

CoreBand::CoreBand(int neqn, int mhband) : neqn_(neqn), mhband_(mhband), shape_{neqn, mhband} {
    if (mhband_ > 1) factorizer_ = std::make_unique<band::BlockFactorizer>(shape_);
}

std::int64_t CoreBand::heap_words(int neqn, int mhband) {
    const band::BlockShape s{neqn, mhband};
    return (mhband > 1 ? band::factorizer_words(s) : 0) + std::min(mhband, neqn);
}

PivotLog CoreBand::factor(double* a, int* tops, double shift, const double* mass) {
    for (int i = 0; i < neqn_; ++i) a[i] -= shift * mass[i];
    if (!factorizer_) {
        // A diagonal matrix is its own factor.
        PivotLog log;
        for (int i = 0; i < neqn_; ++i) {
            if (a[i] < 0.0) log.negatives.push_back({i, a[i]});
            if (a[i] == 0.0) {
                log.zero_row = i;
                break;
            }
        }
        return log;
    }
    return factorizer_->factor(a, tops);
}

bool CoreBand::multipliers_below(const double* a, const int* tops, double limit) const {
    if (!factorizer_) return true;
    bool ok = true;
    for (int c = 1; c < neqn_ && ok; ++c) {
        const double* p = a + shape_.index(band::top_row(tops, c, shape_), c);
        for (int r = band::top_row(tops, c, shape_); r < c && ok; ++r, p -= neqn_ - 1) ok = std::fabs(*p) < limit;
    }
    return ok;
}

Determinant CoreBand::determinant(const double* a, double scale) const {
    // The running product is scaled down whenever it reaches the scale, so
    // that it neither overflows nor underflows over thousands of pivots.
    Determinant d;
    for (int i = 0; i < neqn_; ++i) {
        if (std::fabs(d.mantissa) >= scale) {
            d.mantissa /= scale;
            ++d.scale;
        }
        d.mantissa *= a[i];
        if (a[i] < 0.0) ++d.negatives;
    }
    return d;
}

void CoreBand::solve(const double* a, const int* tops, double* v) const {
    if (!factorizer_) {
        for (int i = 0; i < neqn_; ++i) v[i] /= a[i];
        return;
    }
    band::forward_reduce(a, tops, shape_, neqn_, v, neqn_, 1);
    for (int i = 0; i < neqn_; ++i) v[i] /= a[i];
    band::back_substitute(a, tops, shape_, neqn_, v, neqn_, 1);
}

}  // namespace elsa::linalg

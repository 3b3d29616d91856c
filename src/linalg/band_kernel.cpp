#include "linalg/band_kernel.h"

#include <algorithm>

#include "linalg/band_sweep.h"
#include "linalg/panel.h"
#include "linalg/vec4.h"
#include "storage/work.h"

// The hot loops are compiled three times, for AVX-512 (32 vector registers),
// for AVX2 with fused multiply-add and for the baseline instruction set; the
// loader picks the best one the processor runs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ELSA_HOT __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define ELSA_HOT
#endif

namespace elsa::band {

namespace {

using namespace vec;

// A panel of eight columns is reduced together, so that every finished
// column read from the window serves eight; the register blocks are three
// rows by four columns (12 accumulators fit the 16 AVX registers).
constexpr int kPanel = 8;
constexpr int kRows = 3;
constexpr int kPad = 8;    // extra zero rows at the head of every column slot

// Dot products of R vectors x with Q vectors y over n rows, optionally with
// the diagonal weights w between them: acc[i][q] = sum x_i(r) [w(r)] y_q(r).
// R x Q accumulators stay in registers; every loaded x and y feeds several of
// them, so that the loop runs at the multiply-add rate, not the load rate.
template <int R, int Q, bool Weighted>
ELSA_INLINE void dots(const double* const (&x)[R], const double* w, const double* const (&y)[Q], int n,
                      double (&acc)[R][Q]) {
    v4 a[R][Q] = {};
    int r = 0;
    for (; r + 4 <= n; r += 4) {
        v4 xv[R];
#pragma GCC unroll 4
        for (int i = 0; i < R; ++i) {
            xv[i] = load4(x[i] + r);
            if constexpr (Weighted) xv[i] *= load4(w + r);
        }
#pragma GCC unroll 4
        for (int q = 0; q < Q; ++q) {
            const v4 yv = load4(y[q] + r);
#pragma GCC unroll 4
            for (int i = 0; i < R; ++i) a[i][q] += xv[i] * yv;
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < R; ++i) {
#pragma GCC unroll 4
        for (int q = 0; q < Q; ++q) {
            double sum = (a[i][q][0] + a[i][q][2]) + (a[i][q][1] + a[i][q][3]);
            for (int t = r; t < n; ++t) sum += (Weighted ? x[i][t] * w[t] : x[i][t]) * y[q][t];
            acc[i][q] = sum;
        }
    }
}

ELSA_INLINE double dot(const double* x, const double* y, int n) {
    const double* const xs[1] = {x};
    const double* const ys[1] = {y};
    double acc[1][1];
    dots<1, 1, false>(xs, nullptr, ys, n, acc);
    return acc[0][0];
}

// y -= a x over n rows.
ELSA_INLINE void axpy_sub(double a, const double* x, double* y, int n) {
    const v4 av = {a, a, a, a};
    int r = 0;
    for (; r + 4 <= n; r += 4) ref4(y + r) = load4(y + r) - av * load4(x + r);
    for (; r < n; ++r) y[r] -= a * x[r];
}

// The column window: slot s of `len` words holds one column, its last word
// being the column's bottom row in the block (the diagonal, or row NEQBLK-1
// for a coupling column). Rows above the column's reach are zero.
struct Window {
    double* data;
    int len;
    int nslot;
    int nrows;  // NEQBLK

    ELSA_INLINE int base(int c) const { return std::min(c, nrows - 1) - len + 1; }
    // Address of row r of column c.
    ELSA_INLINE double* at(int c, int r) const {
        return data + std::int64_t{c % nslot} * len + (r - base(c));
    }
};

// Reduces the columns [c0, c0+Q) for the R finished rows [i, i+R): first the
// dot products over the rows [s, i) above the group, in one register block,
// then the small triangle among the group's own rows.
// g(i,c) -= sum over r < i of l(r,i) g(r,c).
template <int R, int Q>
ELSA_INLINE void reduce_group(const Window& w, int s, int i, int c0) {
    const int n = i - s;
    const double* x[R];
#pragma GCC unroll 4
    for (int k = 0; k < R; ++k) x[k] = w.at(i + k, s);
    double* y[Q];
    const double* yc[Q];
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) yc[q] = y[q] = w.at(c0 + q, s);
    double acc[R][Q];
    dots<R, Q, false>(x, nullptr, yc, n, acc);
#pragma GCC unroll 4
    for (int k = 0; k < R; ++k) {
#pragma GCC unroll 4
        for (int q = 0; q < Q; ++q) {
            double v = acc[k][q];
            for (int j = 0; j < k; ++j) v += x[k][n + j] * y[q][n + j];  // l(i+j, i+k) g(i+j, c)
            y[q][n + k] -= v;
        }
    }
}

template <int R>
ELSA_INLINE void reduce_group_cols(const Window& w, int s, int i, int c0, int c1) {
    int c = c0;
    for (; c + 4 <= c1; c += 4) reduce_group<R, 4>(w, s, i, c);
    switch (c1 - c) {
        case 1: reduce_group<R, 1>(w, s, i, c); break;
        case 2: reduce_group<R, 2>(w, s, i, c); break;
        case 3: reduce_group<R, 3>(w, s, i, c); break;
        default: break;
    }
}

// Reduces the panel columns [c0, c1) against the finished rows
// [row_begin, row_end), kRows rows at a time.
ELSA_HOT void reduce_rows(const Window& w, const int* top, int row_begin, int row_end, int c0, int c1) {
    for (int i = row_begin; i < row_end;) {
        const int left = row_end - i;
        const int r = left >= kRows ? kRows : left >= 2 ? 2 : 1;
        // Start at the highest row that any of the r columns reaches (the
        // entries above are zero in the columns that start lower).
        int t = top[i];
        for (int k = 1; k < r; ++k) t = std::min(t, top[i + k]);
        const int s = std::min(i, std::max(row_begin, t));
        switch (r) {
            case kRows: reduce_group_cols<kRows>(w, s, i, c0, c1); break;
            case 2: reduce_group_cols<2>(w, s, i, c0, c1); break;
            default: reduce_group_cols<1>(w, s, i, c0, c1); break;
        }
        i += r;
    }
}

// Reduces column c against the rows [row_begin, c) of its own panel.
ELSA_HOT void reduce_within(const Window& w, const int* top, int row_begin, int c) {
    for (int i = std::max(row_begin, top[c]); i < c; ++i) {
        const int s = std::min(i, std::max(top[c], top[i]));
        double* g = w.at(c, s);
        g[i - s] -= dot(w.at(i, s), g, i - s);
    }
}

// Contributions of the block's rows to the band of a following block: for the
// coupling columns c (its rows) and c2 >= c, sum over the block's rows r of
// l(r,c) d(r) l(r,c2). Two rows by up to four columns per register block.
template <int R, int Q>
ELSA_INLINE void couple(const Window& w, const int* top, const double* diag, int dlo, int c, int c2, int kbase,
                        double* next) {
    const int nrows = w.nrows;
    int s = top[c];
    if constexpr (R == 2) s = std::min(s, top[c + 1]);
    int s2 = top[c2];
#pragma GCC unroll 4
    for (int q = 1; q < Q; ++q) s2 = std::min(s2, top[c2 + q]);
    s = std::max(s, s2);
    if (s >= nrows) return;
    const int n = nrows - s;
    double acc[R][Q];
    const double* y[Q];
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) y[q] = w.at(c2 + q, s);
    if constexpr (R == 2) {
        const double* const x[2] = {w.at(c, s), w.at(c + 1, s)};
        dots<2, Q, true>(x, diag + (s - dlo), y, n, acc);
    } else {
        const double* const x[1] = {w.at(c, s)};
        dots<1, Q, true>(x, diag + (s - dlo), y, n, acc);
    }
#pragma GCC unroll 2
    for (int i = 0; i < R; ++i) {
        const int row = c + i;
#pragma GCC unroll 4
        for (int q = 0; q < Q; ++q) {
            const int col = c2 + q;
            if (col >= row) next[(row - kbase) + std::int64_t{col - row} * nrows] -= acc[i][q];
        }
    }
}

template <int R>
ELSA_INLINE void couple_row(const Window& w, const int* top, const double* diag, int dlo, int c, int ncolb, int kbase,
                            double* next) {
    int c2 = c;
    for (; c2 + 4 <= ncolb; c2 += 4) couple<R, 4>(w, top, diag, dlo, c, c2, kbase, next);
    switch (ncolb - c2) {
        case 1: couple<R, 1>(w, top, diag, dlo, c, c2, kbase, next); break;
        case 2: couple<R, 2>(w, top, diag, dlo, c, c2, kbase, next); break;
        case 3: couple<R, 3>(w, top, diag, dlo, c, c2, kbase, next); break;
        default: break;
    }
}

ELSA_HOT void couple_block(const Window& w, const int* top, const double* diag, int dlo, int c_begin, int c_end,
                           int ncolb, int kbase, double* next) {
    int c = c_begin;
    for (; c + 1 < c_end; c += 2) couple_row<2>(w, top, diag, dlo, c, ncolb, kbase, next);
    if (c < c_end) couple_row<1>(w, top, diag, dlo, c, ncolb, kbase, next);
}

// The column form of the forward reduction and the back substitution for
// processors without fused multiply-add; the others run the same loops with
// every product fused (band_sweep.cpp).
ELSA_HOT void forward_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                              std::int64_t ldx, int nvec, double* col) {
    const int nrows = s.neqblk;
    for (int c = 1; c < ncols; ++c) {
        const int t = top_row(ltop, c, s);
        const int bot = std::min(c, nrows);  // one past the last row above the diagonal
        if (t >= bot) continue;
        // Copy the column's multipliers into contiguous storage (stride NEQBLK-1 in the block).
        const double* p = f + s.index(t, c);
        for (int r = t; r < bot; ++r, p -= nrows - 1) col[r - t] = *p;
        for (int v = 0; v < nvec; ++v) {
            double* xv = x + v * ldx;
            xv[c] -= dot(col, xv + t, bot - t);
        }
    }
}

ELSA_HOT void back_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                           std::int64_t ldx, int nvec, double* col) {
    const int nrows = s.neqblk;
    for (int c = ncols - 1; c >= 1; --c) {
        const int t = top_row(ltop, c, s);
        const int bot = std::min(c, nrows);
        if (t >= bot) continue;
        const double* p = f + s.index(t, c);
        for (int r = t; r < bot; ++r, p -= nrows - 1) col[r - t] = *p;
        for (int v = 0; v < nvec; ++v) {
            double* xv = x + v * ldx;
            const double xc = xv[c];
            if (xc != 0.0) axpy_sub(xc, col, xv + t, bot - t);
        }
    }
}

}  // namespace

void column_tops(const double* a, const BlockShape& s, int* ltop) {
    const int n = s.neqblk;
    const int ncolb = s.ncolb();
    // Each column is walked down from its top (stride NEQBLK - 1), a few rows
    // at most; the columns still empty there are settled by one sweep of the
    // band when there are many of them (walking them all would cost a cache
    // miss per row), else by walking on.
    constexpr int kWalk = 16;
    std::vector<int> open;
    ltop[0] = 1;
    for (int c = 1; c < ncolb; ++c) {
        const int lo = std::max(0, c - s.mhband + 1);
        const int hi = std::min(c, n - 1);
        const int stop = std::min(hi + 1, lo + kWalk);
        int r = lo;
        const double* p = a + s.index(lo, c);
        while (r < stop && *p == 0.0) {
            ++r;
            p -= n - 1;
        }
        if (r == stop && r <= hi) open.push_back(c);
        ltop[c] = static_cast<int>(s.index(r, c) + 1);
    }
    if (open.empty()) return;
    if (open.size() * 8 > static_cast<std::size_t>(n)) {
        // Top row of every column: the band offset k of row r is column
        // r + k; the last nonzero offset met, the largest, gives the top.
        std::vector<int> top(static_cast<std::size_t>(ncolb));
        for (int c = 0; c < ncolb; ++c) top[static_cast<std::size_t>(c)] = std::min(c, n - 1) + 1;
        for (int k = 0; k < s.mhband; ++k) {
            const double* ak = a + std::int64_t{k} * n;
            int* tk = top.data() + k;
            for (int r = 0; r < n; ++r) tk[r] = ak[r] != 0.0 ? r : tk[r];
        }
        for (const int c : open) ltop[c] = static_cast<int>(s.index(top[static_cast<std::size_t>(c)], c) + 1);
        return;
    }
    for (const int c : open) {
        const int hi = std::min(c, n - 1);
        int r = std::max(0, c - s.mhband + 1) + kWalk;
        const double* p = a + s.index(r, c);
        while (r <= hi && *p == 0.0) {
            ++r;
            p -= n - 1;
        }
        ltop[c] = static_cast<int>(s.index(r, c) + 1);
    }
}

int top_row(const int* ltop, int c, const BlockShape& s) {
    if (s.neqblk == 1) return 0;
    // index(r, c) = c*NEQBLK - r*(NEQBLK-1), 1-based in LTOP.
    const std::int64_t num = std::int64_t{c} * s.neqblk - (ltop[c] - 1);
    return static_cast<int>(num / (s.neqblk - 1));
}

std::int64_t factorizer_words(const BlockShape& s) {
    const std::int64_t n = s.neqblk;
    const std::int64_t m = s.mhband;
    const std::int64_t len = std::min(m, n) + kPad;
    const std::int64_t nslot = std::min(m - 1, n) + (m - 1) + kPanel;
    const std::int64_t tops = (std::int64_t{s.ncolb()} + 1) / 2;  // 4-byte integers, two to a word
    return nslot * len + tops + 2 * std::min(m, n) + (panel_form_applies(s) ? panel_words(s) : 0);
}

BlockFactorizer::BlockFactorizer(const BlockShape& s) : s_(s) {
    const int n = s.neqblk;
    const int m = s.mhband;
    len_ = std::min(m, n) + kPad;
    // Columns needed at once: the MHBAND-1 rows above a panel and the panel
    // while the block's own columns are reduced; the last MHBAND-1 rows of the
    // block and all MHBAND-1 coupling columns while those are reduced and
    // handed on.
    nslot_ = std::min(m - 1, n) + (m - 1) + kPanel;
    top_.assign(static_cast<std::size_t>(s.ncolb()), 0);
}

// The window is taken on first use: a wide band factorized by panels needs it
// only when its coupling columns reach into the block, and touching tens of
// megabytes of fresh pages for nothing costs as much as a good part of the
// factorization of a narrow model.
double* BlockFactorizer::window() {
    if (window_.empty()) window_.assign(static_cast<std::size_t>(nslot_) * static_cast<std::size_t>(len_), 0.0);
    return window_.data();
}

double* BlockFactorizer::slot(int c) { return window() + std::int64_t{c % nslot_} * len_; }
int BlockFactorizer::slot_base(int c) const { return std::min(c, s_.neqblk - 1) - len_ + 1; }

// Copies the panel columns [c0, c1) into their slots, zeros above the band.
void BlockFactorizer::load_panel(const double* a, int c0, int c1) {
    const int n = s_.neqblk;
    for (int c = c0; c < c1; ++c) {
        const int lo = std::max(0, c - s_.mhband + 1);
        const int bot = std::min(c, n - 1);
        const int base = slot_base(c);
        double* d = slot(c);
        std::fill(d, d + (lo - base), 0.0);
        const double* p = a + s_.index(lo, c);
        for (int r = lo; r <= bot; ++r, p -= n - 1) d[r - base] = *p;
    }
}

// Copies the panel columns [c0, c1) back into the block from their tops down.
void BlockFactorizer::store_panel(double* a, int c0, int c1) {
    const int n = s_.neqblk;
    for (int c = c0; c < c1; ++c) {
        const int bot = std::min(c, n - 1);
        const int base = slot_base(c);
        const double* d = slot(c);
        double* p = a + s_.index(top_[c], c);
        for (int r = top_[c]; r <= bot; ++r, p -= n - 1) *p = d[r - base];
    }
}

void BlockFactorizer::reduce_panel(int row_begin, int row_end, int c_begin, int c_end) {
    if (row_begin >= row_end) return;
    const Window w{window(), len_, nslot_, s_.neqblk};
    reduce_rows(w, top_.data(), row_begin, row_end, c_begin, c_end);
}

void BlockFactorizer::reduce_in_panel(int c, int c_begin) {
    const Window w{window(), len_, nslot_, s_.neqblk};
    reduce_within(w, top_.data(), c_begin, c);
}

PivotLog BlockFactorizer::factor(double* a, int* ltop) {
    const int n = s_.neqblk;
    const int ncolb = s_.ncolb();
    column_tops(a, s_, ltop);
    top_[0] = 0;
    for (int c = 1; c < ncolb; ++c) top_[c] = top_row(ltop, c, s_);
    coupled_ = false;

    PivotLog log;
    int own_done = 0;
    if (panel_form_applies(s_)) {
        // Wide bands: the own columns by panels and matrix products; the
        // last MHBAND-1 of them then go to the window for the coupling columns.
        log = factor_own_columns(a, s_, top_.data());
        if (log.zero_row >= 0) return log;
        // Coupling columns that no row of the block reaches (a lone or last
        // block) take nothing from it: there is nothing to hand on.
        bool reached = false;
        for (int c = n; c < ncolb && !reached; ++c) reached = top_[c] < n;
        if (!reached) return log;
        load_panel(a, std::max(0, n - s_.mhband + 1), n);
        own_done = n;
    }
    // The block's own columns, a panel at a time. a[r] is the diagonal of row
    // r, so the pivots of the finished rows are read there.
    for (int c0 = own_done; c0 < n; c0 += kPanel) {
        const int c1 = std::min(c0 + kPanel, n);
        load_panel(a, c0, c1);
        const int tp = std::min(c0, *std::min_element(&top_[c0], &top_[c1 - 1] + 1));
        reduce_panel(tp, c0, c0, c1);
        for (int c = c0; c < c1; ++c) {
            reduce_in_panel(c, c0);
            // Multipliers l = g/d replace g; the pivot is a_cc - sum l g.
            const int t = std::min(top_[c], c);
            double* g = slot(c) + (t - slot_base(c));
            double sum = 0.0;
            for (int r = 0; r < c - t; ++r) {
                const double l = g[r] / a[t + r];
                sum += l * g[r];
                g[r] = l;
            }
            const double d = g[c - t] - sum;
            g[c - t] = d;
            a[c] = d;
            if (d < 0.0) {
                log.negatives.push_back({c, d});
            } else if (d == 0.0) {
                log.zero_row = c;
                store_panel(a, c0, c + 1);
                return log;
            }
        }
        store_panel(a, c0, c1);
    }

    // Coupling columns: reduced against all the block's rows, then scaled to
    // multipliers. They stay in the window for update_following().
    for (int c0 = n; c0 < ncolb; c0 += kPanel) {
        const int c1 = std::min(c0 + kPanel, ncolb);
        load_panel(a, c0, c1);
        const int tp = std::min(n, *std::min_element(&top_[c0], &top_[c1 - 1] + 1));
        reduce_panel(tp, n, c0, c1);
        for (int c = c0; c < c1; ++c) {
            const int t = top_[c];
            double* g = slot(c) + (t - slot_base(c));
            for (int r = 0; r < n - t; ++r) g[r] /= a[t + r];
        }
        store_panel(a, c0, c1);
    }
    const int dlo = std::max(0, n - s_.mhband + 1);
    diag_.assign(a + dlo, a + n);
    coupled_ = true;
    return log;
}

void BlockFactorizer::update_following(int k, double* next) {
    if (!coupled_) return;
    const int n = s_.neqblk;
    const int ncolb = s_.ncolb();
    const int c_begin = k * n;
    const int c_end = std::min(c_begin + n, ncolb);
    if (c_begin >= c_end) return;
    const Window w{window(), len_, nslot_, n};
    const int dlo = std::max(0, n - s_.mhband + 1);
    couple_block(w, top_.data(), diag_.data(), dlo, c_begin, c_end, ncolb, c_begin, next);
}

void forward_reduce_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                            std::int64_t ldx, int nvec) {
    if (forward_columns_fused(f, ltop, s, ncols, x, ldx, nvec)) return;
    std::vector<double> col(static_cast<std::size_t>(std::min(s.mhband, s.neqblk)));
    forward_columns(f, ltop, s, ncols, x, ldx, nvec, col.data());
}

void back_substitute_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                             std::int64_t ldx, int nvec) {
    if (back_columns_fused(f, ltop, s, ncols, x, ldx, nvec)) return;
    std::vector<double> col(static_cast<std::size_t>(std::min(s.mhband, s.neqblk)));
    back_columns(f, ltop, s, ncols, x, ldx, nvec, col.data());
}

void forward_reduce(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                    std::int64_t ldx, int nvec, int threads) {
    if (forward_sweep_applies(s, ncols))
        forward_sweep(f, ltop, s, ncols, x, ldx, nvec, threads);
    else
        forward_reduce_columns(f, ltop, s, ncols, x, ldx, nvec);
}

void back_substitute(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                     std::int64_t ldx, int nvec, int threads) {
    if (back_sweep_applies(s, ncols))
        back_sweep(f, ltop, s, ncols, x, ldx, nvec, threads);
    else
        back_substitute_columns(f, ltop, s, ncols, x, ldx, nvec);
}

void forward_reduce(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                    std::int64_t ldx, int nvec) {
    forward_reduce(f, ltop, s, ncols, x, ldx, nvec, sweep_threads(s, ncols, nvec, worker_threads()));
}

void back_substitute(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                     std::int64_t ldx, int nvec) {
    back_substitute(f, ltop, s, ncols, x, ldx, nvec, sweep_threads(s, ncols, nvec, worker_threads()));
}

}  // namespace elsa::band

#include "linalg/band_sweep.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// The column form (band_kernel.cpp) is compiled for three instruction sets
// and runs the best one the processor has; with fused multiply-add (every
// x86-64 processor of level 3 or more) each of its products is fused with the
// sum it goes to. The sweeps are compiled for that level and fuse explicitly
// the same products; a processor without it keeps the column form. So every
// sum rounds as the column form's does.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ELSA_X86 1
#include <immintrin.h>
#endif
#define ELSA_INLINE [[gnu::always_inline]] inline

namespace elsa::band {

namespace {

typedef double v4 __attribute__((vector_size(32)));
typedef double v4u __attribute__((vector_size(32), aligned(8), may_alias));
typedef long long m4 __attribute__((vector_size(32)));

ELSA_INLINE const v4u& load(const double* p) { return *reinterpret_cast<const v4u*>(p); }
ELSA_INLINE v4u& at(double* p) { return *reinterpret_cast<v4u*>(p); }

constexpr int kPanel = 32;     // rows (columns) of a panel, a multiple of 8
constexpr int kAhead = 16;     // band diagonals fetched ahead of a sweep
// Narrower bands stay with the column form, which runs from the caches
// there; the back substitution's sweeps mask more per term and pay later.
constexpr int kNarrowForward = 16;
constexpr int kNarrowBack = 96;
constexpr int kAll = 1 << 30;  // "every offset of the column"

// Lowest final row (back substitution, rows final from it down the block) or
// number of final rows (forward reduction, from the top), moved by the
// threads as their panels end.
class Progress {
public:
    explicit Progress(int v) : v_(v) {}
    void publish(int v) { v_.store(v, std::memory_order_release); }
    // Waits until ok(value) holds and returns the value.
    template <class Ok>
    int wait(Ok ok) const {
        int v = v_.load(std::memory_order_acquire);
        for (int spin = 0; !ok(v); ++spin) {
            if (spin < 512) {
#if defined(__x86_64__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
            v = v_.load(std::memory_order_acquire);
        }
        return v;
    }

private:
    std::atomic<int> v_;
};

struct Solve {
    const double* f;
    std::int64_t n;  // NEQBLK: words between band diagonals
    int m;           // MHBAND
    int nrows;       // NEQBLK
    int ncols;
    double* x;
    std::int64_t ldx;
    int nvec;
    std::vector<int> top;     // top row of every column (its diagonal or NEQBLK when empty)
    std::vector<double> key;  // back: the top row; forward: the highest offset c - top, -1 when empty

    double* xv(int v) const { return x + v * ldx; }
    // Multiplier of row r at offset k: l(r, r + k).
    const double* l(int r, int k) const { return f + r + std::int64_t{k} * n; }
};

Solve make_solve(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                 int nvec) {
    Solve p{f, s.neqblk, s.mhband, s.neqblk, ncols, x, ldx, nvec, {}, {}};
    p.top.resize(static_cast<std::size_t>(ncols));
    p.key.resize(static_cast<std::size_t>(ncols));
    for (int c = 0; c < ncols; ++c) p.top[static_cast<std::size_t>(c)] = c == 0 ? 0 : top_row(ltop, c, s);
    return p;
}

// Runs work(t) on `threads` threads t (the calling one is t = 0), each
// taking the next panel in turn; a thread that cannot be had leaves its share
// to the others.
template <class Work>
void run_panels(int threads, Work work) {
    if (threads <= 1) {
        work(0);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work, t);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0);
    for (std::thread& th : pool) th.join();
}

#if defined(ELSA_X86)
#pragma GCC push_options
#pragma GCC target("arch=x86-64-v3")
#endif

// c + a b, rounded once.
ELSA_INLINE double madd(double a, double b, double c) { return __builtin_fma(a, b, c); }

ELSA_INLINE void madd(v4& c, const v4& a, const v4& b) {
#if defined(ELSA_X86)
    c = _mm256_fmadd_pd(a, b, c);
#else
    for (int i = 0; i < 4; ++i) c[i] = __builtin_fma(a[i], b[i], c[i]);
#endif
}

namespace sweeps {

// ---------------------------------------------------------------------------
// Back substitution: x(r) -= l(r, c) x(c) for c from the last column down to
// r + 1.

// One term of every vector, as the column form does it.
ELSA_INLINE void back_term(const Solve& s, int r, int k) {
    const int c = r + k;
    if (s.top[static_cast<std::size_t>(c)] > r) return;
    const double l = *s.l(r, k);
    for (int v = 0; v < s.nvec; ++v) {
        double* x = s.xv(v);
        const double xc = x[c];
        if (xc != 0.0) x[r] = madd(-xc, l, x[r]);
    }
}

// The offsets khi down to klo for the rows [r0, r0 + 4 NV) and the vectors
// [v0, v0 + Q); the columns r + k must be final.
template <int NV, int Q>
ELSA_INLINE void back_lanes(const Solve& s, int r0, int v0, int khi, int klo) {
    double* xq[Q];
    v4 y[Q][NV];
    v4 row[NV];
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) {
        xq[q] = s.xv(v0 + q) + r0;
#pragma GCC unroll 4
        for (int j = 0; j < NV; ++j) y[q][j] = load(xq[q] + 4 * j);
    }
#pragma GCC unroll 4
    for (int j = 0; j < NV; ++j) {
        const v4 first = {0.0, 1.0, 2.0, 3.0};
        row[j] = first + static_cast<double>(r0 + 4 * j);
    }
    const double* lk = s.l(r0, khi);
    const double* tk = s.key.data() + r0 + khi;
    for (int k = khi; k >= klo; --k, lk -= s.n, --tk) {
        if (k - kAhead >= klo) {
#pragma GCC unroll 4
            for (int j = 0; j < NV; j += 2) __builtin_prefetch(lk - kAhead * s.n + 4 * j);
        }
#pragma GCC unroll 4
        for (int j = 0; j < NV; ++j) {
            const v4 l = load(lk + 4 * j);
            const m4 live = row[j] >= load(tk + 4 * j);
#pragma GCC unroll 4
            for (int q = 0; q < Q; ++q) {
                const v4 xc = load(xq[q] + k + 4 * j);
                const m4 on = live & (xc != 0.0);
                v4 next = y[q][j];
                madd(next, -xc, l);
                y[q][j] = on ? next : y[q][j];
            }
        }
    }
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) {
#pragma GCC unroll 4
        for (int j = 0; j < NV; ++j) at(xq[q] + 4 * j) = y[q][j];
    }
}

template <int NV>
ELSA_INLINE void back_vectors(const Solve& s, int r0, int khi, int klo) {
    int v = 0;
    for (; v + 4 <= s.nvec; v += 4) back_lanes<NV, 4>(s, r0, v, khi, klo);
    for (; v + 2 <= s.nvec; v += 2) back_lanes<NV, 2>(s, r0, v, khi, klo);
    if (v < s.nvec) back_lanes<NV, 1>(s, r0, v, khi, klo);
}

// The rows [r0, r1) (r1 - r0 a multiple of four) over the offsets khi down to klo.
ELSA_INLINE void back_rows(const Solve& s, int r0, int r1, int khi, int klo) {
    if (khi < klo) return;
    int r = r1;
    for (; r - 8 >= r0; r -= 8) back_vectors<2>(s, r - 8, khi, klo);
    if (r > r0) back_vectors<1>(s, r0, khi, klo);
}

// Rows [r0, r1) of the block; `reach[r]` is the last column whose top is at
// or above row r. Rows from r1 down are final once `ready` has passed them.
ELSA_INLINE void back_panel(const Solve& s, const std::vector<int>& reach, int r0, int r1, const Progress& ready) {
    const int nv = (r1 - r0) / 4 * 4;  // rows in vector lanes, the lowest ones
    const int rv0 = r1 - nv;
    auto top_offset = [&](int r) {  // highest offset row r takes
        return std::min({s.m - 1, s.ncols - 1 - r, reach[static_cast<std::size_t>(r)] - r});
    };
    // Offsets up to kv are within the band and the solution for every
    // lane. Near the end of a shortened solution (fewer columns than the
    // block has) the upper lanes take more, some of them from the panel's
    // own rows: such a panel goes row by row.
    const int kv = std::min(s.m - 1, s.ncols - r1);
    bool ragged = false;
    for (int r = r0; r < r1; ++r) ragged = ragged || top_offset(r) > kv;
    if (nv > 0 && !ragged) {
        const int khi = std::min(kv, reach[static_cast<std::size_t>(r1 - 1)] - rv0);
        // Offsets that reach beyond the panel, as far as the rows below are final.
        for (int k = khi; k >= nv;) {
            const int f = ready.wait([&](int v) { return v <= rv0 + k; });
            const int kl = std::max(nv, f - rv0);
            back_rows(s, rv0, r1, k, kl);
            k = kl - 1;
        }
        ready.wait([&](int f) { return f <= r1; });
        // Groups of four rows from the bottom: the offsets within the panel,
        // then the triangle within the group.
        for (int g1 = r1; g1 > rv0; g1 -= 4) {
            back_rows(s, g1 - 4, g1, std::min(khi, nv - 1), 4);
            for (int r = g1 - 1; r >= g1 - 4; --r)
                for (int k = std::min(khi, 3); k >= 1; --k) back_term(s, r, k);
        }
    } else {
        ready.wait([&](int f) { return f <= r1; });
        for (int r = r1 - 1; r >= rv0; --r)
            for (int k = top_offset(r); k >= 1; --k) back_term(s, r, k);
    }
    // The rows above the vector lanes (fewer than four, at the block's top).
    for (int r = rv0 - 1; r >= r0; --r)
        for (int k = top_offset(r); k >= 1; --k) back_term(s, r, k);
}

// ---------------------------------------------------------------------------
// Forward reduction: x(c) -= sum over the rows r of column c of l(r, c) x(r),
// the sum formed as the column form's dot product forms it: four partial sums
// over the rows in whole fours from the top (row t + i to sum i mod 4), those
// added pairwise as (s0 + s2) + (s1 + s3), then the remaining last rows one
// by one. Offset k = c - r goes to the partial sum k mod 4 here; the pairing
// is the same, and the pairs add the same either way round.
//
// The partial sums of a panel wait in acc[(v * 4 + k mod 4) * kPanel + lane].

template <int NV, int Q, int P>
ELSA_INLINE void forward_step(v4 (&a)[Q][4][NV], const v4 (&lim)[NV], const double* lk, const double* const (&xq)[Q],
                              int k) {
    const double kk = k;
    const v4 kd = {kk, kk, kk, kk};
#pragma GCC unroll 4
    for (int j = 0; j < NV; ++j) {
        const v4 l = load(lk + 4 * j);
        const m4 live = kd <= lim[j];
#pragma GCC unroll 4
        for (int q = 0; q < Q; ++q) {
            // x(c - k), zero above the column's top (bitwise, so that the
            // product and the sum stay one fused operation).
            const v4 xr = (v4)((m4)load(xq[q] - k + 4 * j) & live);
            madd(a[q][P][j], l, xr);
        }
    }
}

// The offsets khi down to klo (all of them main terms of the sums) for the
// columns [c0, c0 + 4 NV), lanes from `lane`, and the vectors [v0, v0 + Q).
template <int NV, int Q>
ELSA_INLINE void forward_lanes(const Solve& s, int c0, int lane, int v0, int khi, int klo, double* acc) {
    v4 a[Q][4][NV];
    v4 lim[NV];
    const double* xq[Q];
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) {
        xq[q] = s.xv(v0 + q) + c0;
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
#pragma GCC unroll 4
            for (int j = 0; j < NV; ++j) a[q][p][j] = load(acc + ((v0 + q) * 4 + p) * kPanel + lane + 4 * j);
        }
    }
#pragma GCC unroll 4
    for (int j = 0; j < NV; ++j) lim[j] = load(s.key.data() + c0 + 4 * j);
    // l(c - k, c) sits at c + k (NEQBLK - 1).
    const std::int64_t step = s.n - 1;
    auto lk = [&](int k) { return s.f + c0 + k * step; };
    auto ahead = [&](int k) {
        if (k - kAhead >= klo) {
#pragma GCC unroll 4
            for (int j = 0; j < NV; j += 2) __builtin_prefetch(lk(k - kAhead) + 4 * j);
        }
    };
    int k = khi;
    for (; k >= klo && (k & 3) != 3; --k) {
        ahead(k);
        switch (k & 3) {
            case 2:
                forward_step<NV, Q, 2>(a, lim, lk(k), xq, k);
                break;
            case 1:
                forward_step<NV, Q, 1>(a, lim, lk(k), xq, k);
                break;
            default:
                forward_step<NV, Q, 0>(a, lim, lk(k), xq, k);
                break;
        }
    }
    for (; k - 3 >= klo; k -= 4) {
        ahead(k);
        ahead(k - 2);
        forward_step<NV, Q, 3>(a, lim, lk(k), xq, k);
        forward_step<NV, Q, 2>(a, lim, lk(k - 1), xq, k - 1);
        forward_step<NV, Q, 1>(a, lim, lk(k - 2), xq, k - 2);
        forward_step<NV, Q, 0>(a, lim, lk(k - 3), xq, k - 3);
    }
    for (; k >= klo; --k) {
        switch (k & 3) {
            case 3:
                forward_step<NV, Q, 3>(a, lim, lk(k), xq, k);
                break;
            case 2:
                forward_step<NV, Q, 2>(a, lim, lk(k), xq, k);
                break;
            case 1:
                forward_step<NV, Q, 1>(a, lim, lk(k), xq, k);
                break;
            default:
                forward_step<NV, Q, 0>(a, lim, lk(k), xq, k);
                break;
        }
    }
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) {
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
#pragma GCC unroll 4
            for (int j = 0; j < NV; ++j) at(acc + ((v0 + q) * 4 + p) * kPanel + lane + 4 * j) = a[q][p][j];
        }
    }
}

template <int NV>
ELSA_INLINE void forward_vectors(const Solve& s, int c0, int lane, int khi, int klo, double* acc) {
    int v = 0;
    for (; v + 2 <= s.nvec; v += 2) forward_lanes<NV, 2>(s, c0, lane, v, khi, klo, acc);
    if (v < s.nvec) forward_lanes<NV, 1>(s, c0, lane, v, khi, klo, acc);
}

// The columns [c0, c1) (c1 - c0 a multiple of four) of the panel starting
// at column `base`.
ELSA_INLINE void forward_cols(const Solve& s, int base, int c0, int c1, int khi, int klo, double* acc) {
    if (khi < klo) return;
    int c = c0;
    for (; c + 8 <= c1; c += 8) forward_vectors<2>(s, c, c - base, khi, klo, acc);
    if (c < c1) forward_vectors<1>(s, c, c - base, khi, klo, acc);
}

// The offsets above kv of the columns [a, b) of the panel starting at column
// `base` (those the first lane of a sweep cannot take), farthest first; all
// of them main terms.
ELSA_INLINE void forward_head(const Solve& s, int base, int a, int b, int kv, double* acc) {
    for (int c = a; c < b; ++c) {
        const int kc = static_cast<int>(s.key[static_cast<std::size_t>(c)]);
        for (int v = 0; v < s.nvec; ++v) {
            const double* x = s.xv(v);
            double* part = acc + v * 4 * kPanel + (c - base);
            for (int k = kc; k > kv; --k) {
                double& sum = part[(k & 3) * kPanel];
                sum = madd(*s.l(c - k, k), x[c - k], sum);
            }
        }
    }
}

// The offsets kfrom down of column c one by one (main terms, then the sum of
// the partial sums, then the tail), and the column's reduction.
ELSA_INLINE void forward_finish(const Solve& s, int c, int lane, int kfrom, const double* acc) {
    const int t = s.top[static_cast<std::size_t>(c)];
    const int bot = std::min(c, s.nrows);
    if (t >= bot) return;
    const int klo = c - bot + 1;
    const int kmain = klo + ((bot - t) & 3);  // lower offsets are the last rows, added one by one
    const int khi = std::min(kfrom, c - t);
    for (int v = 0; v < s.nvec; ++v) {
        double* x = s.xv(v);
        double part[4];
        for (int p = 0; p < 4; ++p) part[p] = acc[(v * 4 + p) * kPanel + lane];
        int k = khi;
        for (; k >= kmain; --k) part[k & 3] = madd(*s.l(c - k, k), x[c - k], part[k & 3]);
        double sum = (part[0] + part[2]) + (part[1] + part[3]);
        for (; k >= klo; --k) sum = madd(*s.l(c - k, k), x[c - k], sum);
        x[c] -= sum;
    }
}

// Columns of one panel of the block's own rows, [c0, c1) with c1 <= NEQBLK:
// their rows above c0 must be final (`ready` counts the final rows).
ELSA_INLINE void forward_own(const Solve& s, int c0, int c1, const Progress& ready, double* acc) {
    std::fill(acc, acc + std::int64_t{s.nvec} * 4 * kPanel, 0.0);
    const int nv = (c1 - c0) / 4 * 4;  // columns in vector lanes, the first ones
    const int cv = c0 + nv;
    auto reach = [&](int a, int b) {  // highest offset any of the columns [a, b) takes
        int k = -1;
        for (int c = a; c < b; ++c) k = std::max(k, static_cast<int>(s.key[static_cast<std::size_t>(c)]));
        return k;
    };
    int kdone = kAll;  // offsets above it are in the partial sums of every lane
    if (nv > 0) {
        const int kv = std::min(s.m - 1, c0);
        const int khi = std::min(kv, reach(c0, cv));
        const int klo = std::max(4, nv);  // the rows of lower offsets may be in the panel
        if (khi >= klo) {
            ready.wait([&](int f) { return f >= cv - kv - 1; });
            forward_head(s, c0, c0, cv, kv, acc);
            for (int k = khi; k >= klo;) {
                const int f = ready.wait([&](int v) { return v >= cv - k; });
                const int kl = std::max(klo, cv - f);
                forward_cols(s, c0, c0, cv, k, kl, acc);
                k = kl - 1;
            }
            kdone = klo - 1;
        }
    }
    ready.wait([&](int f) { return f >= c0; });
    for (int g0 = c0; g0 < cv; g0 += 4) {
        int kfrom = kdone;
        if (kdone == kAll) {
            const int kv = std::min(s.m - 1, g0);
            const int khi = std::min(kv, reach(g0, g0 + 4));
            if (khi >= 4) {
                forward_head(s, c0, g0, g0 + 4, kv, acc);
                forward_cols(s, c0, g0, g0 + 4, khi, 4, acc);
                kfrom = 3;
            }
        } else if (kdone >= 4) {
            forward_cols(s, c0, g0, g0 + 4, kdone, 4, acc);
            kfrom = 3;
        }
        for (int c = g0; c < g0 + 4; ++c) forward_finish(s, c, c - c0, kfrom, acc);
    }
    for (int c = cv; c < c1; ++c) forward_finish(s, c, c - c0, kAll, acc);
}

// Coupling columns [c0, c1) (c0 >= NEQBLK): their rows are all the block's
// own, none of them in the panel.
ELSA_INLINE void forward_coupling(const Solve& s, int c0, int c1, const Progress& ready, double* acc) {
    std::fill(acc, acc + std::int64_t{s.nvec} * 4 * kPanel, 0.0);
    const int nv = (c1 - c0) / 4 * 4;
    const int cv = c0 + nv;
    int kdone = kAll;
    if (nv > 0) {
        int kneed = -1;
        for (int c = c0; c < cv; ++c) kneed = std::max(kneed, static_cast<int>(s.key[static_cast<std::size_t>(c)]));
        const int kv = std::min(s.m - 1, c0);
        const int khi = std::min(kv, kneed);
        // Lower offsets reach below the block's rows, or into the tails of
        // the sums, for some lane.
        const int klo = cv - s.nrows + 3;
        if (khi >= klo) {
            ready.wait([&](int f) { return f >= cv - kv - 1; });
            forward_head(s, c0, c0, cv, kv, acc);
            for (int k = khi; k >= klo;) {
                const int f = ready.wait([&](int v) { return v >= cv - k; });
                const int kl = std::max(klo, cv - f);
                forward_cols(s, c0, c0, cv, k, kl, acc);
                k = kl - 1;
            }
            kdone = klo - 1;
        }
    }
    ready.wait([&](int f) { return f >= s.nrows; });
    for (int c = c0; c < c1; ++c) forward_finish(s, c, c - c0, c < cv ? kdone : kAll, acc);
}

// The panels, taken in turn from `next`.
ELSA_INLINE void back_panels(const Solve& s, const std::vector<int>& reach, int nr, int npanels, Progress& ready,
                             std::atomic<int>& next) {
    for (int i = next.fetch_add(1); i < npanels; i = next.fetch_add(1)) {
        const int r1 = nr - i * kPanel;
        const int r0 = std::max(0, r1 - kPanel);
        back_panel(s, reach, r0, r1, ready);
        ready.publish(r0);
    }
}

ELSA_INLINE void forward_panels(const Solve& s, int pown, int npanels, Progress& ready, std::atomic<int>& next,
                                double* acc) {
    const int nown = std::min(s.nrows, s.ncols);
    for (int i = next.fetch_add(1); i < npanels; i = next.fetch_add(1)) {
        if (i < pown) {
            const int c0 = 1 + i * kPanel;
            const int c1 = std::min(nown, c0 + kPanel);
            forward_own(s, c0, c1, ready, acc);
            ready.publish(c1);
        } else {
            const int c0 = s.nrows + (i - pown) * kPanel;
            const int c1 = std::min(s.ncols, c0 + kPanel);
            forward_coupling(s, c0, c1, ready, acc);
        }
    }
}

}  // namespace sweeps

// The panels of the back substitution and of the forward reduction.
void back_panels(const Solve& s, const std::vector<int>& reach, int nr, int np, Progress& ready,
                 std::atomic<int>& next) {
    sweeps::back_panels(s, reach, nr, np, ready, next);
}
void forward_panels(const Solve& s, int pown, int np, Progress& ready, std::atomic<int>& next, double* acc) {
    sweeps::forward_panels(s, pown, np, ready, next, acc);
}

#if defined(ELSA_X86)
#pragma GCC pop_options
#endif

// True when the processor fuses multiply-add as the column form does.
bool fused() {
#if defined(ELSA_X86)
    static const bool level3 = __builtin_cpu_supports("x86-64-v3");
    return level3;
#elif defined(__FP_FAST_FMA)
    return true;
#else
    return false;
#endif
}

}  // namespace

int sweep_threads(const BlockShape& s, int ncols, int nvec, int threads) {
    // A second thread pays from a few million terms on (its start and the
    // waits cost some tens of microseconds), and only when a panel has far
    // more to do than wait for its neighbour's last rows: a band of several
    // panels.
    constexpr std::int64_t kThreadTerms = std::int64_t{1} << 21;
    const std::int64_t terms = std::int64_t{ncols} * s.mhband * nvec;
    if (terms < kThreadTerms || s.mhband < 4 * kPanel) return 1;
    return std::max(1, std::min(threads, ncols / (4 * kPanel)));
}

bool forward_sweep_applies(const BlockShape& s, int ncols) {
    return fused() && s.mhband >= kNarrowForward && s.neqblk >= kPanel && ncols > kPanel;
}

bool back_sweep_applies(const BlockShape& s, int ncols) {
    return fused() && s.mhband >= kNarrowBack && s.neqblk >= kPanel && ncols > kPanel;
}

void back_sweep(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx, int nvec,
                int threads) {
    Solve p = make_solve(f, ltop, s, ncols, x, ldx, nvec);
    const int nrows = s.neqblk;
    const int nr = std::min(nrows, ncols - 1);  // rows that take terms
    if (nr <= 0 || nvec <= 0) return;
    for (int c = 0; c < ncols; ++c) p.key[static_cast<std::size_t>(c)] = p.top[static_cast<std::size_t>(c)];
    // Last column whose top is at or above each row (columns of no rows
    // count for none).
    std::vector<int> reach(static_cast<std::size_t>(nr), -1);
    for (int c = 1; c < ncols; ++c) {
        const int t = p.top[static_cast<std::size_t>(c)];
        if (t < std::min(c, nrows) && t < nr) reach[static_cast<std::size_t>(t)] = c;
    }
    for (int r = 1; r < nr; ++r)
        reach[static_cast<std::size_t>(r)] =
            std::max(reach[static_cast<std::size_t>(r)], reach[static_cast<std::size_t>(r - 1)]);

    const int npanels = (nr + kPanel - 1) / kPanel;
    Progress ready(nr);
    std::atomic<int> next{0};
    const int nt = std::min(threads, npanels);
    run_panels(nt, [&](int) { back_panels(p, reach, nr, npanels, ready, next); });
}

void forward_sweep(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                   int nvec, int threads) {
    Solve p = make_solve(f, ltop, s, ncols, x, ldx, nvec);
    const int nrows = s.neqblk;
    if (ncols <= 1 || nvec <= 0) return;
    for (int c = 0; c < ncols; ++c) {
        const int t = p.top[static_cast<std::size_t>(c)];
        p.key[static_cast<std::size_t>(c)] = t < std::min(c, nrows) ? c - t : -1;
    }
    // Panels of the own columns 1.. and then of the coupling columns.
    const int nown = std::min(nrows, ncols);
    const int pown = (nown - 1 + kPanel - 1) / kPanel;
    const int pcpl = ncols > nrows ? (ncols - nrows + kPanel - 1) / kPanel : 0;
    const int npanels = pown + pcpl;
    Progress ready(1);
    std::atomic<int> next{0};
    const int nt = std::min(threads, npanels);
    // Partial sums of a panel, one set per thread.
    const std::size_t nacc = static_cast<std::size_t>(nvec) * 4 * kPanel;
    std::vector<double> acc(nacc * static_cast<std::size_t>(nt));
    run_panels(nt, [&](int t) { forward_panels(p, pown, npanels, ready, next, acc.data() + nacc * t); });
}

}  // namespace elsa::band

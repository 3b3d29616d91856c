#include "linalg/panel.h"

#include "storage/work.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#define ELSA_AVX512_PRODUCTS 1
#endif

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#ifdef ELSA_HAVE_BLAS
extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc);
#ifdef ELSA_HAVE_OPENBLAS
void openblas_set_num_threads(int n);
int openblas_get_num_threads(void);
#endif
}
#endif

namespace elsa::band {

namespace {

constexpr int kLeaf = 16;  // columns factorized column by column

// Own product kernel: four columns of C against a strip of rows of A, the
// sums over k in order, so every entry comes out the same whatever the
// thread that computes it.
void gemm_cols(int m, int j0, int j1, int k, const double* a, int lda, const double* b, int ldb, double* c,
               int ldc) {
    constexpr int kStrip = 128;
    for (int i0 = 0; i0 < m; i0 += kStrip) {
        const int ni = std::min(kStrip, m - i0);
        int j = j0;
        for (; j + 4 <= j1; j += 4) {
            double* c0 = c + std::int64_t{j} * ldc + i0;
            double* c1 = c0 + ldc;
            double* c2 = c1 + ldc;
            double* c3 = c2 + ldc;
            for (int p = 0; p < k; ++p) {
                const double* ap = a + std::int64_t{p} * lda + i0;
                const double* bp = b + std::int64_t{p} * ldb + j;
                const double b0 = bp[0], b1 = bp[1], b2 = bp[2], b3 = bp[3];
                for (int i = 0; i < ni; ++i) {
                    const double x = ap[i];
                    c0[i] -= x * b0;
                    c1[i] -= x * b1;
                    c2[i] -= x * b2;
                    c3[i] -= x * b3;
                }
            }
        }
        for (; j < j1; ++j) {
            double* cj = c + std::int64_t{j} * ldc + i0;
            for (int p = 0; p < k; ++p) {
                const double* ap = a + std::int64_t{p} * lda + i0;
                const double bj = b[std::int64_t{p} * ldb + j];
                for (int i = 0; i < ni; ++i) cj[i] -= ap[i] * bj;
            }
        }
    }
}

// C -= A Bᵀ on the calling thread alone. The factorization splits its work
// among its own threads; each product runs single-threaded, so that the sums
// of every entry are those of one call whose shape does not depend on the
// thread count.
void gemm_one(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
#ifdef ELSA_HAVE_BLAS
    const double minus = -1.0, one = 1.0;
    dgemm_("N", "T", &m, &n, &k, &minus, a, &lda, b, &ldb, &one, c, &ldc);
#else
    gemm_cols(m, 0, n, k, a, lda, b, ldb, c, ldc);
#endif
}

// Products inside the factorization run single-threaded in the BLAS for as
// long as the object lives.
class BlasOnOneThread {
public:
    BlasOnOneThread() {
#ifdef ELSA_HAVE_OPENBLAS
        saved_ = openblas_get_num_threads();
        if (saved_ != 1) openblas_set_num_threads(1);
#endif
    }
    ~BlasOnOneThread() {
#ifdef ELSA_HAVE_OPENBLAS
        if (saved_ != 1) openblas_set_num_threads(saved_);
#endif
    }
    BlasOnOneThread(const BlasOnOneThread&) = delete;
    BlasOnOneThread& operator=(const BlasOnOneThread&) = delete;

private:
    int saved_ = 1;
};

// Own product kernel of the trailing updates, for processors with 512-bit
// vectors (where it outruns a BLAS built for 256-bit ones): a micro-tile of
// kMr rows by kNr columns of C -= A Bᵀ from packed operands, A in slivers
// of kMr rows (ap[p*kMr + i]), B in slivers of kNr rows (bp[p*kNr + j]). The
// kMr x kNr sums stay in registers over the whole depth k, in the order of p,
// then leave through a mask per column: only the rows from the column's
// diagonal down to the end of the band are written.
constexpr int kMr = 24;
constexpr int kNr = 8;

#ifdef ELSA_AVX512_PRODUCTS
__attribute__((target("avx512f"))) void micro_tile(int k, const double* ap, const double* bp, double* const* c,
                                                   const unsigned* mask, int nj) {
    __m512d acc[3][kNr];
#pragma GCC unroll 8
    for (int j = 0; j < kNr; ++j) acc[0][j] = acc[1][j] = acc[2][j] = _mm512_setzero_pd();
    for (int p = 0; p < k; ++p) {
        const __m512d a0 = _mm512_loadu_pd(ap);
        const __m512d a1 = _mm512_loadu_pd(ap + 8);
        const __m512d a2 = _mm512_loadu_pd(ap + 16);
#pragma GCC unroll 8
        for (int j = 0; j < kNr; ++j) {
            const __m512d b = _mm512_set1_pd(bp[j]);
            acc[0][j] = _mm512_fmadd_pd(a0, b, acc[0][j]);
            acc[1][j] = _mm512_fmadd_pd(a1, b, acc[1][j]);
            acc[2][j] = _mm512_fmadd_pd(a2, b, acc[2][j]);
        }
        ap += kMr;
        bp += kNr;
    }
#pragma GCC unroll 8
    for (int j = 0; j < kNr; ++j) {
        if (j >= nj) break;
        double* cj = c[j];
#pragma GCC unroll 3
        for (int h = 0; h < 3; ++h) {
            const __mmask8 m = static_cast<__mmask8>(mask[j] >> (8 * h));
            if (!m) continue;
            const __m512d x = _mm512_maskz_loadu_pd(m, cj + 8 * h);
            _mm512_mask_storeu_pd(cj + 8 * h, m, _mm512_sub_pd(x, acc[h][j]));
        }
    }
}

bool own_products_run() {
    static const bool ok = __builtin_cpu_supports("avx512f");
    return ok;
}
#else
void micro_tile(int, const double*, const double*, double* const*, const unsigned*, int) {}
bool own_products_run() { return false; }
#endif

std::atomic<bool> g_blas_only{false};

// C(m x n) -= A(m x k) Bᵀ through the micro-tiles, the depth in chunks of
// kKc (packed per chunk), the row blocks [rb0, rb1) of C only.
void gemm_packed_rows(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc,
                      int rb0, int rb1) {
    constexpr int kKc = 192;
    const int nsl = (n + kNr - 1) / kNr;
    std::vector<double> ap(static_cast<std::size_t>(kMr) * kKc), bp(static_cast<std::size_t>(nsl) * kNr * kKc);
    double* cp[kNr];
    unsigned mask[kNr];
    for (int p0 = 0; p0 < k; p0 += kKc) {
        const int kc = std::min(kKc, k - p0);
        std::fill(bp.begin(), bp.end(), 0.0);
        for (int p = 0; p < kc; ++p)
            for (int j = 0; j < n; ++j)
                bp[static_cast<std::size_t>(j / kNr) * kNr * kc + static_cast<std::size_t>(p) * kNr + j % kNr] =
                    b[j + std::int64_t{p0 + p} * ldb];
        for (int rb = rb0; rb < rb1; ++rb) {
            const int i0 = rb * kMr, ni = std::min(kMr, m - i0);
            std::fill(ap.begin(), ap.end(), 0.0);
            for (int p = 0; p < kc; ++p) {
                const double* ac = a + std::int64_t{p0 + p} * lda + i0;
                for (int i = 0; i < ni; ++i) ap[static_cast<std::size_t>(p) * kMr + i] = ac[i];
            }
            for (int sl = 0; sl < nsl; ++sl) {
                const int nj = std::min(kNr, n - sl * kNr);
                for (int jj = 0; jj < nj; ++jj) {
                    cp[jj] = c + std::int64_t{sl * kNr + jj} * ldc + i0;
                    mask[jj] = (1u << ni) - 1u;
                }
                micro_tile(kc, ap.data(), bp.data() + static_cast<std::size_t>(sl) * kNr * kc, cp, mask, nj);
            }
        }
    }
}

// y -= w0 x0 + w1 x1 + w2 x2 + w3 x3 over n rows (y apart from the x).
void sub4(double* __restrict y, int n, const double* w, const double* const* x) {
    const double w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    const double* __restrict x0 = x[0];
    const double* __restrict x1 = x[1];
    const double* __restrict x2 = x[2];
    const double* __restrict x3 = x[3];
    for (int t = 0; t < n; ++t) y[t] -= (w0 * x0[t] + w1 * x1[t]) + (w2 * x2[t] + w3 * x3[t]);
}

// Zero-filled memory for the ring of columns, on transparent huge pages where
// the system allows them: the transposes write hundreds of columns a few
// words at a time, which on small pages costs a TLB miss per word.
class RingMemory {
public:
    explicit RingMemory(std::size_t words) : bytes_(words * sizeof(double)) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            madvise(p, bytes_, MADV_HUGEPAGE);
            data_ = static_cast<double*>(p);
            return;
        }
#endif
        fallback_.assign(words, 0.0);
        data_ = fallback_.data();
    }
    ~RingMemory() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (fallback_.empty() && data_) munmap(data_, bytes_);
#endif
    }
    RingMemory(const RingMemory&) = delete;
    RingMemory& operator=(const RingMemory&) = delete;
    double* data() const { return data_; }

private:
    std::size_t bytes_;
    double* data_ = nullptr;
    std::vector<double> fallback_;
};

// Right-looking panel factorization of the block's own columns.
//
// Equations whose column and row are empty off the diagonal within the block
// (a rotation that no element holds, a surplus row) take no part in any sum:
// their pivot is their diagonal and their multipliers stay zero. They are
// left out; the others ("active" equations) are renumbered 0..NA-1 and
// factorized as a band of half bandwidth MA, the largest count of active
// equations within MHBAND of an active one.
//
// The active columns live in a ring of column groups, NB columns to a group,
// each column LD = MA + NB words long holding its rows j, j+1, ... of the
// lower triangle (zeros below the band). Within a group, entry (i, j) sits at
// col(j) + (i - j), a column-major matrix with leading dimension LD - 1, so
// every rectangle of the band inside a group is an ordinary BLAS operand.
// Panels and the tiles of the trailing update are whole groups or parts of
// one, never across the wrap of the ring.
//
// Step of panel P = [k, k1) (factorized, its multipliers scaled by the pivots
// in W): the first thread updates the next panel Q from P and factorizes it
// (look-ahead), while the other threads update the rest of the triangle that
// P reaches, tile by tile, store P back into the block and load the columns
// the next step needs. The tiles and the products are fixed by the band
// shape alone, so the sums of every entry are the same whatever the thread
// count and whichever thread takes a tile.
class PanelFactor {
public:
    PanelFactor(double* a, const BlockShape& s, const int* top, int threads)
        : a_(a), n_(s.neqblk), m_(s.mhband), threads_(threads) {
        find_active(top);
    }

    PivotLog run() {
        PivotLog log;
        if (na_ > 0) factor_active(log);
        return merge_isolated(log);
    }

private:
    struct Isolated {
        std::vector<NegativePivot> negatives;
        int zero_row = -1;
    };

    // Active equations and their band; an isolated zero diagonal ends the
    // factorization there, so only the active columns before it are reduced.
    void find_active(const int* top) {
        std::vector<unsigned char> cand(static_cast<std::size_t>(n_));
        int ncand = 0;
        for (int r = 0; r < n_; ++r) {
            cand[static_cast<std::size_t>(r)] = top[r] >= r;
            ncand += top[r] >= r;
        }
        if (ncand > n_ / 16) {
            // Many candidates: one sweep of the band, stride one.
            std::vector<unsigned char> hit(static_cast<std::size_t>(n_), 0);
            for (int k = 1; k < m_; ++k) {
                const double* ak = a_ + std::int64_t{k} * n_;
                for (int r = 0; r + k < n_; ++r)
                    hit[static_cast<std::size_t>(r)] = static_cast<unsigned char>(hit[static_cast<std::size_t>(r)] | (ak[r] != 0.0));
            }
            for (int r = 0; r < n_; ++r)
                if (hit[static_cast<std::size_t>(r)]) cand[static_cast<std::size_t>(r)] = 0;
        } else {
            for (int r = 0; r < n_; ++r) {
                if (!cand[static_cast<std::size_t>(r)]) continue;
                for (int k = 1; k < m_ && r + k < n_; ++k)
                    if (a_[r + std::int64_t{k} * n_] != 0.0) {
                        cand[static_cast<std::size_t>(r)] = 0;
                        break;
                    }
            }
        }
        gmap_.clear();
        for (int r = 0; r < n_; ++r) {
            if (!cand[static_cast<std::size_t>(r)]) {
                gmap_.push_back(r);
                continue;
            }
            const double d = a_[r];
            if (d < 0.0) {
                iso_.negatives.push_back({r, d});
            } else if (d == 0.0 && iso_.zero_row < 0) {
                iso_.zero_row = r;
            }
        }
        na_ = static_cast<int>(gmap_.size());
        ncol_ = na_;
        if (iso_.zero_row >= 0)
            ncol_ = static_cast<int>(std::lower_bound(gmap_.begin(), gmap_.end(), iso_.zero_row) - gmap_.begin());
        // Half bandwidth among the active equations.
        ma_ = 1;
        for (int j = 0, i = 0; j < na_; ++j) {
            const int reach = gmap_[static_cast<std::size_t>(j)] + m_;
            while (i < na_ && gmap_[static_cast<std::size_t>(i)] < reach) ++i;
            ma_ = std::max(ma_, i - j);
        }
    }

    // Pivots of the active and the isolated equations in row order, up to the
    // first zero of either.
    PivotLog merge_isolated(const PivotLog& act) const {
        PivotLog log;
        int zero = act.zero_row;
        if (iso_.zero_row >= 0 && (zero < 0 || iso_.zero_row < zero)) zero = iso_.zero_row;
        std::merge(act.negatives.begin(), act.negatives.end(), iso_.negatives.begin(), iso_.negatives.end(),
                   std::back_inserter(log.negatives),
                   [](const NegativePivot& x, const NegativePivot& y) { return x.row < y.row; });
        if (zero >= 0)
            log.negatives.erase(std::find_if(log.negatives.begin(), log.negatives.end(),
                                             [&](const NegativePivot& p) { return p.row > zero; }),
                                log.negatives.end());
        log.zero_row = zero;
        return log;
    }

public:
    static int panel_width(int ma) {
        const int w = ma / 7 / 16 * 16;  // about a seventh of the band, in whole 16-column leaves
        return std::clamp(w, 32, 192);
    }

private:

    double* col(int j) {
        return buf_ + (std::int64_t{(j / nb_) % ngrp_} * nb_ + j % nb_) * ld_;
    }
    double* at(int i, int j) { return col(j) + (i - j); }
    int lda() const { return ld_ - 1; }

    // Block (upper band, rows of stride NEQBLK) to ring (active lower band
    // columns): a transpose. Where the active equations of the columns and
    // their band rows are consecutive rows of the block, band offset t of
    // neighbouring columns is a run of neighbouring words of the block, read
    // in one sweep; elsewhere it goes through the map of active equations, in
    // strips of band offsets so that the reads of neighbouring columns share
    // cache lines.
    static constexpr int kRun = 32;
    static constexpr int kAhead = 6;  // band offsets fetched ahead

    bool consecutive(int j0, int j1) const {
        const int hi = std::min(na_, j1 - 1 + ma_);
        return gmap_[static_cast<std::size_t>(hi - 1)] - gmap_[static_cast<std::size_t>(j0)] == hi - 1 - j0;
    }

    void load(int j0, int j1) {
        if (j0 >= j1) return;
        cols_.resize(static_cast<std::size_t>(j1 - j0));
        for (int j = j0; j < j1; ++j) cols_[static_cast<std::size_t>(j - j0)] = col(j);
        double* const* d = cols_.data() - j0;
        if (consecutive(j0, j1)) {
            // Runs of kRun columns, so that the pages written stay few.
            const double* src = a_ + gmap_[static_cast<std::size_t>(j0)] - j0;
            for (int jb = j0; jb < j1; jb += kRun) {
                const int je = std::min(jb + kRun, j1);
                for (int t = 0; t < ld_; ++t) {
                    const int jv = t < ma_ ? std::clamp(na_ - t, jb, je) : jb;  // rows j + t within the band
                    const double* st = src + std::int64_t{t} * n_;
                    if (t + kAhead < ma_)  // each offset is a new page: fetch ahead
                        for (int q = jb; q < je; q += 8) __builtin_prefetch(st + std::int64_t{kAhead} * n_ + q);
                    int j = jb;
                    for (; j < jv; ++j) d[j][t] = st[j];
                    for (; j < je; ++j) d[j][t] = 0.0;
                }
            }
            return;
        }
        constexpr int kStrip = 32;
        for (int t0 = 0; t0 < ld_; t0 += kStrip) {
            const int t1 = std::min(t0 + kStrip, ld_);
            for (int j = j0; j < j1; ++j) {
                double* dj = d[j];
                const int r = gmap_[static_cast<std::size_t>(j)];
                const int tmax = std::min(t1, na_ - j);
                int t = t0;
                for (; t < tmax; ++t) {
                    const int k = gmap_[static_cast<std::size_t>(j + t)] - r;
                    dj[t] = k < m_ ? a_[r + std::int64_t{k} * n_] : 0.0;
                }
                for (; t < t1; ++t) dj[t] = 0.0;
            }
        }
    }

    void store(int j0, int j1) {
        if (j0 >= j1) return;
        std::vector<const double*> cols(static_cast<std::size_t>(j1 - j0));
        for (int j = j0; j < j1; ++j) cols[static_cast<std::size_t>(j - j0)] = col(j);
        const double* const* d = cols.data() - j0;
        if (consecutive(j0, j1)) {
            double* dst = a_ + gmap_[static_cast<std::size_t>(j0)] - j0;
            for (int jb = j0; jb < j1; jb += kRun) {
                const int je = std::min(jb + kRun, j1);
                for (int t = 0; t < ma_; ++t) {
                    const int jv = std::min(je, na_ - t);
                    double* st = dst + std::int64_t{t} * n_;
                    if (t + kAhead < ma_)
                        for (int q = jb; q < je; q += 8) __builtin_prefetch(st + std::int64_t{kAhead} * n_ + q, 1);
                    for (int j = jb; j < jv; ++j) st[j] = d[j][t];
                }
            }
            return;
        }
        constexpr int kStrip = 32;
        for (int t0 = 0; t0 < ma_; t0 += kStrip) {
            const int t1 = std::min(t0 + kStrip, ma_);
            for (int j = j0; j < j1; ++j) {
                const double* dj = d[j];
                const int r = gmap_[static_cast<std::size_t>(j)];
                const int tmax = std::min(t1, na_ - j);
                for (int t = t0; t < tmax; ++t) {
                    const int k = gmap_[static_cast<std::size_t>(j + t)] - r;
                    if (k < m_) a_[r + std::int64_t{k} * n_] = dj[t];
                }
            }
        }
    }

    // W (rows [r0, r1) by the columns [p0, p1)) = L · D, the multipliers of
    // the finished columns scaled by their pivots: the second operand of the
    // updates by those columns.
    void scale(int r0, int r1, int p0, int p1, std::vector<double>& w) {
        const int nr = r1 - r0;
        w.resize(static_cast<std::size_t>(std::max(nr, 1)) * static_cast<std::size_t>(p1 - p0));
        for (int p = p0; p < p1; ++p) {
            const double d = *at(p, p);
            const double* lp = at(r0, p);
            double* wp = w.data() + std::int64_t{p - p0} * nr;
            for (int j = 0; j < nr; ++j) wp[j] = lp[j] * d;
        }
    }

    // Lower triangle of the columns [c0, c1) over the rows [c0, r1), minus
    // the products of the finished columns [p0, p1), whose scaled multipliers
    // of the rows w0.. are in w (leading dimension ldw): the diagonal square
    // through a scratch square (its upper part would land on the zeros below
    // the band of the earlier columns), the rectangle below it in place.
    void update(int c0, int c1, int r1, int p0, int p1, const double* w, int w0, int ldw, std::vector<double>& sq) {
        c1 = std::min(c1, r1);  // columns below the reach of [p0, p1) take nothing
        const int nj = c1 - c0;
        const int kp = p1 - p0;
        if (nj <= 0 || kp <= 0) return;
        const double* wc = w + (c0 - w0);
        sq.assign(static_cast<std::size_t>(nj) * static_cast<std::size_t>(nj), 0.0);
        gemm_one(nj, nj, kp, at(c0, p0), lda(), wc, ldw, sq.data(), nj);
        for (int j = 0; j < nj; ++j) {
            double* cj = at(c0 + j, c0 + j);
            const double* tj = sq.data() + std::int64_t{j} * nj;
            for (int i = j; i < nj; ++i) cj[i - j] += tj[i];
        }
        if (r1 > c1) gemm_one(r1 - c1, nj, kp, at(c1, p0), lda(), wc, ldw, at(c1, c0), lda());
    }

    // Packed operands of the updates by the finished columns [p0, p1) of the
    // rows [r0, r1): A = L in slivers of kMr rows, B = L · D in slivers of kNr.
    struct Packed {
        std::vector<double> a, b;
        int r0 = 0, kp = 0;
    };

    void pack(int r0, int r1, int p0, int p1, Packed& pk) {
        const int nr = std::max(r1 - r0, 0);
        const int kp = p1 - p0;
        pk.r0 = r0;
        pk.kp = kp;
        pk.a.assign(static_cast<std::size_t>((nr + kMr - 1) / kMr * kMr) * static_cast<std::size_t>(kp), 0.0);
        pk.b.assign(static_cast<std::size_t>((nr + kNr - 1) / kNr * kNr) * static_cast<std::size_t>(kp), 0.0);
        for (int p = 0; p < kp; ++p) {
            const double d = *at(p0 + p, p0 + p);
            const double* lp = at(r0, p0 + p);
            double* ap = pk.a.data() + std::int64_t{p} * kMr;
            for (int i0 = 0; i0 < nr; i0 += kMr, ap += std::int64_t{kMr} * kp) {
                const int ni = std::min(kMr, nr - i0);
                for (int i = 0; i < ni; ++i) ap[i] = lp[i0 + i];
            }
            double* bp = pk.b.data() + std::int64_t{p} * kNr;
            for (int i0 = 0; i0 < nr; i0 += kNr, bp += std::int64_t{kNr} * kp) {
                const int ni = std::min(kNr, nr - i0);
                for (int i = 0; i < ni; ++i) bp[i] = lp[i0 + i] * d;
            }
        }
    }

    // Lower triangle of the columns [c0, c1) over the rows [c0, rend) minus
    // the packed products (own kernel). c0 - pk.r0 is a multiple of kNr.
    void update_packed(int c0, int c1, int rend, const Packed& pk) {
        c1 = std::min(c1, rend);
        if (c0 >= c1 || pk.kp <= 0) return;
        const int kp = pk.kp;
        const int rb0 = (c0 - pk.r0) / kMr, rb1 = (rend - pk.r0 + kMr - 1) / kMr;
        const int sl0 = (c0 - pk.r0) / kNr, sl1 = (c1 - pk.r0 + kNr - 1) / kNr;
        double* c[kNr];
        unsigned mask[kNr];
        for (int rb = rb0; rb < rb1; ++rb) {
            const int i0 = pk.r0 + rb * kMr;
            const double* ap = pk.a.data() + std::int64_t{rb} * kMr * kp;
            for (int sl = sl0; sl < sl1; ++sl) {
                const int j0 = pk.r0 + sl * kNr;
                if (i0 + kMr <= j0) break;  // the rest lies above the diagonal
                const int nj = std::min(kNr, c1 - j0);
                for (int jj = 0; jj < nj; ++jj) {
                    const int j = j0 + jj;
                    const int lo = std::max(0, j - i0), hi = std::min(kMr, rend - i0);
                    mask[jj] = lo < hi ? ((1u << hi) - 1u) & ~((1u << lo) - 1u) : 0u;
                    c[jj] = col(j) + (i0 - j);
                }
                micro_tile(kp, ap, pk.b.data() + std::int64_t{sl} * kNr * kp, c, mask, nj);
            }
        }
    }

    // Factorizes the columns [c0, c1) (one group) over the rows down to
    // rend, halving the range and coupling the halves by a product. False at
    // a zero pivot.
    bool factor_range(int c0, int c1, int rend, PivotLog& log) {
        if (c1 - c0 <= kLeaf) return factor_leaf(c0, c1, rend, log);
        const int h = c0 + ((c1 - c0) / 2 + 7) / 8 * 8;
        if (!factor_range(c0, h, rend, log)) return false;
        scale(h, c1, c0, h, w_in_);
        update(h, c1, rend, c0, h, w_in_.data(), h, c1 - h, sq_[0]);
        return factor_range(h, c1, rend, log);
    }

    bool factor_leaf(int c0, int c1, int rend, PivotLog& log) {
        for (int j = c0; j < c1; ++j) {
            double* cj = at(j, j);
            const int len = rend - j;
            // Column j minus l(j, p) d(p) times column p over the rows j..,
            // for the finished columns p of the leaf, four at a time.
            double w[kLeaf];
            const double* cp[kLeaf];
            int np = 0;
            for (int p = c0; p < j; ++p) {
                const double* lp = at(j, p);  // rows j.. of column p
                const double wp = lp[0] * *at(p, p);
                if (wp == 0.0) continue;
                w[np] = wp;
                cp[np++] = lp;
            }
            int q = 0;
            for (; q + 4 <= np; q += 4) sub4(cj, len, w + q, cp + q);
            for (; q < np; ++q) {
                const double wq = w[q];
                const double* xq = cp[q];
                for (int t = 0; t < len; ++t) cj[t] -= wq * xq[t];
            }
            const double d = cj[0];
            const int row = gmap_[static_cast<std::size_t>(j)];
            if (d < 0.0) {
                log.negatives.push_back({row, d});
            } else if (d == 0.0) {
                log.zero_row = row;
                return false;
            }
            for (int t = 1; t < len; ++t) cj[t] /= d;
        }
        return true;
    }

    void factor_active(PivotLog& log) {
        const int ma = ma_;
        nb_ = panel_width(ma);
        tw_ = nb_ >= 128 ? nb_ / 2 : nb_;
        ld_ = ma + nb_;
        ngrp_ = (std::max(ma - 1, nb_) + nb_ - 1) / nb_ + 4;
        const int ncap = std::min(ngrp_, (na_ + nb_ - 1) / nb_);
        ngrp_ = std::max(ncap, 1);
        RingMemory ring(static_cast<std::size_t>(ngrp_) * static_cast<std::size_t>(nb_) * static_cast<std::size_t>(ld_));
        buf_ = ring.data();

        BlasOnOneThread blas_one;
        // A step too small to share: the handing over of its tasks would cost
        // more than the second thread saves (the results are the same).
        const double step_flops = double(nb_) * ma * ma;
        const int nt = step_flops < 8.0e6 ? 1 : threads_;
        sq_.resize(static_cast<std::size_t>(nt));

        // Prologue: the first panel alone.
        int k = 0;
        int k1 = std::min(nb_, ncol_);
        int loaded = std::min(na_, std::max(k1 + ma - 1, std::min(k1 + nb_, na_)));
        load(0, loaded);
        bool ok = factor_range(0, k1, std::min(na_, k1 + ma - 1), log);
        int rend = std::min(na_, k1 + ma - 1);
        own_ = own_products_run() && !g_blas_only.load();
        if (own_)
            pack(k1, rend, k, k1, pk_cur_);
        else
            scale(k1, rend, k, k1, w_cur_);
        int stored = 0;

        std::vector<std::function<void(int)>> tasks;
        std::atomic<int> next{0};
        bool done = !ok || k1 >= ncol_;
        std::barrier sync(nt);
        auto work = [&](int tid) {
            for (int i = next.fetch_add(1); i < static_cast<int>(tasks.size()); i = next.fetch_add(1)) tasks[i](tid);
        };
        std::vector<std::thread> pool;
        std::atomic<bool> quit{false};
        for (int t = 1; t < nt; ++t)
            pool.emplace_back([&, t] {
                for (;;) {
                    sync.arrive_and_wait();  // a step's tasks are ready
                    if (quit.load()) return;
                    work(t);
                    sync.arrive_and_wait();  // the step is over
                }
            });

        while (!done) {
            // Step of panel P = [k, k1): Q = [k1, k2) is the next panel.
            const int k2 = std::min(k1 + nb_, ncol_);
            const int rend_q = std::min(na_, k2 + ma - 1);
            const int k3 = std::min(k2 + nb_, na_);
            const int load_to = std::min(na_, std::max(rend_q, k3));
            const int ldw = rend - k1;
            const double* w = w_cur_.data();
            tasks.clear();
            next.store(0);
            const int st0 = stored, st1 = k1, ld0 = loaded, ld1 = load_to;
            if (st1 > st0) tasks.emplace_back([this, st0, st1](int) { store(st0, st1); });
            if (ld1 > ld0) tasks.emplace_back([this, ld0, ld1](int) { load(ld0, ld1); });
            for (int jb = k2; jb < rend; jb += tw_) {
                const int je = std::min({jb + tw_, rend, (jb / nb_ + 1) * nb_});
                if (own_)
                    tasks.emplace_back([this, jb, je, rend](int) { update_packed(jb, je, rend, pk_cur_); });
                else
                    tasks.emplace_back([this, jb, je, rend, k, k1, w, ldw](int tid) {
                        update(jb, je, rend, k, k1, w, k1, ldw, sq_[static_cast<std::size_t>(tid)]);
                    });
                jb = je - tw_;
            }
            if (nt > 1) sync.arrive_and_wait();

            // The chain of the first thread: Q updated by P, factorized, scaled.
            if (own_)
                update_packed(k1, k2, rend, pk_cur_);
            else
                update(k1, k2, rend, k, k1, w, k1, ldw, sq_[0]);
            ok = factor_range(k1, k2, rend_q, log);
            if (ok && own_)
                pack(k2, rend_q, k1, k2, pk_next_);
            else if (ok)
                scale(k2, rend_q, k1, k2, w_next_);
            work(0);
            if (nt > 1) sync.arrive_and_wait();

            stored = k1;
            loaded = load_to;
            std::swap(w_cur_, w_next_);
            std::swap(pk_cur_, pk_next_);
            k = k1;
            k1 = k2;
            rend = rend_q;
            done = !ok || k1 >= ncol_;
        }
        quit.store(true);
        if (nt > 1) sync.arrive_and_wait();
        for (std::thread& th : pool) th.join();
        store(stored, std::min(k1, loaded));
    }

    double* a_;
    int n_, m_;
    int threads_;
    std::vector<int> gmap_;  // block row of every active equation
    Isolated iso_;
    int na_ = 0;    // active equations
    int ncol_ = 0;  // active columns factorized (those before an isolated zero pivot)
    int ma_ = 1;    // half bandwidth among them
    int nb_ = 0, tw_ = 0, ld_ = 0, ngrp_ = 0;
    double* buf_ = nullptr;  // the ring, ngrp_ groups of nb_ columns of ld_ words
    std::vector<double*> cols_;  // column addresses of a load
    std::vector<double> w_cur_, w_next_, w_in_;
    bool own_ = false;  // trailing updates through the own kernel
    Packed pk_cur_, pk_next_;
    std::vector<std::vector<double>> sq_;
};

}  // namespace

void use_blas_products_only(bool on) { g_blas_only.store(on); }

bool own_products() { return own_products_run() && !g_blas_only.load(); }

bool have_blas() {
#ifdef ELSA_HAVE_BLAS
    return true;
#else
    return false;
#endif
}

int solver_threads() { return worker_threads(); }

void gemm_nt_sub(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
#ifdef ELSA_HAVE_BLAS
#ifdef ELSA_HAVE_OPENBLAS
    static std::once_flag once;
    std::call_once(once, [] { openblas_set_num_threads(solver_threads()); });
#endif
    const double minus = -1.0, one = 1.0;
    dgemm_("N", "T", &m, &n, &k, &minus, a, &lda, b, &ldb, &one, c, &ldc);
#else
    gemm_nt_sub_own(m, n, k, a, lda, b, ldb, c, ldc);
#endif
}

void gemm_nt_sub_own(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
    if (own_products_run()) {
        // Row blocks of C split among the threads.
        const int nrb = (m + kMr - 1) / kMr;
        const int nt = std::max(1, std::min(solver_threads(), nrb));
        std::vector<std::thread> pool;
        for (int t = 1; t < nt; ++t)
            pool.emplace_back(gemm_packed_rows, m, n, k, a, lda, b, ldb, c, ldc, nrb * t / nt, nrb * (t + 1) / nt);
        gemm_packed_rows(m, n, k, a, lda, b, ldb, c, ldc, 0, nrb / nt);
        for (std::thread& th : pool) th.join();
        return;
    }
    const int nt = std::min(solver_threads(), n / 16);
    if (nt <= 1 || double(m) * n * k < 4.0e6) {
        gemm_cols(m, 0, n, k, a, lda, b, ldb, c, ldc);
        return;
    }
    // Columns of C split among the threads in runs of four.
    std::vector<std::thread> pool;
    const int per = (n / 4 + nt - 1) / nt * 4;
    for (int t = 1; t < nt; ++t) {
        const int j0 = t * per, j1 = std::min(n, j0 + per);
        if (j0 < j1) pool.emplace_back(gemm_cols, m, j0, j1, k, a, lda, b, ldb, c, ldc);
    }
    gemm_cols(m, 0, std::min(n, per), k, a, lda, b, ldb, c, ldc);
    for (std::thread& th : pool) th.join();
}

bool panel_form_applies(const BlockShape& s) { return s.mhband >= 48 && s.neqblk >= 48; }

std::int64_t panel_words(const BlockShape& s) {
    // The bounds of the widest active band, MA = min(MHBAND, NEQBLK).
    const std::int64_t ma = std::min(s.mhband, s.neqblk);
    const std::int64_t nb = PanelFactor::panel_width(static_cast<int>(ma));
    const std::int64_t ld = ma + nb;
    const std::int64_t ngrp = (std::max(ma - 1, nb) + nb - 1) / nb + 4;
    const std::int64_t rows = ma + nb + kMr;
    const std::int64_t ring = ngrp * nb * ld;
    const std::int64_t packed = 2 * 2 * rows * nb;  // A and B, this panel's and the next one's
    const std::int64_t scaled = 3 * rows * nb;      // the same through the BLAS, and the panel's halves
    const std::int64_t squares = std::int64_t{solver_threads()} * nb * nb;
    const std::int64_t maps = std::int64_t{s.neqblk};  // active map and flags, 8 bytes an equation at most
    return ring + packed + scaled + squares + maps;
}

PivotLog factor_own_columns(double* a, const BlockShape& s, const int* top) {
    return PanelFactor(a, s, top, solver_threads()).run();
}

PivotLog factor_own_columns(double* a, const BlockShape& s, const int* top, int threads) {
    return PanelFactor(a, s, top, std::max(1, threads)).run();
}

}  // namespace elsa::band

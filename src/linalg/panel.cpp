#include "linalg/panel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
#endif
}
#endif

namespace elsa::band {

namespace {

constexpr int kPanelWidth = 128;  // columns of a panel
constexpr int kLeaf = 16;         // columns factorized column by column
constexpr int kTile = 256;        // columns of C per product in the trailing update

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

// The sliding window of columns in lower band form: column j (global) holds
// the rows j, j+1, ... of the lower triangle, `ld` words per column, so that
// entry (i, j) sits at (i - w0) + (j - w0)(ld - 1): a column-major matrix
// with leading dimension ld - 1.
struct Window {
    std::vector<double> buf;
    int ld = 0;    // words per column: MHBAND + panel width (the rest zero)
    int cap = 0;   // columns
    int w0 = 0;    // first column held
    int wl = 0;    // one past the last column held
    int lda() const { return ld - 1; }
    double* at(int i, int j) { return buf.data() + (i - w0) + std::int64_t{j - w0} * (ld - 1); }
    double* col(int j) { return buf.data() + std::int64_t{j - w0} * ld; }
};

class PanelFactor {
public:
    PanelFactor(double* a, const BlockShape& s) : a_(a), n_(s.neqblk), m_(s.mhband) {
        w_.ld = m_ + kPanelWidth;
        w_.cap = std::min(n_, m_ + 3 * kPanelWidth);
        w_.buf.assign(static_cast<std::size_t>(w_.ld) * static_cast<std::size_t>(w_.cap), 0.0);
    }

    PivotLog run() {
        PivotLog log;
        for (int k = 0; k < n_; k += kPanelWidth) {
            const int k1 = std::min(k + kPanelWidth, n_);
            const int rend = std::min(n_, k1 + m_ - 1);
            slide(k, rend);
            if (!factor_range(k, k1, rend, log)) break;
            update(k1, rend, k1, rend, k, k1);
        }
        store(w_.w0, w_.wl);
        return log;
    }

private:
    // Moves the window so that it holds the columns [k, rend).
    void slide(int k, int rend) {
        if (rend <= w_.wl) return;
        store(w_.w0, k);
        const int keep = w_.wl - k;
        if (keep > 0 && k > w_.w0)
            std::memmove(w_.buf.data(), w_.col(k), sizeof(double) * static_cast<std::size_t>(keep) * w_.ld);
        const int from = std::max(k, w_.wl);
        w_.w0 = k;
        w_.wl = std::min(n_, k + w_.cap);
        load(from, w_.wl);
    }

    // Block (upper band, rows of stride n) to window (lower band columns):
    // a transpose, taken in strips of band columns so that the reads stream.
    void load(int j0, int j1) {
        constexpr int kStrip = 32;
        for (int j = j0; j < j1; ++j) std::fill(w_.col(j) + m_, w_.col(j) + w_.ld, 0.0);
        for (int k0 = 0; k0 < m_; k0 += kStrip) {
            const int k1 = std::min(k0 + kStrip, m_);
            for (int j = j0; j < j1; ++j) {
                double* d = w_.col(j);
                const int kmax = std::min(k1, n_ - j);  // rows beyond the block's own are coupling rows
                int kk = k0;
                for (; kk < kmax; ++kk) d[kk] = a_[j + std::int64_t{kk} * n_];
                for (; kk < k1; ++kk) d[kk] = 0.0;
            }
        }
    }

    void store(int j0, int j1) {
        constexpr int kStrip = 32;
        for (int k0 = 0; k0 < m_; k0 += kStrip) {
            const int k1 = std::min(k0 + kStrip, m_);
            for (int j = j0; j < j1; ++j) {
                const double* d = w_.col(j);
                const int kmax = std::min(k1, n_ - j);
                for (int kk = k0; kk < kmax; ++kk) a_[j + std::int64_t{kk} * n_] = d[kk];
            }
        }
    }

    // Factorizes the columns [c0, c1) over the rows down to rend, halving the
    // range and coupling the halves by a product. False at a zero pivot.
    bool factor_range(int c0, int c1, int rend, PivotLog& log) {
        if (c1 - c0 <= kLeaf) return factor_leaf(c0, c1, rend, log);
        const int h = c0 + ((c1 - c0) / 2 + 7) / 8 * 8;
        if (!factor_range(c0, h, rend, log)) return false;
        update(h, rend, h, c1, c0, h);
        return factor_range(h, c1, rend, log);
    }

    bool factor_leaf(int c0, int c1, int rend, PivotLog& log) {
        for (int j = c0; j < c1; ++j) {
            double* cj = w_.at(j, j);
            const int len = rend - j;
            for (int p = c0; p < j; ++p) {
                const double* cp = w_.at(j, p);  // rows j.. of column p
                const double w = cp[0] * *w_.at(p, p);
                if (w == 0.0) continue;
                for (int t = 0; t < len; ++t) cj[t] -= w * cp[t];
            }
            const double d = cj[0];
            if (d < 0.0) {
                log.negatives.push_back({j, d});
            } else if (d == 0.0) {
                log.zero_row = j;
                return false;
            }
            for (int t = 1; t < len; ++t) cj[t] /= d;
        }
        return true;
    }

    // Lower triangle of the rows [r0, r1) and columns [c0, c1) (r0 = c0)
    // minus the products of the finished columns [p0, p1):
    // A(i, j) -= sum over p of L(i, p) d(p) L(j, p), i >= j.
    void update(int r0, int r1, int c0, int c1, int p0, int p1) {
        const int nc = c1 - c0;
        const int kp = p1 - p0;
        if (nc <= 0 || kp <= 0 || r1 <= r0) return;
        scaled_.resize(static_cast<std::size_t>(nc) * static_cast<std::size_t>(kp));
        for (int p = p0; p < p1; ++p) {
            const double d = *w_.at(p, p);
            const double* lp = w_.at(c0, p);
            double* wp = scaled_.data() + std::int64_t{p - p0} * nc;
            for (int j = 0; j < nc; ++j) wp[j] = lp[j] * d;
        }
        const int lda = w_.lda();
        for (int jb = c0; jb < c1; jb += kTile) {
            const int je = std::min(jb + kTile, c1);
            const int nj = je - jb;
            // Diagonal tile through a scratch square (its upper part would
            // land on the padding of the earlier columns).
            tile_.assign(static_cast<std::size_t>(nj) * static_cast<std::size_t>(nj), 0.0);
            gemm_nt_sub(nj, nj, kp, w_.at(jb, p0), lda, scaled_.data() + (jb - c0), nc, tile_.data(), nj);
            for (int j = 0; j < nj; ++j) {
                double* cj = w_.at(jb + j, jb + j);
                const double* tj = tile_.data() + std::int64_t{j} * nj;
                for (int i = j; i < nj; ++i) cj[i - j] += tj[i];
            }
            if (r1 > je)
                gemm_nt_sub(r1 - je, nj, kp, w_.at(je, p0), lda, scaled_.data() + (jb - c0), nc, w_.at(je, jb), lda);
        }
    }

    double* a_;
    int n_, m_;
    Window w_;
    std::vector<double> scaled_;
    std::vector<double> tile_;
};

}  // namespace

bool have_blas() {
#ifdef ELSA_HAVE_BLAS
    return true;
#else
    return false;
#endif
}

int solver_threads() {
    static const int count = [] {
        if (const char* env = std::getenv("ELSA_THREADS")) {
            const int v = std::atoi(env);
            if (v > 0) return v;
        }
        const unsigned hw = std::thread::hardware_concurrency();
        return hw > 0 ? static_cast<int>(hw) : 1;
    }();
    return count;
}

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

PivotLog factor_own_columns(double* a, const BlockShape& s) { return PanelFactor(a, s).run(); }

}  // namespace elsa::band

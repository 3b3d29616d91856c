#include "linalg/band_sweep.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "linalg/vec4.h"

// The column form (band_kernel.cpp) is compiled for three instruction sets
// and runs the best one the processor has; with fused multiply-add (every
// x86-64 processor of level 3 or more) each of its products is fused with the
// sum it goes to. The sweeps, and the column form itself on such processors,
// are compiled for levels 4 and 3 (band_sweep_kernels.inc) and fuse the same
// products explicitly; a processor without it keeps the column form of
// band_kernel.cpp. So every sum rounds the same way whichever form computes
// it, whatever the optimization of the build.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ELSA_X86 1
#include <immintrin.h>
#endif

namespace elsa::band {

namespace {

using namespace vec;
typedef long long m4 __attribute__((vector_size(32)));

constexpr int kPanel = 32;  // rows (columns) of a panel, a multiple of 8
constexpr int kAhead = 16;  // band diagonals fetched ahead of a sweep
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
#pragma GCC target("arch=x86-64-v4")
#define ELSA_SWEEPS_NS isa_v4
#include "linalg/band_sweep_kernels.inc"
#undef ELSA_SWEEPS_NS
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("arch=x86-64-v3")
#define ELSA_SWEEPS_NS isa_v3
#include "linalg/band_sweep_kernels.inc"
#undef ELSA_SWEEPS_NS
#pragma GCC pop_options
#else
#define ELSA_SWEEPS_NS isa_plain
#include "linalg/band_sweep_kernels.inc"
#undef ELSA_SWEEPS_NS
#endif

// Instruction set of the sweeps: 4 and 3 for the x86-64 levels with fused
// multiply-add, 1 for a build that fuses it of itself, 0 for none (the
// column form of band_kernel.cpp runs then).
int isa_level() {
#if defined(ELSA_X86)
    static const int level = __builtin_cpu_supports("x86-64-v4") ? 4 : __builtin_cpu_supports("x86-64-v3") ? 3 : 0;
    return level;
#elif defined(__FP_FAST_FMA)
    return 1;
#else
    return 0;
#endif
}

bool fused() { return isa_level() > 0; }

void back_panels(const Solve& s, const std::vector<int>& reach, int nr, int np, Progress& ready,
                 std::atomic<int>& next) {
#if defined(ELSA_X86)
    if (isa_level() == 4) return isa_v4::back_panels(s, reach, nr, np, ready, next);
    return isa_v3::back_panels(s, reach, nr, np, ready, next);
#else
    return isa_plain::back_panels(s, reach, nr, np, ready, next);
#endif
}

void forward_panels(const Solve& s, int pown, int np, Progress& ready, std::atomic<int>& next, double* acc) {
#if defined(ELSA_X86)
    if (isa_level() == 4) return isa_v4::forward_panels(s, pown, np, ready, next, acc);
    return isa_v3::forward_panels(s, pown, np, ready, next, acc);
#else
    return isa_plain::forward_panels(s, pown, np, ready, next, acc);
#endif
}

void forward_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                     int nvec, double* col) {
#if defined(ELSA_X86)
    if (isa_level() == 4) return isa_v4::forward_columns(f, ltop, s, ncols, x, ldx, nvec, col);
    return isa_v3::forward_columns(f, ltop, s, ncols, x, ldx, nvec, col);
#else
    return isa_plain::forward_columns(f, ltop, s, ncols, x, ldx, nvec, col);
#endif
}

void back_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                  int nvec, double* col) {
#if defined(ELSA_X86)
    if (isa_level() == 4) return isa_v4::back_columns(f, ltop, s, ncols, x, ldx, nvec, col);
    return isa_v3::back_columns(f, ltop, s, ncols, x, ldx, nvec, col);
#else
    return isa_plain::back_columns(f, ltop, s, ncols, x, ldx, nvec, col);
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

bool forward_columns_fused(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                           std::int64_t ldx, int nvec) {
    if (!fused()) return false;
    std::vector<double> col(static_cast<std::size_t>(std::min(s.mhband, s.neqblk)));
    forward_columns(f, ltop, s, ncols, x, ldx, nvec, col.data());
    return true;
}

bool back_columns_fused(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                        int nvec) {
    if (!fused()) return false;
    std::vector<double> col(static_cast<std::size_t>(std::min(s.mhband, s.neqblk)));
    back_columns(f, ltop, s, ncols, x, ldx, nvec, col.data());
    return true;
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

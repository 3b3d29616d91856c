// Benchmark of the banded L·D·Lᵀ equation solver on the stiffness profile of
// a 3-D frame lattice: NX x NY x NZ nodes with six degrees of freedom, members
// along the grid lines, the layer below the first one fixed. Nodes are
// numbered across a layer and layer after layer, so the half bandwidth is
// 6 NX NY + 6 and every column reaches up to the node one layer down.
//
//   bench_factor [NX NY NZ [NLCASE [NEQBLK ...]]]
//
// Defaults: 10 x 10 x 84 nodes (50 400 equations, half bandwidth 606), two
// load cases, block sizes NEQN (one block in memory), 5 000 and 200 (the band
// then reaches four following blocks). For every block size the assembled
// blocks are written to a scratch unit and the whole solver is timed:
// factorization, forward reduction, back substitution and the unit traffic.
// The factorization kernel alone is also timed on one block in memory. Every
// measurement is taken twice.
// In the same run, the rate of the matrix product C -= A Bᵀ on square
// matrices of the order of the half bandwidth (the optimized BLAS when the
// build found one, and our own kernel) is measured before and after the
// factorization; the ratio of the factorization rate to it is the figure that
// the load of a shared machine does not spoil.
// Flops are counted as the sum over the columns of the square of the active
// column height (twice the multiply-adds of the factorization).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "driver/job.h"
#include "linalg/band_kernel.h"
#include "linalg/panel.h"
#include "static/blksol.h"

namespace {

constexpr int kDof = 6;

// Member stiffness between two nodes: E for the six degrees of freedom of
// each end, [E -E; -E E] for the member, E = 3 I + ones (positive definite).
double member(int p, int q) { return p == q ? 4.0 : 1.0; }

struct Lattice {
    int nx, ny, nz;
    int nodes() const { return nx * ny * nz; }
    int neqn() const { return kDof * nodes(); }
    int mhband() const { return kDof * nx * ny + kDof; }
    int layer() const { return nx * ny; }

    // Members at node n (numbered from 0; layer k = 0 is the first free one,
    // the fixed base lies below it).
    int degree(int n) const {
        const int i = n % nx, j = (n / nx) % ny, k = n / layer();
        return (i > 0) + (i + 1 < nx) + (j > 0) + (j + 1 < ny) + 1 + (k + 1 < nz);
    }
    // Lowest-numbered node coupled to n.
    int lowest(int n) const {
        const int i = n % nx, j = (n / nx) % ny, k = n / layer();
        return k > 0 ? n - layer() : j > 0 ? n - nx : i > 0 ? n - 1 : n;
    }
    // K(row, row + c) for the upper band.
    double coef(int row, int c) const {
        const int col = row + c;
        const int n = row / kDof, p = row % kDof, n2 = col / kDof, q = col % kDof;
        if (n2 >= nodes()) return 0.0;
        if (n2 == n) return degree(n) * member(p, q);
        const int i = n % nx, j = (n / nx) % ny, k = n / layer();
        const bool linked = (n2 == n + 1 && i + 1 < nx) || (n2 == n + nx && j + 1 < ny) ||
                            (n2 == n + layer() && k + 1 < nz);
        return linked ? -member(p, q) : 0.0;
    }
    // Loads: case 1 a lateral push on the top layer, case 2 the weight of every node.
    double load(int row, int l) const {
        const int n = row / kDof, p = row % kDof;
        if (l == 0) return (n / layer() == nz - 1 && p == 0) ? 1.0 : 0.0;
        return p == 2 ? -1.0 : 0.0;
    }
    // Sum over the columns of the squared height above the diagonal.
    double flops() const {
        double f = 0.0;
        for (int c = 0; c < neqn(); ++c) {
            const double h = c - kDof * lowest(c / kDof);
            f += h * h;
        }
        return f;
    }
};

// Block b of the assembled stiffness and loads, rows beyond NEQN held by 1e20.
void fill_block(const Lattice& lat, int b, int neqblk, int nlcase, double* blk) {
    const int m = lat.mhband();
    std::fill(blk, blk + std::int64_t{m + nlcase} * neqblk, 0.0);
    for (int r = 0; r < neqblk; ++r) {
        const int e = b * neqblk + r;
        if (e >= lat.neqn()) {
            blk[r] = 1.0e20;
            continue;
        }
        for (int c = 0; c < m && e + c < lat.neqn(); ++c) blk[r + std::int64_t{c} * neqblk] = lat.coef(e, c);
        for (int l = 0; l < nlcase; ++l) blk[std::int64_t{m + l} * neqblk + r] = lat.load(e, l);
    }
}

// Largest residual |K u - R| over all load cases, relative to the largest load.
double residual(const Lattice& lat, const std::vector<double>& u, int nlcase) {
    const int n = lat.neqn(), m = lat.mhband();
    double worst = 0.0, rmax = 0.0;
    for (int l = 0; l < nlcase; ++l) {
        const double* ul = u.data() + std::int64_t{l} * n;
        std::vector<double> ku(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < m && i + c < n; ++c) {
                const double k = lat.coef(i, c);
                if (k == 0.0) continue;
                ku[static_cast<std::size_t>(i)] += k * ul[i + c];
                if (c > 0) ku[static_cast<std::size_t>(i + c)] += k * ul[i];
            }
        for (int i = 0; i < n; ++i) {
            worst = std::max(worst, std::abs(ku[static_cast<std::size_t>(i)] - lat.load(i, l)));
            rmax = std::max(rmax, std::abs(lat.load(i, l)));
        }
    }
    return worst / rmax;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class T>
std::span<T> span_of(std::vector<T>& v) {
    return {v.data(), v.size()};
}

// The first run of each measurement also pays for the first touch of fresh
// memory and file pages; the second shows the steady state.
constexpr int kRuns = 2;

// Rate of C -= A Bᵀ on m x m matrices, repeated for at least 0.3 s.
double gemm_rate(int m, bool own) {
    std::vector<double> a(static_cast<std::size_t>(m) * static_cast<std::size_t>(m)), b(a.size()), c(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = 1.0 / double(1 + i % 97);
        b[i] = 1.0 / double(1 + i % 89);
    }
    int reps = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double t = 0.0;
    do {
        if (own)
            elsa::band::gemm_nt_sub_own(m, m, m, a.data(), m, b.data(), m, c.data(), m);
        else
            elsa::band::gemm_nt_sub(m, m, m, a.data(), m, b.data(), m, c.data(), m);
        ++reps;
        t = seconds_since(t0);
    } while (t < 0.3);
    return 2.0 * double(m) * m * m * reps / t * 1e-9;
}

void kernel_only(const Lattice& lat, double flops) {
    const int m = lat.mhband();
    const double blas_before = elsa::band::have_blas() ? gemm_rate(m, false) : 0.0;
    const double own_before = gemm_rate(m, true);
    double best = 0.0;
    const int n = lat.neqn();
    const elsa::band::BlockShape shape{n, lat.mhband()};
    std::vector<double> blk(static_cast<std::size_t>(std::int64_t{lat.mhband() + 1} * n));
    std::vector<int> ltop(static_cast<std::size_t>(shape.ncolb()));
    elsa::band::BlockFactorizer f(shape);
    for (int run = 1; run <= kRuns; ++run) {
        fill_block(lat, 0, n, 1, blk.data());
        const auto t0 = std::chrono::steady_clock::now();
        const elsa::band::PivotLog log = f.factor(blk.data(), ltop.data());
        const double t = seconds_since(t0);
        std::printf("kernel, one block in memory, run %d: factorization %.3f s, %.2f GFLOP/s, %d negative pivots\n",
                    run, t, flops / t * 1e-9, log.negative_count());
        best = std::max(best, flops / t * 1e-9);
    }
    const double blas = elsa::band::have_blas() ? 0.5 * (blas_before + gemm_rate(m, false)) : 0.0;
    const double own = 0.5 * (own_before + gemm_rate(m, true));
    std::printf("threads %d; product C -= A Bt of order %d: BLAS %.2f GFLOP/s, own kernel %.2f GFLOP/s\n",
                elsa::band::solver_threads(), m, blas, own);
    std::printf("factorization rate / product rate: %.2f (BLAS), %.2f (own kernel)\n", blas > 0 ? best / blas : 0.0,
                best / own);
}

void solve(const Lattice& lat, int nlcase, int neqblk, double flops) {
    const int n = lat.neqn(), m = lat.mhband();
    neqblk = std::min(neqblk, n);
    const int nblks = (n - 1) / neqblk + 1;
    const std::int64_t nta = std::int64_t{m + nlcase} * neqblk;
    const std::int64_t ntb = std::max(std::int64_t{(m - 2) / neqblk + 2} * neqblk * nlcase, nta);
    const int ncolb = neqblk + m - 1;

    char tmpl[] = "/tmp/bench_factor_XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    elsa::Job job(1000);
    job.units.open_all(tmpl);
    job.report.capture(true);
    job.console.attach(nullptr, true);

    std::vector<double> ablk(static_cast<std::size_t>(nta)), bblk(static_cast<std::size_t>(ntb));
    std::vector<int> ltop(static_cast<std::size_t>(ncolb));
    elsa::io::ScratchUnit& kin = job.unit(4);
    for (int b = 0; b < nblks; ++b) {
        fill_block(lat, b, neqblk, nlcase, ablk.data());
        kin.write({span_of(ablk)});
    }

    double t[kRuns];
    for (double& tr : t) {
        const auto t0 = std::chrono::steady_clock::now();
        elsa::blksol(job, ablk.data(), bblk.data(), ltop.data(), n, m, nlcase, nblks, neqblk, nta, ncolb, kin,
                     job.unit(3), job.unit(2), job.unit(7));
        tr = seconds_since(t0);
    }

    // Displacements come back last block first.
    std::vector<double> u(static_cast<std::size_t>(n) * static_cast<std::size_t>(nlcase));
    std::vector<double> rec(static_cast<std::size_t>(neqblk) * static_cast<std::size_t>(nlcase));
    elsa::io::ScratchUnit& out = job.unit(2);
    out.rewind();
    for (int b = nblks - 1; b >= 0; --b) {
        out.read({span_of(rec)});
        for (int l = 0; l < nlcase; ++l)
            for (int r = 0; r < neqblk && b * neqblk + r < n; ++r)
                u[static_cast<std::size_t>(std::int64_t{l} * n + b * neqblk + r)] =
                    rec[static_cast<std::size_t>(std::int64_t{l} * neqblk + r)];
    }
    job.units.close_all(true);
    std::filesystem::remove_all(tmpl);

    const elsa::band::BlockShape shape{neqblk, m};
    std::printf("solver: NEQN %d  MHBAND %d  NEQBLK %d  NBLKS %d  NCPB %d  NLCASE %d: residual %.1e\n", n, m, neqblk,
                nblks, nblks > 1 ? shape.ncpb() : 0, nlcase, residual(lat, u, nlcase));
    for (int run = 0; run < kRuns; ++run)
        std::printf("  run %d: wall %.3f s, %.2f GFLOP/s\n", run + 1, t[run], flops / t[run] * 1e-9);
}

}  // namespace

int main(int argc, char** argv) {
    Lattice lat{10, 10, 84};
    int nlcase = 2;
    std::vector<int> sizes;
    if (argc >= 4) lat = {std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
    if (argc >= 5) nlcase = std::atoi(argv[4]);
    for (int a = 5; a < argc; ++a) sizes.push_back(std::atoi(argv[a]));
    if (sizes.empty()) sizes = {lat.neqn(), 5000, 200};
    if (lat.nx < 1 || lat.ny < 1 || lat.nz < 1 || nlcase < 1 || nlcase > 2) {
        std::fprintf(stderr, "usage: bench_factor [NX NY NZ [NLCASE (1 or 2) [NEQBLK ...]]]\n");
        return 1;
    }

    const double flops = lat.flops();
    std::printf("frame lattice %d x %d x %d: NEQN %d, MHBAND %d, %.3g flops (sum of squared column heights)\n",
                lat.nx, lat.ny, lat.nz, lat.neqn(), lat.mhband(), flops);
    kernel_only(lat, flops);
    for (int neqblk : sizes) solve(lat, nlcase, neqblk, flops);
    return 0;
}

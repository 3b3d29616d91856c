// Benchmark of the banded L·D·Lᵀ equation solver on the stiffness profiles
// of lattice models.
//
//   bench_factor [NX NY NZ [NLCASE [NEQBLK ...]]]
//   bench_factor truss NX NY NZ ROT [NLCASE [NEQBLK ...]]
//   bench_factor lattices
//
// The first form is a 3-D frame lattice: NX x NY x NZ nodes with six degrees
// of freedom, members along the grid lines, the layer below the first one
// fixed. Nodes are numbered across a layer and layer after layer, so the half
// bandwidth is 6 NX NY + 6 and every column reaches up to the node one layer
// down. Defaults: 10 x 10 x 84 nodes (50 400 equations, half bandwidth 606).
//
// The second form is the space-truss lattice that make_lattice writes for the
// same NX NY NZ and ROT (bars along the grid edges and one diagonal in every
// face, the base layer fixed, the rotations free when ROT = 1): the same
// equations in the same order and the same band profile as the program
// assembles for that deck, bar stiffness n nᵀ (unit axial stiffness) and a
// diagonal of 1.0E20 on the rotations, which the bars do not hold.
//
// `lattices` measures the factorization kernel alone on the 21 x 21 x 22
// lattice (27 783 equations) and the 9 x 9 x 103 lattice with free rotations
// (49 572 equations) and prints the two rates against the product rate.
//
// For every block size (default: NEQN (one block in memory), 5 000 and 200)
// the assembled blocks are written to a scratch unit and the whole solver is
// timed: factorization, forward reduction, back substitution and the unit
// traffic. The factorization kernel alone is also timed on one block in
// memory. Every measurement is taken twice.
// In the same run, the rate of the matrix product C -= A Bᵀ on square
// matrices of the order of the half bandwidth (the optimized BLAS when the
// build found one, and our own kernel) is measured before and after the
// factorization; the ratio of the factorization rate to it is the figure that
// the load of a shared machine does not spoil.
// Flops are counted as the sum over the columns of the square of the active
// column height (twice the multiply-adds of the factorization by columns).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "linalg/band_kernel.h"
#include "linalg/panel.h"
#include "run/job.h"
#include "static/blksol.h"
#include "storage/work.h"

namespace {

// A symmetric band matrix given by the nonzeros of its upper band, row by
// row, with the loads of two load cases.
struct Model {
    std::string name;
    int neqn = 0;
    int mhband = 1;
    struct Entry {
        int col;
        double value;
    };
    std::vector<std::vector<Entry>> rows;  // upper band, diagonal first
    std::vector<double> loads[2];

    void add(int i, int j, double v) {
        if (i > j) std::swap(i, j);
        auto& r = rows[static_cast<std::size_t>(i)];
        for (Entry& e : r)
            if (e.col == j) {
                e.value += v;
                return;
            }
        r.push_back({j, v});
        mhband = std::max(mhband, j - i + 1);
    }
    void finish() {
        for (auto& r : rows) std::sort(r.begin(), r.end(), [](const Entry& a, const Entry& b) { return a.col < b.col; });
    }
    // Sum over the columns of the squared height above the diagonal.
    double flops() const {
        std::vector<int> top(static_cast<std::size_t>(neqn));
        for (int c = 0; c < neqn; ++c) top[static_cast<std::size_t>(c)] = c;
        for (int i = 0; i < neqn; ++i)
            for (const Entry& e : rows[static_cast<std::size_t>(i)])
                if (e.value != 0.0) top[static_cast<std::size_t>(e.col)] = std::min(top[static_cast<std::size_t>(e.col)], i);
        double f = 0.0;
        for (int c = 0; c < neqn; ++c) {
            const double h = c - top[static_cast<std::size_t>(c)];
            f += h * h;
        }
        return f;
    }
};

constexpr int kDof = 6;

// Member stiffness between two nodes: E for the six degrees of freedom of
// each end, [E -E; -E E] for the member, E = 3 I + ones (positive definite).
double member(int p, int q) { return p == q ? 4.0 : 1.0; }

Model frame_lattice(int nx, int ny, int nz) {
    Model mod;
    mod.name = "frame lattice " + std::to_string(nx) + " x " + std::to_string(ny) + " x " + std::to_string(nz);
    const int layer = nx * ny, nodes = layer * nz;
    mod.neqn = kDof * nodes;
    mod.rows.resize(static_cast<std::size_t>(mod.neqn));
    const auto link = [&](int n, int n2) {
        for (int p = 0; p < kDof; ++p)
            for (int q = 0; q < kDof; ++q) {
                const double e = member(p, q);
                if (q >= p) {
                    mod.add(kDof * n + p, kDof * n + q, e);
                    mod.add(kDof * n2 + p, kDof * n2 + q, e);
                }
                mod.add(kDof * n + p, kDof * n2 + q, -e);
            }
    };
    for (int n = 0; n < nodes; ++n) {
        const int i = n % nx, j = (n / nx) % ny, k = n / layer;
        if (i + 1 < nx) link(n, n + 1);
        if (j + 1 < ny) link(n, n + nx);
        if (k + 1 < nz) link(n, n + layer);
        // The member down to the fixed base.
        if (k == 0)
            for (int p = 0; p < kDof; ++p)
                for (int q = p; q < kDof; ++q) mod.add(kDof * n + p, kDof * n + q, member(p, q));
    }
    mod.finish();
    // Loads: case 1 a lateral push on the top layer, case 2 the weight of every node.
    for (int l = 0; l < 2; ++l) mod.loads[l].assign(static_cast<std::size_t>(mod.neqn), 0.0);
    for (int e = 0; e < mod.neqn; ++e) {
        const int n = e / kDof, p = e % kDof;
        if (n / layer == nz - 1 && p == 0) mod.loads[0][static_cast<std::size_t>(e)] = 1.0;
        if (p == 2) mod.loads[1][static_cast<std::size_t>(e)] = -1.0;
    }
    return mod;
}

// The space-truss lattice of make_lattice NX NY NZ NLCASE 0 ROT.
Model truss_lattice(int nx, int ny, int nz, bool rot) {
    Model mod;
    mod.name = "space-truss lattice " + std::to_string(nx) + " x " + std::to_string(ny) + " x " + std::to_string(nz) +
               (rot ? " with free rotations" : "");
    const int layer = nx * ny, nodes = layer * nz;
    const int per = rot ? 6 : 3;  // equations of a free node
    // Node numbers from 0 layer after layer; the base layer is fixed.
    const auto eq = [&](int n) { return n < layer ? -1 : per * (n - layer); };
    mod.neqn = per * (nodes - layer);
    mod.rows.resize(static_cast<std::size_t>(mod.neqn));
    const auto bar = [&](int n, int n2) {
        const double d[3] = {double(n2 % nx - n % nx), double((n2 / nx) % ny - (n / nx) % ny),
                             double(n2 / layer - n / layer)};
        const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const int e[2] = {eq(n), eq(n2)};
        for (int a = 0; a < 2; ++a)
            for (int b = a; b < 2; ++b) {
                if (e[a] < 0 || e[b] < 0) continue;
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 3; ++q) {
                        if (a == b && q < p) continue;
                        mod.add(e[a] + p, e[b] + q, (a == b ? 1.0 : -1.0) * d[p] * d[q] / len2);
                    }
            }
    };
    for (int n = 0; n < nodes; ++n) {
        const int i = n % nx, j = (n / nx) % ny, k = n / layer;
        if (i + 1 < nx) bar(n, n + 1);
        if (j + 1 < ny) bar(n, n + nx);
        if (k + 1 < nz) bar(n, n + layer);
        if (j + 1 < ny && k + 1 < nz) bar(n, n + nx + layer);
        if (i + 1 < nx && k + 1 < nz) bar(n, n + 1 + layer);
        if (i + 1 < nx && j + 1 < ny) bar(n, n + 1 + nx);
    }
    // The assembly holds a zero diagonal (a rotation) with 1.0E20.
    for (int e = 0; e < mod.neqn; ++e) {
        auto& r = mod.rows[static_cast<std::size_t>(e)];
        if (r.empty() || r.front().col != e) r.insert(r.begin(), {e, 0.0});
    }
    mod.finish();
    for (auto& r : mod.rows)
        if (r.front().value == 0.0) r.front().value = 1.0e20;
    // Loads: case 1 a push along X on the top layer, case 2 along Y and down.
    for (int l = 0; l < 2; ++l) mod.loads[l].assign(static_cast<std::size_t>(mod.neqn), 0.0);
    for (int n = layer * (nz - 1); n < nodes; ++n) {
        mod.loads[0][static_cast<std::size_t>(eq(n))] = 1.0;
        mod.loads[1][static_cast<std::size_t>(eq(n) + 1)] = 1.0;
        mod.loads[1][static_cast<std::size_t>(eq(n) + 2)] = -1.0;
    }
    return mod;
}

// Block b of the assembled stiffness and loads, rows beyond NEQN held by 1e20.
void fill_block(const Model& mod, int b, int neqblk, int nlcase, double* blk) {
    const int m = mod.mhband;
    std::fill(blk, blk + std::int64_t{m + nlcase} * neqblk, 0.0);
    for (int r = 0; r < neqblk; ++r) {
        const int e = b * neqblk + r;
        if (e >= mod.neqn) {
            blk[r] = 1.0e20;
            continue;
        }
        for (const Model::Entry& en : mod.rows[static_cast<std::size_t>(e)])
            blk[r + std::int64_t{en.col - e} * neqblk] = en.value;
        for (int l = 0; l < nlcase; ++l) blk[std::int64_t{m + l} * neqblk + r] = mod.loads[l][static_cast<std::size_t>(e)];
    }
}

// Largest residual |K u - R| over all load cases, relative to the largest load.
double residual(const Model& mod, const std::vector<double>& u, int nlcase) {
    const int n = mod.neqn;
    double worst = 0.0, rmax = 0.0;
    for (int l = 0; l < nlcase; ++l) {
        const double* ul = u.data() + std::int64_t{l} * n;
        std::vector<double> ku(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            for (const Model::Entry& en : mod.rows[static_cast<std::size_t>(i)]) {
                ku[static_cast<std::size_t>(i)] += en.value * ul[en.col];
                if (en.col != i) ku[static_cast<std::size_t>(en.col)] += en.value * ul[i];
            }
        for (int i = 0; i < n; ++i) {
            const double r = mod.loads[l][static_cast<std::size_t>(i)];
            worst = std::max(worst, std::abs(ku[static_cast<std::size_t>(i)] - r));
            rmax = std::max(rmax, std::abs(r));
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

struct KernelFigures {
    double seconds;       // best factorization time, products as the build runs them
    double rate;          // GFLOP/s on the skyline count
    double blas_seconds;  // the same with every product through the BLAS (0: not run)
    double blas;          // product rate, BLAS
    double own;           // product rate, own kernel
};

// Best of kRuns factorizations of the block of `mod`, one block in memory.
double time_factor(const Model& mod, double flops, const char* what) {
    const int n = mod.neqn, m = mod.mhband;
    const elsa::band::BlockShape shape{n, m};
    // The block in a work array, as the program holds it.
    elsa::WorkArray work(std::int64_t{m + 1} * n);
    double* blk = work.real(1);
    std::vector<int> ltop(static_cast<std::size_t>(shape.ncolb()));
    elsa::band::BlockFactorizer f(shape);
    double best = 1e30;
    for (int run = 1; run <= kRuns; ++run) {
        fill_block(mod, 0, n, 1, blk);
        const auto t0 = std::chrono::steady_clock::now();
        const elsa::band::PivotLog log = f.factor(blk, ltop.data());
        const double t = seconds_since(t0);
        std::printf("kernel (%s), one block in memory, run %d: factorization %.3f s, %.2f GFLOP/s, %d negative pivots\n",
                    what, run, t, flops / t * 1e-9, log.negative_count());
        best = std::min(best, t);
    }
    return best;
}

KernelFigures kernel_only(const Model& mod, double flops) {
    const int m = mod.mhband;
    const bool blas = elsa::band::have_blas();
    const bool own = elsa::band::own_products();
    const double blas_before = blas ? gemm_rate(m, false) : 0.0;
    const double own_before = gemm_rate(m, true);
    KernelFigures fig{};
    fig.seconds = time_factor(mod, flops, own ? "own products" : blas ? "BLAS products" : "own scalar products");
    if (own && blas) {
        elsa::band::use_blas_products_only(true);
        fig.blas_seconds = time_factor(mod, flops, "BLAS products");
        elsa::band::use_blas_products_only(false);
    }
    fig.blas = blas ? 0.5 * (blas_before + gemm_rate(m, false)) : 0.0;
    fig.own = 0.5 * (own_before + gemm_rate(m, true));
    fig.rate = flops / fig.seconds * 1e-9;
    std::printf("threads %d; product C -= A Bt of order %d: BLAS %.2f GFLOP/s, own kernel %.2f GFLOP/s\n",
                elsa::band::solver_threads(), m, fig.blas, fig.own);
    std::printf("factorization rate / product rate: %.2f (BLAS), %.2f (own kernel)\n",
                fig.blas > 0 ? fig.rate / fig.blas : 0.0, fig.rate / fig.own);
    if (fig.blas_seconds > 0)
        std::printf("with BLAS products only: %.2f GFLOP/s, %.2f of the BLAS product rate\n",
                    flops / fig.blas_seconds * 1e-9, flops / fig.blas_seconds * 1e-9 / fig.blas);
    return fig;
}

void solve(const Model& mod, int nlcase, int neqblk, double flops) {
    const int n = mod.neqn, m = mod.mhband;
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
        fill_block(mod, b, neqblk, nlcase, ablk.data());
        kin.write({span_of(ablk)});
    }

    elsa::linalg::BandSolver solver(elsa::linalg::BlockedBand{n, neqblk, nblks, m, nlcase},
                                    {kin, job.unit(3), job.unit(2), job.unit(7)});
    solver.use(ablk.data(), bblk.data(), ltop.data());
    double t[kRuns];
    for (double& tr : t) {
        const auto t0 = std::chrono::steady_clock::now();
        elsa::blksol(job, solver);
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
                nblks, nblks > 1 ? shape.ncpb() : 0, nlcase, residual(mod, u, nlcase));
    for (int run = 0; run < kRuns; ++run)
        std::printf("  run %d: wall %.3f s, %.2f GFLOP/s\n", run + 1, t[run], flops / t[run] * 1e-9);
}

void describe(const Model& mod, double flops) {
    std::printf("%s: NEQN %d, MHBAND %d, %.3g flops (sum of squared column heights)\n", mod.name.c_str(), mod.neqn,
                mod.mhband, flops);
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_factor [NX NY NZ [NLCASE (1 or 2) [NEQBLK ...]]]\n"
                 "       bench_factor truss NX NY NZ ROT [NLCASE (1 or 2) [NEQBLK ...]]\n"
                 "       bench_factor lattices\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "lattices") == 0) {
        // The two lattices of the solver-speed figures, kernel alone, one run.
        const Model mods[] = {truss_lattice(21, 21, 22, false), truss_lattice(9, 9, 103, true)};
        KernelFigures fig[2];
        for (int i = 0; i < 2; ++i) {
            const double flops = mods[i].flops();
            describe(mods[i], flops);
            fig[i] = kernel_only(mods[i], flops);
        }
        std::printf("\nsummary, threads %d (factorization %s; rates in GFLOP/s):\n", elsa::band::solver_threads(),
                    elsa::band::own_products() ? "with own products" : "with BLAS products");
        std::printf("%7s %6s %9s %9s %8s %9s %9s %7s | %9s %8s %7s\n", "NEQN", "MHBAND", "flops", "factor s", "rate",
                    "BLAS prod", "own prod", "ratio", "BLAS-path", "rate", "ratio");
        for (int i = 0; i < 2; ++i) {
            const KernelFigures& f = fig[i];
            const double flops = mods[i].flops();
            const double rb = f.blas_seconds > 0 ? flops / f.blas_seconds * 1e-9 : 0.0;
            std::printf("%7d %6d %9.3g %9.3f %8.2f %9.2f %9.2f %7.2f | %9.3f %8.2f %7.2f\n", mods[i].neqn,
                        mods[i].mhband, flops, f.seconds, f.rate, f.blas, f.own, f.blas > 0 ? f.rate / f.blas : 0.0,
                        f.blas_seconds, rb, f.blas > 0 ? rb / f.blas : 0.0);
        }
        std::printf("ratio: factorization rate / BLAS product rate of the band's order, same run\n");
        return 0;
    }
    int arg = 1;
    const bool truss = argc >= 2 && std::strcmp(argv[1], "truss") == 0;
    if (truss) arg = 2;
    int dims[3] = {10, 10, 84};
    int rot = 0;
    if (argc >= arg + 3) {
        for (int d = 0; d < 3; ++d) dims[d] = std::atoi(argv[arg + d]);
        arg += 3;
    } else if (truss) {
        return usage();
    }
    if (truss) {
        if (argc < arg + 1) return usage();
        rot = std::atoi(argv[arg++]);
    }
    int nlcase = 2;
    if (argc > arg) nlcase = std::atoi(argv[arg++]);
    std::vector<int> sizes;
    for (; arg < argc; ++arg) sizes.push_back(std::atoi(argv[arg]));
    if (dims[0] < (truss ? 2 : 1) || dims[1] < (truss ? 2 : 1) || dims[2] < 2 || nlcase < 1 || nlcase > 2)
        return usage();
    const Model mod = truss ? truss_lattice(dims[0], dims[1], dims[2], rot != 0) : frame_lattice(dims[0], dims[1], dims[2]);
    if (sizes.empty()) sizes = {mod.neqn, 5000, 200};

    const double flops = mod.flops();
    describe(mod, flops);
    kernel_only(mod, flops);
    for (int neqblk : sizes) solve(mod, nlcase, neqblk, flops);
    return 0;
}

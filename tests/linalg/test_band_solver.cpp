// Blocked factorization and multi-vector solution through the scratch units
// against independent answers: a dense Gaussian elimination written here for
// the solutions, and the closed-form eigenvalues 2 − 2 cos(jπ/(n+1)) of the
// second-difference matrix for the counts of negative pivots.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "io/scratch.h"
#include "linalg/band_solver.h"
#include "support.h"

namespace {

using elsa::linalg::BandSolver;
using elsa::linalg::BlockedBand;

// Dense symmetric matrix, row-major.
struct Dense {
    int n;
    std::vector<double> a;
    explicit Dense(int neq) : n(neq), a(static_cast<std::size_t>(neq) * static_cast<std::size_t>(neq), 0.0) {}
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i * n + j)]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i * n + j)]; }
};

// Symmetric band matrix with a ragged profile, diagonally dominant.
Dense random_band(int n, int m, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::uniform_int_distribution<int> reach(0, m - 1);
    Dense k(n);
    for (int j = 1; j < n; ++j)
        for (int i = std::max(0, j - reach(gen)); i < j; ++i) k(i, j) = k(j, i) = val(gen) > 0.7 ? 0.0 : val(gen);
    for (int i = 0; i < n; ++i) {
        double off = 0.0;
        for (int j = 0; j < n; ++j) off += i == j ? 0.0 : std::abs(k(i, j));
        k(i, i) = off + 0.5;
    }
    return k;
}

// x = K⁻¹ y by Gaussian elimination with partial pivoting; y column-major n x nv.
std::vector<double> dense_solve(Dense k, std::vector<double> y, int nv) {
    const int n = k.n;
    auto Y = [&](int i, int v) -> double& { return y[static_cast<std::size_t>(v * n + i)]; };
    for (int p = 0; p < n; ++p) {
        int piv = p;
        for (int i = p + 1; i < n; ++i)
            if (std::abs(k(i, p)) > std::abs(k(piv, p))) piv = i;
        for (int j = 0; j < n; ++j) std::swap(k(p, j), k(piv, j));
        for (int v = 0; v < nv; ++v) std::swap(Y(p, v), Y(piv, v));
        for (int i = p + 1; i < n; ++i) {
            const double f = k(i, p) / k(p, p);
            for (int j = p; j < n; ++j) k(i, j) -= f * k(p, j);
            for (int v = 0; v < nv; ++v) Y(i, v) -= f * Y(p, v);
        }
    }
    for (int v = 0; v < nv; ++v)
        for (int i = n - 1; i >= 0; --i) {
            double s = Y(i, v);
            for (int j = i + 1; j < n; ++j) s -= k(i, j) * Y(j, v);
            Y(i, v) = s / k(i, i);
        }
    return y;
}

// A run on the units of the subspace iteration: the band blocks on unit 4
// (surplus rows held by 1.0E20 on the diagonal, as the assembly leaves them),
// the factor on unit 10, work units 2 and 7, vectors on unit 3.
struct Units {
    elsa::test::TempDir dir;
    elsa::io::ScratchSet units;
    BlockedBand s;

    elsa::io::ScratchUnit& unit(int n) { return units[n]; }

    Units(const Dense& k, int mhband, int neqblk) {
        units.open_all(dir.str());
        s = BlockedBand{k.n, neqblk, (k.n - 1) / neqblk + 1, mhband};
        for (int bl = 0; bl < s.nblks; ++bl) {
            std::vector<double> blk(static_cast<std::size_t>(s.band_words()) + 3, 0.0);  // a load column's worth of tail
            for (int r = 0; r < neqblk; ++r) {
                const int eq = bl * neqblk + r;
                if (eq >= k.n) {
                    blk[static_cast<std::size_t>(r)] = 1.0e20;
                    continue;
                }
                for (int c = 0; c < mhband && eq + c < k.n; ++c)
                    blk[static_cast<std::size_t>(r + c * neqblk)] = k(eq, eq + c);
            }
            unit(4).write({std::span<const double>(blk)});
        }
    }
    ~Units() { units.close_all(); }

    BandSolver solver() { return BandSolver(s, {unit(4), unit(10), unit(2), unit(7)}); }

    elsa::linalg::Factorization factor() {
        a.assign(static_cast<std::size_t>(s.band_words()), 0.0);
        b.assign(static_cast<std::size_t>(s.band_words()), 0.0);
        ltop.assign(static_cast<std::size_t>(s.ncolb()), 0);
        BandSolver k = solver();
        k.use(a.data(), b.data(), ltop.data());
        return k.factor();
    }

    // Writes y (column-major NEQN x nv) on unit 3 in vector blocks, solves,
    // and returns x read back from unit 2 (last block first).
    std::vector<double> solve(const std::vector<double>& y, int nv) {
        const int n = s.neqblk;
        std::vector<double> blk(static_cast<std::size_t>(n) * static_cast<std::size_t>(nv));
        unit(3).rewind();
        for (int bl = 0; bl < s.nblks; ++bl) {
            for (int v = 0; v < nv; ++v)
                for (int r = 0; r < n; ++r) {
                    const int eq = bl * n + r;
                    blk[static_cast<std::size_t>(v * n + r)] = eq < s.neqn ? y[static_cast<std::size_t>(v * s.neqn + eq)] : 0.0;
                }
            unit(3).write({std::span<const double>(blk)});
        }
        BandSolver k = solver();
        std::vector<double> work(static_cast<std::size_t>(k.vector_block_words(nv))),
            c(static_cast<std::size_t>(k.window_words(nv)));
        k.use(a.data(), work.data(), ltop.data());
        k.solve_blocks(unit(3), unit(2), unit(7), nv, c.data());
        std::vector<double> x(y.size());
        unit(2).rewind();
        for (int bl = s.nblks - 1; bl >= 0; --bl) {
            unit(2).read({std::span<double>(blk)});
            for (int v = 0; v < nv; ++v)
                for (int r = 0; r < n; ++r) {
                    const int eq = bl * n + r;
                    if (eq < s.neqn) x[static_cast<std::size_t>(v * s.neqn + eq)] = blk[static_cast<std::size_t>(v * n + r)];
                }
        }
        return x;
    }

    std::vector<double> a, b;
    std::vector<int> ltop;
};

struct Shape {
    int n, mhband, neqblk;
};

// One block, one coupled block carried in memory, several coupled blocks
// through the scratch units, blocks of one equation, a diagonal matrix, and
// last blocks with surplus rows.
TEST(BlockedSolution, ManyVectorsMatchDenseEliminationForEveryBlocking) {
    const Shape cases[] = {{12, 4, 12}, {13, 4, 5}, {20, 6, 2}, {23, 9, 3}, {9, 3, 1}, {10, 1, 4}, {31, 12, 7}};
    for (const Shape& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " mhband " << c.mhband << " neqblk " << c.neqblk);
        const Dense k = random_band(c.n, c.mhband, static_cast<unsigned>(c.n * 31 + c.neqblk));
        const int nv = 5;
        std::vector<double> y(static_cast<std::size_t>(c.n * nv));
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> val(-3.0, 3.0);
        for (double& v : y) v = val(gen);
        Units run(k, c.mhband, c.neqblk);
        const auto f = run.factor();
        EXPECT_EQ(f.negatives, 0);
        EXPECT_EQ(f.zero_eq, 0);
        const auto x = run.solve(y, nv);
        const auto ref = dense_solve(k, y, nv);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], ref[i], 1e-10 * (1.0 + std::abs(ref[i]))) << i;
    }
}

// K − μ·I for the second-difference matrix: the number of negative pivots is
// the number of eigenvalues 2 − 2 cos(jπ/(n+1)) below μ, whatever the blocks.
TEST(BlockedSolution, NegativePivotsCountTheEigenvaluesBelowTheShift) {
    const int n = 17;
    auto lambda = [&](int j) { return 2.0 - 2.0 * std::cos(j * std::numbers::pi / (n + 1)); };
    struct Case {
        double mu;
        int below;
    };
    const Case cases[] = {{0.5 * lambda(1), 0},
                          {0.5 * (lambda(1) + lambda(2)), 1},
                          {0.5 * (lambda(6) + lambda(7)), 6},
                          {2.0 + 1e-3, 9},  // λ9 = 2 exactly
                          {0.5 * (lambda(16) + lambda(17)), 16},
                          {4.5, 17}};
    for (const int neqblk : {17, 4, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "neqblk " << neqblk << " mu " << c.mu);
            Dense k(n);
            for (int i = 0; i < n; ++i) {
                k(i, i) = 2.0 - c.mu;
                if (i + 1 < n) k(i, i + 1) = k(i + 1, i) = -1.0;
            }
            Units run(k, 2, neqblk);
            const auto f = run.factor();
            EXPECT_EQ(f.negatives, c.below);
            EXPECT_EQ(f.zero_eq, 0);
        }
    }
}

// A singular matrix (a free chain: K·1 = 0) meets an exact zero pivot on
// its last equation; the factorization reports it instead of going on.
TEST(BlockedSolution, ZeroPivotOfASingularMatrixIsReportedWithItsEquation) {
    const int n = 6;
    Dense k(n);
    for (int i = 0; i < n; ++i) {
        k(i, i) = (i == 0 || i == n - 1) ? 1.0 : 2.0;
        if (i + 1 < n) k(i, i + 1) = k(i + 1, i) = -1.0;
    }
    for (const int neqblk : {6, 4, 2}) {
        SCOPED_TRACE(neqblk);
        Units run(k, 2, neqblk);
        const auto f = run.factor();
        EXPECT_EQ(f.zero_eq, 6);
    }
}

// The band in core of the determinant search: K - μ·M for the second-
// difference matrix with M = I has the determinant ∏(λj − μ) over the closed-
// form eigenvalues λj = 2 − 2 cos(jπ/(n+1)), and as many negative pivots as
// eigenvalues below μ; the solution satisfies (K − μ·I)·x = y. A small scale
// forces the running product through many rescalings.
TEST(CoreBand, ShiftedDeterminantSturmCountAndSolutionMatchTheClosedForm) {
    const int n = 40;
    auto lambda = [&](int j) { return 2.0 - 2.0 * std::cos(j * std::numbers::pi / (n + 1)); };
    const std::vector<double> mass(n, 1.0);
    for (const double mu : {0.0, 0.5 * (lambda(3) + lambda(4)), 0.5 * (lambda(30) + lambda(31))}) {
        SCOPED_TRACE(mu);
        std::vector<double> a(2 * n, 0.0);  // diagonal, then the superdiagonal
        for (int i = 0; i < n; ++i) {
            a[static_cast<std::size_t>(i)] = 2.0;
            if (i + 1 < n) a[static_cast<std::size_t>(n + i)] = -1.0;  // row i, band column 1: K(i, i+1)
        }
        elsa::linalg::CoreBand band(n, 2);
        std::vector<int> tops(static_cast<std::size_t>(elsa::linalg::CoreBand::tops_words(n, 2)));
        const elsa::linalg::PivotLog log = band.factor(a.data(), tops.data(), mu, mass.data());
        EXPECT_LT(log.zero_row, 0);
        EXPECT_TRUE(band.multipliers_below(a.data(), tops.data(), 1.0e7));
        const double scale = 16.0;
        const elsa::linalg::Determinant d = band.determinant(a.data(), scale);
        double log_want = 0.0;
        int below = 0;
        for (int j = 1; j <= n; ++j) {
            log_want += std::log(std::abs(lambda(j) - mu));
            below += lambda(j) < mu ? 1 : 0;
        }
        EXPECT_EQ(d.negatives, below);
        EXPECT_EQ(d.mantissa < 0.0, below % 2 == 1);
        EXPECT_NEAR(std::log(std::abs(d.mantissa)) + d.scale * std::log(scale), log_want, 1e-9 * (1.0 + std::abs(log_want)));

        std::vector<double> y(n), x(n);
        for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = std::sin(0.3 * i) + 1.0;
        x = y;
        band.solve(a.data(), tops.data(), x.data());
        for (int i = 0; i < n; ++i) {
            const double left = i > 0 ? x[static_cast<std::size_t>(i - 1)] : 0.0;
            const double right = i + 1 < n ? x[static_cast<std::size_t>(i + 1)] : 0.0;
            const double kx = (2.0 - mu) * x[static_cast<std::size_t>(i)] - left - right;
            EXPECT_NEAR(kx, y[static_cast<std::size_t>(i)], 1e-9) << "row " << i;
        }
    }
}

// The assembly sink by hand: element rows land at (row, band column) of the
// rows the sink holds; an absent equation (0) and a coupling beyond the half
// bandwidth add nothing; a sink of the later rows takes only those.
TEST(BandAssembly, ElementMatricesLandInTheBandOfTheRowsHeld) {
    struct Element {
        std::vector<int> leq;
        std::vector<double> upper;  // k(0,0), k(0,1), k(1,1)
    };
    const Element elements[] = {{{1, 2}, {2.0, -1.0, 2.0}},
                                {{2, 4}, {3.0, 1.0, 5.0}},
                                {{0, 3}, {9.0, 7.0, 4.0}},
                                {{1, 4}, {1.0, 8.0, 1.0}}};  // 4 - 1 = 3: beyond MHBAND = 3
    // Expected band of equations 1..4 (rows), band columns 0..2.
    const double want[4][3] = {{3.0, -1.0, 0.0}, {5.0, 0.0, 1.0}, {4.0, 0.0, 0.0}, {6.0, 0.0, 0.0}};
    struct Sink {
        int rows;
        std::int64_t first;
    };
    for (const Sink& sk : {Sink{4, 0}, Sink{2, 2}}) {
        SCOPED_TRACE(sk.first);
        const std::int64_t ld = 5;  // one unused word after each band column
        std::vector<double> band(static_cast<std::size_t>(ld * 3), 0.0);
        elsa::linalg::BandAssembly sink(band.data(), ld, sk.rows, sk.first, 3);
        for (const Element& el : elements)
            sink.add(el.leq.data(), 2, [&](int r, int c) { return el.upper[static_cast<std::size_t>(r + c)]; });
        for (int r = 0; r < sk.rows; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(band[static_cast<std::size_t>(c * ld + r)], want[sk.first + r][c]) << "row " << r << " col " << c;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(band[static_cast<std::size_t>(c * ld + 4)], 0.0) << "gap word";
        std::vector<elsa::io::WItem> items;
        sink.append_record(0, sk.rows, items);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[1].bytes, sizeof(double) * static_cast<std::size_t>(sk.rows));
    }
}

}  // namespace

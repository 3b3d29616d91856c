// The blocked banded equation solver against independent answers: a dense
// Gaussian elimination with partial pivoting written here, closed forms for
// spring chains, and hand-worked pivots for the diagonal messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "linalg/band_kernel.h"
#include "linalg/blocked.h"
#include "run/job.h"
#include "static/blksol.h"
#include "support.h"

namespace {

using elsa::Job;
using elsa::RunStop;
using elsa::test::TempDir;

// Symmetric matrix of n equations given by its upper band of m diagonals.
struct Band {
    int n = 0, m = 0;
    std::vector<double> up;  // K(i, i + k) at i * m + k

    Band(int neq, int mh) : n(neq), m(mh), up(static_cast<std::size_t>(neq) * static_cast<std::size_t>(mh), 0.0) {}
    double& operator()(int i, int j) { return up[static_cast<std::size_t>(i * m + (j - i))]; }  // i <= j < i + m
    double get(int i, int j) const {
        if (i > j) std::swap(i, j);
        return j - i < m ? up[static_cast<std::size_t>(i * m + (j - i))] : 0.0;
    }
};

// Column-major n x nl.
using Vectors = std::vector<double>;

// Diagonally dominant random band matrix (hence positive definite). With
// `skyline` the columns start at random rows within the band and a few
// coefficients inside the profile are zero too.
Band random_spd(int n, int m, unsigned seed, bool skyline) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::uniform_int_distribution<int> reach(0, m - 1);
    Band k(n, m);
    for (int j = 1; j < n; ++j) {
        const int top = skyline ? std::max(0, j - reach(gen)) : std::max(0, j - m + 1);
        for (int i = top; i < j; ++i) k(i, j) = (skyline && val(gen) > 0.8) ? 0.0 : val(gen);
    }
    for (int i = 0; i < n; ++i) {
        double off = 0.0;
        for (int j = std::max(0, i - m + 1); j < std::min(n, i + m); ++j)
            if (j != i) off += std::abs(k.get(i, j));
        k(i, i) = off + 0.5 + val(gen) * 0.25;
    }
    return k;
}

Vectors random_loads(int n, int nl, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-10.0, 10.0);
    Vectors r(static_cast<std::size_t>(n) * static_cast<std::size_t>(nl));
    for (double& v : r) v = val(gen);
    return r;
}

// Dense Gaussian elimination with partial pivoting, all load cases at once.
Vectors dense_solve(const Band& k, const Vectors& r, int nl) {
    const int n = k.n;
    std::vector<double> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
    Vectors x = r;
    auto X = [&](int i, int l) -> double& { return x[static_cast<std::size_t>(l * n + i)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) A(i, j) = k.get(i, j);
    for (int p = 0; p < n; ++p) {
        int piv = p;
        for (int i = p + 1; i < n; ++i)
            if (std::abs(A(i, p)) > std::abs(A(piv, p))) piv = i;
        for (int j = 0; j < n; ++j) std::swap(A(p, j), A(piv, j));
        for (int l = 0; l < nl; ++l) std::swap(X(p, l), X(piv, l));
        for (int i = p + 1; i < n; ++i) {
            const double f = A(i, p) / A(p, p);
            for (int j = p; j < n; ++j) A(i, j) -= f * A(p, j);
            for (int l = 0; l < nl; ++l) X(i, l) -= f * X(p, l);
        }
    }
    for (int l = 0; l < nl; ++l)
        for (int i = n - 1; i >= 0; --i) {
            double s = X(i, l);
            for (int j = i + 1; j < n; ++j) s -= A(i, j) * X(j, l);
            X(i, l) = s / A(i, i);
        }
    return x;
}

// Runs the solver as the static solution does: the assembled blocks on unit
// 4 (rows beyond NEQN with `surplus` on the diagonal), factor on 3, work units
// 2 and 7. Collects the displacements from unit 2, last block first.
struct SolverRun {
    TempDir dir;
    Job job{1000};
    int nblks = 0;
    Vectors u;

    SolverRun() {
        job.units.open_all(dir.str());
        job.report.capture(true);
        job.console.attach(nullptr, true);
        job.console.capture(true);
    }

    void solve(const Band& k, const Vectors& r, int nl, int neqblk, double surplus = 1.0e20) {
        const int n = k.n, m = k.m;
        nblks = (n - 1) / neqblk + 1;
        const std::int64_t nta = std::int64_t{m + nl} * neqblk;
        const std::int64_t ntb = std::max(std::int64_t{(m - 2) / neqblk + 2} * neqblk * nl, nta);
        const int ncolb = neqblk + m - 1;

        elsa::io::ScratchUnit& kin = job.unit(4);
        for (int b = 0; b < nblks; ++b) {
            std::vector<double> blk(static_cast<std::size_t>(nta), 0.0);
            for (int row = 0; row < neqblk; ++row) {
                const int e = b * neqblk + row;
                if (e >= n) {
                    blk[static_cast<std::size_t>(row)] = surplus;
                    continue;
                }
                for (int c = 0; c < m && e + c < n; ++c)
                    blk[static_cast<std::size_t>(row + c * neqblk)] = k.get(e, e + c);
                for (int l = 0; l < nl; ++l)
                    blk[static_cast<std::size_t>((m + l) * neqblk + row)] = r[static_cast<std::size_t>(l * n + e)];
            }
            kin.write({std::span<const double>(blk)});
        }

        std::vector<double> ablk(static_cast<std::size_t>(nta)), bblk(static_cast<std::size_t>(ntb));
        std::vector<int> ltop(static_cast<std::size_t>(ncolb));
        elsa::linalg::BandSolver solver(elsa::linalg::BlockedBand{n, neqblk, nblks, m, nl},
                                        {kin, job.unit(3), job.unit(2), job.unit(7)});
        solver.use(ablk.data(), bblk.data(), ltop.data());
        elsa::blksol(job, solver);

        elsa::io::ScratchUnit& out = job.unit(2);
        out.rewind();
        u.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(nl), 0.0);
        std::vector<double> blk(static_cast<std::size_t>(neqblk) * static_cast<std::size_t>(nl));
        for (int b = nblks - 1; b >= 0; --b) {
            out.read({std::span<double>(blk)});
            for (int l = 0; l < nl; ++l)
                for (int row = 0; row < neqblk && b * neqblk + row < n; ++row)
                    u[static_cast<std::size_t>(l * n + b * neqblk + row)] =
                        blk[static_cast<std::size_t>(l * neqblk + row)];
        }
        EXPECT_FALSE(out.try_read({})) << "one displacement record per block";
        neqn_ = n, mhband_ = m, neqblk_ = neqblk;
    }

    // Solves again for `r` with the factor records that the solver left on
    // unit 3 (all blocks, the last one written while the back substitution
    // ran on it).
    Vectors resolve(const Vectors& r, int nl) {
        const elsa::linalg::BlockedBand sys{neqn_, neqblk_, nblks, mhband_, nl};
        const std::int64_t ldx = std::int64_t{nblks} * neqblk_ + mhband_ - 1;
        Vectors x(static_cast<std::size_t>(ldx * nl), 0.0);
        for (int l = 0; l < nl; ++l)
            std::copy_n(r.begin() + l * neqn_, neqn_, x.begin() + l * ldx);
        std::vector<double> f(static_cast<std::size_t>(sys.block_words()));
        std::vector<int> ltop(static_cast<std::size_t>(sys.ncolb()));
        elsa::linalg::solve_in_memory(sys, job.unit(3), f.data(), ltop.data(), x.data(), ldx, nl);
        Vectors got(r.size());
        for (int l = 0; l < nl; ++l) std::copy_n(x.begin() + l * ldx, neqn_, got.begin() + l * neqn_);
        return got;
    }
    int neqn_ = 0, mhband_ = 0, neqblk_ = 0;

    const std::string& report() const { return job.report.captured(); }
    const std::string& console() const { return job.console.captured(); }
};

// The three trace lines that every block of the back substitution shows.
std::string trace(int nblks) {
    std::string t;
    for (int b = 0; b < nblks; ++b) t += "line 11720\nNRED= 3 NL= 2\nline 11722\n";
    return t;
}

void expect_near_all(const Vectors& got, const Vectors& want, double rel) {
    ASSERT_EQ(got.size(), want.size());
    double scale = 0.0;
    for (double v : want) scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], rel * scale) << "entry " << i;
}

struct BandCase {
    const char* name;
    int neqn, mhband, neqblk, nlcase;
    bool skyline;
    double surplus;  // diagonal of the rows beyond NEQN
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BlksolBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(BlksolBand, MatchesDenseElimination) {
    const BandCase& c = GetParam();
    const Band k = random_spd(c.neqn, c.mhband, 1234u + static_cast<unsigned>(c.neqn), c.skyline);
    const Vectors r = random_loads(c.neqn, c.nlcase, 99u);
    SolverRun run;
    run.solve(k, r, c.nlcase, c.neqblk, c.surplus);
    const Vectors want = dense_solve(k, r, c.nlcase);
    expect_near_all(run.u, want, 1e-11);
    EXPECT_EQ(run.report(), "");
    EXPECT_EQ(run.console(), trace(run.nblks));
    expect_near_all(run.resolve(r, c.nlcase), want, 1e-11);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlksolBand,
    ::testing::Values(BandCase{"OneBlock", 12, 4, 12, 2, false, 1e20},
                      BandCase{"TwoFullBlocks", 20, 5, 10, 1, true, 1e20},
                      BandCase{"ManyBlocksPartialLast", 53, 7, 8, 3, true, 1e20},
                      BandCase{"BandReachesTwoBlocks", 30, 7, 5, 2, false, 1e20},
                      BandCase{"BandReachesThreeBlocksPartialLast", 40, 9, 3, 2, true, 1e20},
                      BandCase{"OneEquationPerBlock", 10, 3, 1, 2, false, 1e20},
                      BandCase{"DiagonalMatrix", 7, 1, 2, 2, false, 1e20},
                      BandCase{"WideSkylineBand", 90, 23, 17, 2, true, 1e20},
                      BandCase{"WideBandSmallBlocks", 75, 21, 6, 1, true, 1e20},
                      BandCase{"LongSkylineOneBlock", 300, 41, 300, 2, true, 1e20},
                      BandCase{"LongSkylineManyBlocks", 300, 41, 37, 2, true, 1e20},
                      BandCase{"ZeroDiagonalOnRowsBeyondNeqn", 23, 4, 5, 1, false, 0.0},
                      // Bands wide enough for the panel sweeps of the solution.
                      BandCase{"WideSkylineOneBlock", 200, 40, 200, 2, true, 1e20},
                      BandCase{"WideFullBandManyLoads", 150, 33, 150, 5, false, 1e20},
                      BandCase{"WideSkylineBlocksPartialLast", 260, 45, 64, 3, true, 1e20},
                      BandCase{"WideBandReachesTwoBlocks", 230, 70, 40, 1, true, 1e20}),
    [](const ::testing::TestParamInfo<BandCase>& i) { return std::string(i.param.name); });

// A chain of n springs of stiffness k fixed at one end, free at the other:
// a tip load P gives u_i = i P / k; a load q at every node gives
// u_i = q (i n - i (i - 1) / 2) / k.
TEST(Blksol, SpringChainClosedForm) {
    const int n = 25;
    const double stiff = 1000.0, tip = 5.0, q = 2.0;
    Band k(n, 2);
    for (int i = 0; i < n; ++i) {
        k(i, i) = i + 1 < n ? 2.0 * stiff : stiff;
        if (i + 1 < n) k(i, i + 1) = -stiff;
    }
    Vectors r(2 * n, 0.0), want(2 * n);
    r[n - 1] = tip;
    for (int i = 0; i < n; ++i) {
        r[static_cast<std::size_t>(n + i)] = q;
        const double e = i + 1;
        want[static_cast<std::size_t>(i)] = e * tip / stiff;
        want[static_cast<std::size_t>(n + i)] = q * (e * n - e * (e - 1) / 2) / stiff;
    }
    for (int neqblk : {1, 4, 7, 25}) {
        SCOPED_TRACE(neqblk);
        SolverRun run;
        run.solve(k, r, 2, neqblk);
        expect_near_all(run.u, want, 1e-13);
    }
}

// A symmetric indefinite matrix: pivots 1, -3, 7/3. The warning names
// equation 2 and the solution still comes out right.
TEST(Blksol, NegativeDiagonalWarnsAndSolves) {
    Band k(3, 2);
    k(0, 0) = 1.0, k(0, 1) = 2.0, k(1, 1) = 1.0, k(1, 2) = 1.0, k(2, 2) = 2.0;
    const Vectors r = {-1.0, 3.0, 3.0};  // K (1, -1, 2)
    SolverRun run;
    run.solve(k, r, 1, 2);
    expect_near_all(run.u, {1.0, -1.0, 2.0}, 1e-14);
    EXPECT_EQ(run.report(),
              "\n WARNING ***  NEGATIVE DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION\n"
              "              EQUATION NUMBER =     2     VALUE =     -0.30000000E+01\n");
    EXPECT_EQ(run.console(), trace(2));
}

// K - s I for the chain matrix tridiag(-1, 2, -1) of n equations, whose
// eigenvalues are 2 - 2 cos(j pi / (n + 1)): as many negative pivots as
// eigenvalues below the shift, across block boundaries.
TEST(Blksol, NegativePivotsCountEigenvaluesBelowShift) {
    const int n = 40;
    for (double shift : {0.05, 1.3, 2.71, 3.99}) {
        SCOPED_TRACE(shift);
        Band k(n, 2);
        for (int i = 0; i < n; ++i) {
            k(i, i) = 2.0 - shift;
            if (i + 1 < n) k(i, i + 1) = -1.0;
        }
        int below = 0;
        for (int j = 1; j <= n; ++j) below += 2.0 - 2.0 * std::cos(j * std::numbers::pi / (n + 1)) < shift ? 1 : 0;

        const Vectors r = random_loads(n, 1, 7u);
        SolverRun run;
        run.solve(k, r, 1, 7);
        int warnings = 0;
        for (std::size_t p = run.report().find("NEGATIVE DIAGONAL"); p != std::string::npos;
             p = run.report().find("NEGATIVE DIAGONAL", p + 1))
            ++warnings;
        EXPECT_EQ(warnings, below);
        expect_near_all(run.u, dense_solve(k, r, 1), 1e-9);

        // The kernel counts the same pivots in one block.
        elsa::band::BlockShape shape{n, 2};
        std::vector<double> blk(2 * n, 0.0);
        for (int i = 0; i < n; ++i) {
            blk[static_cast<std::size_t>(i)] = k.get(i, i);
            if (i + 1 < n) blk[static_cast<std::size_t>(n + i)] = k.get(i, i + 1);
        }
        std::vector<int> ltop(static_cast<std::size_t>(shape.ncolb()));
        elsa::band::BlockFactorizer f(shape);
        EXPECT_EQ(f.factor(blk.data(), ltop.data()).negative_count(), below);
    }
}

// A free-free spring chain is a mechanism: the pivots are 1, 1, 1, 1, 0, the
// zero on equation 5, in the third block.
TEST(Blksol, ZeroDiagonalStopsTheRun) {
    const int n = 5;
    Band k(n, 2);
    for (int i = 0; i < n; ++i) {
        k(i, i) = (i == 0 || i == n - 1) ? 1.0 : 2.0;
        if (i + 1 < n) k(i, i + 1) = -1.0;
    }
    SolverRun run;
    EXPECT_THROW(run.solve(k, Vectors(n, 1.0), 1, 2), RunStop);
    EXPECT_EQ(run.report(),
              "\n\n   STOP  ***  ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION\n"
              "              EQUATION NUMBER =     5\n");
}

struct SingleCase {
    const char* name;
    double stiffness;
    const char* report;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

class BlksolSingle : public ::testing::TestWithParam<SingleCase> {};

// One equation: u = R / k for every load case, with the diagonal messages.
TEST_P(BlksolSingle, DividesEveryLoadCase) {
    const SingleCase& c = GetParam();
    Band k(1, 1);
    k(0, 0) = c.stiffness;
    const Vectors r = {2.0, -6.0, 0.0};
    SolverRun run;
    if (c.stiffness == 0.0) {
        EXPECT_THROW(run.solve(k, r, 3, 1), RunStop);
    } else {
        run.solve(k, r, 3, 1);
        expect_near_all(run.u, {2.0 / c.stiffness, -6.0 / c.stiffness, 0.0}, 1e-15);
    }
    EXPECT_EQ(run.report(), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    OneEquation, BlksolSingle,
    ::testing::Values(SingleCase{"Positive", 4.0, ""},
                      SingleCase{"Negative", -2.0,
                                 "\n WARNING ***  NEGATIVE DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION\n"
                                 "              EQUATION NUMBER =     1     VALUE =     -0.20000000E+01\n"},
                      SingleCase{"Zero", 0.0,
                                 "\n\n   STOP  ***  ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION\n"
                                 "              EQUATION NUMBER =     1\n"}),
    [](const ::testing::TestParamInfo<SingleCase>& i) { return std::string(i.param.name); });

}  // namespace

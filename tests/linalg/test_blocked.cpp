// The out-of-core block factorization driver and the in-memory solution with
// its factor records, without the run state: band matrices written block by
// block on a scratch unit, answers from a dense Gaussian elimination written
// here, pivot counts from the closed-form eigenvalues of a spring chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "io/scratch.h"
#include "linalg/blocked.h"
#include "support.h"

namespace {

using elsa::linalg::BlockedBand;

// Symmetric band matrix of n equations, half bandwidth m.
struct Band {
    int n, m;
    std::vector<double> full;  // n x n, row by row
    Band(int neq, int mh) : n(neq), m(mh), full(static_cast<std::size_t>(neq) * static_cast<std::size_t>(neq), 0.0) {}
    double& at(int i, int j) { return full[static_cast<std::size_t>(i * n + j)]; }
    double get(int i, int j) const { return full[static_cast<std::size_t>(i * n + j)]; }
    void set(int i, int j, double v) { at(i, j) = v, at(j, i) = v; }
};

Band random_spd(int n, int m, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    Band k(n, m);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < std::min(n, i + m); ++j) k.set(i, j, val(gen) > 0.7 ? 0.0 : val(gen));
    for (int i = 0; i < n; ++i) {
        double off = 0.0;
        for (int j = 0; j < n; ++j)
            if (j != i) off += std::abs(k.get(i, j));
        k.at(i, i) = off + 1.0;
    }
    return k;
}

// Gaussian elimination with partial pivoting, one vector.
std::vector<double> dense_solve(const Band& k, std::vector<double> x) {
    const int n = k.n;
    std::vector<double> a = k.full;
    auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
    for (int p = 0; p < n; ++p) {
        int piv = p;
        for (int i = p + 1; i < n; ++i)
            if (std::abs(A(i, p)) > std::abs(A(piv, p))) piv = i;
        for (int j = 0; j < n; ++j) std::swap(A(p, j), A(piv, j));
        std::swap(x[static_cast<std::size_t>(p)], x[static_cast<std::size_t>(piv)]);
        for (int i = p + 1; i < n; ++i) {
            const double f = A(i, p) / A(p, p);
            for (int j = p; j < n; ++j) A(i, j) -= f * A(p, j);
            x[static_cast<std::size_t>(i)] -= f * x[static_cast<std::size_t>(p)];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = x[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < n; ++j) s -= A(i, j) * x[static_cast<std::size_t>(j)];
        x[static_cast<std::size_t>(i)] = s / A(i, i);
    }
    return x;
}

// Scratch units in a private folder; the band is written on unit 4 in the
// eigen form (no load columns), rows beyond NEQN with `surplus` on the diagonal.
struct Units {
    elsa::test::TempDir dir;
    elsa::io::ScratchSet units;
    Units() { units.open_all(dir.str()); }
    ~Units() { units.close_all(true); }

    void write_band(const Band& k, const BlockedBand& s, double surplus) {
        auto& u4 = units[4];
        u4.rewind();
        for (int b = 0; b < s.nblks; ++b) {
            std::vector<double> blk(static_cast<std::size_t>(s.block_words()), 0.0);
            for (int r = 0; r < s.neqblk; ++r) {
                const int e = b * s.neqblk + r;
                if (e >= k.n) {
                    blk[static_cast<std::size_t>(r)] = surplus;
                    continue;
                }
                for (int c = 0; c < s.mhband && e + c < k.n; ++c)
                    blk[static_cast<std::size_t>(r + c * s.neqblk)] = k.get(e, e + c);
            }
            u4.write({std::span<const double>(blk)});
        }
    }
};

BlockedBand eigen_form(int neqn, int mhband, int neqblk) {
    BlockedBand s{neqn, neqblk, (neqn - 1) / neqblk + 1, mhband, 0, 1};
    s.ncpl = std::min(s.shape().ncpb(), s.nblks - 1);  // coupled blocks counted as the eigen solver does
    return s;
}

struct Case {
    const char* name;
    int neqn, mhband, neqblk;
    double surplus;
};

TEST(BlockedFactor, SolvesAgainstDenseElimination) {
    const Case cases[] = {
        {"one block", 15, 4, 15, 0.0},
        {"following block kept in memory", 30, 5, 10, 1.0e20},
        {"band through the work units, partial last block", 41, 9, 4, 1.0e20},
        {"zero diagonal on the surplus rows", 23, 4, 5, 0.0},
        {"one equation per block", 9, 3, 1, 0.0},
        {"diagonal matrix", 8, 1, 3, 1.0e20},
        // Bands of 48 or more go through the panel products.
        {"wide band by panels, one block", 300, 140, 300, 0.0},
        {"wide band by panels, band through the work units", 263, 120, 50, 1.0e20},
        {"wide band by panels, following block in memory", 310, 60, 150, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Band k = random_spd(c.neqn, c.mhband, 17u + static_cast<unsigned>(c.neqn));
        const BlockedBand s = eigen_form(c.neqn, c.mhband, c.neqblk);
        Units u;
        u.write_band(k, s, c.surplus);

        std::vector<double> a(static_cast<std::size_t>(s.block_words())), b(a.size());
        std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
        int calls = 0;
        elsa::linalg::factor_blocks(s, {u.units[4], u.units[10], u.units[2], u.units[7]}, a.data(), b.data(),
                                    ltop.data(), [&](int e0, const elsa::band::PivotLog& log) {
                                        EXPECT_EQ(e0, calls * c.neqblk);
                                        EXPECT_EQ(log.negative_count(), 0);
                                        // Only a surplus row may carry a zero pivot.
                                        if (log.zero_row >= 0) {
                                            EXPECT_GE(e0 + log.zero_row + 1, c.neqn + 1);
                                        }
                                        ++calls;
                                    });
        EXPECT_EQ(calls, s.nblks);

        // Two right-hand sides at once, padded below NEQN as required.
        const std::int64_t ldx = std::int64_t{s.nblks} * s.neqblk + s.mhband - 1;
        std::vector<double> x(static_cast<std::size_t>(2 * ldx), 0.0);
        std::vector<double> y1(static_cast<std::size_t>(c.neqn)), y2(y1.size());
        for (int i = 0; i < c.neqn; ++i) {
            y1[static_cast<std::size_t>(i)] = std::sin(1.0 + i);
            y2[static_cast<std::size_t>(i)] = i % 3 - 1.0;
            x[static_cast<std::size_t>(i)] = y1[static_cast<std::size_t>(i)];
            x[static_cast<std::size_t>(ldx + i)] = y2[static_cast<std::size_t>(i)];
        }
        elsa::linalg::solve_in_memory(s, u.units[10], a.data(), ltop.data(), x.data(), ldx, 2);
        const auto w1 = dense_solve(k, y1), w2 = dense_solve(k, y2);
        for (int i = 0; i < c.neqn; ++i) {
            EXPECT_NEAR(x[static_cast<std::size_t>(i)], w1[static_cast<std::size_t>(i)], 1e-12) << "row " << i;
            EXPECT_NEAR(x[static_cast<std::size_t>(ldx + i)], w2[static_cast<std::size_t>(i)], 1e-12) << "row " << i;
        }
    }
}

// K - s I for the chain tridiag(-1, 2, -1) of n equations has as many negative
// pivots as eigenvalues 2 - 2 cos(j pi / (n + 1)) below s; the callback sees
// them block by block with their equation numbers.
TEST(BlockedFactor, NegativePivotsCountEigenvaluesBelowShift) {
    const int n = 37;
    for (int neqblk : {37, 6, 1}) {
        for (double shift : {0.1, 1.7, 3.9}) {
            SCOPED_TRACE("NEQBLK " + std::to_string(neqblk) + ", shift " + std::to_string(shift));
            Band k(n, 2);
            for (int i = 0; i < n; ++i) {
                k.at(i, i) = 2.0 - shift;
                if (i + 1 < n) k.set(i, i + 1, -1.0);
            }
            int below = 0;
            for (int j = 1; j <= n; ++j) below += 2.0 - 2.0 * std::cos(j * std::numbers::pi / (n + 1)) < shift;

            const BlockedBand s = eigen_form(n, 2, neqblk);
            Units u;
            u.write_band(k, s, 1.0e20);
            std::vector<double> a(static_cast<std::size_t>(s.block_words())), b(a.size());
            std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
            int negatives = 0, last_eq = 0;
            elsa::linalg::factor_blocks(s, {u.units[4], u.units[10], u.units[2], u.units[7]}, a.data(), b.data(),
                                        ltop.data(), [&](int e0, const elsa::band::PivotLog& log) {
                                            for (const auto& p : log.negatives) {
                                                EXPECT_GT(e0 + p.row + 1, last_eq) << "equations in order";
                                                last_eq = e0 + p.row + 1;
                                            }
                                            negatives += log.negative_count();
                                        });
            EXPECT_EQ(negatives, below);
        }
    }
}

// Springs between equations i and i + 50 only: a band of 51, so the panel
// products factorize it, made of 50 separate chains of 8 equations, each
// tridiag(-1, 2, -1) with eigenvalues 2 - 2 cos(j pi / 9). K - s I has 50
// negative pivots per chain eigenvalue below s. Without the end springs the
// chains float: the pivots of a chain are 1, ..., 1, 0, the first zero on its
// last equation, 351.
TEST(BlockedFactor, WideBandPivotsFromSeparateChains) {
    const int n = 400, q = 50;
    const auto chains = [&](double diag_end, double shift) {
        Band k(n, q + 1);
        for (int i = 0; i < n; ++i) {
            const bool end = i < q || i >= n - q;
            k.at(i, i) = (end ? diag_end : 2.0) - shift;
            if (i + q < n) k.set(i, i + q, -1.0);
        }
        return k;
    };
    for (int neqblk : {400, 100, 60}) {
        for (double shift : {0.1, 1.7, 3.9}) {
            SCOPED_TRACE("NEQBLK " + std::to_string(neqblk) + ", shift " + std::to_string(shift));
            int below = 0;
            for (int j = 1; j <= 8; ++j) below += q * (2.0 - 2.0 * std::cos(j * std::numbers::pi / 9) < shift);
            const BlockedBand s = eigen_form(n, q + 1, neqblk);
            Units u;
            u.write_band(chains(2.0, shift), s, 1.0e20);
            std::vector<double> a(static_cast<std::size_t>(s.block_words())), b(a.size());
            std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
            int negatives = 0, last_eq = 0;
            elsa::linalg::factor_blocks(s, {u.units[4], u.units[10], u.units[2], u.units[7]}, a.data(), b.data(),
                                        ltop.data(), [&](int e0, const elsa::band::PivotLog& log) {
                                            for (const auto& p : log.negatives) {
                                                EXPECT_GT(e0 + p.row + 1, last_eq) << "equations in order";
                                                last_eq = e0 + p.row + 1;
                                            }
                                            negatives += log.negative_count();
                                            EXPECT_LT(log.zero_row, 0);
                                        });
            EXPECT_EQ(negatives, below);
        }
        SCOPED_TRACE("floating chains, NEQBLK " + std::to_string(neqblk));
        const BlockedBand s = eigen_form(n, q + 1, neqblk);
        Units u;
        u.write_band(chains(1.0, 0.0), s, 1.0e20);
        std::vector<double> a(static_cast<std::size_t>(s.block_words())), b(a.size());
        std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
        std::vector<int> zeros;
        int negatives = 0;
        elsa::linalg::factor_blocks(s, {u.units[4], u.units[10], u.units[2], u.units[7]}, a.data(), b.data(),
                                    ltop.data(), [&](int e0, const elsa::band::PivotLog& log) {
                                        negatives += log.negative_count();
                                        if (log.zero_row >= 0) zeros.push_back(e0 + log.zero_row + 1);
                                    });
        EXPECT_EQ(zeros, std::vector<int>{351});
        EXPECT_EQ(negatives, 0);
    }
}

// The free-free chain of five equations is a mechanism: pivots 1, 1, 1, 1, 0,
// the zero on equation 5; the callback hears of it once, in the last block.
TEST(BlockedFactor, ZeroPivotOnAnEquationIsReported) {
    Band k(5, 2);
    for (int i = 0; i < 5; ++i) {
        k.at(i, i) = (i == 0 || i == 4) ? 1.0 : 2.0;
        if (i + 1 < 5) k.set(i, i + 1, -1.0);
    }
    const BlockedBand s = eigen_form(5, 2, 2);
    Units u;
    u.write_band(k, s, 1.0e20);
    std::vector<double> a(static_cast<std::size_t>(s.block_words())), b(a.size());
    std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
    std::vector<int> zeros;
    elsa::linalg::factor_blocks(s, {u.units[4], u.units[10], u.units[2], u.units[7]}, a.data(), b.data(),
                                ltop.data(), [&](int e0, const elsa::band::PivotLog& log) {
                                    if (log.zero_row >= 0) zeros.push_back(e0 + log.zero_row + 1);
                                });
    EXPECT_EQ(zeros, std::vector<int>{5});
}

}  // namespace

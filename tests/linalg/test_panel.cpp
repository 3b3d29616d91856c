// The panel form of the band factorization against a textbook L·D·Lᵀ of the
// band written here: factors and pivot logs, the thread count, equations
// without coupling left out of the sums (a zero or negative diagonal on one of
// them), and such equations coupled only to the following block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "io/scratch.h"
#include "linalg/band_kernel.h"
#include "linalg/blocked.h"
#include "linalg/panel.h"
#include "support.h"

namespace {

using elsa::band::BlockShape;
using elsa::band::PivotLog;

// Upper band of n equations, half bandwidth m, in block form: K(r, r + k) at r + k n.
struct BandBlock {
    int n, m;
    std::vector<double> a;
    BandBlock(int neq, int mh) : n(neq), m(mh), a(static_cast<std::size_t>(neq) * static_cast<std::size_t>(mh), 0.0) {}
    double& at(int r, int c) { return a[static_cast<std::size_t>(r + std::int64_t{c - r} * n)]; }
};

// Textbook L·D·Lᵀ of the band, column after column; stops at a zero pivot.
PivotLog reference(BandBlock& k) {
    PivotLog log;
    const int n = k.n, m = k.m;
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - m + 1); i <= j; ++i) {
            double g = k.at(i, j);
            for (int p = std::max(0, j - m + 1); p < i; ++p) g -= k.at(p, i) * k.at(p, p) * k.at(p, j);
            k.at(i, j) = i < j ? g / k.at(i, i) : g;
        }
        const double d = k.at(j, j);
        if (d < 0.0) log.negatives.push_back({j, d});
        if (d == 0.0) {
            log.zero_row = j;
            return log;
        }
    }
    return log;
}

PivotLog panel_factor(BandBlock& k, int threads) {
    const BlockShape s{k.n, k.m};
    std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
    elsa::band::column_tops(k.a.data(), s, ltop.data());
    std::vector<int> top(ltop.size());
    for (int c = 1; c < s.ncolb(); ++c) top[static_cast<std::size_t>(c)] = elsa::band::top_row(ltop.data(), c, s);
    return elsa::band::factor_own_columns(k.a.data(), s, top.data(), threads);
}

void expect_same_log(const PivotLog& got, const PivotLog& want) {
    EXPECT_EQ(got.zero_row, want.zero_row);
    ASSERT_EQ(got.negative_count(), want.negative_count());
    for (std::size_t i = 0; i < want.negatives.size(); ++i) {
        EXPECT_EQ(got.negatives[i].row, want.negatives[i].row);
        EXPECT_NEAR(got.negatives[i].value, want.negatives[i].value, 1e-10 * std::abs(want.negatives[i].value));
    }
}

// Random symmetric band, diagonally dominant; rows with `flip` get a negative
// diagonal, so the factor meets negative pivots on the way.
BandBlock random_band(int n, int m, unsigned seed, const std::vector<bool>& coupled, int flip) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    BandBlock k(n, m);
    std::vector<double> off(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (!coupled[static_cast<std::size_t>(i)]) continue;
        for (int j = i + 1; j < std::min(n, i + m); ++j) {
            if (!coupled[static_cast<std::size_t>(j)] || val(gen) > 0.5) continue;
            const double v = val(gen);
            k.at(i, j) = v;
            off[static_cast<std::size_t>(i)] += std::abs(v);
            off[static_cast<std::size_t>(j)] += std::abs(v);
        }
    }
    for (int i = 0; i < n; ++i) k.at(i, i) = (i % flip == 5 ? -1.0 : 1.0) * (off[static_cast<std::size_t>(i)] + 1.0);
    return k;
}

// The panels (several ring turns, tiles, look-ahead) against the textbook
// factor; the same bits on one, two and three threads.
TEST(PanelFactor, MatchesTextbookFactorOnAnyThreadCount) {
    const int n = 1500, m = 480;  // panels of 64, shared among the threads
    const BandBlock k0 = random_band(n, m, 7u, std::vector<bool>(n, true), 97);
    BandBlock want = k0;
    const PivotLog want_log = reference(want);
    ASSERT_GT(want_log.negative_count(), 5);

    std::vector<double> first;
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        BandBlock got = k0;
        expect_same_log(panel_factor(got, threads), want_log);
        double worst = 0.0;
        for (std::size_t i = 0; i < got.a.size(); ++i)
            worst = std::max(worst, std::abs(got.a[i] - want.a[i]) / std::max(1.0, std::abs(want.a[i])));
        EXPECT_LT(worst, 1e-11);
        if (first.empty())
            first = got.a;
        else
            EXPECT_EQ(std::memcmp(first.data(), got.a.data(), first.size() * sizeof(double)), 0) << "bits differ";
    }
}

// Every second triple of equations has no coupling (the rotations of a truss
// node, held by 1.0E20): the pivots of both kinds come out in row order, and a
// zero diagonal on either kind ends the factorization there.
TEST(PanelFactor, EquationsWithoutCouplingKeepThePivotOrder) {
    const int n = 600, m = 150;
    std::vector<bool> coupled(n);
    for (int i = 0; i < n; ++i) coupled[static_cast<std::size_t>(i)] = i % 6 < 3;
    struct Case {
        const char* name;
        int row;       // equation whose diagonal is set
        double value;  // to this
        bool coupled;  // and which keeps its coupling
    };
    const Case cases[] = {
        {"negative diagonal without coupling", 304, -2.0, false},
        {"zero diagonal without coupling", 303, 0.0, false},
        {"zero pivot of a coupled equation", 300, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandBlock k0 = random_band(n, m, 11u, coupled, 23);
        for (int i = 0; i < n; ++i)
            if (!coupled[static_cast<std::size_t>(i)]) k0.at(i, i) = 1.0e20;
        k0.at(c.row, c.row) = c.value;
        if (c.coupled) {
            // Zero column above the diagonal: the reduced diagonal is exactly zero.
            for (int p = std::max(0, c.row - m + 1); p < c.row; ++p) k0.at(p, c.row) = 0.0;
        }
        BandBlock want = k0;
        const PivotLog want_log = reference(want);
        BandBlock got = k0;
        const PivotLog log = panel_factor(got, 2);
        expect_same_log(log, want_log);
        EXPECT_GT(log.negative_count(), 3);
        if (c.value == 0.0) {
            EXPECT_EQ(log.zero_row, c.row);
        } else {
            double worst = 0.0;
            for (std::size_t i = 0; i < got.a.size(); ++i)
                worst = std::max(worst, std::abs(got.a[i] - want.a[i]) / std::max(1.0, std::abs(want.a[i])));
            EXPECT_LT(worst, 1e-11);
        }
    }
}

// Equations i = 0, 5, 10, ... couple only to equation i + 55 below them; where
// that lies in the following block, they have no coupling within their own
// block but pass a contribution on. Solved through the block loop against a
// dense elimination.
TEST(PanelFactor, EquationsCoupledOnlyToTheFollowingBlock) {
    const int n = 400, m = 60, neqblk = 100;
    std::vector<std::vector<double>> full(n, std::vector<double>(n, 0.0));
    std::mt19937 gen(5u);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    const auto spring = [](int i) { return i % 5 == 0; };
    for (int i = 0; i < n; ++i) {
        if (spring(i)) continue;
        for (int j = i + 1; j < std::min(n, i + m); ++j)
            if (!spring(j) && val(gen) > 0.3) full[i][j] = full[j][i] = val(gen);
    }
    for (int i = 0; i < n; ++i)
        if (spring(i) && i + 55 < n) full[i][i + 55] = full[i + 55][i] = -0.5;
    for (int i = 0; i < n; ++i) {
        double off = 0.0;
        for (int j = 0; j < n; ++j) off += j == i ? 0.0 : std::abs(full[i][j]);
        full[i][i] = off + 1.0;
    }

    elsa::linalg::BlockedBand s{n, neqblk, n / neqblk, m, 0, 1};
    elsa::test::TempDir dir;
    elsa::io::ScratchSet units;
    units.open_all(dir.str());
    for (int b = 0; b < s.nblks; ++b) {
        std::vector<double> blk(static_cast<std::size_t>(s.block_words()), 0.0);
        for (int r = 0; r < neqblk; ++r)
            for (int c = 0; c < m && b * neqblk + r + c < n; ++c)
                blk[static_cast<std::size_t>(r + c * neqblk)] = full[b * neqblk + r][b * neqblk + r + c];
        units[4].write({std::span<const double>(blk)});
    }
    std::vector<double> a(static_cast<std::size_t>(s.block_words())), b(a.size());
    std::vector<int> ltop(static_cast<std::size_t>(s.ncolb()));
    elsa::linalg::factor_blocks(s, {units[4], units[10], units[2], units[7]}, a.data(), b.data(), ltop.data(),
                                [](int, const PivotLog& log) {
                                    EXPECT_EQ(log.negative_count(), 0);
                                    EXPECT_LT(log.zero_row, 0);
                                });
    const std::int64_t ldx = std::int64_t{n} + m - 1;
    std::vector<double> x(static_cast<std::size_t>(ldx), 0.0), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] = std::cos(0.3 * i);
    elsa::linalg::solve_in_memory(s, units[10], a.data(), ltop.data(), x.data(), ldx, 1);
    units.close_all(true);

    // Residual of the dense system.
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        double r = -y[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) r += full[i][j] * x[static_cast<std::size_t>(j)];
        worst = std::max(worst, std::abs(r));
    }
    EXPECT_LT(worst, 1e-12);
}

// The own product kernel on shapes that leave partial micro-tiles and depth
// chunks, with leading dimensions beyond the rows, against a plain triple loop.
TEST(PanelFactor, OwnProductMatchesPlainSums) {
    struct Shape {
        int m, n, k;
    };
    for (const Shape sh : {Shape{50, 13, 200}, Shape{7, 3, 1}, Shape{97, 64, 385}}) {
        SCOPED_TRACE(std::to_string(sh.m) + " x " + std::to_string(sh.n) + " x " + std::to_string(sh.k));
        const int lda = sh.m + 3, ldb = sh.n + 5, ldc = sh.m + 1;
        std::vector<double> a(static_cast<std::size_t>(lda) * sh.k), b(static_cast<std::size_t>(ldb) * sh.k),
            c(static_cast<std::size_t>(ldc) * sh.n);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::sin(0.7 * double(i));
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::cos(0.3 * double(i));
        for (std::size_t i = 0; i < c.size(); ++i) c[i] = double(i % 11);
        std::vector<double> want = c;
        for (int j = 0; j < sh.n; ++j)
            for (int i = 0; i < sh.m; ++i) {
                double sum = 0.0;
                for (int p = 0; p < sh.k; ++p)
                    sum += a[static_cast<std::size_t>(i + p * lda)] * b[static_cast<std::size_t>(j + p * ldb)];
                want[static_cast<std::size_t>(i + j * ldc)] -= sum;
            }
        elsa::band::gemm_nt_sub_own(sh.m, sh.n, sh.k, a.data(), lda, b.data(), ldb, c.data(), ldc);
        for (std::size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(c[i], want[i], 1e-11 * (1.0 + std::abs(want[i]))) << i;
    }
}

}  // namespace

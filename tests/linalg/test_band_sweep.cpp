// Forward reduction and back substitution through one band block factor by
// panel sweeps: against a plain triangular solve written here, and to the bit
// against the column-by-column form on one, two and three threads (the
// results must not depend on the thread count, nor on which form a band
// takes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "linalg/band_kernel.h"
#include "linalg/band_sweep.h"

namespace {

using elsa::band::BlockShape;

struct SweepCase {
    const char* name;
    int nrows, mhband;
    int ncols;  // columns solved; 0: all of the block's (NCOLB)
    int nvec;
    bool skyline;  // columns start at random rows, some entries in the profile are zero
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// A block of multipliers with known column tops: column c holds nonzeros from
// row top[c] (its top entry always nonzero) down to its last row in the
// block; zeros above. The diagonal words (pivots) are not used here.
struct Factor {
    BlockShape s;
    std::vector<double> a;
    std::vector<int> top, ltop;

    Factor(int nrows, int mhband, bool skyline, unsigned seed) : s{nrows, mhband} {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> val(-1.0, 1.0);
        const int ncolb = s.ncolb();
        a.assign(static_cast<std::size_t>(s.band_words()), 0.0);
        top.assign(static_cast<std::size_t>(ncolb), 0);
        for (int r = 0; r < nrows; ++r) a[static_cast<std::size_t>(r)] = 2.0 + val(gen);
        for (int c = 1; c < ncolb; ++c) {
            const int lo = std::max(0, c - mhband + 1);
            const int bot = std::min(c, nrows);  // rows lo..bot-1 are in the band
            int t = lo;
            if (skyline) t = std::uniform_int_distribution<int>(lo, bot)(gen);  // bot: an empty column
            top[static_cast<std::size_t>(c)] = t;
            // Small multipliers keep the solution of a long band bounded.
            for (int r = t; r < bot; ++r) {
                double v = val(gen) / mhband;
                if (r == t) v = v >= 0.0 ? v + 0.01 : v - 0.01;
                if (skyline && r > t && val(gen) > 0.8) v = 0.0;
                a[static_cast<std::size_t>(s.index(r, c))] = v;
            }
        }
        ltop.assign(static_cast<std::size_t>(ncolb), 0);
        elsa::band::column_tops(a.data(), s, ltop.data());
    }

    // Multiplier l(r, c) of a row r < c within the band, zero above the top.
    double l(int r, int c) const {
        if (c - r >= s.mhband || r >= s.neqblk) return 0.0;
        return a[static_cast<std::size_t>(s.index(r, c))];
    }
};

// nvec vectors of ncols rows, ldx apart, with exact zeros and negative zeros
// among them (the solver skips zero values; the sign of a zero must survive
// as the column form leaves it); the rows between ncols and ldx hold a marker
// that must stay.
constexpr double kMarker = 12345.0;

std::vector<double> vectors(int ncols, std::int64_t ldx, int nvec, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(std::max<std::int64_t>(ldx, ncols) * nvec), kMarker);
    for (int v = 0; v < nvec; ++v)
        for (int r = 0; r < ncols; ++r) {
            const double u = val(gen);
            x[static_cast<std::size_t>(v * ldx + r)] = u > 0.9 ? 0.0 : u < -0.9 ? -0.0 : 10.0 * u;
        }
    return x;
}

// The same sums as plain loops over a dense triangle, in their natural order.
void forward_dense(const Factor& f, int ncols, double* x, std::int64_t ldx, int nvec) {
    for (int v = 0; v < nvec; ++v) {
        double* xv = x + v * ldx;
        for (int c = 1; c < ncols; ++c) {
            double sum = 0.0;
            for (int r = 0; r < std::min(c, f.s.neqblk); ++r) sum += f.l(r, c) * xv[r];
            xv[c] -= sum;
        }
    }
}

void back_dense(const Factor& f, int ncols, double* x, std::int64_t ldx, int nvec) {
    for (int v = 0; v < nvec; ++v) {
        double* xv = x + v * ldx;
        for (int c = ncols - 1; c >= 1; --c)
            for (int r = 0; r < std::min(c, f.s.neqblk); ++r) xv[r] -= f.l(r, c) * xv[c];
    }
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

void expect_close(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    double scale = 0.0;
    for (double v : want) scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-12 * scale) << "entry " << i;
}

class BandSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(BandSweep, MatchesDenseAndColumnFormOnAnyThreadCount) {
    const SweepCase& c = GetParam();
    const Factor f(c.nrows, c.mhband, c.skyline, 17u + static_cast<unsigned>(c.nrows * 31 + c.mhband));
    const int ncols = c.ncols > 0 ? c.ncols : f.s.ncolb();
    // (the sweeps need fused multiply-add, as the column form has it on every
    // processor of this century)
    if (!elsa::band::forward_sweep_applies(f.s, ncols)) GTEST_SKIP() << "no panel sweeps on this processor";
    // One vector is solved in place with no stride, as the step-by-step
    // integration does; several go ldx apart, with spare rows between.
    const std::int64_t ldx = c.nvec == 1 ? 0 : ncols + 3;
    const std::vector<double> x0 = vectors(ncols, ldx, c.nvec, 5u);

    // Forward reduction, then back substitution of its result.
    std::vector<double> want = x0;
    forward_dense(f, ncols, want.data(), ldx, c.nvec);
    std::vector<double> cols = x0;
    elsa::band::forward_reduce_columns(f.a.data(), f.ltop.data(), f.s, ncols, cols.data(), ldx, c.nvec);
    expect_close(cols, want);
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE("forward, threads " + std::to_string(threads));
        std::vector<double> x = x0;
        elsa::band::forward_sweep(f.a.data(), f.ltop.data(), f.s, ncols, x.data(), ldx, c.nvec, threads);
        EXPECT_TRUE(same_bits(x, cols));
        expect_close(x, want);
    }

    const std::vector<double> y0 = cols;
    want = y0;
    back_dense(f, ncols, want.data(), ldx, c.nvec);
    cols = y0;
    elsa::band::back_substitute_columns(f.a.data(), f.ltop.data(), f.s, ncols, cols.data(), ldx, c.nvec);
    expect_close(cols, want);
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE("back, threads " + std::to_string(threads));
        std::vector<double> x = y0;
        elsa::band::back_sweep(f.a.data(), f.ltop.data(), f.s, ncols, x.data(), ldx, c.nvec, threads);
        EXPECT_TRUE(same_bits(x, cols));
        expect_close(x, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BandSweep,
                         ::testing::Values(SweepCase{"FullBandOneVector", 257, 33, 0, 1, false},
                                           SweepCase{"SkylineTwoVectors", 300, 60, 0, 2, true},
                                           SweepCase{"RowsNotInWholePanels", 70, 17, 0, 3, true},
                                           SweepCase{"BandWiderThanBlock", 100, 150, 0, 3, true},
                                           SweepCase{"ManyVectors", 160, 40, 0, 9, true},
                                           SweepCase{"StopsBeforeCouplingColumns", 200, 50, 150, 2, true},
                                           SweepCase{"StopsInCouplingColumns", 128, 80, 158, 5, false},
                                           SweepCase{"NarrowestSweep", 32, 16, 33, 4, true}),
                         [](const ::testing::TestParamInfo<SweepCase>& i) { return std::string(i.param.name); });

// Back substitution skips the terms of zero solution values, so a negative
// zero in a row that only zeros reach stays negative (a term l·0 subtracted
// from -0 would give +0 or -0 by the sign of l).
TEST(BandSweep, SignedZerosAsTheColumnForm) {
    const Factor f(96, 24, false, 3u);
    const int ncols = f.s.ncolb();
    std::vector<double> x(static_cast<std::size_t>(ncols), 0.0);
    for (int r = 0; r < ncols; r += 3) x[static_cast<std::size_t>(r)] = -0.0;
    x[50] = 1.0;  // reaches every row above it, none below
    std::vector<double> cols = x;
    elsa::band::back_substitute_columns(f.a.data(), f.ltop.data(), f.s, ncols, cols.data(), ncols, 1);
    EXPECT_TRUE(std::signbit(cols[51]) && cols[51] == 0.0);
    EXPECT_NE(cols[27], 0.0);
    if (!elsa::band::forward_sweep_applies(f.s, ncols)) GTEST_SKIP() << "no panel sweeps on this processor";
    for (int threads : {1, 2}) {
        std::vector<double> got = x;
        elsa::band::back_sweep(f.a.data(), f.ltop.data(), f.s, ncols, got.data(), ncols, 1, threads);
        EXPECT_TRUE(same_bits(got, cols)) << threads << " threads";
    }
}

}  // namespace

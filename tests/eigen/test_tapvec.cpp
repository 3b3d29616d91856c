// Starting vectors from TAPE10: re-blocked from the file's blocks (last block
// first) to the model's blocks, weighted by the lumped masses, the columns
// after the file's vectors zero; files that cannot serve are refused.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "eigen/solvers.h"
#include "run/job.h"
#include "support.h"

namespace {

using elsa::Job;

struct Tape {
    int neqb10, nblk10, nvec;
};

// Vector j at equation q (1-based) holds 100 j + q; the mass of equation q is q/10.
double value(int j, int q) { return 100.0 * j + q; }
double mass(int q) { return q / 10.0; }

struct TapeRun {
    elsa::test::TempDir dir;
    Job job{10000};
    elsa::eigen::Eigen e;
    elsa::eigen::Blocks s;

    TapeRun(const Tape& t, int neqn, int neqblk) {
        job.units.open_all(dir.str());
        job.report.capture(true);
        job.console.capture(true);
        s = elsa::eigen::Blocks{neqn, neqblk, (neqn - 1) / neqblk + 1, 2};
        const int head[6] = {neqn, t.nblk10, t.neqb10, 2, 1, t.nvec};
        std::vector<double> freq(static_cast<std::size_t>(t.nvec), 1.0);
        job.unit(10).write({std::span<const int>(head, 6)});
        job.unit(10).write({std::span<const double>(freq)});
        for (int b = t.nblk10; b >= 1; --b) {
            std::vector<double> blk(static_cast<std::size_t>(t.neqb10 * t.nvec));
            for (int j = 1; j <= t.nvec; ++j)
                for (int r = 1; r <= t.neqb10; ++r)
                    blk[static_cast<std::size_t>((j - 1) * t.neqb10 + r - 1)] = value(j, (b - 1) * t.neqb10 + r);
            job.unit(10).write({std::span<const double>(blk)});
        }
        for (int b = 1; b <= s.nblks; ++b) {
            std::vector<double> xm(static_cast<std::size_t>(neqblk));
            for (int r = 1; r <= neqblk; ++r) {
                const int q = (b - 1) * neqblk + r;
                xm[static_cast<std::size_t>(r - 1)] = q <= neqn ? mass(q) : 0.0;
            }
            job.unit(9).write({std::span<const double>(xm)});
        }
    }
    ~TapeRun() { job.units.close_all(); }
};

TEST(Tapvec, ReblocksMassWeightsAndZeroPadsTheStartingVectors) {
    struct Case {
        Tape t;
        int neqn, neqblk, nitv;
    };
    const Case cases[] = {
        {{4, 3, 2}, 10, 5, 4},   // file blocks smaller than the model's, more rows than equations
        {{10, 1, 3}, 10, 4, 5},  // one file block into three model blocks with a partial last one
        {{6, 2, 1}, 12, 12, 3},  // two file blocks into one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.t.nblk10 << " x " << c.t.neqb10 << ", model " << c.neqn
                                        << " in blocks of " << c.neqblk);
        TapeRun su(c.t, c.neqn, c.neqblk);
        su.e.nvtap = 7;  // the file's count replaces the card's
        try {
            elsa::eigen::tapvec(su.job, su.e, su.s, c.nitv);
        } catch (const elsa::RunStop&) {
            FAIL() << su.job.report.captured();
        }
        EXPECT_EQ(su.e.nvtap, c.t.nvec);
        auto& u7 = su.job.unit(7);
        u7.rewind();
        for (int b = 1; b <= su.s.nblks; ++b) {
            std::vector<double> blk(static_cast<std::size_t>(c.neqblk * c.nitv));
            u7.read({std::span<double>(blk)});
            for (int j = 1; j <= c.nitv; ++j)
                for (int r = 1; r <= c.neqblk; ++r) {
                    const int q = (b - 1) * c.neqblk + r;
                    const double expect = (j <= c.t.nvec && q <= c.neqn) ? value(j, q) * mass(q) : 0.0;
                    EXPECT_DOUBLE_EQ(blk[static_cast<std::size_t>((j - 1) * c.neqblk + r - 1)], expect)
                        << "block " << b << " row " << r << " vector " << j;
                }
        }
    }
}

TEST(Tapvec, FilesThatCannotServeAreRefused) {
    struct Case {
        const char* name;
        Tape t;
        int nitv;
        const char* text;
    };
    const Case cases[] = {
        {"too few rows", {4, 2, 2}, 4, "TAPE10 DOES NOT FIT THE MODEL: 2 VECTORS IN 2 BLOCKS OF 4 EQUATIONS"},
        {"no room for the vector of ones", {5, 2, 4}, 4, "AND AT MOST 3 VECTORS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TapeRun su(c.t, 10, 5);
        EXPECT_THROW(elsa::eigen::tapvec(su.job, su.e, su.s, c.nitv), elsa::RunStop);
        EXPECT_NE(su.job.report.captured().find(c.text), std::string::npos) << su.job.report.captured();
    }
}

}  // namespace

// The eigen records that the later analyses read, straight from the scratch
// units after a modal problem run in-process: the header with the periods on
// unit 2, the circular frequencies and the mode-shape blocks (last block
// first, NEQBLK rows by the vectors of the solver) on unit 7.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "driver/driver.h"
#include "eigen/decks.h"
#include "run/eigen_header.h"
#include "support.h"

namespace {

using elsa::test::chain;
using elsa::test::chain_lambda;

TEST(EigenRecords, HeaderFrequenciesAndModeBlocksAsTheLaterAnalysesReadThem) {
    struct Case {
        const char* name;
        int neqbin;
        int nblks, neqblk, ncols;  // ncols: vectors per block record (NITV or NFREQ)
    };
    const int n = 5, nfreq = 2;
    const Case cases[] = {{"determinant search", 0, 1, 5, 2}, {"subspace, 3 blocks", 2, 3, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        elsa::test::TempDir dir;
        elsa::Job job(100000);
        job.units.open_all(dir.str());
        job.report.capture(true);
        job.console.capture(true);
        job.deck = elsa::io::InUnit::from_text(chain(n, nfreq, c.neqbin, "                 1.0E-12"));
        ASSERT_TRUE(elsa::run_problem(job));
        EXPECT_TRUE(job.eigen.modes_saved);

        elsa::io::ScratchUnit& u2 = job.unit(elsa::io::kUnitElements);
        u2.rewind();
        elsa::EigenHeader head;
        head.read(u2, true);
        EXPECT_EQ(head.neqn, n);
        EXPECT_EQ(head.nblks, c.nblks);
        EXPECT_EQ(head.neqblk, c.neqblk);
        EXPECT_EQ(head.mhband, 2);
        EXPECT_EQ(head.one, 1);
        ASSERT_EQ(head.nfreq, nfreq);
        ASSERT_EQ(head.tper.size(), 2u);

        elsa::io::ScratchUnit& u7 = job.unit(elsa::io::kUnitModes);
        u7.rewind();
        std::vector<double> omega(nfreq);
        u7.read({std::span<double>(omega)});
        std::vector<double> blk(static_cast<std::size_t>(c.neqblk * c.ncols));
        std::vector<double> phi(static_cast<std::size_t>(c.nblks * c.neqblk * c.ncols));
        for (int b = c.nblks - 1; b >= 0; --b) {
            EXPECT_EQ(u7.next_length(), static_cast<std::int64_t>(blk.size() * sizeof(double)));
            u7.read({std::span<double>(blk)});
            for (int j = 0; j < c.ncols; ++j)
                for (int r = 0; r < c.neqblk; ++r)
                    phi[static_cast<std::size_t>(j * c.nblks * c.neqblk + b * c.neqblk + r)] =
                        blk[static_cast<std::size_t>(j * c.neqblk + r)];
        }
        EXPECT_EQ(u7.next_length(), -1);  // nothing after the last block
        for (int j = 1; j <= nfreq; ++j) {
            const double lam = chain_lambda(n, j);
            EXPECT_NEAR(omega[static_cast<std::size_t>(j - 1)], std::sqrt(lam), 1e-9 * std::sqrt(lam));
            EXPECT_NEAR(head.tper[static_cast<std::size_t>(j - 1)], 2 * std::numbers::pi / std::sqrt(lam), 1e-9);
            // Equation q is the X translation of node q + 1; unit masses.
            const double* v = phi.data() + (j - 1) * c.nblks * c.neqblk;
            const double sign = v[n - 1] > 0 ? 1.0 : -1.0;
            const double end = std::sin((2 * j - 1) * std::numbers::pi * n / (2 * n + 1)) > 0 ? 1.0 : -1.0;
            for (int q = 1; q <= n; ++q) {
                const double exact = 2.0 / std::sqrt(2.0 * n + 1) * std::sin((2 * j - 1) * std::numbers::pi * q / (2 * n + 1));
                EXPECT_NEAR(sign * v[q - 1], end * exact, 1e-7) << "equation " << q << " mode " << j;
            }
        }
        job.units.close_all();
    }
}

}  // namespace

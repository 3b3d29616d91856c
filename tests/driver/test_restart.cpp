// Restart reading: the eigen header and mode shapes left by a preceding modal
// analysis are taken back from units 2 and 7.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "support.h"

TEST(Restart, TakesBackHeaderPeriodsAndPositionsUnit7AfterTheModes) {
    elsa::test::TempDir dir;
    elsa::Job job(10000);
    job.units.open_all(dir.str());
    job.report.capture(true);
    // header: NEQN 5, NBLKS 2, NEQBLK 3, MHBAND 2, LIDEQ 1, NFREQ 2, then two periods
    const int head[6] = {5, 2, 3, 2, 1, 2};
    const double periods[2] = {0.5, 0.25};
    job.unit(2).write({std::span<const int>(head, 6), std::span<const double>(periods, 2)});
    const double freq[2] = {12.566, 25.133};
    const double block[6] = {1, 2, 3, 4, 5, 6};
    job.unit(7).write({std::span<const double>(freq, 2)});
    job.unit(7).write({std::span<const double>(block, 6)});
    job.unit(7).write({std::span<const double>(block, 6)});
    const int marker = 77;
    job.unit(7).write({marker});
    job.eigen.modes_saved = true;
    job.ctl.ndyn = -2;
    elsa::take_back_modes(job);
    EXPECT_EQ(job.eq.neqn, 5);
    EXPECT_EQ(job.eq.nblks, 2);
    EXPECT_EQ(job.eq.neqblk, 3);
    EXPECT_EQ(job.ctl.nfreq, 2);
    EXPECT_EQ(job.eigen.tper, (std::vector<double>{0.5, 0.25}));
    int next = 0;
    job.unit(7).read({next});
    EXPECT_EQ(next, marker);
    job.units.close_all();
}

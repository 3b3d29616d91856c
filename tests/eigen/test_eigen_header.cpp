// The eigen header record of unit 2: six 4-byte integers, then the periods;
// read with or without the periods.
#include <gtest/gtest.h>

#include "io/scratch.h"
#include "run/eigen_header.h"
#include "support.h"

namespace {

TEST(EigenHeader, RecordFormAndBothReads) {
    elsa::test::TempDir dir;
    elsa::io::ScratchUnit u;
    u.open(2, (dir / "NT2").string());
    elsa::EigenHeader h;
    h.neqn = 40, h.nblks = 3, h.neqblk = 14, h.mhband = 9, h.nfreq = 2;
    h.tper = {0.5, 0.125};
    h.write(u);
    // Two identical records are written: the raw read below takes the first, and both forms of
    // read take the second.
    h.write(u);
    u.rewind();
    // Six 4-byte integers plus two 8-byte periods make a 40-byte record.
    EXPECT_EQ(u.next_length(), 6 * 4 + 2 * 8);
    int raw[6] = {};
    double p[2] = {};
    u.read({std::span<int>(raw, 6), std::span<double>(p, 2)});
    // The fifth integer is always 1, written between mhband and nfreq.
    EXPECT_EQ((std::vector<int>(raw, raw + 6)), (std::vector<int>{40, 3, 14, 9, 1, 2}));
    EXPECT_EQ(p[1], 0.125);

    elsa::EigenHeader back;
    back.read(u, false);
    EXPECT_EQ(back.nfreq, 2);
    EXPECT_TRUE(back.tper.empty());
    // Stepping back one record lets the second record be read again, now with the periods.
    u.backspace();
    back.read(u, true);
    EXPECT_EQ(back.neqblk, 14);
    EXPECT_EQ(back.tper, (std::vector<double>{0.5, 0.125}));
    // Minus one means no record follows.
    EXPECT_EQ(u.next_length(), -1);
    u.close(true);
}

}  // namespace

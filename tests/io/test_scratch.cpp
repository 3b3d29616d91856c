// Scratch units: record boundaries, partial reads, backspace, rewrite, end mark.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "io/scratch.h"
#include "support.h"

using elsa::io::ScratchError;
using elsa::io::ScratchUnit;

TEST(ScratchUnit, RecordsReadBackWithPartialReadsAndBackspace) {
    elsa::test::TempDir dir;
    ScratchUnit u;
    u.open(3, (dir / "NT3").string());
    const int n = 7;
    const double x = 2.5;
    std::vector<double> big(300000);  // larger than the buffers
    std::iota(big.begin(), big.end(), 1.0);
    u.write({n, x});
    u.write({std::span<const double>(big)});
    u.write({n});
    u.rewind();

    int a = 0;
    u.read({a});  // only the first item; the rest of the record is skipped
    EXPECT_EQ(a, 7);
    std::vector<double> back(big.size());
    u.read({std::span<double>(back)});
    EXPECT_EQ(back, big);
    u.backspace();
    double first = 0;
    u.read({first});
    EXPECT_EQ(first, 1.0);
    u.read({a});
    EXPECT_EQ(a, 7);
    EXPECT_FALSE(u.try_read({a}));
    EXPECT_THROW(u.read({a}), ScratchError);

    // Reading backward from the end, as the back substitution does.
    u.backspace();
    u.backspace();
    u.backspace();
    u.read({a, first});
    EXPECT_EQ(a, 7);
    EXPECT_EQ(first, 2.5);
}

TEST(ScratchUnit, WriteAfterRewindMakesTheRecordTheLast) {
    elsa::test::TempDir dir;
    ScratchUnit u;
    u.open(8, (dir / "NT8").string());
    for (int i = 1; i <= 5; ++i) u.write({i});
    u.rewind();
    u.skip();
    u.write({42});
    u.rewind();
    int a = 0;
    u.read({a});
    EXPECT_EQ(a, 1);
    u.read({a});
    EXPECT_EQ(a, 42);
    EXPECT_FALSE(u.try_read({a}));
}

TEST(ScratchUnit, EndMarkAndOverlongReadAreReported) {
    elsa::test::TempDir dir;
    ScratchUnit u;
    u.open(2, (dir / "NT2").string());
    u.write({1});
    u.write({2});
    u.rewind();
    u.skip();
    u.endfile();
    u.rewind();
    int a = 0, b = 0;
    EXPECT_THROW(u.read({a, b}), ScratchError);  // asks 8 bytes of a 4-byte record
    u.rewind();
    u.skip();
    EXPECT_FALSE(u.try_read({a}));
}

TEST(ScratchSet, FilesAreCreatedAndDeleted) {
    elsa::test::TempDir dir;
    elsa::io::ScratchSet set;
    set.open_all(dir.str());
    for (const char* name : {"NT2", "NT3", "NT4", "NT8", "NT9", "NT10"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 8);
    set[1].write({1});
    set.close_all();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

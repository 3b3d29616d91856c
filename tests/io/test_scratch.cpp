// Scratch units: record boundaries, partial reads, backspace, rewrite, end mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdio>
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

// Large records (band blocks) go to the disk directly, in whole blocks, with
// the partial blocks at their ends in the page cache. The same operations on a
// unit that keeps everything in the page cache must leave the same file and
// give the same records back: large records at offsets on and off the block
// boundaries, a partial read of one, reading backward over them, rewriting
// after a rewind, and the file as an orderly stop leaves it.
TEST(ScratchUnit, LargeRecordsGiveTheSameFileAndRecordsWithOrWithoutTheDirectPath) {
    elsa::test::TempDir dir;
    const std::size_t big = static_cast<std::size_t>(ScratchUnit::kDirectRecord / 8) + 1237;  // just over the limit
    std::vector<double> band(big), band2(2 * big + 511);
    std::iota(band.begin(), band.end(), 0.5);
    std::iota(band2.begin(), band2.end(), -3.25);
    std::vector<int> ltop(1001);
    std::iota(ltop.begin(), ltop.end(), 7);

    auto exercise = [&](ScratchUnit& u) {
        u.write({std::span<const double>(band), std::span<const int>(ltop)});  // from offset 0
        u.write({3});                                                           // a small one between
        u.write({std::span<const double>(band2)});                              // off the block boundaries
        u.write({std::span<const double>(band.data(), 5)});
        u.rewind();

        std::vector<double> back(big);
        std::vector<int> lt(ltop.size());
        u.read({std::span<double>(back), std::span<int>(lt)});
        EXPECT_EQ(back, band);
        EXPECT_EQ(lt, ltop);
        int three = 0;
        u.read({three});
        EXPECT_EQ(three, 3);
        std::vector<double> part(big + 4099);  // a partial read of the second large record
        u.read({std::span<double>(part)});
        EXPECT_TRUE(std::equal(part.begin(), part.end(), band2.begin()));
        u.skip();
        EXPECT_FALSE(u.try_read({three}));

        // Backward, as the back substitution reads its factor records.
        u.backspace();
        u.backspace();
        std::vector<double> whole(band2.size());
        u.read({std::span<double>(whole)});
        EXPECT_EQ(whole, band2);
        u.backspace();
        u.backspace();
        u.backspace();
        u.read({std::span<double>(back)});
        EXPECT_EQ(back, band);

        // A rewrite after the first record: a large record over old data.
        u.write({std::span<const double>(band2.data(), big + 17)});
        u.rewind();
        u.skip();
        std::vector<double> again(big + 17);
        u.read({std::span<double>(again)});
        EXPECT_TRUE(std::equal(again.begin(), again.end(), band2.begin()));
        EXPECT_FALSE(u.try_read({three}));
    };

    ScratchUnit direct, cached;
    direct.open(4, (dir / "NT4").string());
    cached.open(3, (dir / "NT3").string());
    cached.set_direct(false);
    EXPECT_FALSE(cached.direct());
    const bool has_direct = direct.direct();
    if (!has_direct) std::printf("note: the temporary folder's file system has no direct transfers\n");
    {
        SCOPED_TRACE("direct");
        exercise(direct);
        EXPECT_EQ(direct.direct(), has_direct);  // no transfer fell back to the page cache
    }
    {
        SCOPED_TRACE("page cache");
        exercise(cached);
    }
    direct.close(false);  // as an orderly stop leaves them
    cached.close(false);
    const std::string a = elsa::test::read_file(dir / "NT4");
    const std::string b = elsa::test::read_file(dir / "NT3");
    // The rewrite leaves old bytes after the end of the data in both files;
    // the data itself must agree byte for byte.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
}

// A large record held back: the unit takes it at once (backspace over it
// needs no file), a read writes it first, an orderly close leaves the same
// file as a plain write, and a removed file never gets it.
TEST(ScratchUnit, RecordHeldBackIsTheSameAsAPlainOne) {
    elsa::test::TempDir dir;
    const std::size_t big = static_cast<std::size_t>(ScratchUnit::kDirectRecord / 8) * 3 + 333;
    std::vector<double> band(big);
    std::iota(band.begin(), band.end(), 1.25);
    std::vector<int> ltop(777);
    std::iota(ltop.begin(), ltop.end(), 3);
    const std::array<elsa::io::WItem, 2> items{elsa::io::WItem(std::span<const double>(band)),
                                               elsa::io::WItem(std::span<const int>(ltop))};

    ScratchUnit plain, held, dropped;
    plain.open(3, (dir / "plain").string());
    held.open(3, (dir / "held").string());
    dropped.open(3, (dir / "dropped").string());
    for (ScratchUnit* u : {&plain, &held}) u->write({7});
    plain.write_items(items);
    held.write_later(items);
    EXPECT_EQ(held.data_end(), plain.data_end());
    held.backspace();  // as the back substitution steps back over its last block
    held.backspace();
    int seven = 0;
    held.read({seven});
    EXPECT_EQ(seven, 7);
    std::vector<double> back(big);
    held.read({std::span<double>(back)});
    EXPECT_EQ(back, band);
    EXPECT_FALSE(held.holds_back());
    plain.close(false);
    held.close(false);
    EXPECT_EQ(elsa::test::read_file(dir / "held"), elsa::test::read_file(dir / "plain"));

    held.open(3, (dir / "held").string());
    held.write_later(items);
    EXPECT_TRUE(held.holds_back());
    held.close(false);  // an orderly stop writes the record
    EXPECT_EQ(std::filesystem::file_size(dir / "held"), 16 + big * 8 + ltop.size() * 4);

    for (int k = 0; k < 4; ++k) dropped.write_later(items);  // each writes the one before
    dropped.close(true);
    EXPECT_FALSE(std::filesystem::exists(dir / "dropped"));
}

// A record used in memory keeps its place: skipping it, stepping back over it
// and reading the records around it work; reading its data is refused; a
// record written over it is read as usual.
TEST(ScratchUnit, RecordUsedInMemoryKeepsItsPlaceButHasNoData) {
    elsa::test::TempDir dir;
    ScratchUnit u;
    u.open(4, (dir / "NT4").string());
    u.write({1});
    u.write_in_memory(8 * 5000);
    u.write({2});
    u.rewind();
    int v = 0;
    u.read({v});
    EXPECT_EQ(v, 1);
    EXPECT_EQ(u.next_length(), 8 * 5000);
    std::vector<double> x(5000);
    EXPECT_THROW(u.read({std::span<double>(x)}), ScratchError);
    u.rewind();
    u.skip();
    u.skip();
    u.read({v});
    EXPECT_EQ(v, 2);
    u.backspace();
    u.backspace();
    EXPECT_THROW(u.read({std::span<double>(x)}), ScratchError);
    u.rewind();
    u.skip();
    std::vector<double> y(5000, 4.5);
    u.write({std::span<const double>(y)});
    u.backspace();
    u.read({std::span<double>(x)});
    EXPECT_EQ(x, y);
}

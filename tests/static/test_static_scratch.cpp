// A static model of one block: the assembled band is factorized where the
// assembly left it, and the last factor record stays in the work array until
// unit 3 or the array is needed again. The results must not depend on it, an
// orderly stop in a later problem must leave that record complete on NT3,
// and a normal end must leave no file behind.
//
// The model: a chain of N = 1200 truss springs k = EA/L = 1000 on the X axis
// (node 1 fixed, only X free) with one more member from node 2 to the last
// node (L = N - 1, k = 1000/(N - 1)), so that NEQN = MHBAND = 1200 and the
// band record (1.44 million words) takes the direct disk path. A unit load at
// the last node: node 2 hangs on the first spring, and the rest of the chain
// (N - 1 springs in series, k/(N - 1)) is parallel to the long member, so
// u(N + 1) = (1 + (N - 1)/2)/k = 0.6005. The first pivot is the stiffness of
// node 2: 2000 + 1000/1199.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "run/job.h"
#include "../eigen/decks.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using elsa::test::fmt;
using elsa::test::TempDir;

constexpr int kN = 1200;

std::string chain_deck(const std::string& after) {
    const int n = kN;
    return "STATIC WIDE CHAIN\n" + fmt("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", n + 1, 1, 1, 0, 0, 0, 0, 0, 0) +
           elsa::test::chain_model(n, true) + fmt("%5d    1        1.\n", n + 1) + "\n        0.\n" + after;
}

// A second problem without load cases: the run stops in order there, with
// the scratch files of the first problem left as they are.
const std::string kStop = "NO LOAD CASES\n    2    0    0    0    0    0    0    0    0\n";

struct Record {
    std::int64_t head = -1, tail = -2;
    double first = 0.0;
};

// The first record of a scratch file: its two length words and its first real.
Record first_record(const fs::path& p) {
    const std::string bytes = elsa::test::read_file(p);
    Record r;
    if (bytes.size() < 24) return r;
    std::memcpy(&r.head, bytes.data(), 8);
    std::memcpy(&r.first, bytes.data() + 8, 8);
    const std::size_t at = 8 + static_cast<std::size_t>(r.head);
    if (r.head >= 0 && at + 8 <= bytes.size()) std::memcpy(&r.tail, bytes.data() + at, 8);
    return r;
}

TEST(StaticScratch, OneBlockSolvesAndAnOrderlyStopLeavesTheFactorRecord) {
    const std::int64_t nta = std::int64_t{kN + 1} * kN;  // band and the load column
    const std::int64_t ncolb = 2 * kN - 1;
    const std::int64_t len = nta * 8 + ncolb * 4;

    {
        SCOPED_TRACE("normal end");
        TempDir dir;
        const auto r = elsa::test::run_elsa(dir, chain_deck("\n"));
        ASSERT_EQ(r.status, 0) << r.console;
        const auto d = elsa::test::displacements(r.report);
        EXPECT_NEAR(d.at({kN + 1, 1}).v[0], 0.6005, 5e-9);
        EXPECT_NEAR(d.at({2, 1}).v[0], 0.001, 5e-12);
        for (const char* name : {"NT2", "NT3", "NT4", "NT8", "NT9", "NT10"})
            EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    {
        SCOPED_TRACE("orderly stop in the next problem");
        TempDir dir;
        const auto r = elsa::test::run_elsa(dir, chain_deck(kStop));
        ASSERT_EQ(r.status, elsa::kExitStopped) << r.console;
        EXPECT_NE(r.report.find("AT LEAST ONE LOAD CASE IS REQUIRED"), std::string::npos);
        EXPECT_NEAR(elsa::test::displacements(r.report).at({kN + 1, 1}).v[0], 0.6005, 5e-9);
        // The factor record, whole: its length words and the first pivot.
        const Record f = first_record(dir / "NT3");
        EXPECT_EQ(f.head, len);
        EXPECT_EQ(f.tail, len);
        EXPECT_NEAR(f.first, 2000.0 + 1000.0 / (kN - 1), 1e-9);
        // The assembled band went to the solver in memory: NT4 keeps the
        // record's place and length, not its data.
        const Record k = first_record(dir / "NT4");
        EXPECT_EQ(k.head, len - ncolb * 4);
        EXPECT_EQ(k.tail, k.head);
    }
}

}  // namespace

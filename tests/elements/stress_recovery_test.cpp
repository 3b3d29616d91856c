// Stress recovery of a static analysis: STRREC gathers a hand-made set of
// displacements, calls the truss groups in their stress phase batch by batch,
// and ELSTRS adds the element load part and the displacement part.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

// Group 1 (type code 1): members 1-2 along +X (L 4) and 1-3 to (2,3,6) (L 7),
// E 100, AREA 2, ALPHA 0.001, heated 20 above TREF under case B.
const char* const kGroup1 = kTwoBarGroup;
// Group 2 (type code 0, read as a truss): member 2-3, direction (-2,3,6)/7,
// L 7, E 175, AREA 2, no thermal expansion.
const char* const kGroup2 =
    "    1     175.0       0.0       0.0       2.0       0.0\n"
    "\n\n\n\n"
    "    1    2    3    1\n";

constexpr int kNlcase = 5;
constexpr int kNeqn = 9;
constexpr int kNeqblk = 4;  // blocks: equations 1-4, 5-8 and 9
constexpr int kNblks = 3;
constexpr int kNlb = 2;     // batches: load cases 1-2, 3-4, 5

// Displacement of equation eq (1..9) under load case l:
// node 1 (0.01, 0, 0) l, node 2 (0.05, -0.02, 0) l, node 3 (0.08, 0.04, 0.12) l.
double disp(int eq, int l) {
    static constexpr double base[kNeqn] = {0.01, 0, 0, 0.05, -0.02, 0, 0.08, 0.04, 0.12};
    return base[eq - 1] * l;
}

// Element load multipliers of load case l: A = 3 (self-weight: no axial
// stress), B = l / 4 (temperature), C = D = 0.
std::array<double, 4> multipliers(int l) { return {3.0, 0.25 * l, 0.0, 0.0}; }

// Expected stress and force by hand, per load case l:
// group 1 member 1: elongation 0.04 l -> stress 25 (0.04 l) = l, force 2 l;
//   temperature: stress -2, force -4 per unit multiplier, times l/4.
// group 1 member 2: elongation (2,3,6)/7 . (0.07, 0.04, 0.12) l = 0.14 l ->
//   stress 100/7 (0.14 l) = 2 l, force 4 l; same temperature part.
// group 2 member 1: elongation (-2,3,6)/7 . (0.03, 0.06, 0.12) l = 0.12 l ->
//   stress 175/7 (0.12 l) = 3 l, force 6 l.
struct Action {
    int group, member;
    double stress, force;  // per unit l
};
const Action kActions[] = {{1, 1, 0.5, 1.0}, {1, 2, 1.5, 3.0}, {2, 1, 3.0, 6.0}};

class StressRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        Job& job = model.job;
        model.nodes({{0, 0, 0, 30}, {4, 0, 0, 30}, {2, 3, 6, 30}});
        model.deck(std::string(kGroup1) + kGroup2);
        model.group({1, 2, 1});
        model.group({0, 1, 1});
        ASSERT_EQ(job.eq.neqn, kNeqn);

        job.ctl.ngroup = 2;
        job.ctl.nlcase = kNlcase;
        job.eq.neqblk = kNeqblk;
        job.eq.nblks = kNblks;

        // Unit 8: IDEQ (already read by the displacement output), then ELMULT.
        io::ScratchUnit& u8 = job.unit(8);
        u8.rewind();
        u8.write({std::span<const int>(job.work.ints(ModelLayout::lideq), 6 * 3)});
        std::vector<double> elmult;
        for (int l = 1; l <= kNlcase; ++l)
            for (double b : multipliers(l)) elmult.push_back(b);
        u8.write({std::span<const double>(elmult)});
        u8.rewind();
        u8.skip();

        // Unit 2: displacement blocks, last block first; the rows of the last
        // block beyond equation 9 hold rubbish that must not be used.
        io::ScratchUnit& u2 = job.unit(2);
        u2.rewind();
        for (int blk = kNblks; blk >= 1; --blk) {
            std::array<double, kNeqblk * kNlcase> d;
            for (int l = 1; l <= kNlcase; ++l)
                for (int i = 1; i <= kNeqblk; ++i) {
                    const int eq = (blk - 1) * kNeqblk + i;
                    d[static_cast<std::size_t>((l - 1) * kNeqblk + i - 1)] = eq <= kNeqn ? disp(eq, l) : 1e30;
                }
            u2.write({std::span<const double>(d)});
        }

        job.work.clear(1, kU + kNeqn * kNlb);
        // Words just past U must survive the gathering of the partly filled block.
        for (int k = 0; k < kNeqblk; ++k) job.work.real(kU + kNeqn * kNlb)[k] = kGuard;
        job.report.clear_captured();
    }

    void expect_guard_intact() {
        for (int k = 0; k < kNeqblk; ++k)
            EXPECT_EQ(model.job.work.real(kU + kNeqn * kNlb)[k], kGuard) << "word " << k + 1 << " after U";
    }

    static constexpr double kGuard = -12345.0;
    // The static solution's layout: ELMULT, DBLK, U (first words).
    static constexpr std::int64_t kElmult = 1;
    static constexpr std::int64_t kDblk = kElmult + 4 * kNlcase;
    static constexpr std::int64_t kU = kDblk + kNeqblk * kNlcase;

    void run() {
        Job& job = model.job;
        strrec(job, job.work.real(kElmult), job.work.real(kDblk), job.work.real(kU), kNeqblk,
               kNlb, kNlcase, kNeqn, kNblks);
    }

    ElementModel model;
};

TEST_F(StressRecovery, EveryGroupOncePerBatchWithHandValues) {
    run();
    const std::string& rep = model.report();

    // Layout of the first member block: the heading, two empty lines, one line
    // per load case of the batch.
    const std::string first_block =
        "\n\n   TRUSS MEMBER ACTIONS\n\n  MEMBER    LOAD         STRESS          FORCE\n"
        "\n\n"
        "       1       1        0.50000          1.000\n"
        "       1       2        1.00000          2.000\n"
        "\n\n"
        "       2       1        1.50000          3.000\n";
    EXPECT_EQ(rep.substr(0, first_block.size()), first_block) << rep;

    // All member lines in order: batch by batch, group by group, member by
    // member, load case by load case.
    struct Line {
        int member, lcase;
        double stress, force;
    };
    std::vector<Line> want;
    int headings = 0;
    const int batches[][2] = {{1, 2}, {3, 4}, {5, 5}};
    for (const auto& b : batches)
        for (int g = 1; g <= 2; ++g) {
            ++headings;
            for (const Action& a : kActions)
                if (a.group == g)
                    for (int l = b[0]; l <= b[1]; ++l) want.push_back({a.member, l, a.stress * l, a.force * l});
        }

    std::vector<Line> got;
    int got_headings = 0;
    for (const std::string& line : lines_of(rep)) {
        if (line == "   TRUSS MEMBER ACTIONS") ++got_headings;
        Line x{};
        if (line.size() == 46 && std::sscanf(line.c_str(), "%d %d %lf %lf", &x.member, &x.lcase, &x.stress, &x.force) == 4)
            got.push_back(x);
    }
    EXPECT_EQ(got_headings, headings);
    ASSERT_EQ(got.size(), want.size()) << rep;
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k + 1));
        EXPECT_EQ(got[k].member, want[k].member);
        EXPECT_EQ(got[k].lcase, want[k].lcase);
        EXPECT_NEAR(got[k].stress, want[k].stress, 1e-9);
        EXPECT_NEAR(got[k].force, want[k].force, 1e-9);
    }
    EXPECT_EQ(model.job.unit(10).data_end(), 0);
    expect_guard_intact();
}

TEST_F(StressRecovery, Unit10RecordsWhenRequested) {
    model.job.ctl.n10sv = 1;
    run();
    io::ScratchUnit& u10 = model.job.unit(10);
    u10.rewind();

    int ngroup = 0, nstb = 0;
    u10.read({ngroup, nstb});
    EXPECT_EQ(ngroup, 2);
    EXPECT_EQ(nstb, 3);
    const int batches[][2] = {{1, 2}, {3, 4}, {5, 5}};
    for (const auto& b : batches) {
        SCOPED_TRACE("batch starting at load case " + std::to_string(b[0]));
        int l1 = 0, l2 = 0;
        u10.read({l1, l2});
        EXPECT_EQ(l1, b[0]);
        EXPECT_EQ(l2, b[1]);
        for (int g = 1; g <= 2; ++g) {
            // The control record keeps the type code of the card (1, then 0).
            std::array<int, 14> kgroup{};
            u10.read({std::span<int>(kgroup)});
            EXPECT_EQ(kgroup, (g == 1 ? std::array<int, 14>{1, 2, 1} : std::array<int, 14>{0, 1, 1}));
            for (const Action& a : kActions) {
                if (a.group != g) continue;
                for (int l = b[0]; l <= b[1]; ++l) {
                    int m = 0, lc = 0;
                    double s = 0, f = 0;
                    u10.read({m, lc, s, f});
                    EXPECT_EQ(m, a.member);
                    EXPECT_EQ(lc, l);
                    EXPECT_NEAR(s, a.stress * l, 1e-12);
                    EXPECT_NEAR(f, a.force * l, 1e-12);
                }
            }
        }
    }
    EXPECT_EQ(u10.next_length(), -1);
}

}  // namespace
}  // namespace elsa::elem_test

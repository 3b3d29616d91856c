// Static analysis of truss decks end to end through the real binary:
// displacements and member forces against hand calculation, and the same
// answers whatever the number of equation blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "run/job.h"
#include "support.h"

namespace {

using elsa::test::Disp;
using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

using ForceTable = std::map<std::pair<int, int>, std::pair<double, double>>;  // (member, case) -> stress, force

ForceTable member_forces(const std::string& report, int problem = 1) {
    ForceTable t;
    const auto lines = lines_of(report);
    int seen = 0;
    std::size_t i = 0;
    for (; i < lines.size(); ++i)
        if (lines[i].find("TRUSS MEMBER ACTIONS") != std::string::npos && ++seen == problem) break;
    for (i += 3; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("T I M E") != std::string::npos || s.find("TRUSS MEMBER ACTIONS") != std::string::npos) break;
        if (s.size() != 46) continue;
        t[{std::stoi(s.substr(0, 8)), std::stoi(s.substr(8, 8))}] = {std::stod(s.substr(16, 15)),
                                                                      std::stod(s.substr(31, 15))};
    }
    return t;
}

std::string example(const std::string& name) { return read_file(std::string(ELSA_SOURCE_DIR) + "/examples/" + name); }

// Three-bar truss: node 1 pinned at (0,0), node 2 on a roller at (8,0), node 3
// at (4,3); EA = 2.0E8 x 0.001 = 2.0E5. Member forces by joint equilibrium,
// displacements by virtual work (sum of N n L / EA).
TEST(TrussStatic, ThreeBarTrussMatchesHandCalculation) {
    TempDir dir;
    const auto r = run_elsa(dir, example("three_bar_truss.dat"));
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const auto f = member_forces(r.report);
    ASSERT_EQ(d.size(), 12u);
    ASSERT_EQ(f.size(), 12u);

    struct Case {
        int lc;
        double u2x, u3x, u3y;
        double n1, n2, n3;  // forces of members 1-2, 1-3, 2-3
    };
    const Case cases[] = {
        // 10 down at node 3: N = 20/3, -25/3, -25/3
        {1, 8.0 * (20.0 / 3) / 2e5, 4.0 * (20.0 / 3) / 2e5, -10.5 * 10 / 2e5, 20.0 / 3, -25.0 / 3, -25.0 / 3},
        // 6 along X at node 3: N = 3, 3.75, -3.75
        {2, 3.0 * 8 / 2e5, 35.4375 / 2e5, -16.0 / 2e5, 3.0, 3.75, -3.75},
        // uniform rise of 50 degrees, alpha 1.2E-5: free expansion without force
        {3, 1.2e-5 * 50 * 8, 1.2e-5 * 50 * 4, 1.2e-5 * 50 * 3, 0.0, 0.0, 0.0},
        // self-weight 2000 x 0.001 x (2.5 + 2.5) = 10 at node 3: the same as case 1
        {4, 8.0 * (20.0 / 3) / 2e5, 4.0 * (20.0 / 3) / 2e5, -10.5 * 10 / 2e5, 20.0 / 3, -25.0 / 3, -25.0 / 3},
    };
    // E14.5 keeps five significant digits, F15.3 three decimals.
    auto near_e = [](double got, double want) { EXPECT_NEAR(got, want, 5e-5 * std::fabs(want)); };
    for (const Case& c : cases) {
        SCOPED_TRACE("load case " + std::to_string(c.lc));
        const Disp& n1 = d.at({1, c.lc});
        const Disp& n2 = d.at({2, c.lc});
        const Disp& n3 = d.at({3, c.lc});
        for (int k = 0; k < 6; ++k) EXPECT_EQ(n1.v[k], 0.0);
        near_e(n2.v[0], c.u2x);
        EXPECT_EQ(n2.v[1], 0.0);
        near_e(n3.v[0], c.u3x);
        near_e(n3.v[1], c.u3y);
        const double n[3] = {c.n1, c.n2, c.n3};
        for (int m = 1; m <= 3; ++m) {
            const auto [stress, force] = f.at({m, c.lc});
            EXPECT_NEAR(force, n[m - 1], 5.1e-4);
            EXPECT_NEAR(stress, n[m - 1] / 0.001, 1e-4 + 1e-6 * std::fabs(n[m - 1] / 0.001));
        }
    }
    // Nodes are printed from the highest number down; three load cases per node.
    EXPECT_NE(r.report.find(
                  "      3       1   0.13333E-03  -0.52500E-03   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00\n"
                  "              2   0.17719E-03  -0.80000E-04   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00\n"),
              std::string::npos)
        << r.report;
    EXPECT_NE(r.report.find("\n       1       1     6666.66667          6.667\n"), std::string::npos);
    EXPECT_NE(r.report.find(" S T A T I C   S O L U T I O N   T I M E   L O G"), std::string::npos);
}

// A planar Pratt truss of `panels` panels: bottom node i is 2i-1, top node i is
// 2i, so the band stays narrow. Node 1 is pinned, the last bottom node rolls.
std::string pratt_deck(int panels, int neqbin, const std::string& title = "PRATT TRUSS") {
    std::ostringstream o;
    char buf[128];
    const int nnode = 2 * (panels + 1);
    std::vector<std::array<int, 2>> members;
    for (int i = 1; i <= panels; ++i) {
        members.push_back({2 * i - 1, 2 * i + 1});  // bottom chord
        members.push_back({2 * i, 2 * i + 2});      // top chord
        members.push_back({2 * i - 1, 2 * i});      // vertical
        members.push_back({2 * i - 1, 2 * i + 2});  // diagonal
    }
    members.push_back({2 * panels + 1, 2 * panels + 2});
    o << title << "\n";
    std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, 2, 0, 0, 0, 0, neqbin, 0);
    o << buf;
    for (int n = 1; n <= nnode; ++n) {
        const int panel = (n - 1) / 2;
        const bool top = n % 2 == 0;
        const int cx = (n == 1) ? 1 : 0;
        const int cy = (n == 1 || n == 2 * panels + 1) ? 1 : 0;
        std::snprintf(buf, sizeof buf, " %4d %4d%5d%5d%5d%5d%5d%10.1f%10.1f%10.1f%5d%10.1f\n", n, cx, cy, 1, 1, 1, 1,
                      4.0 * panel, top ? 3.0 : 0.0, 0.0, 0, 0.0);
        o << buf;
    }
    std::snprintf(buf, sizeof buf, "%5d%5d%5d\n", 1, static_cast<int>(members.size()), 1);
    o << buf;
    o << "    1     2.0E8        0.        0.     0.001        0.\n";
    o << "\n\n\n\n";  // element load multipliers: none
    for (std::size_t m = 0; m < members.size(); ++m) {
        std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%10.1f%5d\n", static_cast<int>(m + 1), members[m][0], members[m][1],
                      1, 0.0, 0);
        o << buf;
    }
    for (int n = 1; n <= nnode; ++n) {
        if (n % 2 == 1 && n != 1 && n != 2 * panels + 1) {
            std::snprintf(buf, sizeof buf, "%5d%5d%10.1f%10.1f\n", n, 1, 0.0, -10.0);
            o << buf;
        }
        if (n % 2 == 0) {
            std::snprintf(buf, sizeof buf, "%5d%5d%10.1f%10.1f\n", n, 2, 1.0 + n, 0.5 * n);
            o << buf;
        }
    }
    o << "\n\n\n";  // end of loads; multipliers of the two load cases
    return o.str();
}

TEST(TrussStatic, PrattTrussMidspanDeflectionMatchesHandCalculation) {
    // Two panels: bottom nodes 1, 3, 5 at x = 0, 4, 8; top nodes 2, 4, 6 at
    // y = 3; 10 down at node 3, reactions 5 at nodes 1 and 5. Joint by joint
    // (tension positive): node 2 gives N(1-2) = N(2-4) = 0; node 1 gives
    // N(1-4) = -25/3 and N(1-3) = 20/3; node 4 gives N(4-6) = -20/3 and
    // N(3-4) = 5; node 6 gives N(3-6) = 25/3 and N(5-6) = -5; node 5 gives
    // N(3-5) = 0. The deflection under the load is sum N^2 L / (P EA) =
    // 1200 / (10 x 2.0E5) = 6.0E-4.
    TempDir dir;
    const auto r = run_elsa(dir, pratt_deck(2, 0));
    ASSERT_EQ(r.status, 0) << r.report;
    const auto f = member_forces(r.report);
    const auto d = displacements(r.report);
    // members: 1-3, 2-4, 1-2, 1-4, 3-5, 4-6, 3-4, 3-6, 5-6
    const double n[9] = {20.0 / 3, 0.0, 0.0, -25.0 / 3, 0.0, -20.0 / 3, 5.0, 25.0 / 3, -5.0};
    for (int m = 0; m < 9; ++m) EXPECT_NEAR(f.at({m + 1, 1}).second, n[m], 1e-3) << "member " << m + 1;
    EXPECT_NEAR(d.at({3, 1}).v[1], -6.0e-4, 1e-9);
}

// The bridge example (nodes and members given mostly by generation): six
// panels of 4, depth 3, 50 at each of the five inner bottom nodes, reactions
// 125. Cutting at mid-span, the bottom chord carries M / h = (125 x 12 - 50 x 8
// - 50 x 4) / 3 = 300; in the end panel (125 x 4) / 3 = 500/3; the end
// vertical of the unloaded top corner carries nothing; a uniform temperature
// rise strains the determinate truss without force.
TEST(TrussStatic, BridgeExampleChordForces) {
    TempDir dir;
    const auto r = run_elsa(dir, example("truss_bridge.dat"));
    ASSERT_EQ(r.status, 0) << r.report;
    const auto f = member_forces(r.report);
    EXPECT_NEAR(f.at({3, 1}).second, 300.0, 1e-3);
    EXPECT_NEAR(f.at({4, 1}).second, 300.0, 1e-3);
    EXPECT_NEAR(f.at({1, 1}).second, 500.0 / 3, 1e-3);
    EXPECT_NEAR(f.at({19, 1}).second, 0.0, 1e-3);
    for (int m = 1; m <= 25; ++m) EXPECT_NEAR(f.at({m, 3}).second, 0.0, 1e-3) << "member " << m;
}

TEST(TrussStatic, ManyBlocksGiveTheSameAnswersAsOne) {
    const int panels = 12;
    TempDir d1;
    const auto one = run_elsa(d1, pratt_deck(panels, 0));
    ASSERT_EQ(one.status, 0) << one.report;
    EXPECT_NE(one.report.find("  NUMBER OF BLOCKS               =    1"), std::string::npos);
    const auto ref = displacements(one.report);
    const auto ref_f = member_forces(one.report);
    double largest = 0.0;  // values at roundoff level (true zeros) differ from run to run
    for (const auto& [key, v] : ref)
        for (double x : v.v) largest = std::max(largest, std::fabs(x));
    ASSERT_EQ(ref.size(), 2u * 2 * (panels + 1));
    // NEQBIN 2 and 3 give blocks that couple to several following blocks (the
    // half bandwidth is 6); 7 gives one coupled block; 20 an uneven last block.
    for (int neqbin : {2, 3, 5, 7, 20}) {
        SCOPED_TRACE("NEQBIN " + std::to_string(neqbin));
        TempDir dir;
        const auto r = run_elsa(dir, pratt_deck(panels, neqbin));
        ASSERT_EQ(r.status, 0) << r.report;
        const int neqn = 2 * 2 * (panels + 1) - 3;
        char want[64];
        std::snprintf(want, sizeof want, "  NUMBER OF BLOCKS               =%5d", (neqn - 1) / neqbin + 1);
        EXPECT_NE(r.report.find(want), std::string::npos);
        const auto got = displacements(r.report);
        ASSERT_EQ(got.size(), ref.size());
        for (const auto& [key, v] : ref)
            for (int k = 0; k < 6; ++k) {
                // one unit in the fifth significant digit: the printed values may round apart
                const double a = std::fabs(v.v[k]);
                const double unit = a > 0 ? std::pow(10.0, std::floor(std::log10(a)) - 4) : 1e-12;
                EXPECT_NEAR(got.at(key).v[k], v.v[k], std::max(1.01 * unit, 1e-12 * largest));
            }
        const auto gf = member_forces(r.report);
        ASSERT_EQ(gf.size(), ref_f.size());
        for (const auto& [key, v] : ref_f) EXPECT_NEAR(gf.at(key).second, v.second, 2e-3);
    }
}

TEST(TrussStatic, DataCheckPrintsTheDataAndSolvesNothing) {
    std::string deck = example("three_bar_truss.dat");
    deck.replace(deck.find('\n') + 26, 5, "    1");  // MODEX = 1 on the control card
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_NE(r.report.find("     SOLUTION MODE (MODEX)    =    1"), std::string::npos);
    EXPECT_NE(r.report.find(" NUMBER OF TRUSS MEMBERS=    3"), std::string::npos);
    EXPECT_NE(r.report.find("     N     I     J  TYPE      TEMP   BAND "), std::string::npos);
    EXPECT_NE(r.report.find(" STRUCTURE             ELEMENT    LOAD    MULTIPLIERS"), std::string::npos);
    EXPECT_EQ(r.report.find("N O D E   D I S P L A C E M E N T S"), std::string::npos);
    EXPECT_EQ(r.report.find("TRUSS MEMBER ACTIONS"), std::string::npos);
}

TEST(TrussStatic, TwoProblemsInOneDeck) {
    TempDir dir;
    std::string first = example("three_bar_truss.dat");
    first.pop_back();  // the example ends with a blank card, which would end the run
    const auto r = run_elsa(dir, first + pratt_deck(2, 0, "SECOND PROBLEM"));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_NEAR(displacements(r.report, 1).at({3, 1}).v[1], -5.25e-4, 1e-9);
    EXPECT_NEAR(member_forces(r.report, 2).at({7, 1}).second, 5.0, 1e-3);
    const auto lines = lines_of(r.report);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " O V E R A L L   T I M E   L O G"), 2);
}

// One bar from a pinned node to a node free in X and Y: the node has no
// stiffness across the bar. At 45 degrees every stiffness coefficient is the
// same, so the second diagonal reduces to exactly zero.
TEST(TrussStatic, MechanismStopsAtTheZeroDiagonal) {
    const std::string deck =
        "MECHANISM\n"
        "    2    1    1\n"
        "    1    1    1    1    1    1    1        0.        0.        0.\n"
        "    2    0    0    1    1    1    1        1.        1.        0.\n"
        "    1    1    1\n"
        "    1     1000.        0.        0.        1.        0.\n"
        "\n\n\n\n"
        "    1    1    2    1        0.    0\n"
        "    2    1        0.        1.\n"
        "\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    EXPECT_EQ(r.status, elsa::kExitStopped);
    EXPECT_NE(r.report.find("\n\n   STOP  ***  ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION\n"
                            "              EQUATION NUMBER =     2\n"),
              std::string::npos)
        << r.report;
    EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos);
}

// A bar of negative modulus along X: the first diagonal is -AE/L = -1000; the
// solution warns and goes on, u = P / k = 2 / -1000.
TEST(TrussStatic, NegativeDiagonalWarnsAndSolves) {
    const std::string deck =
        "NEGATIVE STIFFNESS\n"
        "    2    1    1\n"
        "    1    1    1    1    1    1    1        0.        0.        0.\n"
        "    2    0    1    1    1    1    1        1.        0.        0.\n"
        "    1    1    1\n"
        "    1    -1000.        0.        0.        1.        0.\n"
        "\n\n\n\n"
        "    1    1    2    1        0.    0\n"
        "    2    1        2.\n"
        "\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_NE(r.report.find("\n WARNING ***  NEGATIVE DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION\n"
                            "              EQUATION NUMBER =     1     VALUE =     -0.10000000E+04\n"),
              std::string::npos)
        << r.report;
    EXPECT_NEAR(displacements(r.report).at({2, 1}).v[0], -2.0e-3, 1e-12);
}

}  // namespace

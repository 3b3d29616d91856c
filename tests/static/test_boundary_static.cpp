// Static analysis of decks with boundary springs end to end through the real
// binary: an elastic support along a skew direction, a displacement imposed by
// a stiff spring, a rotation held by rotational springs, and the stops on a
// direction that cannot be formed. Expected values by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "run/job.h"
#include "support.h"

namespace {

using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

using SpringTable = std::map<std::pair<int, int>, std::pair<double, double>>;  // (element, case) -> force, moment

// The boundary element force table: lines "(I8,I7,4X,2E15.5)" after its heading.
SpringTable spring_forces(const std::string& report) {
    SpringTable t;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("B O U N D A R Y   E L E M E N T   F O R C E S") == std::string::npos) ++i;
    for (++i; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("T I M E") != std::string::npos) break;
        if (s.size() != 49 || !std::isdigit(static_cast<unsigned char>(s[7]))) continue;  // not the heading
        t[{std::stoi(s.substr(0, 8)), std::stoi(s.substr(8, 7))}] = {std::stod(s.substr(19, 15)),
                                                                     std::stod(s.substr(34, 15))};
    }
    return t;
}

// Truss member forces: lines "(2I8,F15.5,F15.3)" of the member actions table.
std::map<std::pair<int, int>, double> bar_forces(const std::string& report) {
    std::map<std::pair<int, int>, double> t;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("TRUSS MEMBER ACTIONS") == std::string::npos) ++i;
    for (i += 3; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("B O U N D A R Y") != std::string::npos) break;
        if (s.size() != 46) continue;
        t[{std::stoi(s.substr(0, 8)), std::stoi(s.substr(8, 8))}] = std::stod(s.substr(31, 15));
    }
    return t;
}

// Five significant digits, as E15.5 and E14.5 print them.
void expect_printed(double got, double want) { EXPECT_NEAR(got, want, 5e-6 * std::fabs(want) + 1e-300); }

// A bar from node 1 (fixed) to node 2 at (4,0,0), AE/L = 400 x 1 / 4 = 100,
// node 2 free in X and Y; a spring of rate 250 from node 2 towards node 3 at
// (7,4,0), direction C = (0.6, 0.8, 0). Load 80 along +Y at node 2.
// K = [100 + 250 (0.36), 250 (0.48); 250 (0.48), 250 (0.64)] = [190 120; 120 160],
// det 16000: u = (-120 x 80, 190 x 80) / 16000 = (-0.6, 0.95).
// Spring force 250 (0.6 (-0.6) + 0.8 (0.95)) = 100; bar force 100 (-0.6) = -60.
// Check at node 2: spring pushes -100 C = (-60, -80), the bar +60 along X.
TEST(BoundaryStatic, BarOnASkewElasticSupport) {
    const std::string deck =
        "BAR ON A SKEW SPRING SUPPORT\n"
        "    3    2    1    0    0    0    0    0    0\n"
        "    1    1    1    1    1    1    1        0.        0.        0.\n"
        "    2    0    0    1    1    1    1        4.        0.        0.\n"
        "    3    1    1    1    1    1    1        7.        4.        0.\n"
        "    1    1    1\n"
        "    1      400.        0.        0.       1.0        0.\n"
        "\n\n\n\n"
        "    1    1    2    1        0.    0\n"
        "    7    1\n"
        "\n"
        "    2    3    0    0    0    1    0    0        0.        0.      250.\n"
        "    2    1        0.       80.\n"
        "\n"
        "        0.\n";
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    expect_printed(d.at({2, 1}).v[0], -0.6);
    expect_printed(d.at({2, 1}).v[1], 0.95);
    EXPECT_NEAR(bar_forces(r.report).at({1, 1}), -60.0, 5e-4);
    const auto s = spring_forces(r.report);
    ASSERT_EQ(s.size(), 1u) << r.report;
    expect_printed(s.at({1, 1}).first, 100.0);
    EXPECT_EQ(s.at({1, 1}).second, 0.0);
}

// The example deck: the same bar (AE/L = 100) with node 2 free in X only and
// a spring of the default rate k = 1.0E10 along X imposing DSPEC = 0.02 with
// multipliers A 1, B 0.5. Load case 1 takes element case A, so
// u = 0.02 k / (k + 100) = 0.02 to nine digits, bar force 2, spring force
// k u = 2.0E8; case 2 takes case B: half of that. Case 3 has only a nodal
// load of 50 along X: the spring acts as a support and carries the 50,
// u = 50 / (k + 100) = 5.0E-9, bar force 5.0E-7.
TEST(BoundaryStatic, StiffSpringImposesTheSpecifiedDisplacement) {
    TempDir dir;
    const auto r =
        run_elsa(dir, read_file(std::string(ELSA_SOURCE_DIR) + "/examples/boundary_springs.dat"));
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const auto bars = bar_forces(r.report);
    const auto s = spring_forces(r.report);
    const double k = 1.0e10;
    struct Case {
        int lc;
        double u, bar, spring;
    };
    const Case cases[] = {
        {1, 0.02 * k / (k + 100), 100 * 0.02 * k / (k + 100), k * 0.02 * k / (k + 100)},
        {2, 0.01 * k / (k + 100), 100 * 0.01 * k / (k + 100), k * 0.01 * k / (k + 100)},
        {3, 50 / (k + 100), 100 * 50 / (k + 100), k * 50 / (k + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("load case " + std::to_string(c.lc));
        expect_printed(d.at({2, c.lc}).v[0], c.u);
        EXPECT_NEAR(bars.at({1, c.lc}), c.bar, 5e-4);
        expect_printed(s.at({1, c.lc}).first, c.spring);
        EXPECT_EQ(s.at({1, c.lc}).second, 0.0);
    }
    EXPECT_NE(r.report.find("\n       1      2        0.10000E+09    0.00000E+00\n"), std::string::npos) << r.report;
}

// Node 1 has only its Z rotation free. Two rotational springs, directions by
// four nodes: NI-NJ along +X and NK-NL along +Y give +Z (rate 500); the
// same lines with NK and NL exchanged give -Z (rate 300). Both specify a
// rotation of 0.01 about their own direction in element case A.
// Case 1 (A = 1): loads 500 (0.01) = 5 and -300 (0.01) = -3 about Z, stiffness
// 800: rz = 2 / 800 = 0.0025; moments 500 (0.0025) = 1.25 and 300 (-0.0025) = -0.75.
// Case 2 (moment 10 about Z at node 1): rz = 10 / 800 = 0.0125; moments 6.25, -3.75.
TEST(BoundaryStatic, RotationalSpringsHoldTheOnlyFreeRotation) {
    const std::string deck =
        "ROTATION HELD BY TWO BOUNDARY SPRINGS\n"
        "    5    1    2    0    0    0    0    0    0\n"
        "    1    1    1    1    1    1    0        0.        0.        0.\n"
        "    2    1    1    1    1    1    1        1.        0.        0.\n"
        "    3    1    1    1    1    1    1        2.        0.        0.\n"
        "    4    1    1    1    1    1    1        0.        1.        0.\n"
        "    5    1    1    1    1    1    1        0.        2.        0.\n"
        "    7    2\n"
        "        1.\n"
        "    1    2    3    4    5    0    1    0                0.01      500.\n"
        "    1    2    3    5    4    0    1    0                0.01      300.\n"
        "    1    2        0.        0.        0.        0.        0.       10.\n"
        "\n"
        "        1.\n"
        "\n";
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const auto s = spring_forces(r.report);
    ASSERT_EQ(s.size(), 4u) << r.report;
    struct Case {
        int lc;
        double rz, m1, m2;
    };
    for (const Case& c : {Case{1, 0.0025, 1.25, -0.75}, Case{2, 0.0125, 6.25, -3.75}}) {
        SCOPED_TRACE("load case " + std::to_string(c.lc));
        expect_printed(d.at({1, c.lc}).v[5], c.rz);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(d.at({1, c.lc}).v[k], 0.0);
        EXPECT_EQ(s.at({1, c.lc}).first, 0.0);
        EXPECT_EQ(s.at({2, c.lc}).first, 0.0);
        expect_printed(s.at({1, c.lc}).second, c.m1);
        expect_printed(s.at({2, c.lc}).second, c.m2);
    }
}

// A spring whose direction nodes coincide: the execution run stops after the
// message with the status of an ordinary stop; a data check reads it through.
// A node number out of range is a deck error in either mode.
TEST(BoundaryStatic, DirectionDataThatCannotBeUsed) {
    const auto deck = [](int modex, const std::string& card) {
        return "SPRING WITHOUT A DIRECTION\n"
               "    2    1    1    0    0" + std::string(modex ? "    1" : "    0") + "    0    0    0\n"
               "    1    0    1    1    1    1    1        0.        0.        0.\n"
               "    2    1    1    1    1    1    1        1.        0.        0.\n"
               "    7    1\n"
               "\n" + card +
               "    1    1       10.\n"
               "\n"
               "        0.\n";
    };
    const std::string zero_length = "    1    1    0    0    0    1    0    0\n";
    const std::string bad_node = "    1    3    0    0    0    1    0    0\n";
    for (int modex : {0, 1}) {
        SCOPED_TRACE(modex ? "data check" : "execution");
        TempDir d1;
        const auto r = run_elsa(d1, deck(modex, zero_length));
        EXPECT_EQ(r.status, modex == 0 ? elsa::kExitStopped : 0) << r.report;
        const bool stopped = r.report.find("\n *** ERROR   ZERO ELEMENT LENGTH\n \n") != std::string::npos;
        EXPECT_EQ(stopped, modex == 0) << r.report;
        EXPECT_EQ(r.console.find("Stop - Program terminated.") != std::string::npos, modex == 0) << r.console;
        EXPECT_EQ(r.report.find("E Q U A T I O N   P A R A M E T E R S") != std::string::npos, modex == 1);
        EXPECT_EQ(r.report.find("N O D E   D I S P L A C E M E N T S"), std::string::npos);

        TempDir d2;
        const auto e = run_elsa(d2, deck(modex, bad_node));
        EXPECT_EQ(e.status, 2) << e.report;
        EXPECT_NE(e.report.find("\n *** ERROR.  BOUNDARY ELEMENT 1: NODE NI = 3 IS OUTSIDE 1 TO 2\n"),
                  std::string::npos)
            << e.report;
    }
}

}  // namespace

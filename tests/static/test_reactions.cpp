// Support reactions (`--reactions`) end to end through the real binary:
// reactions against hand statics on a truss, a determinate portal frame, a
// clamped plate strip and a beam tied to a fixed master node; equilibrium of
// the applied loads and the reactions on every example deck with a static
// problem, whose report is otherwise the same as without the option.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace {

using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

using Six = std::array<double, 6>;

struct CaseReactions {
    std::map<int, Six> nodes;  // node -> X, Y, Z forces, XX, YY, ZZ moments
    Six applied{}, reactions{}, unbalance{};
};

Six six_at(const std::string& s, std::size_t first) {
    Six v{};
    for (std::size_t k = 0; k < 6; ++k) v[k] = std::stod(s.substr(first + 14 * k, 14));
    return v;
}

// The reaction tables of a report by load case, and the lines of the report
// that belong to them (to strip them off).
std::map<int, CaseReactions> reaction_tables(const std::string& report, std::vector<bool>* ours = nullptr) {
    const auto lines = lines_of(report);
    if (ours) ours->assign(lines.size(), false);
    std::map<int, CaseReactions> out;
    const std::string head = " S U P P O R T   R E A C T I O N S   (L O A D   C A S E";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(head, 0) != 0) continue;
        const int lc = std::stoi(lines[i].substr(head.size(), 5));
        CaseReactions& c = out[lc];
        std::size_t j = i + 1;
        for (; j < lines.size() && lines[j] != " EQUILIBRIUM ABOUT THE ORIGIN"; ++j)
            if (lines[j].size() == 99 && std::isdigit(static_cast<unsigned char>(lines[j][6]))) c.nodes[std::stoi(lines[j].substr(0, 7))] = six_at(lines[j], 15);
        EXPECT_LT(j + 3, lines.size());
        if (j + 3 >= lines.size()) break;
        EXPECT_EQ(lines[j + 1].substr(0, 15), "  APPLIED LOADS");
        EXPECT_EQ(lines[j + 3].substr(0, 15), "  UNBALANCE    ");
        c.applied = six_at(lines[j + 1], 15);
        c.reactions = six_at(lines[j + 2], 15);
        c.unbalance = six_at(lines[j + 3], 15);
        // The heading starts with two empty lines.
        if (ours)
            for (std::size_t k = i - 2; k <= j + 3; ++k) (*ours)[k] = true;
        i = j + 3;
    }
    return out;
}

// Printed with five significant digits; round-off of the solution is far below.
void expect_printed(double got, double want) {
    EXPECT_NEAR(got, want, 5e-5 * std::fabs(want) + 1e-9);
}

std::string example(const std::string& name) { return read_file(std::string(ELSA_SOURCE_DIR) + "/examples/" + name); }

struct Expected {
    int lc, node;
    Six r;
};

void check_table(const std::map<int, CaseReactions>& t, const std::vector<Expected>& want) {
    for (const Expected& e : want) {
        SCOPED_TRACE("load case " + std::to_string(e.lc) + ", node " + std::to_string(e.node));
        ASSERT_TRUE(t.count(e.lc));
        ASSERT_TRUE(t.at(e.lc).nodes.count(e.node));
        const Six& got = t.at(e.lc).nodes.at(e.node);
        for (std::size_t k = 0; k < 6; ++k) expect_printed(got[k], e.r[k]);
    }
}

// Three-bar truss of examples/: pin at node 1 (0,0), roller in Y at node 2
// (8,0), apex node 3 at (4,3); every node held in Z and in rotation, so all
// three are listed. Reactions by the equilibrium of the whole truss.
TEST(Reactions, ThreeBarTrussMatchesStatics) {
    TempDir dir;
    const auto r = run_elsa(dir, example("three_bar_truss.dat"), "--reactions");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto t = reaction_tables(r.report);
    ASSERT_EQ(t.size(), 4u);
    for (const auto& [lc, c] : t) EXPECT_EQ(c.nodes.size(), 3u) << "load case " << lc;
    check_table(t, {
                       // 10 down at the apex: half to each support
                       {1, 1, {0, 5, 0, 0, 0, 0}},
                       {1, 2, {0, 5, 0, 0, 0, 0}},
                       {1, 3, {0, 0, 0, 0, 0, 0}},
                       // 6 along X at height 3: moments about node 1 give 8 R2y = 18
                       {2, 1, {-6, -2.25, 0, 0, 0, 0}},
                       {2, 2, {0, 2.25, 0, 0, 0, 0}},
                       // free thermal expansion: no reaction
                       {3, 1, {0, 0, 0, 0, 0, 0}},
                       {3, 2, {0, 0, 0, 0, 0, 0}},
                       // self-weight 2000 x 0.001 x (8 + 5 + 5) = 36, half to each
                       // support, most of it put there directly as element loads
                       {4, 1, {0, 18, 0, 0, 0, 0}},
                       {4, 2, {0, 18, 0, 0, 0, 0}},
                   });
    // Applied loads about the origin: case 2 is 6 along X at y = 3.
    expect_printed(t.at(2).applied[0], 6.0);
    expect_printed(t.at(2).applied[5], -18.0);
    expect_printed(t.at(4).applied[1], -36.0);
    expect_printed(t.at(4).applied[5], -36.0 * 4);
}

// Portal frame in the X-Y plane, columns 4 high, beam 6 long with a node at
// midspan; pinned at node 1 (0,0), on a roller in Y at node 5 (6,0): a
// determinate frame. The K node 6 lies in the plane, so nothing leaves it.
// Case 4 puts a load on the held Y of node 1: it goes straight into the support.
const char* const kPortal = R"(DETERMINATE PORTAL FRAME: PIN AT NODE 1, ROLLER AT NODE 5
    6    1    4    0    0    0    0    0    0
    1    1    1    1    1    1    0        0.        0.        0.
    2    0    0    1    1    1    0        0.        4.        0.
    3    0    0    1    1    1    0        3.        4.        0.
    4    0    0    1    1    1    0        6.        4.        0.
    5    0    1    1    1    1    0        6.        0.        0.
    6    1    1    1    1    1    1        3.       10.        0.
    2    4    1    0    1
    1     2.0E8      0.25      7.85      78.5
    1  1.000E-2  0.000E+0  0.000E+0  2.000E-5  1.000E-5  4.000E-5



    1    1    2    6    1    1    0    0    0    0     0     0       0
    2    2    3    6    1    1    0    0    0    0     0     0       0
    3    3    4    6    1    1    0    0    0    0     0     0       0
    4    4    5    6    1    1    0    0    0    0     0     0       0
    1    4        0.        5.
    2    1       10.
    3    2        0.      -12.
    4    3        0.        0.        0.        0.        0.        9.





)";

TEST(Reactions, DeterminatePortalFrameMatchesStatics) {
    // In one block, and in three (NEQBIN = 4): the displacements come back block by block.
    for (const char* neqbin : {"    0", "    4"}) {
        SCOPED_TRACE(std::string("NEQBIN ") + neqbin);
        std::string deck = kPortal;
        deck.replace(deck.find('\n') + 36, 5, neqbin);
        TempDir dir;
        const auto r = run_elsa(dir, deck, "--reactions");
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        EXPECT_NE(r.report.find(std::string("NUMBER OF BLOCKS               =") + (neqbin[4] == '4' ? "    3" : "    1")),
                  std::string::npos);
        const auto t = reaction_tables(r.report);
        ASSERT_EQ(t.size(), 4u);
        const double z = 0.0;
        check_table(t, {
                           // 10 along X at the top of the left column: 6 R5y = 4 x 10
                           {1, 1, {-10, -40.0 / 6, z, z, z, z}},
                           {1, 5, {z, 40.0 / 6, z, z, z, z}},
                           {1, 3, {z, z, z, z, z, z}},
                           // 12 down at midspan
                           {2, 1, {z, 6, z, z, z, z}},
                           {2, 5, {z, 6, z, z, z, z}},
                           // moment 9 at the top of the right column: 6 R5y + 9 = 0
                           {3, 1, {z, 1.5, z, z, z, z}},
                           {3, 5, {z, -1.5, z, z, z, z}},
                           // 5 along Y on the pinned node itself
                           {4, 1, {z, -5, z, z, z, z}},
                           {4, 5, {z, z, z, z, z, z}},
                       });
        expect_printed(t.at(4).applied[1], 5.0);
    }
}

// A plate strip 2 long and 1 wide of two shell quadrilaterals, clamped along
// x = 0 (nodes 1 and 2), pulled down by 1 at each tip node (x = 2). By
// statics and the symmetry about y = 1/2 each clamped node carries 1 up and
// the moment -2 about Y; the moments about X are equal and opposite.
const char* const kStrip = R"(CLAMPED PLATE STRIP 2 X 1 WITH A TIP LINE LOAD
    6    1    1    0    0    0    0    0    0
    1    1    1    1    1    1    1        0.        0.        0.
    2    1    1    1    1    1    1        0.        1.        0.
    3    0    0    0    0    0    1        1.        0.        0.
    4    0    0    0    0    0    1        1.        1.        0.
    5    0    0    0    0    0    1        2.        0.        0.
    6    0    0    0    0    0    1        2.        1.        0.
    6    2    1
         1        0.        0.        0.        0.        0.        0.
    12000.     3600.        0.    12000.        0.     4200.





    1    1    3    4    2    0    1    0       0.1        0.
    2    3    5    6    4    0    1    0       0.1        0.
    5    1        0.        0.       -1.
    6    1        0.        0.       -1.


)";

TEST(Reactions, ClampedPlateStripMatchesStatics) {
    TempDir dir;
    const auto r = run_elsa(dir, kStrip, "--reactions");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto t = reaction_tables(r.report);
    ASSERT_EQ(t.size(), 1u);
    const CaseReactions& c = t.at(1);
    ASSERT_EQ(c.nodes.size(), 6u);  // the free nodes hold their rotation about the normal
    for (int n : {1, 2}) {
        const Six& v = c.nodes.at(n);
        EXPECT_NEAR(v[0], 0.0, 1e-9);
        EXPECT_NEAR(v[1], 0.0, 1e-9);
        expect_printed(v[2], 1.0);
        expect_printed(v[4], -2.0);
        EXPECT_NEAR(v[5], 0.0, 1e-9);
    }
    expect_printed(c.nodes.at(1)[3], -c.nodes.at(2)[3]);
    // The plate has no stiffness about its normal: nothing is held there.
    for (int n = 3; n <= 6; ++n)
        for (double v : c.nodes.at(n)) EXPECT_NEAR(v, 0.0, 1e-9) << "node " << n;
    expect_printed(c.applied[2], -2.0);
    expect_printed(c.applied[3], -1.0);  // the load at y = 1
    expect_printed(c.applied[4], 4.0);   // both loads at x = 2
}

// A cantilever whose end node 1 is tied in all six directions to the fixed
// master node 2 one half below it: the support is the master. A load on the
// tied node has no equation of its own and reaches no element; it shows as
// taken by that node.
const char* const kLinked = R"(CANTILEVER TIED TO A FIXED MASTER NODE BY A RIGID LINK
    4    1    2    0    0    0    0    0    0
    1    2    2    2    2    2    2        0.       0.5        0.
    2    1    1    1    1    1    1        0.        0.        0.
    3    0    0    0    0    0    0        2.       0.5        0.
    4    1    1    1    1    1    1        0.       10.        0.
    2    1    1    0    1
    1     2.0E8      0.25      7.85      78.5
    1  1.000E-2  0.000E+0  0.000E+0  2.000E-5  1.000E-5  4.000E-5



    1    1    3    4    1    1    0    0    0    0     0     0       0
    1    2        3.
    3    1        0.      -10.



)";

TEST(Reactions, RigidLinkCarriesTheForceToTheMaster) {
    TempDir dir;
    const auto r = run_elsa(dir, kLinked, "--reactions");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto t = reaction_tables(r.report);
    ASSERT_EQ(t.size(), 2u);
    check_table(t, {
                       // 10 down at x = 2: 10 up and the moment 20 at the master
                       {1, 2, {0, 10, 0, 0, 0, 20}},
                       {1, 1, {0, 0, 0, 0, 0, 0}},
                       {2, 1, {-3, 0, 0, 0, 0, 0}},
                       {2, 2, {0, 0, 0, 0, 0, 0}},
                   });
    EXPECT_FALSE(t.at(1).nodes.count(3));  // free in every direction
}

// A bar 4 long (EA = 400, so 100 per unit length of stretch) from the fixed
// node 1 to node 2, whose end is pulled 0.02 along X through a stiff
// boundary spring (multiplier 1 in case 1, 0.5 in case 2): the spring is
// the support that pulls with 100 x 0.02 = 2, node 1 holds back as much.
TEST(Reactions, BoundarySpringIsASupport) {
    TempDir dir;
    const auto r = run_elsa(dir, example("boundary_springs.dat"), "--reactions");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto t = reaction_tables(r.report);
    check_table(t, {
                       {1, 1, {-2, 0, 0, 0, 0, 0}},
                       {1, 2, {2, 0, 0, 0, 0, 0}},
                       {2, 1, {-1, 0, 0, 0, 0, 0}},
                       {2, 2, {1, 0, 0, 0, 0, 0}},
                   });
    // The spring's element load imposes a displacement; it is no applied load.
    for (double v : t.at(1).applied) EXPECT_EQ(v, 0.0);
}

// Time logs differ from run to run.
std::vector<std::string> without_times(const std::vector<std::string>& lines) {
    static const std::regex time(R"((=|\.)\s*-?[0-9]+\.[0-9]{3}\s*$)");
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!std::regex_search(l, time)) out.push_back(l);
    return out;
}

// Every example with a static problem: the reactions balance the applied
// loads about the origin within round-off, and the report without the
// reaction sections is the report of a run without the option. In an
// axisymmetric model the radial forces are carried by the hoop stresses, so
// only the axial force (Z) balances there.
TEST(Reactions, BalanceTheAppliedLoadsOnEveryStaticExample) {
    int decks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ELSA_SOURCE_DIR) + "/examples")) {
        const std::string name = entry.path().filename().string();
        const std::string deck = read_file(entry.path());
        const auto deck_lines = lines_of(deck);
        if (deck_lines.size() < 2 || std::stoi(deck_lines[1].substr(20, 5)) != 0) continue;  // NDYN
        SCOPED_TRACE(name);
        ++decks;
        TempDir with, without;
        const auto r = run_elsa(with, deck, "--reactions");
        const auto plain = run_elsa(without, deck);
        ASSERT_EQ(r.status, 0) << r.console;
        std::vector<bool> ours;
        const auto t = reaction_tables(r.report, &ours);
        ASSERT_EQ(static_cast<int>(t.size()), std::stoi(deck_lines[1].substr(10, 5)));  // NLCASE
        const bool axisymmetric = name == "thick_cylinder.dat";
        // The size of the forces of the deck: a load case of temperatures
        // alone has no applied load, and its reactions are round-off of the
        // member forces.
        double scale = 1e-9;
        for (const auto& [lc, c] : t) {
            for (std::size_t k = 0; k < 6; ++k) scale = std::max({scale, std::fabs(c.applied[k]), std::fabs(c.reactions[k])});
            for (const auto& [node, v] : c.nodes)
                for (double x : v) scale = std::max(scale, std::fabs(x));
        }
        for (const auto& [lc, c] : t) {
            for (std::size_t k = 0; k < 6; ++k) {
                if (axisymmetric && k != 2) continue;
                EXPECT_LE(std::fabs(c.unbalance[k]), 1e-6 * scale) << "load case " << lc << ", component " << k;
                EXPECT_NEAR(c.applied[k], -c.reactions[k], 1e-5 * scale) << "load case " << lc << ", component " << k;
            }
        }
        const auto lines = lines_of(r.report);
        std::vector<std::string> rest;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!ours[i]) rest.push_back(lines[i]);
        EXPECT_EQ(without_times(rest), without_times(lines_of(plain.report)));
        EXPECT_EQ(plain.report.find("S U P P O R T"), std::string::npos);
    }
    EXPECT_GE(decks, 9);
}

// The console ends a static problem with the largest translation of each
// load case: the three-bar truss under 10 at the apex sags 10.5 x 10 / EA
// there (EA = 2.0E5, virtual work), and 50 degrees of heating (alpha
// 1.2E-5) move the roller 8 x 50 x 1.2E-5 along X.
TEST(ConsoleSummary, StaticLargestTranslationOfEachLoadCase) {
    TempDir dir;
    const auto r = run_elsa(dir, example("three_bar_truss.dat"));
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("LOAD CASE    1:  LARGEST TRANSLATION  -5.2500E-04 AT NODE      3 IN Y"),
              std::string::npos)
        << r.console;
    EXPECT_NE(r.console.find("LOAD CASE    3:  LARGEST TRANSLATION   4.8000E-03 AT NODE      2 IN X"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(r.report.find("LARGEST TRANSLATION"), std::string::npos);
}

}  // namespace

// Pipe group, formation and stress phases in memory: tangent generation and
// the data-check records, the station printout and the TAPE10 records of the
// stress phase, the intermediate printout options.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Material 1 with two points (70: E 3.0E7, alpha 6.5E-6; 670: E 2.4E7,
// alpha 7.5E-6, nu 0.3 at both), section 1 (OD 10, wall 0.5, weight 2).
// Load cases: case A heat-up.
const std::string kTables =
    "    1    2STEEL\n"
    "       70.     3.0E7       0.3    6.5E-6\n"
    "      670.     2.4E7       0.3    7.5E-6\n"
    "    1       10.       0.5                  2.\n"
    "\n\n\n"
    "        1.\n"
    "\n";

bool has_line(const std::string& text, const std::string& line) {
    for (std::string s : lines_of(text)) {
        s.erase(s.find_last_not_of(' ') + 1);
        if (s == line) return true;
    }
    return false;
}

// Cards for elements 1, 4 and 7 on a straight run of nodes 10 apart along X:
// 2, 3 come from card 1 (increment 1), 5, 6 from card 4 (increment 2 in
// node numbers: nodes 6-7 and 8-9). In a data check every element leaves
// its card values, then its length, axes and material on unit 8.
TEST(Pipe, GenerationAndDataCheckRecords) {
    ElementModel model;
    model.nodes({{0, 0, 0, 370}, {10, 0, 0, 370}, {20, 0, 0, 370}, {30, 0, 0, 370}, {40, 0, 0, 370},
                 {50, 0, 0, 370}, {60, 0, 0, 370}, {70, 0, 0, 370}, {80, 0, 0, 370}, {90, 0, 0, 370}});
    model.number_all_dofs();
    Job& job = model.job;
    job.ctl.modex = 1;
    model.deck(kTables +
               "   1     1    2    1    1       70.      100.                                  1\n"
               "   4     4    5    1    1       70.      100.                                  2\n"
               "   7     9   10    1    1       70.      100.\n");
    model.group({12, 7, 1, 2, 1});
    const std::string& rep = model.report();
    EXPECT_TRUE(has_line(rep, "       1  TANGENT     1     2       1        1      70.00      100.00      0.0000      "
                              "0.0000      0.0000     1          II"))
        << rep;
    EXPECT_TRUE(has_line(rep, "       3  TANGENT     3     4       1        1      70.00      100.00      0.0000      "
                              "0.0000      0.0000     0"))
        << rep;
    EXPECT_TRUE(has_line(rep, "       6  TANGENT     8     9       1        1      70.00      100.00      0.0000      "
                              "0.0000      0.0000     0"))
        << rep;

    io::ScratchUnit& u8 = job.unit(io::kUnitModel);
    u8.rewind();
    std::array<double, 8> mats{};
    std::array<double, 7> sec{};
    std::array<double, 20> fac{};
    u8.read({std::span<double>(mats)});
    u8.read({std::span<double>(sec)});
    u8.read({std::span<double>(fac)});
    EXPECT_EQ(mats[4], 670.0);
    EXPECT_EQ(mats[5], 2.4e7);
    // Mass from the weight by 386.4; area pi 4.75; inertia pi 214.9375 / 4.
    EXPECT_NEAR(sec[4], 2.0 / 386.4, 1e-15);
    EXPECT_NEAR(sec[5], kPi * 4.75, 1e-12);
    EXPECT_NEAR(sec[6], kPi * 214.9375 / 4, 1e-10);
    EXPECT_EQ(fac[3], 1.0);  // case A, thermal row
    const int nodes[7][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {6, 7}, {8, 9}, {9, 10}};
    for (int e = 1; e <= 7; ++e) {
        SCOPED_TRACE("element " + std::to_string(e));
        int n = 0, type = 0, i = 0, j = 0, mat = 0, s = 0;
        double tref = 0, p = 0;
        u8.read({n, type, i, j, mat, s, tref, p});
        EXPECT_EQ(n, e);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(i, nodes[e - 1][0]);
        EXPECT_EQ(j, nodes[e - 1][1]);
        EXPECT_EQ(p, 100.0);
        std::array<double, 13> g{};
        u8.read({std::span<double>(g)});
        EXPECT_NEAR(g[0], 10.0 * (j - i), 1e-12);           // length
        EXPECT_EQ(g[1], 1.0);                               // x along X
        EXPECT_EQ(g[5], 1.0);                               // y along Y
        EXPECT_NEAR(g[10], 2.7e7, 1e-6);                    // E at 370, halfway
        EXPECT_NEAR(g[12], 7.0e-6, 1e-18);                  // alpha at 370
    }
}

// Stress phase of a cantilever of length 100 along X (node 1 clamped) heated
// by 100 over its stress-free temperature: case 1 pulls node 2 by 0.001 with
// no element load (tension E A u / L = 4476.770 at both ends); case 2 lets it
// expand freely (u = alpha dT L = 0.065 with case A) and reads no force.
TEST(Pipe, StressPhasePrintsStationsAndTape10Records) {
    ElementModel model;
    model.nodes({{0, 0, 0, 170}, {100, 0, 0, 170}});
    model.number_all_dofs();
    Job& job = model.job;
    model.deck("    1    1STEEL\n"
               "       70.     3.0E7       0.3    6.5E-6\n"
               "    1       10.       0.5\n"
               "\n\n\n        1.\n\n"
               "   1     1    2    1    1       70.\n");
    model.group({12, 1, 1, 1, 1});

    const int nlcase = 2;
    const int neqn = job.eq.neqn;
    const std::int64_t lelm = job.model.lfree;
    const std::int64_t lu = lelm + 4 * nlcase;
    job.work.clear(lelm, 4 * nlcase + neqn * nlcase);
    double* elmult = job.work.real(lelm);
    elmult[4] = 1.0;  // case 2: element load case A
    double* u = job.work.real(lu);
    u[6] = 0.001;
    u[neqn + 6] = 6.5e-6 * 100 * 100;
    job.stress.elmult = elmult;
    job.stress.u = u;
    job.stress.lcas1 = 1;
    job.stress.lcas2 = nlcase;
    job.ctl.n10sv = 1;
    job.unit(io::kUnitStress).rewind();
    job.unit(io::kUnitStress).skip();
    job.unit(io::kUnitTape10).rewind();
    job.report.clear_captured();
    elgrup_stress(job, 12);

    const std::string& rep = model.report();
    EXPECT_TRUE(has_line(rep, "       1  TANGENT      1    END-I     4476.770        0.000        0.000         0.00"
                              "         0.00         0.00"))
        << rep;
    EXPECT_TRUE(has_line(rep, "                            END-J     4476.770        0.000        0.000         0.00"
                              "         0.00         0.00"))
        << rep;
    io::ScratchUnit& u10 = job.unit(io::kUnitTape10);
    u10.rewind();
    int nstr = 0;
    u10.read({nstr});
    EXPECT_EQ(nstr, 12);
    const double want[2] = {3.0e7 * kPi * 4.75 / 100 * 0.001, 0.0};
    for (int l = 1; l <= 2; ++l) {
        int e = 0, lc = 0;
        std::array<double, 12> s{};
        u10.read({e, lc, std::span<double>(s)});
        EXPECT_EQ(e, 1);
        EXPECT_EQ(lc, l);
        EXPECT_NEAR(s[0], want[l - 1], 1e-7);
        EXPECT_NEAR(s[6], want[l - 1], 1e-7);
    }
    EXPECT_EQ(u10.next_length(), -1);
}

// The options of KGROUP(9) to KGROUP(11) print a bend's intermediate
// matrices and its properties (KAPPA = 1.65 t R / r^2 ... = 2.481875).
TEST(Pipe, PrintOptionsShowBendMatricesAndProperties) {
    ElementModel model;
    model.nodes({{0, 0, 0, 70}, {30, 30, 0, 70}});
    model.number_all_dofs();
    model.deck(kTables +
               "   1B    1    2    1    1       70.\n"
               "       30.   C         0.       30.        0.\n");
    model.group({12, 1, 1, 2, 1, 0, 0, 0, 1, 1, 1});
    const std::string& rep = model.report();
    for (const char* line : {" NODE FLEXIBILITY MATRIX", " NODE STIFFNESS MATRIX", " KAPPA   =   0.2482E+01",
                             " THETA   =   0.1571E+01", " DIRECTION COSINES", " FIXED END FORCES",
                             " STRESS-DISPLACEMENT TRANSFORMATION",
                             "     1.00000000     0.00000000     0.00000000"})
        EXPECT_TRUE(has_line(rep, line)) << line << "\n" << rep;
}

}  // namespace
}  // namespace elsa::elem_test

// Eight-node solid group: the element records of generated elements that
// reuse matrices (IN < 0 and IN = 0) with their own face loads, weights,
// masses and thermal stresses; load set references given negative; the
// stress record with its stress point codes; the stress phase printout and
// its unit 10 records; the data-check records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

// A column of unit cubes: node n at level (n-1)/4, corner (n-1)%4 of the
// square (0,0), (1,0), (1,1), (0,1) in (x, z); temperature 10 everywhere.
NodePoint position(int n) {
    const int lvl = (n - 1) / 4, c = (n - 1) % 4;
    return {(c == 1 || c == 2) ? 1.0 : 0.0, static_cast<double>(lvl), c >= 2 ? 1.0 : 0.0, 10.0};
}

void column(ElementModel& model, int levels) {
    const auto p = position;
    if (levels == 4)
        model.nodes({p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9), p(10), p(11), p(12), p(13), p(14), p(15),
                     p(16)});
    else
        model.nodes({p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8)});
}

// Element nodes of the brick between levels k-1 and k: r along Y, s along Z,
// t along X (faces: 1 top, 3 at z = 1, 5 at x = 1).
constexpr int kBase[8] = {5, 8, 4, 1, 6, 7, 3, 2};

// Materials: 1: E 1000, nu 0.25, weight 8, alpha 1E-3; 2: E 2000, weight 16,
// alpha 2E-3. Set 1: water of weight 10 up to y = 3 on face 5 (x = 1); set 2:
// pressure 1 on face 1 (the top). GRAV 2; factors: pressure A 1, B 2;
// gravity -Y in C; thermal D.
const char* const kGroup =
    "    1     1000.      0.25        8.     0.001\n"
    "    2     2000.      0.25       16.     0.002\n"
    "    1    2     10.00      3.00    5\n"
    "    2    1      1.00      0.00    1\n"
    "      2.00\n"
    "      1.00      2.00\n"
    "                                    1.00\n"
    "\n"
    "                         -1.00\n"
    "\n";

// Element 1 from a card with IN = -2, KG 4, sets A = 1 (kept by generated
// elements) and B = -2 (its own only), stress points (0, 5); element 2
// generated and reusing element 1's matrices; element 3 from a card with
// IN = 0 (reuse again), material 2, set A = 1, TREF 5 and stress point 1
// alone, which it cannot have: its stresses come at the points of the
// matrices it reuses, the centroid and face 5.
const char* const kCards =
    "    1    5    8    4    1    6    7    3    2   -2    1    4 1-2 0 005      0.00\n"
    "    3   13   16   12    9   14   15   11   10    0    2    0 1 0 0 010      5.00\n";

TEST(Solid8Group, ReusedMatricesKeepTheirOwnLoadsWeightsMassesAndThermalStress) {
    ElementModel model;
    column(model, 4);
    model.deck(std::string(kGroup) + kCards);
    model.group({5, 3, 2, 2});
    const auto lines = lines_of(model.report());

    io::ScratchUnit& u2 = model.job.unit(2);
    u2.rewind();
    io::ScratchUnit& u1 = model.job.unit(1);
    u1.rewind();
    u1.skip();  // the group control record
    std::vector<double> k1;
    // Hydrostatic shares of a unit square face with the surface c above its
    // bottom edge: bottom nodes 10 (c/2 - 1/6) / 2, top nodes 10 (c/2 - 1/3) / 2.
    // Restrained thermal stress E alpha dT / (1 - 2 nu): 20, 20 and, with
    // material 2 and TREF 5, 40. Weight rho V / 8: 1, 1 and 2; masses that / GRAV.
    const double sig0[3] = {20, 20, 40};
    const double w8[3] = {1, 1, 2};
    for (int e = 1; e <= 3; ++e) {
        SCOPED_TRACE("element " + std::to_string(e));
        const Unit2Record r = read_unit2(u2);
        ASSERT_EQ(r.ndofe, 24);
        if (e == 1) k1 = r.k;
        EXPECT_EQ(r.k, k1);  // the stiffness is reused unchanged
        const double c = 3.0 - (e - 1);
        for (int k = 0; k < 8; ++k) {
            const int n = kBase[k] + 4 * (e - 1);
            const NodePoint p = position(n);
            EXPECT_EQ(r.leq[static_cast<std::size_t>(3 * k)], 3 * n - 2);
            const bool top = p.y > e - 0.5;
            const double load[4][3] = {
                {p.x > 0.5 ? -5.0 * (c / 2 - (top ? 1.0 / 3 : 1.0 / 6)) : 0.0, 0.0, 0.0},
                {0.0, e == 1 && top ? -0.5 : 0.0, 0.0},
                {0.0, -w8[e - 1], 0.0},
                {(p.x > 0.5 ? 0.25 : -0.25) * sig0[e - 1], (top ? 0.25 : -0.25) * sig0[e - 1],
                 (p.z > 0.5 ? 0.25 : -0.25) * sig0[e - 1]},
            };
            for (int lc = 0; lc < 4; ++lc)
                for (int d = 0; d < 3; ++d)
                    EXPECT_NEAR(r.load[static_cast<std::size_t>(24 * lc + 3 * k + d)], load[lc][d], 1e-12)
                        << "node " << n << ", case " << "ABCD"[lc] << ", direction " << d + 1;
            for (int d = 0; d < 3; ++d) EXPECT_NEAR(r.mass[static_cast<std::size_t>(3 * k + d)], w8[e - 1] / 2, 1e-14);
        }
        // Stress record: two points, STRLD of case D -SIG0 on the normal rows
        // at both (the face frame of an isotropic stress is the same), and
        // the two stress point codes after it.
        const StressRecord s = read_stress(u1);
        ASSERT_EQ(s.nstr, 12);
        for (int i = 0; i < 12; ++i) {
            const double want = i % 6 < 3 ? -sig0[e - 1] : 0.0;
            EXPECT_NEAR(s.strld[static_cast<std::size_t>(36 + i)], want, 1e-12) << "STRLD D row " << i + 1;
            EXPECT_EQ(s.strld[static_cast<std::size_t>(i)], 0.0);
        }
        u1.backspace();
        std::vector<int> leq(24);
        std::vector<double> mat(12 * 24), ld(12 * 4);
        int ndofe = 0, nstr = 0, isp1 = -1, isp2 = -1;
        u1.read({ndofe, nstr, std::span<int>(leq), std::span<double>(mat), std::span<double>(ld), isp1, isp2});
        EXPECT_EQ(isp1, 0);
        EXPECT_EQ(isp2, 5);
    }
    // Element lines: the card's elements tagged, the generated one not, with
    // the load sets as used (B only on element 1) and IN as abs(IN).
    const std::string want[3] = {
        "     1     5    8    4    1    6    7    3    2        2           1        *       1    2    0    0      0.0"
        "       0  5      24",
        "     2     9   12    8    5   10   11    7    6        2           1                1    0    0    0      0.0"
        "       0  5      24",
        "     3    13   16   12    9   14   15   11   10        0           2        *       1    0    0    0      5.0"
        "       1  0      24"};
    for (const std::string& w : want) EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w << "\n" << model.report();
}

// One unit cube strained along X, u = 1E-3 x (E 1000, nu 0.25: sxx 1.2,
// syy = szz 0.4), stress points at the centroid and on face 1 (x' = Y, y' = Z,
// z' = X). Printed lines and the unit 10 records of N10SV = 1.
TEST(Solid8Group, StressPhasePrintsBothPointsAndWritesUnit10) {
    ElementModel model;
    column(model, 2);
    Job& job = model.job;
    model.deck("    1     1000.      0.25       80.\n\n\n\n\n\n\n"
               "    1    2    6    5    1    3    7    8    4    2    1    0 0 0 0 001      0.00\n");
    // r along X, s along Y, t along Z.
    model.group({5, 1, 1, 0});
    // GRAV 0 stands for 1E10: masses 80 x 1 / 8 / 1E10.
    job.unit(2).rewind();
    const Unit2Record r = read_unit2(job.unit(2));
    for (double m : r.mass) EXPECT_DOUBLE_EQ(m, 1e-9);
    const int nlcase = 1;
    std::vector<double> elmult(4 * nlcase, 0.0), u(static_cast<std::size_t>(job.eq.neqn) * nlcase, 0.0);
    for (int n = 1; n <= 8; ++n) u[static_cast<std::size_t>(3 * (n - 1))] = 1e-3 * position(n).x;
    job.stress.elmult = elmult.data();
    job.stress.u = u.data();
    job.stress.lcas1 = 1;
    job.stress.lcas2 = 1;
    job.ctl.n10sv = 1;
    job.unit(1).rewind();
    job.unit(1).skip();
    job.unit(10).rewind();
    job.report.clear_captured();
    elgrup_stress(job, 5);

    // Heading, two empty lines, the centroid line, the face line (whose
    // zero shears may print as round-off).
    const auto lines = lines_of(model.report());
    ASSERT_EQ(lines.size(), 7u) << model.report();
    EXPECT_EQ(lines[0], " .....8-NODE SOLID ELEMENT STRESSES ");
    EXPECT_EQ(lines[2], " ELEMENT  LOAD NO.  FACE      SIG-XX      SIG-YY      SIG-ZZ      SIG-XY      SIG-YZ      "
                        "SIG-ZX      SIG-MAX     SIG-MIN    S2/ANGLE");
    EXPECT_EQ(lines[5], "     1        1       0      1.20E+00    4.00E-01    4.00E-01    0.00E+00    0.00E+00    "
                        "0.00E+00    1.20E+00    4.00E-01    4.00E-01");
    EXPECT_EQ(lines[6].substr(0, 25), std::string(15, ' ') + "       1  ");
    const double face[9] = {0.4, 0.4, 1.2, 0, 0, 0, 0.4, 0.4, 0};
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(std::stod(lines[6].substr(25 + 12 * k, 12)), face[k], 1e-15);
    io::ScratchUnit& u10 = job.unit(10);
    u10.rewind();
    int nstr = 0, e = 0, l = 0, code = -1;
    std::array<double, 9> v{};
    u10.read({nstr});
    EXPECT_EQ(nstr, 12);
    u10.read({e, l, code, std::span<double>(v)});
    EXPECT_EQ(e, 1);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(code, 0);
    expect_values(v, {1.2, 0.4, 0.4, 0, 0, 0, 1.2, 0.4, 0.4}, 1e-4, "centroid");
    u10.read({code, std::span<double>(v)});
    EXPECT_EQ(code, 1);
    expect_values(v, {0.4, 0.4, 1.2, 0, 0, 0, 0.4, 0.4, 0.0}, 1e-12, "face 1");
    EXPECT_EQ(u10.next_length(), -1);
}

// Material constants that leave no elasticity matrix stop the group.
TEST(Solid8Group, MaterialWithoutElasticityStops) {
    const struct {
        const char* card;
    } cases[] = {{"    1     1000.       0.5\n"}, {"    1        0.      0.25\n"}, {"    1     1000.      -1.0\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        ElementModel model;
        column(model, 2);
        model.deck(c.card);
        try {
            model.group({5, 1, 1, 0});
            ADD_FAILURE() << "no stop";
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.status, kExitDeck);
        }
        EXPECT_NE(model.report().find(" *** ERROR.  8-NODE SOLID MATERIAL 1: E MUST BE POSITIVE AND NU BETWEEN -1 AND "
                                      "0.5 (BOTH EXCLUDED)"),
                  std::string::npos)
            << model.report();
    }
}

// Data check: no matrices, the short record on unit 1 and the records of
// materials, load sets, factors and elements on unit 8.
TEST(Solid8Group, DataCheckRecords) {
    ElementModel model;
    column(model, 4);
    model.job.ctl.modex = 1;
    model.deck(std::string(kGroup) + kCards);
    model.group({5, 3, 2, 2});
    io::ScratchUnit& u8 = model.job.unit(8);
    u8.rewind();
    std::array<double, 8> mats{};
    u8.read({std::span<double>(mats)});
    EXPECT_EQ(mats, (std::array<double, 8>{1000, 0.25, 8, 0.001, 2000, 0.25, 16, 0.002}));
    int kt1 = 0, f1 = 0, kt2 = 0, f2 = 0;
    double pr1 = 0, y1 = 0, pr2 = 0, y2 = 0;
    u8.read({kt1, pr1, y1, f1, kt2, pr2, y2, f2});
    EXPECT_EQ(kt1, 2);
    EXPECT_EQ(pr1, 10.0);
    EXPECT_EQ(y1, 3.0);
    EXPECT_EQ(f1, 5);
    EXPECT_EQ(f2, 1);
    double grav = 0;
    std::array<double, 20> f{};
    u8.read({grav, std::span<double>(f)});
    EXPECT_EQ(grav, 2.0);
    EXPECT_EQ(f[1], 2.0);    // PFAC(B)
    EXPECT_EQ(f[15], 0.0);   // GYF(D)
    EXPECT_EQ(f[14], -1.0);  // GYF(C)
    for (int e = 1; e <= 3; ++e) {
        int n = 0, in = 0, mat = 0, isp1 = 0, isp2 = 0;
        std::array<int, 8> nd{};
        std::array<int, 4> ls{};
        double tref = 0;
        u8.read({n, std::span<int>(nd), in, mat, std::span<int>(ls), tref, isp1, isp2});
        EXPECT_EQ(n, e);
        EXPECT_EQ(nd[0], 5 + 4 * (e - 1));
        EXPECT_EQ(in, e == 3 ? 0 : 2);
        EXPECT_EQ(mat, e == 3 ? 2 : 1);
        EXPECT_EQ(ls, (std::array<int, 4>{1, e == 1 ? 2 : 0, 0, 0}));
        EXPECT_EQ(tref, e == 3 ? 5.0 : 0.0);
        EXPECT_EQ(isp1, e == 3 ? 1 : 0);
        EXPECT_EQ(isp2, e == 3 ? 0 : 5);
    }
    io::ScratchUnit& u1 = model.job.unit(1);
    u1.rewind();
    u1.skip();
    const StressRecord s = read_check_record(u1);
    EXPECT_EQ(s.ndofe, 24);
    EXPECT_EQ(s.nstr, 12);
    EXPECT_EQ(model.job.unit(2).data_end(), 0);
}

}  // namespace
}  // namespace elsa::elem_test

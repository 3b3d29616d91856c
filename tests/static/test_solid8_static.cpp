// Eight-node solid decks end to end through the real binary: nodal
// displacements and printed stresses against closed-form elasticity.
// A cantilever in pure bending (the example deck; exact with the
// incompatible modes), uniform pressure on the faces of a cube in two node
// orders (a positive pressure pushes on every face), a hydrostatic face load,
// a column under self-weight and free thermal expansion with generated
// elements that reuse the first element's matrices, the data check, and the
// element's stop messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "run/job.h"
#include "support.h"

namespace {

using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

using Nine = std::array<double, 9>;  // six stresses and three principal values

// Printed stresses of the first solid group of a problem:
// (element, load case, stress point 0 or 1) -> (face code, nine values).
std::map<std::tuple<int, int, int>, std::pair<int, Nine>> solid_stresses(const std::string& report, int problem = 1) {
    std::map<std::tuple<int, int, int>, std::pair<int, Nine>> t;
    const auto lines = lines_of(report);
    int seen = 0;
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        if (lines[i].find("N O D E   D I S P L A C E M E N T S") != std::string::npos) ++seen;
        if (seen == problem && lines[i] == " .....8-NODE SOLID ELEMENT STRESSES ") break;
    }
    int elem = 0, lc = 0;
    for (++i; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("S T A T I C") != std::string::npos) break;
        if (s.size() != 133 || s.find_first_not_of(" 0123456789") < 25) continue;
        Nine v{};
        for (std::size_t k = 0; k < 9; ++k) v[k] = std::stod(s.substr(25 + 12 * k, 12));
        const int face = std::stoi(s.substr(15, 8));
        if (s.compare(0, 15, std::string(15, ' ')) != 0) {
            elem = std::stoi(s.substr(0, 6));
            lc = std::stoi(s.substr(6, 9));
            t[{elem, lc, 0}] = {face, v};
        } else {
            t[{elem, lc, 1}] = {face, v};
        }
    }
    return t;
}

bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

using elsa::test::card;

// Nodal point card with the three translations coded and rotations fixed.
std::string node(int n, int cx, int cy, int cz, double x, double y, double z, double t = 0.0) {
    return card(" %4d %4d%5d%5d%5d%5d%5d%10.4f%10.4f%10.4f%5d%10.4f", n, cx, cy, cz, 1, 1, 1, x, y, z, 0, t);
}

// Element card: number, eight nodes, IN, MAT, KG, load sets A..D, stress points, TREF.
std::string brick(int n, const std::array<int, 8>& nd, int in, int kg = 0, const std::array<int, 4>& ls = {},
                  int isp1 = 0, int isp2 = 0, double tref = 0.0) {
    return card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%2d%2d%2d%2d%1d%1d%10.2f", n, nd[0], nd[1], nd[2], nd[3], nd[4],
                nd[5], nd[6], nd[7], in, 1, kg, ls[0], ls[1], ls[2], ls[3], isp1, isp2, tref);
}

std::string control(int nnode, int nlcase, int modex = 0) {
    return card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", nnode, 1, nlcase, 0, 0, modex, 0, 0, 0);
}

// The load factor cards: GRAV, then PFAC, TFAC, GXF, GYF, GZF of cases A..D.
std::string factors(double grav, const std::array<std::array<double, 4>, 5>& f) {
    std::string s = card("%10.2f", grav);
    for (const auto& row : f) s += card("%10.2f%10.2f%10.2f%10.2f", row[0], row[1], row[2], row[3]);
    return s;
}

// Displacements print with five significant digits (E14.5: a mantissa
// 0.1xxxx to 0.9xxxx, so up to 5E-5 relative), stresses with three (E12.2).
void expect_near5(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 5.1e-5 * std::fabs(want) + 1e-12) << what;
}
// The centroid principal values use the rounded constants 1.414214 and
// 2.0944: a zero principal value comes out near 1E-5 of the stress level.
void expect_stress(const Nine& got, const Nine& want, double floor, const std::string& what) {
    double level = 0.0;
    for (std::size_t k = 0; k < 6; ++k) level = std::max(level, std::fabs(want[k]));
    for (std::size_t k = 0; k < 9; ++k)
        if (!std::isnan(want[k])) {
            EXPECT_NEAR(got[k], want[k], 5.1e-3 * std::fabs(want[k]) + floor + (k >= 6 ? 1e-5 * level : 0.0))
                << what << ", value " << k + 1;
        }
}

// ---------------------------------------------------------------- pure bending

// The example: a 4 x 1 x 1 cantilever along X in four bricks of lengths 1,
// 1.5, 0.5 and 1 (two of them generated), E = 24000, nu = 0.3, clamped
// against X and Y at x = 0 and held in Z at node 1 only, so that the
// anticlastic bending is free. The tip forces -+1 at y = +-0.5 are the
// consistent nodal forces of sxx = -E k y with k = 1E-3, a moment E I k = 2.
// Exact field: u = -k x y, v = k (x^2 + nu (y^2 - z^2)) / 2 (= k x^2 / 2 at the
// nodes of a square section), w = k nu (y z - 0.25) (zero at node 1); the tip
// deflection k L^2 / 2 = M L^2 / (2 E I) = 0.008 of beam theory. Stresses: 0
// at the centroids; on the top face (code 3: x' = Z, y' = X, z' = Y) the
// fibre stress -E k h / 2 = -12 as Y'Y', principal values 0 and -12.
TEST(Solid8Static, ExampleCantileverBendsExactlyAsBeamTheory) {
    TempDir dir;
    const auto r = run_elsa(dir, read_file(std::string(ELSA_SOURCE_DIR) + "/examples/brick_cantilever.dat"));
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const double k = 1e-3, nu = 0.3;
    const double xs[5] = {0, 1, 2.5, 3, 4};
    const double ys[4] = {-0.5, 0.5, 0.5, -0.5}, zs[4] = {-0.5, -0.5, 0.5, 0.5};
    for (int st = 0; st < 5; ++st)
        for (int c = 0; c < 4; ++c) {
            const int n = 4 * st + c + 1;
            const double x = xs[st], y = ys[c], z = zs[c];
            const auto& got = d.at({n, 1}).v;
            const std::string what = "node " + std::to_string(n);
            expect_near5(got[0], -k * x * y, what + " X");
            expect_near5(got[1], 0.5 * k * x * x, what + " Y");
            EXPECT_NEAR(got[2], k * nu * (y * z - 0.25), 1e-12) << what << " Z";
        }
    const auto s = solid_stresses(r.report);
    ASSERT_EQ(s.size(), 8u) << r.report;
    for (int e = 1; e <= 4; ++e) {
        SCOPED_TRACE("element " + std::to_string(e));
        EXPECT_EQ(s.at({e, 1, 0}).first, 0);
        expect_stress(s.at({e, 1, 0}).second, {}, 1e-12, "centroid");
        EXPECT_EQ(s.at({e, 1, 1}).first, 3);
        expect_stress(s.at({e, 1, 1}).second, {0, -12, 0, 0, 0, 0, 0, -12, 0}, 1e-12, "top face");
    }
    // The element table: a card's element carries the tag, a generated one not.
    EXPECT_TRUE(has_line(r.report, "     1     5    6    2    1    8    7    3    4        2           1        *"
                                   "       0    0    0    0      0.0       0  3      15"))
        << r.report;
    EXPECT_TRUE(has_line(r.report, "     2     9   10    6    5   12   11    7    8        2           1         "
                                   "       0    0    0    0      0.0       0  3      24"));
}

// ---------------------------------------------------------------- pressure

// A cube of side 2 on rollers on its three faces through the origin, E 1000,
// nu 0.25, with the pressures 3, 5, 7 on its faces x = 2, y = 2, z = 2 in load
// cases 1, 2, 3 (sets referenced by element load cases A, B, C). Uniaxial
// compression: s = -p along the loaded axis, a shortening 2p/E there and a
// widening 2 nu p / E across. Problem 1 numbers the nodes so that these are
// faces 1, 3, 5 (r, s, t along X, Y, Z); problem 2 runs r and s against X and
// Y, so that they are faces 2, 4, 5. Both must give the same compression.
TEST(Solid8Static, PressurePushesIntoTheElementOnEveryFace) {
    std::string deck;
    const std::array<int, 8> orders[2] = {{2, 4, 3, 1, 6, 8, 7, 5}, {3, 1, 2, 4, 7, 5, 6, 8}};
    const int faces[2][3] = {{1, 3, 5}, {2, 4, 5}};
    for (int pb = 0; pb < 2; ++pb) {
        deck += "CUBE UNDER FACE PRESSURE, NODE ORDER " + std::to_string(pb + 1) + "\n" + control(8, 3);
        for (int n = 1; n <= 8; ++n) {
            const int i = (n - 1) & 1, j = ((n - 1) >> 1) & 1, kk = ((n - 1) >> 2) & 1;
            deck += node(n, i == 0, j == 0, kk == 0, 2.0 * i, 2.0 * j, 2.0 * kk);
        }
        deck += card("%5d%5d%5d%5d", 5, 1, 1, 3);
        deck += card("%5d%10.1f%10.2f%10.1f%10.1f", 1, 1000.0, 0.25, 0.0, 0.0);
        for (int s = 0; s < 3; ++s) deck += card("%5d%5d%10.2f%10.2f%5d", s + 1, 1, 3.0 + 2 * s, 0.0, faces[pb][s]);
        deck += factors(0.0, {{{1, 1, 1, 0}, {}, {}, {}, {}}});
        deck += brick(1, orders[pb], 2, 0, {1, 2, 3, 0}, 0, pb == 0 ? 1 : 0);
        deck += "\n";                                                       // no nodal loads
        deck += card("%10.1f", 1.0) + card("%20.1f", 1.0) + card("%30.1f", 1.0);  // case 1: A, 2: B, 3: C
    }
    deck += control(0, 0);
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const double e = 1000.0, nu = 0.25;
    for (int pb = 1; pb <= 2; ++pb) {
        SCOPED_TRACE("problem " + std::to_string(pb));
        const auto d = displacements(r.report, pb);
        const auto s = solid_stresses(r.report, pb);
        for (int lc = 1; lc <= 3; ++lc) {
            SCOPED_TRACE("load case " + std::to_string(lc));
            const double p = 3.0 + 2 * (lc - 1);
            // Node 8 is the corner (2, 2, 2).
            for (int a = 0; a < 3; ++a)
                expect_near5(d.at({8, lc}).v[a], a == lc - 1 ? -2 * p / e : 2 * nu * p / e, "corner");
            Nine want{};
            want[static_cast<std::size_t>(lc - 1)] = -p;
            want[7] = -p;  // smallest principal value; largest and middle 0
            expect_stress(s.at({1, lc, 0}).second, want, 1e-12, "centroid");
            if (pb == 1) {
                // Face 1 point: x' = Y, y' = Z, z' = X. The angle is left out
                // where round-off in a zero shear decides it (no in-face
                // stress, or the larger value along y': +-90).
                const double any = std::nan("");
                const Nine face[3] = {{0, 0, -3, 0, 0, 0, 0, 0, any},
                                      {-5, 0, 0, 0, 0, 0, 0, -5, any},
                                      {0, -7, 0, 0, 0, 0, 0, -7, 0}};
                expect_stress(s.at({1, lc, 1}).second, face[lc - 1], 1e-12, "face 1");
            }
        }
    }
}

// ---------------------------------------------------------------- hydrostatic

// A 4 x 2 x 1 block, x = 0 face on rollers, held in Y at the origin and in Z
// at two nodes, with a fluid of weight 10 against its face x = 4 (face 1) up
// to the top y = 2: sxx = -10 (2 - y) through the block, an exact field of
// the enriched element (an axial force and a bending moment). Centroid
// -10; bottom face (code 4: x' = Z, y' = X) -20. Load case 2: the free
// surface below the block, no load.
TEST(Solid8Static, HydrostaticFaceLoad) {
    std::string deck = "BLOCK WITH WATER ON ONE FACE\n" + control(8, 2);
    for (int n = 1; n <= 8; ++n) {
        const int i = (n - 1) & 1, j = ((n - 1) >> 1) & 1, kk = ((n - 1) >> 2) & 1;
        deck += node(n, i == 0, n == 1, i == 0 && kk == 0, 4.0 * i, 2.0 * j, 1.0 * kk);
    }
    deck += card("%5d%5d%5d%5d", 5, 1, 1, 2);
    deck += card("%5d%10.1f%10.2f%10.1f%10.1f", 1, 30000.0, 0.2, 0.0, 0.0);
    deck += card("%5d%5d%10.2f%10.2f%5d", 1, 2, 10.0, 2.0, 1) + card("%5d%5d%10.2f%10.2f%5d", 2, 2, 10.0, -0.5, 1);
    deck += factors(0.0, {{{1, 1, 0, 0}, {}, {}, {}, {}}});
    deck += brick(1, {2, 4, 3, 1, 6, 8, 7, 5}, 2, 0, {1, 2, 0, 0}, 0, 4);
    deck += "\n" + card("%10.1f", 1.0) + card("%20.1f", 1.0);
    deck += control(0, 0);
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto s = solid_stresses(r.report);
    expect_stress(s.at({1, 1, 0}).second, {-10, 0, 0, 0, 0, 0, 0, -10, 0}, 1e-11, "centroid");
    EXPECT_EQ(s.at({1, 1, 1}).first, 4);
    expect_stress(s.at({1, 1, 1}).second, {0, -20, 0, 0, 0, 0, 0, -20, 0}, 1e-11, "bottom face");
    expect_stress(s.at({1, 2, 0}).second, {}, 1e-12, "dry");
    // The block shortens by the mean stress: the face x = 4 moves by -10 * 4 / E at mid-height.
    const auto d = displacements(r.report);
    EXPECT_NEAR(0.5 * (d.at({2, 1}).v[0] + d.at({4, 1}).v[0]), -10.0 * 4 / 30000.0, 3e-8);  // five digits printed
}

// ---------------------------------------------------------------- self-weight, temperature

// A 1 x 3 x 1 column of three unit bricks standing on rollers at y = 0
// (E 1000, nu 0, weight density 2), the first brick with IN = -2, the other
// two generated from it and reusing its matrices. Case 1, gravity along -Y
// (GYF(A) = -1): v = -(g/E)(H y - y^2/2) at the nodes, exact for this bar
// problem; centroid syy = -g (H - y_c). Case 2, a uniform rise of 50 above
// TREF (TFAC(B) = 1, ALPHA 1E-5): free expansion 5E-4 per unit length and no
// stress anywhere.
TEST(Solid8Static, SelfWeightAndFreeThermalExpansionWithReusedMatrices) {
    std::string deck = "COLUMN UNDER SELF-WEIGHT AND HEAT\n" + control(16, 2);
    for (int n = 1; n <= 16; ++n) {
        const int lvl = (n - 1) / 4, c = (n - 1) % 4;
        const double x = (c == 1 || c == 2) ? 1.0 : 0.0, z = c >= 2 ? 1.0 : 0.0;
        const bool base = lvl == 0;
        deck += node(n, base && c == 0, base, base && c <= 1, x, lvl, z, 50.0);
    }
    deck += card("%5d%5d%5d%5d", 5, 3, 1, 0);
    deck += card("%5d%10.1f%10.2f%10.1f%10.6f", 1, 1000.0, 0.0, 2.0, 1e-5);
    deck += factors(9.81, {{{}, {0, 1, 0, 0}, {}, {-1, 0, 0, 0}, {}}});
    // r along Y, s along Z, t along X: nodes 1-4 of the brick on the level above.
    deck += brick(1, {5, 8, 4, 1, 6, 7, 3, 2}, -2, 4);
    deck += brick(3, {13, 16, 12, 9, 14, 15, 11, 10}, -2, 4);
    deck += "\n" + card("%10.1f", 1.0) + card("%20.1f", 1.0);
    deck += control(0, 0);
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const double g = 2.0, e = 1000.0, h = 3.0, a = 5e-4;
    for (int n = 1; n <= 16; ++n) {
        const int lvl = (n - 1) / 4, c = (n - 1) % 4;
        const double y = lvl, x = (c == 1 || c == 2) ? 1.0 : 0.0, z = c >= 2 ? 1.0 : 0.0;
        const std::string what = "node " + std::to_string(n);
        expect_near5(d.at({n, 1}).v[1], -(g / e) * (h * y - 0.5 * y * y), what + " weight Y");
        EXPECT_NEAR(d.at({n, 1}).v[0], 0.0, 1e-15) << what;
        expect_near5(d.at({n, 2}).v[0], a * x, what + " heat X");
        expect_near5(d.at({n, 2}).v[1], a * y, what + " heat Y");
        expect_near5(d.at({n, 2}).v[2], a * z, what + " heat Z");
    }
    const auto s = solid_stresses(r.report);
    for (int el = 1; el <= 3; ++el) {
        SCOPED_TRACE("element " + std::to_string(el));
        const double syy = -g * (h - (el - 0.5));
        expect_stress(s.at({el, 1, 0}).second, {0, syy, 0, 0, 0, 0, 0, syy, 0}, 1e-12, "weight");
        expect_stress(s.at({el, 2, 0}).second, {}, 1e-12, "heat");
    }
}

// ---------------------------------------------------------------- distorted mesh

// A 2 x 2 x 2 patch over [0, 2]^3 with every node above the fixed base moved
// by up to 0.15 (warped faces, no parallel faces), E 1000, nu 0.3, weight 3,
// ALPHA 1E-3, temperatures 10 z. Case 1: pressure 5 on the top faces (face 5
// of the upper elements); case 2: gravity along -X; case 3: the temperature.
// Expected values from an independent calculation of the same formulation
// (full strain matrices, condensation by a linear solve, assembly and solution
// of the 54 free equations).
TEST(Solid8Static, DistortedPatchMatchesAnIndependentCalculation) {
    const double xyz[27][3] = {
        {0, 0, 0},          {1, 0, 0},         {2, 0, 0},         {0, 1, 0},          {1, 1, 0},
        {2, 1, 0},          {0, 2, 0},         {1, 2, 0},         {2, 2, 0},          {-0.1, 0.04, 1.0},
        {1.0, -0.08, 0.94}, {2.1, 0.0, 1.03},  {0.05, 1.04, 1.06}, {0.9, 0.92, 1.0},  {2.0, 1.0, 0.94},
        {-0.05, 2.04, 0.97}, {1.05, 1.92, 1.06}, {1.9, 2.0, 1.0},  {-0.1, -0.04, 2.06}, {1.0, 0.04, 2.0},
        {2.1, -0.08, 1.94}, {0.05, 0.96, 1.97}, {0.9, 1.04, 2.06}, {2.0, 0.92, 2.0},  {-0.05, 1.96, 2.03},
        {1.05, 2.04, 1.97}, {1.9, 1.92, 2.06}};
    std::string deck = "DISTORTED PATCH OF EIGHT BRICKS\n" + control(27, 3);
    for (int n = 1; n <= 27; ++n) {
        const auto& p = xyz[n - 1];
        deck += node(n, n <= 9, n <= 9, n <= 9, p[0], p[1], p[2], 10.0 * p[2]);
    }
    deck += card("%5d%5d%5d%5d", 5, 8, 1, 1);
    deck += card("%5d%10.1f%10.2f%10.1f%10.6f", 1, 1000.0, 0.3, 3.0, 1e-3);
    deck += card("%5d%5d%10.2f%10.2f%5d", 1, 1, 5.0, 0.0, 5);
    deck += factors(0.0, {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {}, {}}});
    int e = 0;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const auto id = [](int a, int b, int c) { return 1 + a + 3 * b + 9 * c; };
                deck += brick(++e,
                              {id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k), id(i + 1, j, k + 1),
                               id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1), id(i, j, k + 1)},
                              2, 0, {k == 1 ? 1 : 0, 0, 0, 0}, 0, 5);
            }
    deck += "\n" + card("%10.1f", 1.0) + card("%20.1f", 1.0) + card("%30.1f", 1.0) + control(0, 0);
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const struct {
        int node, lc;
        std::array<double, 3> u;
    } disp[] = {
        {14, 1, {-0.0002263564726237856, -4.5158803992982565e-05, -0.004102842983578014}},
        {14, 2, {-0.01631554042486534, -7.505038037899948e-05, -0.0007005729331934079}},
        {14, 3, {-0.0004907410443279286, -0.00044282794625101956, 0.00963016666925125}},
        {23, 1, {-0.0003402975015070312, 0.00031994678156048445, -0.009989722852939576}},
        {23, 2, {-0.03362749612145583, -0.0003549060886524312, -0.0012678807372912713}},
        {23, 3, {-0.001046538932935725, 0.0010686482757989947, 0.025382803823838708}},
        {27, 1, {0.0013438765797928064, 0.0016176928585558685, -0.009496140548298832}},
        {27, 2, {-0.03282539897031067, -0.0008682750747969722, 0.011933162504057933}},
        {27, 3, {0.016911977322685217, 0.018630091553263506, 0.0175822061297596}},
    };
    for (const auto& w : disp)
        for (std::size_t a = 0; a < 3; ++a)
            expect_near5(d.at({w.node, w.lc}).v[a], w.u[a],
                         "node " + std::to_string(w.node) + " case " + std::to_string(w.lc) + " dof " +
                             std::to_string(a + 1));
    // Element stresses at the centroid and on face 5; principal values of
    // the centroid (largest, smallest, middle) from the eigenvalues.
    const struct {
        int elem, lc;
        std::array<double, 12> s;
        std::array<double, 3> principal;
    } str[] = {
        {1, 1, {-0.9723932424801933, -0.9262758015321235, -5.014547957177275, -0.029609405671538247, -0.2264452545283938,
                -0.23791592231051728, 0.19836734279090518, 0.2376489943326905, -5.028373462042072,
                -0.014693089540845836, -0.5246678660442979, 0.10014354656124358},
         {-0.9083754033760396, -5.041113495840812, -0.9637281019727406}},
        {1, 2, {-1.403445146960787, -1.6462255497993392, -6.197999498985963, 0.11442104654462232, -0.14605889198780608,
                -4.5296813987845255, -0.05498996825696034, -0.7442732761878736, -6.647566087161537,
                0.2126821315256344, -1.031853517461042, -4.127349532195604},
         {1.3342976605395358, -8.926256987264301, -1.6557108690213254}},
        {1, 3, {0.2711170834235457, 0.4417603235288343, 0.22728666480567306, -0.07013143626914742, -0.820025773746938,
                -1.1515031490483851, 7.7906644314346405, 8.063680206974107, 0.4002002858118683,
                0.01779372414761612, -0.7426787930401919, -1.1988018870704082},
         {1.659924614090862, -1.1699972137167192, 0.4502366713839107}},
        {8, 1, {0.07324875300825595, 0.014896446314582645, -5.118387595665901, 0.06847977505874436,
                -0.04696506083933827, -0.0011789504117413196, -0.09087375863444436, -0.19040019511526962,
                -5.091513153698822, 0.13271998823219663, 0.019339735991380502, -0.058842215141916676},
         {0.11864688286906983, -5.118817307740678, -0.03007197147145367}},
        {8, 2, {-0.3395314172464279, -0.466441483630887, 1.2114252545697082, 0.043319240757347055, 0.15668366626922503,
                -1.6002056391089816, 0.7941023821316522, 0.3224675942122519, 1.232307227041233,
                0.16445325136955297, -0.025738841008157487, -1.6294462510858854},
         {2.218649374490256, -1.3584405480516915, -0.4547564727461705}},
        {8, 3, {-1.0823109058098197, -0.6975071786496088, 0.16451776009591867, -0.06326945545604286,
                -0.19480336861891567, -0.08016828706556112, 4.376052828829685, 5.218646345104297,
                -0.20596698095611288, 0.18097393042259682, -1.2543597395996062, 1.4010582482721805},
         {0.20978655835396434, -1.1026150739474905, -0.7224718087699837}},
    };
    const auto s = solid_stresses(r.report);
    const double any = std::nan("");
    for (const auto& w : str) {
        const std::string what = "element " + std::to_string(w.elem) + " case " + std::to_string(w.lc);
        expect_stress(s.at({w.elem, w.lc, 0}).second,
                      {w.s[0], w.s[1], w.s[2], w.s[3], w.s[4], w.s[5], w.principal[0], w.principal[1], w.principal[2]},
                      1e-3, what + " centroid");
        expect_stress(s.at({w.elem, w.lc, 1}).second,
                      {w.s[6], w.s[7], w.s[8], w.s[9], w.s[10], w.s[11], any, any, any}, 1e-3, what + " face 5");
    }
}

// ---------------------------------------------------------------- data check

TEST(Solid8Static, DataCheckPrintsTheElementsWithoutSolving) {
    std::string deck = "DATA CHECK OF A SOLID GROUP\n" + control(8, 1, 1);
    for (int n = 1; n <= 8; ++n) {
        const int i = (n - 1) & 1, j = ((n - 1) >> 1) & 1, kk = ((n - 1) >> 2) & 1;
        deck += node(n, i == 0, j == 0, kk == 0, 1.0 * i, 1.0 * j, 1.0 * kk);
    }
    deck += card("%5d%5d%5d%5d", 5, 1, 1, 0) + card("%5d%10.1f%10.2f", 1, 1000.0, 0.25);
    deck += factors(0.0, {});
    deck += brick(1, {2, 4, 3, 1, 6, 8, 7, 5}, 2, 0, {}, 0, 5, 20.0);
    deck += "\n\n" + control(0, 0);
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    EXPECT_TRUE(has_line(r.report, "     1     2    4    3    1    6    8    7    5        2           1        *"
                                   "       0    0    0    0     20.0       0  5      12"))
        << r.report;
    EXPECT_EQ(r.report.find("8-NODE SOLID ELEMENT STRESSES"), std::string::npos);
}

// ---------------------------------------------------------------- stops

// Each bad deck stops with its message in the report and on the console.
TEST(Solid8Static, BadInputStopsWithAClearMessage) {
    const std::string good = "    1    2    4    3    1    6    8    7    5";
    const struct {
        const char* name;
        int numel;
        std::string sets;   // distributed load cards
        int nldset;
        std::string elements;
        std::string line;
        int status;
    } cases[] = {
        {"node above NNODE", 1, "", 0, "    1    2    4    3    1    6    8    7    9    2    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: NODE 8 = 9 IS OUTSIDE 1 TO 8", 2},
        {"generated node above NNODE", 3, "", 0, good + "    2    1    4\n    3" + good.substr(5) + "    2    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 2 (GENERATED): NODE 5 = 10 IS OUTSIDE 1 TO 8", 2},
        {"element number above NUMEL", 2, "", 0, good + "    2    1\n    3" + good.substr(5) + "    2    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT CARD FOR ELEMENT 3: ELEMENT NUMBER IS ABOVE THE NUMBER OF ELEMENTS = 2",
         2},
        {"inside out: the two node layers swapped", 1, "", 0,
         "    1    6    8    7    5    2    4    3    1    2    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: THE JACOBIAN DETERMINANT IS -1.2500E-01 AT (R, S, T) = (-0.5774, "
         "-0.5774, -0.5774); THE ELEMENT IS INSIDE OUT OR COLLAPSED (NODES 1-4 MUST RUN ANTICLOCKWISE SEEN FROM THE "
         "FACE OF NODES 5-8)",
         2},
        {"face number 7 on a load card", 1, "    1    1      1.00      0.00    7\n", 1, good + "    2    1\n",
         " *** ERROR.  8-NODE SOLID DISTRIBUTED LOAD SET 1: FACE 7 IS OUTSIDE 1 TO 6", 2},
        {"load set reference above NLDSET", 1, "    1    1      1.00      0.00    1\n", 1,
         good + "    2    1      0 2\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: LOAD SET 2 OF ELEMENT LOAD CASE B IS OUTSIDE 0 TO 1", 2},
        {"integration order 5", 1, "", 0, good + "    5    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: INTEGRATION ORDER 5 IS OUTSIDE 0 TO 4 (0 REUSES THE MATRICES FORMED "
         "LAST)",
         2},
        // One point leaves the nine incompatible modes without stiffness: the
        // condensation would divide by zero and every result be NaN.
        {"integration order 1", 1, "", 0, good + "    1    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: INTEGRATION ORDER 1 LEAVES THE ELEMENT WITHOUT STIFFNESS IN ITS "
         "INCOMPATIBLE AND HOURGLASS MODES; USE 2 TO 4 (0 REUSES THE MATRICES FORMED LAST)",
         2},
        {"integration order -1 (matrices for this element only)", 1, "", 0, good + "   -1    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: INTEGRATION ORDER 1 LEAVES THE ELEMENT WITHOUT STIFFNESS IN ITS "
         "INCOMPATIBLE AND HOURGLASS MODES; USE 2 TO 4 (0 REUSES THE MATRICES FORMED LAST)",
         2},
        {"integration order 0 with nothing to reuse", 1, "", 0, good + "    0    1\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: INTEGRATION ORDER 0 REUSES THE MATRICES OF AN EARLIER ELEMENT, BUT "
         "NONE HAS BEEN FORMED IN THIS GROUP",
         2},
        {"stress point code 8", 1, "", 0, good + "    2    1             08\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: STRESS POINT CODE 8 IS OUTSIDE 0 TO 6 (0 THE CENTROID, 1 TO 6 A FACE "
         "CENTRE)",
         2},
        {"material number 2 of 1", 1, "", 0, good + "    2    2\n",
         " *** ERROR.  8-NODE SOLID ELEMENT 1: MATERIAL 2 IS OUTSIDE 1 TO 1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string deck = "BAD SOLID DECK\n" + control(8, 1);
        for (int n = 1; n <= 8; ++n) {
            const int i = (n - 1) & 1, j = ((n - 1) >> 1) & 1, kk = ((n - 1) >> 2) & 1;
            deck += node(n, 1, 1, 1, 1.0 * i, 1.0 * j, 1.0 * kk);
        }
        deck += card("%5d%5d%5d%5d", 5, c.numel, 1, c.nldset) + card("%5d%10.1f%10.2f", 1, 1000.0, 0.25);
        deck += c.sets + factors(0.0, {}) + c.elements + "\n\n" + control(0, 0);
        TempDir dir;
        const auto r = run_elsa(dir, deck);
        EXPECT_EQ(r.status, c.status) << r.console;
        EXPECT_TRUE(has_line(r.report, c.line)) << r.report;
        EXPECT_NE(r.console.find(c.line.substr(1)), std::string::npos) << r.console;
    }
}

// Element cards out of order stop the run with the element card message.
TEST(Solid8Static, ElementCardOutOfOrderStops) {
    std::string deck = "SOLID CARDS OUT OF ORDER\n" + control(12, 1);
    for (int n = 1; n <= 12; ++n) {
        const int i = (n - 1) & 1, j = ((n - 1) >> 1) & 1, kk = (n - 1) >> 2;
        deck += node(n, 1, 1, 1, 1.0 * i, 1.0 * j, 1.0 * kk);
    }
    deck += card("%5d%5d%5d%5d", 5, 2, 1, 0) + card("%5d%10.1f%10.2f", 1, 1000.0, 0.25) + factors(0.0, {});
    deck += "    1    2    4    3    1    6    8    7    5    2    1\n";
    deck += "    1    6    8    7    5   10   12   11    9    2    1\n";
    deck += "\n\n" + control(0, 0);
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    EXPECT_EQ(r.status, elsa::kExitStopped) << r.console;
    EXPECT_TRUE(has_line(r.report, " ELEMENT CARD ERROR, ELEMENT NUMBER=     1")) << r.report;
}

}  // namespace

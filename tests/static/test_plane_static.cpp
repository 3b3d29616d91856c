// Static analysis of two-dimensional element decks end to end through the real
// binary: a cantilever in pure bending (beam theory exactly with the
// incompatible modes, the stiffer bilinear answer without them, plane strain
// against plane stress), a thick cylinder under internal pressure against the
// closed-form solution, the constant-stress patch test on a distorted mesh and
// on parallelograms, a membrane strip in the X-Z plane, an orthotropic sheet
// turned by its material angle, a restrained heated strip with
// temperature-dependent properties, and the example deck.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support.h"

namespace {

using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

using elsa::test::card;

// Nodal point card: codes X Y Z (rotations always fixed), coordinates, temperature.
std::string node(int n, int cx, int cy, int cz, double x, double y, double z, double t = 0.0) {
    return card(" %4d %4d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f%5d%10.3f", n, cx, cy, cz, 1, 1, 1, x, y, z, 0, t);
}
std::string control(int nnode, int nlcase, int n10sv = 0) {
    return card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", nnode, 1, nlcase, 0, 0, 0, 0, 0, n10sv);
}
std::string group(int type, int numel, int ianal, int ibmode) {
    return card("%5d%5d%5d%5d%5d%5d", type, numel, 1, 1, ianal, ibmode);
}
// One isotropic material at one temperature.
std::string material(double e, double nu, double alpha = 0.0, double wden = 0.0, double mden = 0.0) {
    return card("%5d%5d%10.4f%10.4f%10.4f", 1, 1, wden, mden, 0.0) +
           card("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.4f", 0.0, e, e, e, nu, nu, nu, e / (2 * (1 + nu))) +
           card("%10.3E%10.3E%10.3E", alpha, alpha, alpha);
}
// Four multiplier cards (TFAC, PFAC, GXF, GYF, GZF), case A given, B to D blank.
std::string multipliers(double tfac, double pfac) { return card("%10.3f%10.3f", tfac, pfac) + "\n\n\n"; }
std::string element(int n, int i, int j, int k, int l, double pres, int isopt, int kg, double thick,
                    double tref = 0.0) {
    return card("%5d%5d%5d%5d%5d%5d%10.3f%10.3f%5d%5d%10.4f", n, i, j, k, l, 1, tref, pres, isopt, kg, thick);
}
std::string load(int n, int lc, double fx, double fy, double fz) {
    return card("%5d%5d%10.4f%10.4f%10.4f", n, lc, fx, fy, fz);
}

// Stress table: (element, load case, location) -> S11 S22 S33 S12 S-MAX S-MIN ANGLE.
using Stress = std::array<double, 7>;
std::map<std::tuple<int, int, std::string>, Stress> plane_stresses(const std::string& report) {
    std::map<std::tuple<int, int, std::string>, Stress> t;
    int element = 0;
    for (const std::string& s : lines_of(report)) {
        if (s.rfind(" ELEMENT (", 0) == 0) element = std::stoi(s.substr(10, 5));
        if (element == 0 || s.size() != 111) continue;
        const std::string loc = s.substr(8, 3);
        if (loc != "CEN" && loc != "L-I" && loc != "J-K" && loc != "I-J" && loc != "K-L") continue;
        Stress v{};
        for (std::size_t k = 0; k < 6; ++k) v[k] = std::stod(s.substr(11 + 15 * k, 15));
        v[6] = std::stod(s.substr(101, 10));
        t[{element, std::stoi(s.substr(0, 6)), loc}] = v;
    }
    return t;
}

// Five significant digits as E14.5 and E15.5 print them.
void expect_printed(double got, double want, double floor, const std::string& what) {
    EXPECT_NEAR(got, want, 5.1e-5 * std::fabs(want) + floor) << what;
}

// ------------------------------------------------------------------ cantilever

// A cantilever 10 long and 2 deep in the Y-Z plane, five by two rectangular
// elements, clamped axially at Y = 0 with the mid-depth node held in Z. The
// end Y = 10 carries the traction S = 30 z (top in tension) as consistent
// nodal forces +-10 at the top and bottom nodes: a moment M = 20 on I = 2/3.
// Exact plane stress field: u_y = k y z / E, u_z = -k (y^2 + nu z^2) / (2E),
// k = 30; plane strain has E / (1 - nu^2) and nu / (1 - nu) in their place.
std::string cantilever_deck(int ianal, int ibmode, double thick) {
    std::string d = "CANTILEVER IN PURE BENDING\n" + control(18, 1);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) d += node(3 * i + j + 1, 1, i == 0, i == 0 && j == 1, 0, 2.0 * i, j - 1.0);
    d += group(4, 10, ianal, ibmode) + material(1000.0, 0.3) + multipliers(0, 0);
    d += element(1, 1, 4, 5, 2, 0, 20, 0, thick) + element(5, 13, 16, 17, 14, 0, 20, 3, thick);
    d += element(6, 2, 5, 6, 3, 0, 20, 0, thick) + element(10, 14, 17, 18, 15, 0, 20, 3, thick);
    d += load(16, 1, 0, -10, 0) + load(18, 1, 0, 10, 0) + "\n" + card("%10.1f", 1.0);
    return d + card("%5d", 0);
}

TEST(PlaneStatic, CantileverInPureBending) {
    const double e = 1000.0, nu = 0.3, k = 30.0;
    struct Case {
        const char* name;
        int ianal, ibmode;
        double thick;
        double uz_mid, uz_edge, uy_top;  // tip: node 17 Z, nodes 16/18 Z, node 18 Y
    };
    const double es = e / (1 - nu * nu), ns = nu / (1 - nu);
    const Case cases[] = {
        {"plane stress, modes", 2, 0, 1.0, -k * 100 / (2 * e), -k * (100 + nu) / (2 * e), k * 10 / e},
        {"plane strain, modes", 1, 0, 0.5, -k * 100 / (2 * es), -k * (100 + ns) / (2 * es), k * 10 / es},
        // Bilinear elements without the modes, from an independent calculation
        // of the same mesh (2 x 2 Gauss points, dense elimination).
        {"plane stress, no modes", 2, 1, 1.0, -1.064327, -1.067520, 0.2128655},
        {"plane strain, no modes", 1, 1, 0.5, -0.9706667, -0.9748267, 0.1941333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, cantilever_deck(c.ianal, c.ibmode, c.thick));
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto d = displacements(r.report);
        expect_printed(d.at({17, 1}).v[2], c.uz_mid, 1e-9, "tip mid-depth Z");
        expect_printed(d.at({16, 1}).v[2], c.uz_edge, 1e-9, "tip bottom Z");
        expect_printed(d.at({18, 1}).v[2], c.uz_edge, 1e-9, "tip top Z");
        expect_printed(d.at({18, 1}).v[1], c.uy_top, 1e-9, "tip top Y");
        expect_printed(d.at({16, 1}).v[1], -c.uy_top, 1e-9, "tip bottom Y");
        if (c.ianal == 1) {
            // Plane strain elements are a unit slice whatever the card says.
            EXPECT_NE(r.report.find("         0.000  0.000E+00       20     1      1.0000\n"), std::string::npos);
        }
        if (c.ibmode != 0) {
            EXPECT_NE(r.report.find(" INCOMPATIBLE MODES SUPPRESSED"), std::string::npos);
            continue;
        }
        // Bending stress k z at the centroids (z = -0.5 below, +0.5 above)
        // and along the bottom and top faces (z = -1, +1); plane strain adds
        // S33 = nu (S11 + S22).
        const auto s = plane_stresses(r.report);
        ASSERT_EQ(s.size(), 50u);
        for (int el = 1; el <= 10; ++el) {
            const double sc = el <= 5 ? -15.0 : 15.0;
            const std::string what = "element " + std::to_string(el);
            const Stress& cen = s.at({el, 1, "CEN"});
            expect_printed(cen[0], sc, 1e-9, what + " CEN S11");
            expect_printed(cen[1], 0.0, 1e-9, what + " CEN S22");
            expect_printed(cen[2], c.ianal == 1 ? nu * sc : 0.0, 1e-9, what + " CEN S33");
            expect_printed(cen[3], 0.0, 1e-9, what + " CEN S12");
            // The face I-J is the lower face: along it (S22) the bending stress,
            // normal to it nothing.
            const Stress& ij = s.at({el, 1, "I-J"});
            expect_printed(ij[1], el <= 5 ? -30.0 : 0.0, 1e-9, what + " I-J S22");
            expect_printed(ij[0], 0.0, 1e-9, what + " I-J S11");
        }
    }
}

// A data check of the same deck reads and prints the group but forms no
// matrices and prints no stresses.
TEST(PlaneStatic, DataCheckPrintsTheGroupOnly) {
    std::string d = cantilever_deck(2, 0, 1.0);
    d.replace(d.find('\n') + 1 + 25, 5, "    1");  // MODEX on the control card
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    EXPECT_NE(r.report.find("     SOLUTION MODE (MODEX)    =    1"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("      10    14    17    18    15     1         0.000  0.000E+00       20     3      1.0000"),
              std::string::npos);
    EXPECT_EQ(r.report.find("T W O - D I M E N S I O N A L"), std::string::npos);
}

// ------------------------------------------------------------- thick cylinder

// A cylinder of radii 1 and 2 under internal pressure 100, held at both ends
// (every node fixed in Z): twenty axisymmetric elements 0.05 by 0.05 through
// the wall, the pressure on face I-J of the innermost element. Closed form
// (plane strain, E 1000, nu 0.3): A = p a2 / (b2 - a2) = 100/3, B = A b2,
//   u = (1 + nu) / E ((1 - 2 nu) A r + B / r), S_r = A - B / r2,
//   S_hoop = A + B / r2, S_z = 2 nu A = 20.
TEST(PlaneStatic, ThickCylinderUnderInternalPressure) {
    const int ne = 20;
    const double e = 1000.0, nu = 0.3, a = 100.0 / 3.0, b = 4 * a;
    for (int ibmode : {0, 1}) {
        SCOPED_TRACE(ibmode == 0 ? "with modes" : "without modes");
        std::string d = "THICK CYLINDER UNDER INTERNAL PRESSURE\n" + control(2 * (ne + 1), 1);
        int n = 0;
        for (int i = 0; i <= ne; ++i)
            for (double z : {0.05, 0.0}) d += node(++n, 1, 0, 1, 0, 1.0 + 0.05 * i, z);
        d += group(4, ne, 0, ibmode) + material(e, nu) + card("%10.1f%10.1f", 0.0, 1.0) + "\n\n\n";
        d += element(1, 1, 2, 4, 3, 100.0, 20, 0, 0.0) + element(ne, 2 * ne - 1, 2 * ne, 2 * ne + 2, 2 * ne + 1, 0, 20, 2, 0);
        d += "\n" + card("%10.1f", 1.0) + card("%5d", 0);
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        for (int i : {0, 10, 20}) {
            const double rad = 1.0 + 0.05 * i;
            const double want = (1 + nu) / e * ((1 - 2 * nu) * a * rad + b / rad);
            EXPECT_NEAR(u.at({2 * i + 1, 1}).v[1], want, 1e-3 * want) << "r = " << rad;
            EXPECT_NEAR(u.at({2 * i + 2, 1}).v[1], want, 1e-3 * want) << "r = " << rad;
        }
        const auto s = plane_stresses(r.report);
        for (int el : {1, 10, 20}) {
            const double rad = 1.0 + 0.05 * (el - 0.5);
            const Stress& cen = s.at({el, 1, "CEN"});
            EXPECT_NEAR(cen[0], a - b / (rad * rad), 0.3) << "S_r of element " << el;
            EXPECT_NEAR(cen[1], 2 * nu * a, 0.1) << "S_z of element " << el;
            EXPECT_NEAR(cen[2], a + b / (rad * rad), 0.3) << "S_hoop of element " << el;
            EXPECT_NEAR(cen[3], 0.0, 1e-6) << "S_rz of element " << el;
        }
    }
}

// ----------------------------------------------------------------- patch test

// Four elements on a 3 x 3 grid of nodes (columns y0..y2, rows z0..z2); the
// grid is either distorted (its inner node moved off the grid lines) or
// sheared into parallelograms (y + 0.5 z). Uniaxial stress 10 along Y is
// applied as the nodal forces of the traction on the left and right edges
// (10 t dz / 2 at each end of a segment), with node 1 held in Y and Z and
// node 3 in Z. Plane stress E 1000, nu 0.25, t 0.5. Exact: u_y = 0.01 y,
// u_z = -0.0025 z, S11 = 10 at every centroid.
TEST(PlaneStatic, ConstantStressPatchTest) {
    const double ys[3] = {0.0, 0.8, 2.0}, zs[3] = {0.0, 1.2, 2.0};
    struct Case {
        const char* name;
        double shear;     // y += shear z
        bool move_inner;  // inner node off the grid lines
        int ibmode;
    };
    const Case cases[] = {{"distorted, modes suppressed", 0.0, true, 1}, {"parallelograms, modes", 0.5, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<double, 10> y{}, z{};
        std::string d = "PATCH TEST\n" + control(9, 1);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const int n = 3 * j + i + 1;
                z[static_cast<std::size_t>(n)] = zs[j];
                y[static_cast<std::size_t>(n)] = ys[i] + c.shear * zs[j];
                if (n == 5 && c.move_inner) {
                    y[5] = 1.15;
                    z[5] = 0.85;
                }
                d += node(n, 1, n == 1, n == 1 || n == 3, 0, y[static_cast<std::size_t>(n)], z[static_cast<std::size_t>(n)]);
            }
        d += group(4, 4, 2, c.ibmode) + material(1000.0, 0.25) + multipliers(0, 0);
        d += element(1, 1, 2, 5, 4, 0, 20, 0, 0.5) + element(2, 2, 3, 6, 5, 0, 20, 0, 0.5) +
             element(3, 4, 5, 8, 7, 0, 20, 0, 0.5) + element(4, 5, 6, 9, 8, 0, 20, 0, 0.5);
        const double f0 = 10 * 0.5 * 1.2 / 2, f2 = 10 * 0.5 * 0.8 / 2;
        d += load(1, 1, 0, -f0, 0) + load(3, 1, 0, f0, 0) + load(4, 1, 0, -f0 - f2, 0) + load(6, 1, 0, f0 + f2, 0) +
             load(7, 1, 0, -f2, 0) + load(9, 1, 0, f2, 0) + "\n" + card("%10.1f", 1.0) + card("%5d", 0);
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        for (int n = 1; n <= 9; ++n) {
            expect_printed(u.at({n, 1}).v[1], 0.01 * y[static_cast<std::size_t>(n)], 1e-12, "Y of node " + std::to_string(n));
            expect_printed(u.at({n, 1}).v[2], -0.0025 * z[static_cast<std::size_t>(n)], 1e-12, "Z of node " + std::to_string(n));
        }
        const auto s = plane_stresses(r.report);
        for (int el = 1; el <= 4; ++el) {
            const Stress& cen = s.at({el, 1, "CEN"});
            expect_printed(cen[0], 10.0, 1e-9, "S11 of element " + std::to_string(el));
            expect_printed(cen[1], 0.0, 1e-9, "S22 of element " + std::to_string(el));
            expect_printed(cen[3], 0.0, 1e-9, "S12 of element " + std::to_string(el));
        }
    }
}

// ------------------------------------------------------------------- membrane

// A membrane strip 4 long (X), 1 wide (Z), 0.1 thick in the X-Z plane, two
// elements, pulled by 1 at each node of the end X = 4; every node held in Y,
// the end X = 0 in X and node 1 in Z. Uniaxial stress 2 / (1 x 0.1) = 20:
// u_x = 20 x / 1000, u_z = -0.3 x 20 z / 1000. The element's local y runs
// along I -> J (X), its local z along Z.
TEST(PlaneStatic, MembraneStripInTheXZPlane) {
    std::string d = "MEMBRANE STRIP\n" + control(6, 1);
    d += node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 1, 0, 2, 0, 0) + node(3, 0, 1, 0, 4, 0, 0);
    d += node(4, 1, 1, 0, 0, 0, 1) + node(5, 0, 1, 0, 2, 0, 1) + node(6, 0, 1, 0, 4, 0, 1);
    d += group(3, 2, 0, 0) + material(1000.0, 0.3) + multipliers(0, 0);
    d += element(1, 1, 2, 5, 4, 0, 8, 0, 0.1) + element(2, 2, 3, 6, 5, 0, 8, 0, 0.1);
    d += load(3, 1, 1, 0, 0) + load(6, 1, 1, 0, 0) + "\n" + card("%10.1f", 1.0) + card("%5d", 0);
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    EXPECT_NE(r.report.find(" PLANE STRESS ANALYSIS\n MEMBRANE ELEMENTS\n"), std::string::npos);
    const auto u = displacements(r.report);
    const double xs[7] = {0, 0, 2, 4, 0, 2, 4}, zs[7] = {0, 0, 0, 0, 1, 1, 1};
    for (int n = 1; n <= 6; ++n) {
        expect_printed(u.at({n, 1}).v[0], 0.02 * xs[n], 1e-12, "X of node " + std::to_string(n));
        expect_printed(u.at({n, 1}).v[2], -0.006 * zs[n], 1e-12, "Z of node " + std::to_string(n));
        EXPECT_EQ(u.at({n, 1}).v[1], 0.0);
    }
    const auto s = plane_stresses(r.report);
    for (int el : {1, 2}) {
        expect_printed(s.at({el, 1, "CEN"})[0], 20.0, 1e-9, "centroid S11");
        // The side L-I runs along Z: normal to it the full stress.
        expect_printed(s.at({el, 1, "L-I"})[0], 20.0, 1e-9, "L-I S11");
    }
}

// ---------------------------------------------------------------- orthotropy

// One 2 x 1 element of an orthotropic sheet (E(N) 2000, E(S) 500, NU(NS) 0.1,
// plane stress, t 0.2) under the stress 10 along Y (forces 1 at nodes 2 and 3
// on the end of area 1 x 0.2), node 1 held in Y and Z, node 4 in Y. With
// BETA 0 the N axis lies along Y:
// u_y = 10 x 2 / 2000 = 0.01 at the loaded end; with BETA 90 the S axis does:
// u_y = 10 x 2 / 500 = 0.04. Across the sheet the strain is
// -NU(NS) / E(S) x 10 = -0.002 either way (the compliance is symmetric).
TEST(PlaneStatic, OrthotropicSheetTurnedByItsAngle) {
    for (const double beta : {0.0, 90.0}) {
        SCOPED_TRACE(beta);
        std::string d = "ORTHOTROPIC SHEET\n" + control(4, 1);
        d += node(1, 1, 1, 1, 0, 0, 0) + node(2, 1, 0, 0, 0, 2, 0) + node(3, 1, 0, 0, 0, 2, 1) + node(4, 1, 1, 0, 0, 0, 1);
        d += group(4, 1, 2, 0) + card("%5d%5d%10.3f%10.3f%10.3f", 1, 1, 0.0, 0.0, beta) +
             card("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.1f", 0.0, 2000.0, 500.0, 800.0, 0.1, 0.2, 0.3, 300.0) +
             "\n" + multipliers(0, 0) + element(1, 1, 2, 3, 4, 0, 4, 0, 0.2);
        d += load(2, 1, 0, 1, 0) + load(3, 1, 0, 1, 0) + "\n" + card("%10.1f", 1.0) + card("%5d", 0);
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        const double uy = beta == 0.0 ? 0.01 : 0.04;
        expect_printed(u.at({2, 1}).v[1], uy, 1e-12, "Y of node 2");
        expect_printed(u.at({3, 1}).v[1], uy, 1e-12, "Y of node 3");
        expect_printed(u.at({3, 1}).v[2], -0.002, 1e-12, "Z of node 3");
        expect_printed(u.at({4, 1}).v[2], -0.002, 1e-12, "Z of node 4");
        expect_printed(plane_stresses(r.report).at({1, 1, "CEN"})[0], 10.0, 1e-9, "S11 = 2 / (1 x 0.2)");
    }
}

// ------------------------------------------------------------------ heat

// A strip 2 x 1 (plane stress, t 0.2, nu 0.25, alpha 1E-5) between supports
// that hold both ends in Y, node 1 also in Z, heated from 20 to 120 (TFAC 1
// of case A). Restrained along Y and free across:
//   S_yy = -E alpha dT, u_z = (1 + nu) alpha dT z = 0.00125 z.
// With one temperature point E is 1000 (S_yy = -1); with points at 0 (E 1200)
// and 200 (E 800) the element takes E at its mean temperature 120, 960
// (S_yy = -0.96). The principal stresses are 0 and S_yy at 90 degrees.
TEST(PlaneStatic, RestrainedHeatedStrip) {
    const std::string two_points = card("%5d%5d", 1, 2) +
                                   card("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.4f", 0.0, 1200.0, 1200.0,
                                        1200.0, 0.25, 0.25, 0.25, 480.0) +
                                   card("%10.3E%10.3E%10.3E", 1e-5, 1e-5, 1e-5) +
                                   card("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.4f", 200.0, 800.0, 800.0,
                                        800.0, 0.25, 0.25, 0.25, 320.0) +
                                   card("%10.3E%10.3E%10.3E", 1e-5, 1e-5, 1e-5);
    const struct {
        const char* name;
        std::string material;
        int ntmax;
        double syy;
    } cases[] = {{"one point", material(1000.0, 0.25, 1e-5), 1, -1.0}, {"two points", two_points, 2, -0.96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = "HEATED STRIP\n" + control(4, 1);
        d += node(1, 1, 1, 1, 0, 0, 0, 120) + node(2, 1, 1, 0, 0, 2, 0, 120);
        d += node(3, 1, 1, 0, 0, 2, 1, 120) + node(4, 1, 1, 0, 0, 0, 1, 120);
        d += card("%5d%5d%5d%5d%5d%5d", 4, 1, 1, c.ntmax, 2, 0) + c.material + multipliers(1, 0);
        d += element(1, 1, 2, 3, 4, 0, 0, 0, 0.2, 20.0) + "\n" + card("%10.1f", 1.0) + card("%5d", 0);
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        expect_printed(u.at({3, 1}).v[2], 0.00125, 1e-12, "Z of node 3");
        expect_printed(u.at({4, 1}).v[2], 0.00125, 1e-12, "Z of node 4");
        expect_printed(u.at({2, 1}).v[2], 0.0, 1e-12, "Z of node 2");
        const auto s = plane_stresses(r.report);
        ASSERT_EQ(s.size(), 1u) << r.report;  // ISOPT blank: the centroid only
        const Stress& cen = s.at({1, 1, "CEN"});
        expect_printed(cen[0], c.syy, 1e-9, "S11");
        expect_printed(cen[1], 0.0, 1e-9, "S22");
        expect_printed(cen[4], 0.0, 1e-9, "S-MAX");
        expect_printed(cen[5], c.syy, 1e-9, "S-MIN");
        EXPECT_NEAR(std::fabs(cen[6]), 90.0, 0.01);
    }
}

// ------------------------------------------------------------------ example

// The example deck: the thick cylinder of radii 1 and 2 under internal
// pressure 100 with its ends held, ten square axisymmetric elements (0.1 x
// 0.1) through the wall, E 2.0E5, nu 0.3, nodes generated along the radius.
// Against the closed form u = (1 + nu) / E ((1 - 2 nu) A r + B / r),
// S_r = A - B / r2, S_hoop = A + B / r2, S_z = 2 nu A, A = 100/3, B = 4A:
// radial displacements to 0.2 %, stresses to 1 % of the pressure at the
// element centroids.
TEST(PlaneStatic, ThickCylinderExample) {
    TempDir dir;
    const auto r = run_elsa(dir, read_file(std::string(ELSA_SOURCE_DIR) + "/examples/thick_cylinder.dat"));
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const double e = 2.0e5, nu = 0.3, a = 100.0 / 3.0, b = 4 * a;
    const auto u = displacements(r.report);
    for (int i = 0; i <= 10; ++i) {
        const double rad = 1.0 + 0.1 * i;
        const double want = (1 + nu) / e * ((1 - 2 * nu) * a * rad + b / rad);
        EXPECT_NEAR(u.at({2 * i + 1, 1}).v[1], want, 2e-3 * want) << "r = " << rad;
        EXPECT_NEAR(u.at({2 * i + 2, 1}).v[1], want, 2e-3 * want) << "r = " << rad;
    }
    const auto s = plane_stresses(r.report);
    for (int el = 1; el <= 10; ++el) {
        const double rad = 1.0 + 0.1 * (el - 0.5);
        const Stress& cen = s.at({el, 1, "CEN"});
        EXPECT_NEAR(cen[0], a - b / (rad * rad), 1.0) << "S_r of element " << el;
        EXPECT_NEAR(cen[1], 2 * nu * a, 1.0) << "S_z of element " << el;
        EXPECT_NEAR(cen[2], a + b / (rad * rad), 1.0) << "S_hoop of element " << el;
    }
}

}  // namespace

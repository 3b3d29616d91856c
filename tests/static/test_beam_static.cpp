// Static analysis of three-dimensional beam decks end to end through the real
// binary: nodal displacements and printed member end forces against
// closed-form beam theory and statics (cantilevers in both planes, shear
// deformation, member orientation, end releases, fixed-end forces, self-weight,
// rigid links, imposed displacements through stiff springs), element
// generation, and the element's stop messages.
//
// Printed member end forces are the forces and moments acting on the member at
// its ends, in local axes: a cantilever clamped at I and pulled by P along y'
// at J prints R2 = +P at J, and R2 = -P, M3 = -P L at I.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "run/job.h"
#include "support.h"

namespace {

using elsa::test::Disp;
using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

using Vec3 = std::array<double, 3>;
using Vec6 = std::array<double, 6>;
using Ends = std::array<double, 12>;  // R1 R2 R3 M1 M2 M3 at end I, then at end J

// ---------------------------------------------------------------- report parsing

// Member end forces of the n-th beam group printout of a problem:
// (member, load case) -> the twelve printed values.
std::map<std::pair<int, int>, Ends> beam_forces(const std::string& report, int problem = 1) {
    std::map<std::pair<int, int>, Ends> t;
    const auto lines = lines_of(report);
    int seen = 0;
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        if (lines[i].find("N O D E   D I S P L A C E M E N T S") != std::string::npos) ++seen;
        if (seen == problem && lines[i] == " .....BEAM FORCES AND MOMENTS") break;
    }
    auto numbered = [](const std::string& s) {
        return s.size() == 80 && s.find_first_of("0123456789") < 9 &&
               s.find_first_not_of(" 0123456789") >= 9;
    };
    for (++i; i + 1 < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("S T A T I C   S O L U T I O N") != std::string::npos || s.find("BEAM FORCES") != std::string::npos)
            break;
        if (!numbered(s)) continue;
        const std::string& c = lines[i + 1];
        if (c.size() != 80 || c.compare(0, 8, std::string(8, ' ')) != 0) continue;
        Ends e{};
        e[0] = std::stod(s.substr(9, 11));
        for (std::size_t k = 1; k < 6; ++k) e[k] = std::stod(s.substr(20 + 12 * (k - 1), 12));
        for (std::size_t k = 0; k < 6; ++k) e[6 + k] = std::stod(c.substr(8 + 12 * k, 12));
        t[{std::stoi(s.substr(0, 5)), std::stoi(s.substr(5, 4))}] = e;
        ++i;
    }
    return t;
}

// Force and moment of the boundary springs of the n-th boundary group
// printout: (element, load case) -> (force, moment).
std::map<std::pair<int, int>, std::pair<double, double>> spring_forces(const std::string& report, int group) {
    std::map<std::pair<int, int>, std::pair<double, double>> t;
    const auto lines = lines_of(report);
    int seen = 0;
    std::size_t i = 0;
    for (; i < lines.size(); ++i)
        if (lines[i].find("B O U N D A R Y   E L E M E N T   F O R C E S") != std::string::npos && ++seen == group)
            break;
    for (++i; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("F O R C E S") != std::string::npos || s.find("S T A T I C") != std::string::npos) break;
        if (s.size() != 49 || s.find_first_not_of(" 0123456789") < 15) continue;
        t[{std::stoi(s.substr(0, 8)), std::stoi(s.substr(8, 7))}] = {std::stod(s.substr(19, 15)),
                                                                      std::stod(s.substr(34, 15))};
    }
    return t;
}

bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---------------------------------------------------------------- deck cards

using elsa::test::card;

// Nodal point card: codes X Y Z XX YY ZZ, coordinates, generation increment.
std::string node(int n, const std::array<int, 6>& c, double x, double y, double z, int ninc = 0) {
    return card(" %4d %4d%5d%5d%5d%5d%5d%10.4f%10.4f%10.4f%5d", n, c[0], c[1], c[2], c[3], c[4], c[5], x, y, z, ninc);
}
constexpr std::array<int, 6> kFixed{1, 1, 1, 1, 1, 1};
constexpr std::array<int, 6> kFree{0, 0, 0, 0, 0, 0};

// Beam element card: NE I J K MAT SEC LFA LFB LFC LFD ICODE JCODE KG.
std::string member(int ne, int i, int j, int k, int sec = 1, const std::array<int, 4>& lf = {0, 0, 0, 0}, int icode = 0,
                   int jcode = 0, int kg = 0) {
    return card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%6d%6d%8d", ne, i, j, k, 1, sec, lf[0], lf[1], lf[2], lf[3], icode,
                jcode, kg);
}

std::string section(int s, double a1, double a2, double a3, double j1, double i2, double i3) {
    return card("%5d%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", s, a1, a2, a3, j1, i2, i3);
}

// Fixed-end force set: six values at end I, six at end J.
std::string fef(int f, const Ends& v) {
    return card("%5d%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f", f, v[0], v[1], v[2], v[3], v[4], v[5]) +
           card("%15.4f%10.4f%10.4f%10.4f%10.4f%10.4f", v[6], v[7], v[8], v[9], v[10], v[11]);
}

std::string load(int n, int lc, const Vec6& v) {
    return card("%5d%5d%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f", n, lc, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Title, control card and beam group control card.
std::string head(const std::string& title, int nnode, int ngroup, int nlcase, int numel, int nsect, int nfef) {
    return title + "\n" + card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", nnode, ngroup, nlcase, 0, 0, 0, 0, 0, 0) +
           "__NODES__" + card("%5d%5d%5d%5d%5d", 2, numel, nsect, nfef, 1);
}

// Steel-like material of most decks: E 2.0E8, Poisson's ratio 0.25 (so G =
// 8.0E7), mass density 7.85, weight density 78.5.
constexpr double kE = 2.0e8, kG = 2.0e8 / (2 * 1.25), kWden = 78.5;
const std::string kMaterial = "    1     2.0E8      0.25      7.85      78.5\n";
// Section of most decks: A1 0.01, J1 2.0E-5, I2 1.0E-5, I3 4.0E-5, so EA =
// 2.0E6, GJ = 1600, EI2 = 2000, EI3 = 8000; no shear deformation.
struct Section {
    double a1 = 0.01, a2 = 0.0, a3 = 0.0, j1 = 2.0e-5, i2 = 1.0e-5, i3 = 4.0e-5;
};
const std::string kNoMultipliers = "\n\n\n";

// Replaces the "__NODES__" mark of head() by the nodal cards.
std::string with_nodes(std::string deck, const std::string& nodes) {
    return deck.replace(deck.find("__NODES__"), 9, nodes);
}

// ---------------------------------------------------------------- theory

// A cantilever of length L along local x', clamped at I, carrying at its free
// end J the force F and the moment M (local axes). Returns the tip
// displacements and rotations and the member end forces:
//   u = Fx L / EA;  v = Fy (L^3 / 3EI3 + L / G A2) + Mz L^2 / 2EI3;
//   w = Fz (L^3 / 3EI2 + L / G A3) - My L^2 / 2EI2;  rx = Mx L / GJ;
//   ry = -Fz L^2 / 2EI2 + My L / EI2;  rz = Fy L^2 / 2EI3 + Mz L / EI3;
// end J carries (F, M); end I carries (-F, -M - (L, 0, 0) x F).
struct Cantilever {
    Vec6 tip;
    Ends ends;
};
Cantilever cantilever(double L, const Vec3& F, const Vec3& M, const Section& s = {}) {
    const double ei2 = kE * s.i2, ei3 = kE * s.i3;
    const double sh2 = s.a2 > 0 ? L / (kG * s.a2) : 0.0, sh3 = s.a3 > 0 ? L / (kG * s.a3) : 0.0;
    Cantilever c{};
    c.tip = {F[0] * L / (kE * s.a1),
             F[1] * (L * L * L / (3 * ei3) + sh2) + M[2] * L * L / (2 * ei3),
             F[2] * (L * L * L / (3 * ei2) + sh3) - M[1] * L * L / (2 * ei2),
             M[0] * L / (kG * s.j1),
             -F[2] * L * L / (2 * ei2) + M[1] * L / ei2,
             F[1] * L * L / (2 * ei3) + M[2] * L / ei3};
    c.ends = {-F[0], -F[1], -F[2], -M[0], -M[1] + L * F[2], -M[2] - L * F[1], F[0], F[1], F[2], M[0], M[1], M[2]};
    return c;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// E14.5 keeps five significant digits, 1P E12.3 four; `floor` covers values
// that are zero in theory and print as round-off.
void expect_disp(const Disp& got, const Vec6& want, double floor, const std::string& what) {
    static const char* const name[6] = {"X", "Y", "Z", "XX", "YY", "ZZ"};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(got.v[k], want[k], 5.1e-5 * std::fabs(want[k]) + floor) << what << " " << name[k];
}
void expect_ends(const Ends& got, const Ends& want, double floor, const std::string& what) {
    static const char* const name[12] = {"R1 I", "R2 I", "R3 I", "M1 I", "M2 I", "M3 I",
                                         "R1 J", "R2 J", "R3 J", "M1 J", "M2 J", "M3 J"};
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(got[k], want[k], 5.1e-4 * std::fabs(want[k]) + floor) << what << " " << name[k];
}

// ---------------------------------------------------------------- cantilever

// Cantilever along X: node 1 clamped at the origin, node 2 free at (4, 0, 0),
// K = node 3 at (0, 1, 0) so y' = Y and z' = Z. Tip forces and moments in
// both planes, then self-weight through the element load multipliers: case A
// has the Y-DIR multiplier -1, case B the Z-DIR multiplier -1, case C the
// X-DIR multiplier +1, each adding rho_w A L / 2 = 78.5 x 0.01 x 4 / 2 = 1.57
// times the multiplier at both ends (the clamped end's half goes straight to
// the support).
std::string cantilever_deck(const Section& s) {
    std::string d = head("CANTILEVER: TIP LOADS AND SELF-WEIGHT", 3, 1, 7, 1, 1, 0);
    d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, kFree, 4, 0, 0) + node(3, kFixed, 0, 1, 0));
    d += kMaterial + section(1, s.a1, s.a2, s.a3, s.j1, s.i2, s.i3);
    d += "        0.        0.        1.        0.\n"
         "       -1.        0.        0.        0.\n"
         "        0.       -1.        0.        0.\n";
    d += member(1, 1, 2, 3);
    d += load(2, 1, {0, 10, 0, 0, 0, 0}) + load(2, 2, {0, 0, 10, 0, 0, 0}) + load(2, 3, {0, 0, 0, 0, 4, 0}) +
         load(2, 4, {0, 0, 0, 0, 0, 4}) + "\n";
    d += "\n\n\n\n        1.\n        0.        2.\n        0.        0.        1.\n";
    return d;
}

TEST(BeamStatic, CantileverTipLoadsShearDeformationAndSelfWeight) {
    const double w = kWden * 0.01 * 4 / 2;  // half weight of the member
    struct Tip {
        Vec3 f, m;
    };
    const Tip tips[7] = {
        {{0, 10, 0}, {0, 0, 0}},      // P L^3 / 3EI3 (+ P L / G A2), P L^2 / 2EI3
        {{0, 0, 10}, {0, 0, 0}},      // P L^3 / 3EI2 (+ P L / G A3), -P L^2 / 2EI2
        {{0, 0, 0}, {0, 4, 0}},       // M L / EI2, -M L^2 / 2EI2: no shear strain
        {{0, 0, 0}, {0, 0, 4}},       // M L / EI3, M L^2 / 2EI3
        {{0, -w, 0}, {0, 0, 0}},      // half weight down Y (case A x 1)
        {{0, 0, -2 * w}, {0, 0, 0}},  // case B x 2: the whole weight down Z
        {{w, 0, 0}, {0, 0, 0}},       // case C: half weight along the axis, w L / EA
    };
    Section shear;  // 2 PSI3 = 12 EI3 / (G A2 L^2) = 0.75, 2 PSI2 = 0.234
    shear.a2 = 0.001;
    shear.a3 = 0.0008;
    for (const Section& s : {Section{}, shear}) {
        SCOPED_TRACE(s.a2 > 0 ? "with shear areas" : "without shear areas");
        TempDir dir;
        const auto r = run_elsa(dir, cantilever_deck(s));
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto d = displacements(r.report);
        const auto f = beam_forces(r.report);
        ASSERT_EQ(f.size(), 7u) << r.report;
        for (int lc = 1; lc <= 7; ++lc) {
            const auto want = cantilever(4.0, tips[lc - 1].f, tips[lc - 1].m, s);
            const std::string what = "load case " + std::to_string(lc);
            expect_disp(d.at({1, lc}), {}, 0.0, what + " node 1");
            expect_disp(d.at({2, lc}), want.tip, 1e-12, what + " node 2");
            expect_ends(f.at({1, lc}), want.ends, 1e-8, what);
        }
        if (s.a2 > 0) {
            // by hand: 10 x 64 / (3 x 8000) + 10 x 4 / (8.0E7 x 0.001) = 0.026667 + 0.0005
            // and 10 x 64 / 6000 + 40 / (8.0E7 x 0.0008) = 0.10667 + 0.000625
            EXPECT_NEAR(d.at({2, 1}).v[1], 0.0271667, 1.4e-6);
            EXPECT_NEAR(d.at({2, 2}).v[2], 0.1072917, 6e-6);
        }
    }
}

// ---------------------------------------------------------------- orientation

// One cantilever of length 3 from node 1 (clamped, at the origin) to node 2,
// oriented by node 3, loaded at node 2 by 3 along y', 3 along z', a torque of
// 3 about x' and a pull of 3 along x' (given in global components). Whatever
// the orientation, the local answers are those of the cantilever along X: the
// tip moves P L^3 / 3EI3 = 0.003375 along y' for the force along y' (I3 is
// four times I2, so a mix-up of the planes shows), and the printed moments of
// the bending about z' land in M3, those about y' in M2. K is chosen off the
// perpendicular where it can be, so only its component normal to the axis
// must count.
TEST(BeamStatic, OrientationByTheKNode) {
    struct Case {
        const char* name;
        Vec3 j, k;          // coordinates of nodes 2 and 3
        Vec3 ex, ey, ez;    // expected local axes
    };
    const Case cases[] = {
        {"along X, K above", {3, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // b = (0, 2, 5) leans along the axis: y' = (a.a) b - (a.b) a = +Z
        {"along Y, K leaning", {0, 3, 0}, {0, 2, 5}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        // x' = (1, 2, 2)/3, b = (3, 3, 0): y' = (2, 1, -2)/3, z' = (-2, 2, -1)/3
        {"skew", {1, 2, 2}, {3, 3, 0}, {1 / 3., 2 / 3., 2 / 3.}, {2 / 3., 1 / 3., -2 / 3.}, {-2 / 3., 2 / 3., -1 / 3.}},
        // down -Z, b = (1, 0, -1): y' = +X, z' = (-Z) x X = -Y
        {"down -Z", {0, 0, -3}, {1, 0, -1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 pe[4] = {c.ey, c.ez, c.ex, c.ex};  // load directions of the four cases
        std::string d = head("ORIENTED CANTILEVER", 3, 1, 4, 1, 1, 0);
        d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, kFree, c.j[0], c.j[1], c.j[2]) +
                              node(3, kFixed, c.k[0], c.k[1], c.k[2]));
        d += kMaterial + section(1, 0.01, 0, 0, 2e-5, 1e-5, 4e-5) + kNoMultipliers + member(1, 1, 2, 3);
        for (int lc = 1; lc <= 4; ++lc) {
            Vec6 v{};
            const int off = lc == 3 ? 3 : 0;  // case 3 is a moment
            for (std::size_t i = 0; i < 3; ++i) v[static_cast<std::size_t>(off) + i] = 3 * pe[lc - 1][i];
            d += load(2, lc, v);
        }
        d += "\n\n\n\n\n";
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.report;
        const auto disp = displacements(r.report);
        const auto f = beam_forces(r.report);
        const Vec3 local_f[4] = {{0, 3, 0}, {0, 0, 3}, {0, 0, 0}, {3, 0, 0}};
        const Vec3 local_m[4] = {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, 0, 0}};
        for (int lc = 1; lc <= 4; ++lc) {
            const auto want = cantilever(3.0, local_f[lc - 1], local_m[lc - 1]);
            Vec6 g{};  // global = T^T local, translations and rotations alike
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t b = 0; b < 2; ++b)
                    g[3 * b + i] = c.ex[i] * want.tip[3 * b] + c.ey[i] * want.tip[3 * b + 1] +
                                   c.ez[i] * want.tip[3 * b + 2];
            const std::string what = "load case " + std::to_string(lc);
            expect_disp(disp.at({2, lc}), g, 1e-10, what);
            expect_ends(f.at({1, lc}), want.ends, 1e-8, what);
        }
    }
}

// ---------------------------------------------------------------- releases

// Two spans of 4 along X, nodes 1 and 3 clamped, node 2 free, loaded at node 2
// by 10 down Y, 10 down Z and a torque of 4 about X. Without releases each
// plane is a clamped span of 8 with a central load: deflection P (2L)^3 / 192EI
// = P L^3 / 24EI, end and centre moments P (2L) / 8 = 10. A hinge at node 2
// (both bending moments released at one member end) leaves two cantilevers
// sharing the load, P / 2 each: deflection P L^3 / 6EI, clamp moments
// (P / 2) L = 20, and node 2 turns with the member that still holds it: +P L^2
// / 4EI3 about Z when member 2 holds it (its clamp lies on the far side), the
// opposite when member 1 does. A torsion release at node 2 sends the whole
// torque into member 2: rotation T L / GJ instead of T L / 2GJ.
TEST(BeamStatic, EndReleasesAtAnInnerNode) {
    enum Plane { kFull, kHinge1, kHinge2, kTorsionFree };  // kHinge1: member 1 released at J
    struct Case {
        const char* name;
        int jcode1, icode2;
        Plane y, z, x;  // behaviour under the Y load, the Z load and the torque
    };
    const Case cases[] = {
        {"no release", 0, 0, kFull, kFull, kFull},
        {"member 1 JCODE 11", 11, 0, kHinge1, kHinge1, kFull},
        {"member 2 ICODE 11", 0, 11, kHinge2, kHinge2, kFull},
        {"member 1 JCODE 1: moment about z' only", 1, 0, kHinge1, kFull, kFull},
        {"member 1 JCODE 100: torsion", 100, 0, kFull, kFull, kTorsionFree},
    };
    const double P = 10, T = 4, L = 4, ei3 = 8000, ei2 = 2000, gj = 1600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = head("TWO SPANS WITH AN INNER RELEASE", 4, 1, 3, 2, 1, 0);
        d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, kFree, 4, 0, 0) + node(3, kFixed, 8, 0, 0) +
                              node(4, kFixed, 0, 1, 0));
        d += kMaterial + section(1, 0.01, 0, 0, 2e-5, 1e-5, 4e-5) + kNoMultipliers;
        d += member(1, 1, 2, 4, 1, {0, 0, 0, 0}, 0, c.jcode1) + member(2, 2, 3, 4, 1, {0, 0, 0, 0}, c.icode2, 0);
        d += load(2, 1, {0, -P, 0, 0, 0, 0}) + load(2, 2, {0, 0, -P, 0, 0, 0}) + load(2, 3, {0, 0, 0, T, 0, 0});
        d += "\n\n\n\n";
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.report;
        const auto disp = displacements(r.report);
        const auto f = beam_forces(r.report);
        ASSERT_EQ(f.size(), 6u) << r.report;

        // Load case 1 bends in the plane x'y' (EI3, moments M3), case 2 in the
        // plane x'z' (EI2, moments M2). A load along -z' turns the member the
        // other way round its axis than a load along -y', so the moments about
        // y' and the rotation about Y take the opposite sign (s = -1).
        for (int lc = 1; lc <= 2; ++lc) {
            const Plane p = lc == 1 ? c.y : c.z;
            const double ei = lc == 1 ? ei3 : ei2, s = lc == 1 ? 1.0 : -1.0;
            const std::size_t tr = lc == 1 ? 1 : 2, rot = lc == 1 ? 5 : 4;  // Y or Z; ZZ or YY
            Vec6 u{};
            double m_clamp, m_node1, m_node2;  // member 1 at I and J, member 2 at I; member 2 at J is -m_clamp
            if (p == kFull) {
                u[tr] = -P * L * L * L / (24 * ei);
                m_clamp = 10, m_node1 = 10, m_node2 = -10;
            } else {
                u[tr] = -P * L * L * L / (6 * ei);
                u[rot] = (p == kHinge1 ? 1.0 : -1.0) * s * P * L * L / (4 * ei);
                m_clamp = 20, m_node1 = 0, m_node2 = 0;
            }
            const std::string what = "load case " + std::to_string(lc);
            expect_disp(disp.at({2, lc}), u, 1e-11, what);
            Ends e1{}, e2{};
            e1[tr] = P / 2, e1[rot] = s * m_clamp, e1[6 + tr] = -P / 2, e1[6 + rot] = s * m_node1;
            e2[tr] = -P / 2, e2[rot] = s * m_node2, e2[6 + tr] = P / 2, e2[6 + rot] = -s * m_clamp;
            expect_ends(f.at({1, lc}), e1, 1e-8, what + " member 1");
            expect_ends(f.at({2, lc}), e2, 1e-8, what + " member 2");
        }
        // Load case 3: the torque.
        const double t1 = c.x == kFull ? T / 2 : 0.0;
        Vec6 u{};
        u[3] = (T - t1) * L / gj;
        expect_disp(disp.at({2, 3}), u, 1e-11, "load case 3");
        expect_ends(f.at({1, 3}), {0, 0, 0, -t1, 0, 0, 0, 0, 0, t1, 0, 0}, 1e-8, "load case 3 member 1");
        expect_ends(f.at({2, 3}), {0, 0, 0, T - t1, 0, 0, 0, 0, 0, t1 - T, 0, 0}, 1e-8, "load case 3 member 2");
    }
}

// ---------------------------------------------------------------- fixed-end forces

// The same two spans with the hinge at the J end of member 1 (JCODE 11), and
// a uniform load w = 3 given as fixed-end forces of the clamped member: set 1
// for w down y' (w L / 2 = 6 up at both ends, +w L^2 / 12 = 4 at I, -4 at J
// about z'), set 2 for w down z' (6 up, -4 at I, +4 at J about y'). These are
// the actions of the clamps on the member, the convention of the printed end
// forces; the nodes take their negatives as loads. Member 1 carries set 1 in
// case A and set 2 in case C, member 2 set 1 in case B.
//
// Load on member 1 only: member 1 is a cantilever with a hinged tip resting
// on the tip of the cantilever member 2. Equal tip deflections,
// -w L^4 / 8EI + V L^3 / 3EI = -V L^3 / 3EI, give V = 3 w L / 16 = 2.25 and a
// deflection -V L^3 / 3EI = -w L^4 / 16EI; node 2 turns with member 2,
// +V L^2 / 2EI3 about Z. Member 1 prints its clamp shear w L - V = 9.75 and
// moment w L^2 / 2 - V L = 15 and, at the hinge, the shear V and no moment;
// this needs the fixed-end moment at J condensed into the other end forces
// (the propped-cantilever values 5wL/8, 3wL/8, wL^2/8 when the ends hold).
// Load on member 2 only: by the mirror argument V = 2.25 again, the same
// deflection, and node 2 turns by w L^3 / 6EI - V L^2 / 2EI = 7 w L^3 / 96EI.
TEST(BeamStatic, FixedEndForcesWithAndWithoutRelease) {
    std::string d = head("GERBER BEAM: MEMBER LOADS AS FIXED-END FORCES", 4, 1, 3, 2, 1, 2);
    d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, kFree, 4, 0, 0) + node(3, kFixed, 8, 0, 0) +
                          node(4, kFixed, 0, 1, 0));
    d += kMaterial + section(1, 0.01, 0, 0, 2e-5, 1e-5, 4e-5) + kNoMultipliers;
    d += fef(1, {0, 6, 0, 0, 0, 4, 0, 6, 0, 0, 0, -4}) + fef(2, {0, 0, 6, 0, -4, 0, 0, 0, 6, 0, 4, 0});
    d += member(1, 1, 2, 4, 1, {1, 0, 2, 0}, 0, 11) + member(2, 2, 3, 4, 1, {0, 1, 0, 0});
    d += "\n";  // no nodal loads
    d += "        1.\n        0.        1.\n        0.        0.        1.\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.report;
    const std::string set1_i = "   1      I          0.000       6.000       0.000       0.000       0.000       4.000";
    EXPECT_TRUE(has_line(r.report, set1_i)) << r.report;
    const auto disp = displacements(r.report);
    const auto f = beam_forces(r.report);
    const double w = 3, L = 4, V = 3 * w * L / 16;
    struct Case {
        int lc;
        Vec6 u2;
        Ends m1, m2;
    };
    const Case cases[] = {
        {1,
         {0, -w * L * L * L * L / (16 * 8000), 0, 0, 0, V * L * L / (2 * 8000)},
         {0, w * L - V, 0, 0, 0, w * L * L / 2 - V * L, 0, V, 0, 0, 0, 0},
         {0, -V, 0, 0, 0, 0, 0, V, 0, 0, 0, -V * L}},
        {2,
         {0, -w * L * L * L * L / (16 * 8000), 0, 0, 0, 7 * w * L * L * L / (96 * 8000)},
         {0, V, 0, 0, 0, V * L, 0, -V, 0, 0, 0, 0},
         {0, V, 0, 0, 0, 0, 0, w * L - V, 0, 0, 0, -(w * L * L / 2 - V * L)}},
        // case 1 turned into the x'z' plane: EI2 = 2000, moments about y' change sign
        {3,
         {0, 0, -w * L * L * L * L / (16 * 2000), 0, -V * L * L / (2 * 2000), 0},
         {0, 0, w * L - V, 0, -(w * L * L / 2 - V * L), 0, 0, 0, V, 0, 0, 0},
         {0, 0, -V, 0, 0, 0, 0, 0, V, 0, V * L, 0}},
    };
    for (const Case& c : cases) {
        const std::string what = "load case " + std::to_string(c.lc);
        expect_disp(disp.at({2, c.lc}), c.u2, 1e-11, what);
        expect_ends(f.at({1, c.lc}), c.m1, 1e-8, what + " member 1");
        expect_ends(f.at({2, c.lc}), c.m2, 1e-8, what + " member 2");
    }
}

// ---------------------------------------------------------------- rigid link

// A cantilever along X whose tip node 2 is tied in all six directions to the
// master node 3, offset by r = (0.3, 0.5, -0.4) from it; the loads act on the
// master. The link carries the master's force F to the beam tip together with
// the moment r x F; the tip then moves as the cantilever does, and the master
// by the tip motion plus the tip rotation times r. The slave has no equations
// of its own and prints zeros. Load case 4 is the member's self-weight (case
// A, Y-DIR multiplier -1): its half at the tied end, 1.57 down, acts at the
// beam tip itself, so the tip carries that force and no moment; the link
// passes it on to the master's equations as the force with its moment about
// the master.
TEST(BeamStatic, RigidLinkToAnOffsetMaster) {
    const Vec3 off{0.3, 0.5, -0.4};
    std::string d = head("CANTILEVER TIP ON A RIGID LINK", 4, 1, 4, 1, 1, 0);
    d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, {3, 3, 3, 3, 3, 3}, 4, 0, 0) +
                          node(3, kFree, 4 + off[0], off[1], off[2]) + node(4, kFixed, 0, 1, 0));
    d += kMaterial + section(1, 0.01, 0, 0, 2e-5, 1e-5, 4e-5) + "\n       -1.\n\n" + member(1, 1, 2, 4);
    const Vec3 loads[3] = {{100, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    for (int lc = 1; lc <= 3; ++lc) {
        const Vec3& p = loads[lc - 1];
        d += load(3, lc, {p[0], p[1], p[2], 0, 0, 0});
    }
    d += "\n\n\n\n        1.\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.report;
    const auto disp = displacements(r.report);
    const auto f = beam_forces(r.report);
    for (int lc = 1; lc <= 4; ++lc) {
        const auto tip = lc <= 3 ? cantilever(4.0, loads[lc - 1], cross(off, loads[lc - 1]))
                                 : cantilever(4.0, {0, -kWden * 0.01 * 4 / 2, 0}, {0, 0, 0});
        const Vec3 rot{tip.tip[3], tip.tip[4], tip.tip[5]};
        const Vec3 carry = cross(rot, off);
        const Vec6 master{tip.tip[0] + carry[0], tip.tip[1] + carry[1], tip.tip[2] + carry[2], rot[0], rot[1], rot[2]};
        const std::string what = "load case " + std::to_string(lc);
        expect_disp(disp.at({2, lc}), {}, 0.0, what + " slave");
        expect_disp(disp.at({3, lc}), master, 1e-11, what + " master");
        expect_ends(f.at({1, lc}), tip.ends, 1e-8, what);
    }
    // Load case 1 by hand: the pull of 100 adds the tip moments r x F = (0, -40,
    // -50); the master moves 2.0E-4 + 0.032 + 0.0125 = 0.0447 along X.
    EXPECT_NEAR(disp.at({3, 1}).v[0], 0.0447, 1e-6);
    EXPECT_NEAR(disp.at({3, 1}).v[2], 0.184, 1e-5);
}

// ---------------------------------------------------------------- imposed motion

// A clamped span of 4 along X whose end node 2 may only move along Y and turn
// about Z. Two stiff boundary springs (rate 1.0E10 by default) at node 2, each
// in a group of its own: one along Y with a specified displacement of 0.01,
// loaded in case A; one about Z with a specified rotation of 0.002, in case
// B. Load case 1 imposes the displacement with the rotation held: end shears
// 12 EI d / L^3 = 15 and end moments 6 EI d / L^2 = 30, both ends turning
// the member the same way (M3 = -30 at I and at J). Load case 2 imposes the
// rotation with the displacement held: 4 EI t / L = 16 at node 2,
// 2 EI t / L = 8 at the clamp, shears 6 EI t / L^2 = 6. The spring that holds carries the member's end
// action (30 and 6); the beam's stiffness is 1E-6 of the springs'.
TEST(BeamStatic, ImposedDisplacementAndRotationThroughStiffSprings) {
    std::string d = head("CLAMPED SPAN: IMPOSED END DISPLACEMENT AND ROTATION", 4, 3, 2, 1, 1, 0);
    d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, {1, 0, 1, 1, 1, 0}, 4, 0, 0) + node(3, kFixed, 4, 1, 0) +
                          node(4, kFixed, 4, 0, 1));
    d += kMaterial + section(1, 0.01, 0, 0, 2e-5, 1e-5, 4e-5) + kNoMultipliers + member(1, 1, 2, 3);
    d += "    7    1\n        1.        0.        0.        0.\n";
    d += "    2    3    0    0    0    1    0    0      0.01        0.        0.\n";
    d += "    7    1\n        0.        1.        0.        0.\n";
    d += "    2    4    0    0    0    0    1    0        0.     0.002        0.\n";
    d += "\n        1.\n        0.        1.\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.report;
    const auto disp = displacements(r.report);
    const auto f = beam_forces(r.report);
    expect_disp(disp.at({2, 1}), {0, 0.01, 0, 0, 0, 0}, 1e-8, "imposed displacement");
    expect_disp(disp.at({2, 2}), {0, 0, 0, 0, 0, 0.002}, 1e-8, "imposed rotation");
    expect_ends(f.at({1, 1}), {0, -15, 0, 0, 0, -30, 0, 15, 0, 0, 0, -30}, 1e-6, "imposed displacement");
    expect_ends(f.at({1, 2}), {0, 6, 0, 0, 0, 8, 0, -6, 0, 0, 0, 16}, 1e-6, "imposed rotation");
    const auto s1 = spring_forces(r.report, 1), s2 = spring_forces(r.report, 2);
    EXPECT_NEAR(s1.at({1, 1}).first, 1.0e10 * 0.01, 5e3);
    EXPECT_NEAR(s2.at({1, 1}).second, 30.0, 1e-3);  // holds the rotation against the member's 30
    EXPECT_NEAR(s1.at({1, 2}).first, 6.0, 1e-3);    // holds the displacement against the shear 6
    EXPECT_NEAR(s2.at({1, 2}).second, 1.0e10 * 0.002, 1e3);
}

// ---------------------------------------------------------------- generation

// Four members along X through the odd nodes 1, 3, 5, 7, 9, a unit apart
// (5 and 7 generated with increment 2; the even nodes are fixed points off the
// line, node 2 the K node), given by the cards of members 1 and 4 only, the
// first with KG = 2: members 2 and 3 are generated with nodes (3, 5) and
// (5, 7). Tip load 10 along Y at node 9: the cubic members reproduce the
// cantilever's deflection line v(x) = P x^2 (3L - x) / 6EI and the end
// moments P (L - x).
TEST(BeamStatic, GeneratedMembersAndTheirConnectivityFile) {
    std::string d = head("GENERATED CANTILEVER MEMBERS", 9, 1, 1, 4, 1, 0);
    d = with_nodes(d, node(2, kFixed, 0, 1, 0) + node(4, kFixed, 1, 1, 0) + node(8, kFixed, 3, 1, 0, 2) +
                          node(1, kFixed, 0, 0, 0) + node(3, kFree, 1, 0, 0) + node(9, kFree, 4, 0, 0, 2));
    d += kMaterial + section(1, 0.01, 0, 0, 2e-5, 1e-5, 4e-5) + kNoMultipliers;
    d += member(1, 1, 3, 2, 1, {0, 0, 0, 0}, 0, 0, 2) + member(4, 7, 9, 2);
    d += load(9, 1, {0, 10, 0, 0, 0, 0}) + "\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_TRUE(has_line(r.report, "      3      5      7      2          1         1    0    0    0    0     0     0"))
        << r.report;
    const auto qel = lines_of(read_file(dir / "qelout.txt"));
    const std::vector<std::string> conn = {"      1      1      3", "      2      3      5", "      3      5      7",
                                           "      4      7      9"};
    EXPECT_NE(std::search(qel.begin(), qel.end(), conn.begin(), conn.end()), qel.end())
        << read_file(dir / "qelout.txt");

    const auto disp = displacements(r.report);
    const auto f = beam_forces(r.report);
    ASSERT_EQ(f.size(), 4u);
    const double P = 10, L = 4, ei = 8000;
    for (int n = 3; n <= 9; n += 2) {
        const double x = 0.5 * (n - 1);
        expect_disp(disp.at({n, 1}), {0, P * x * x * (3 * L - x) / (6 * ei), 0, 0, 0, P * x * (2 * L - x) / (2 * ei)},
                    1e-12, "node " + std::to_string(n));
    }
    for (int m = 1; m <= 4; ++m)
        expect_ends(f.at({m, 1}), {0, -P, 0, 0, 0, -P * (L - (m - 1)), 0, P, 0, 0, 0, P * (L - m)}, 1e-8,
                    "member " + std::to_string(m));
}

// ---------------------------------------------------------------- stops

// Small decks that the element must refuse. The beam stops are orderly
// (status 0, the console's stop line); a section number beyond the table and
// end releases that leave the member a mechanism are refused as deck errors.
TEST(BeamStatic, BadDecksStopWithTheirMessages) {
    const std::string k_axis = " BEAM NO     1     K NODE ON BEAM X-AXIS......EXECUTION TERMINATED";
    const std::string zero_sect =
        " SECTION PROPERTIES OTHER THAN SHEAR AREAS MAY NOT BE SPECIFIED AS ZERO. EXECUTION TERMINATED.";
    struct Case {
        const char* name;
        Vec3 j, k;            // coordinates of nodes 2 and 4 (K)
        Section s;
        std::string members;  // element cards
        int numel;
        std::string message;
        int status;
    };
    auto sec = [](int which) {
        Section s;
        (which == 0 ? s.a1 : which == 1 ? s.j1 : which == 2 ? s.i2 : s.i3) = 0.0;
        return s;
    };
    const std::string one = member(1, 1, 2, 4);
    const Case cases[] = {
        {"zero length", {0, 0, 0}, {0, 1, 0}, {}, one, 1, " ELEMENT    1 HAS ZERO LENGTH. EXECUTION TERMINATED.", elsa::kExitStopped},
        {"K beyond J on the axis", {4, 0, 0}, {8, 0, 0}, {}, one, 1, k_axis, elsa::kExitStopped},
        {"K = I", {4, 0, 0}, {0, 1, 0}, {}, member(1, 1, 2, 1), 1, k_axis, elsa::kExitStopped},
        {"zero A1", {4, 0, 0}, {0, 1, 0}, sec(0), one, 1, zero_sect, elsa::kExitStopped},
        {"zero J1", {4, 0, 0}, {0, 1, 0}, sec(1), one, 1, zero_sect, elsa::kExitStopped},
        {"zero I2", {4, 0, 0}, {0, 1, 0}, sec(2), one, 1, zero_sect, elsa::kExitStopped},
        {"zero I3", {4, 0, 0}, {0, 1, 0}, sec(3), one, 1, zero_sect, elsa::kExitStopped},
        {"element number repeated", {4, 0, 0}, {0, 1, 0}, {}, one + member(1, 2, 3, 4), 2,
         " ELEMENT CARD ERROR, ELEMENT NUMBER=     1", elsa::kExitStopped},
        // Member 2 is generated (nodes 2, 3) with member 1's K, which lies on
        // its axis; the message names the card just read, member 3.
        {"generated member with K on its axis", {4, 0, 0}, {4, 9, 0}, {},
         member(1, 1, 2, 4, 1, {0, 0, 0, 0}, 0, 0, 1) + member(3, 3, 5, 1), 3,
         " BEAM NO     3     K NODE ON BEAM X-AXIS......EXECUTION TERMINATED", elsa::kExitStopped},
        {"section number beyond the table", {4, 0, 0}, {0, 1, 0}, {}, member(1, 1, 2, 4, 2), 1, "*** ERROR.", 2},
        // torsion released at both ends leaves the member free to spin
        {"torsion released at both ends", {4, 0, 0}, {0, 1, 0}, {}, member(1, 1, 2, 4, 1, {0, 0, 0, 0}, 100, 100),
         1, "*** ERROR.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = head("BAD BEAM DECK", 5, 1, 1, c.numel, 1, 0);
        // node 3 continues the member 1-2 line up Y from node 2 for the
        // generated case; node 5 lies off every member axis
        d = with_nodes(d, node(1, kFixed, 0, 0, 0) + node(2, kFree, c.j[0], c.j[1], c.j[2]) + node(3, kFree, 4, 4, 0) +
                              node(4, kFixed, c.k[0], c.k[1], c.k[2]) + node(5, kFree, 9, 9, 9));
        d += kMaterial + section(1, c.s.a1, c.s.a2, c.s.a3, c.s.j1, c.s.i2, c.s.i3) + kNoMultipliers + c.members;
        d += load(2, 1, {0, 10, 0, 0, 0, 0}) + "\n\n";
        TempDir dir;
        const auto r = run_elsa(dir, d);
        EXPECT_EQ(r.status, c.status) << r.console << r.report;
        if (c.status == 0) {
            EXPECT_TRUE(has_line(r.report, c.message)) << r.report;
            EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos) << r.console;
        } else {
            EXPECT_NE(r.report.find(c.message), std::string::npos) << r.report;
        }
        EXPECT_EQ(r.report.find("N O D E   D I S P L A C E M E N T S"), std::string::npos);
    }
}

// ---------------------------------------------------------------- example

// The portal frame example (kN, m): fixed bases at nodes 1 and 5, columns of
// 4 (x' up Y, y' = -X, z' = Z; A 1.06E-2, I3 1.126E-4 in the frame's plane,
// I2 3.92E-5, J 1.03E-6), a beam of 6 at the top in two members (y' = Y,
// z' = Z; A 7.27E-3, I3 1.627E-4, I2 1.04E-5, J 3.7E-7), E 2.1E8, Poisson
// 0.3, weight density 77.
TEST(BeamStatic, PortalFrameExample) {
    TempDir dir;
    const auto r = run_elsa(dir, read_file(std::string(ELSA_SOURCE_DIR) + "/examples/portal_frame.dat"));
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    const auto f = beam_forces(r.report);
    ASSERT_EQ(f.size(), 16u) << r.report;
    auto force = [&](int m, int lc, int k) { return f.at({m, lc})[static_cast<std::size_t>(k)]; };
    enum { R1I, R2I, R3I, M1I, M2I, M3I, R1J, R2J, R3J, M1J, M2J, M3J };

    // Case 1, roof load 12 kN/m as fixed-end forces. By symmetry each column
    // carries 36. Slope-deflection with the corner rotation t (node 2, -t at
    // node 4) and the spread u of each corner (beam shortening 2u):
    //   a (2t + 3u/h) + b t = -w L^2 / 12,   a (3t + 6u/h) / h + c u = 0,
    // a = 2EIc/h = 11823, b = 2EIb/L = 11389, c = 2EAb/L = 5.089E5, give
    // t = -1.03206E-3, u = 1.78276E-5: corner moment 24.246, base moment
    // 12.044, thrust 9.0725; mid-span deflection u2 - (5wL^4/384EIb - M L^2/8EIb)
    // with the column shortening u2 = -36 h / EAc = -6.469E-5.
    for (int m : {1, 4}) EXPECT_NEAR(force(m, 1, R1I), 36.0, 0.01);
    EXPECT_NEAR(force(1, 1, M3J), -24.246, 0.005);
    EXPECT_NEAR(force(2, 1, M3I), 24.246, 0.005);
    EXPECT_NEAR(force(1, 1, M3I), -12.044, 0.005);
    EXPECT_NEAR(force(4, 1, M3I), 12.044, 0.005);
    EXPECT_NEAR(force(2, 1, R1I), 9.0725, 0.001);
    EXPECT_NEAR(force(2, 1, M3J), 12.0 * 36 / 8 - 24.246, 0.005);  // w L^2 / 8 less the corner moment
    EXPECT_NEAR(d.at({2, 1}).v[5], -1.03206e-3, 6e-8);
    EXPECT_NEAR(d.at({2, 1}).v[1], -6.469e-5, 4e-9);
    EXPECT_NEAR(d.at({3, 1}).v[1], -2.79813e-3, 1.5e-7);

    // Case 2, wind 15 along X at node 2: the base shears add up to 15, the
    // column forces are equal and opposite, and the moments about the base of
    // column 1 balance: 15 x 4 = M(1) + M(5) + 6 N(5).
    EXPECT_NEAR(force(1, 2, R2I) + force(4, 2, R2I), 15.0, 0.002);
    EXPECT_NEAR(force(1, 2, R1I) + force(4, 2, R1I), 0.0, 0.001);
    EXPECT_NEAR(force(1, 2, M3I) + force(4, 2, M3I) + 6 * force(4, 2, R1I), 60.0, 0.01);

    // Case 3, self-weight: each column carries at its top its own top half
    // weight 77 x 1.06E-2 x 4 / 2 = 1.6324 and two beam half weights of
    // 77 x 7.27E-3 x 3 / 2 = 0.83969 (symmetry): 3.3118.
    for (int m : {1, 4}) EXPECT_NEAR(force(m, 3, R1J), -3.3118, 0.0005);

    // Case 4, a push of 5 along Z at mid-span. The beam turns uniformly about
    // X, so it twists nothing and the column tops are free in that plane: each
    // column is a cantilever with 2.5 at its top (deflection 2.5 h^3 / 3EI2 =
    // 6.4788E-3, rotation about X 2.5 h^2 / 2EI2 = 2.4295E-3, base moment 10).
    // The beam bends about Y between end springs, the columns' torsion GJ/h =
    // 20.798: end rotation (P L^2 / 16EIb) / (1 + GJ L / (2 h EIb)) =
    // 5.0080E-3, end moment 0.10416, mid-span moment P L / 4 - 0.10416.
    for (int m : {1, 4}) {
        EXPECT_NEAR(force(m, 4, R3I), -2.5, 0.001);
        EXPECT_NEAR(force(m, 4, M2I), 10.0, 0.005);
        EXPECT_NEAR(force(m, 4, M2J), 0.0, 1e-6);
    }
    EXPECT_NEAR(force(1, 4, M1J), -0.10416, 0.0001);
    EXPECT_NEAR(force(2, 4, M2I), 0.10416, 0.0001);
    EXPECT_NEAR(force(2, 4, M2J), 7.5 - 0.10416, 0.001);
    expect_disp(d.at({2, 4}), {0, 0, 6.47878e-3, 2.42954e-3, -5.00803e-3, 0}, 1e-12, "node 2, side push");
    expect_disp(d.at({4, 4}), {0, 0, 6.47878e-3, 2.42954e-3, 5.00803e-3, 0}, 1e-12, "node 4, side push");
}

}  // namespace

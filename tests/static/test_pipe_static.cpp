// Static analysis of piping decks end to end through the real binary: nodal
// displacements and printed station forces against beam theory (straight
// cantilever, tee at a branch point, pressure elongation), curved-beam theory
// (a 90-degree bend under end moments) and an independent numerical
// integration (an L-shaped run with a bend between two anchors, heated, and
// loaded in and out of its plane); the group's stop messages and numbered
// stops; the example deck by statics.
//
// Printed displacements carry five digits: they are compared to within half
// a unit of the fifth.
//
// Station values are the force and moment that the part of the element on
// the J side exerts on the part on the I side, in the station's axes: at end J
// they are the member's end forces, at end I their negatives, and a tension
// reads positive at every station.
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

constexpr double kPi = 3.14159265358979323846;

// Tube OD 10, wall 0.5: A = pi 4.75, I = pi 214.9375 / 4, default shear shape
// factor (4/3)(125 - 91.125) / (45.25 x 0.5); E 3.0E7, nu 0.3.
const double kA = kPi * 4.75;
const double kI = kPi * 214.9375 / 4.0;
const double kSf = (4.0 / 3.0) * 33.875 / 22.625;
constexpr double kE = 3.0e7, kNu = 0.3;

using elsa::test::card;

std::string node(int n, bool fixed, double x, double y, double z, double t = 0.0) {
    const int c = fixed ? 1 : 0;
    return card(" %4d %4d%5d%5d%5d%5d%5d%10.4f%10.4f%10.4f%5d%10.4f", n, c, c, c, c, c, c, x, y, z, 0, t);
}

std::string tangent(int n, int i, int j, double tref = 70.0, double p = 0.0, int inc = 0, int mat = 1, int sec = 1) {
    return card("%4d %5d%5d%5d%5d%10.3f%10.3f%10s%10s%10s%5d", n, i, j, mat, sec, tref, p, "", "", "", inc);
}

// Bend card and its continuation: code "C" for a centre, blank for a tangent intersection.
std::string bend(int n, int i, int j, double r, const char* code, double x3, double y3, double z3,
                 double tref = 70.0, double p = 0.0, int mat = 1, int sec = 1) {
    return card("%4dB%5d%5d%5d%5d%10.3f%10.3f", n, i, j, mat, sec, tref, p) +
           card("%10.4f   %2s%10.4f%10.4f%10.4f", r, code, x3, y3, z3);
}

// Title and control card of a static problem with one element group.
std::string head(const char* title, int nnode, int nlcase, int modex = 0) {
    return std::string(title) + "\n" + card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", nnode, 1, nlcase, 0, 0, modex, 0, 0, 0);
}
// Pipe group control card: NPIPE, one material with NTEMP points, one section, NBR branch nodes.
std::string group(int npipe, int ntemp = 1, int nbr = 0) {
    return card("%5d%5d%5d%5d%5d%5d%5d", 12, npipe, 1, ntemp, 1, nbr, 0);
}
// Material 1 with one point (E 3.0E7, nu 0.3, alpha 6.5E-6) and section 1 (OD 10, wall 0.5).
std::string steel(double weight = 0.0) {
    return "    1    1CARBON STEEL\n"
           "       70.     3.0E7       0.3    6.5E-6\n" +
           card("%5d%10.3f%10.4f%10s%10.4f%10s%s", 1, 10.0, 0.5, "", weight, "", "10 IN. STD");
}
// The five multiplier cards: gravity X, Y, Z; thermal; pressure (cases A..D).
std::string multipliers(const std::vector<std::string>& rows = {}) {
    std::string s;
    for (std::size_t r = 0; r < 5; ++r) s += (r < rows.size() ? rows[r] : std::string()) + "\n";
    return s;
}
std::string load(int n, int lc, const std::array<double, 6>& v) {
    return card("%5d%5d%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f", n, lc, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Station values of the pipe force printout of the first problem:
// (element, load case, station "END-I" / "CENTER" / "END-J") -> six values.
using Stations = std::map<std::tuple<int, int, std::string>, std::array<double, 6>>;
Stations stations(const std::string& report) {
    Stations t;
    int el = 0, lc = 0;
    for (const std::string& s : lines_of(report)) {
        if (s.size() < 33 + 78) continue;
        const std::string st = s.substr(27, 6);
        const auto first = st.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const std::string name = st.substr(first);
        if (name != "END-I" && name != "CENTER" && name != "END-J") continue;
        if (name == "END-I") {
            el = std::stoi(s.substr(4, 4));
            lc = std::stoi(s.substr(21, 3));
        }
        std::array<double, 6> v{};
        for (std::size_t k = 0; k < 6; ++k) v[k] = std::stod(s.substr(33 + 13 * k, 13));
        t[{el, lc, name}] = v;
    }
    return t;
}

void expect_close(double got, double want, double rel, double abs, const std::string& what) {
    EXPECT_NEAR(got, want, rel * std::fabs(want) + abs) << what;
}

// ---------------------------------------------------------------- beam theory

// A straight cantilever of length 100 along X, clamped at node 1: end force
// along X, Y, Z and end torque (one load case each). Tip: P L / EA,
// P L^3 / 3EI + 2 (1 + nu) sf P L / EA, P L^2 / 2EI; torque: T L (1 + nu) / EI.
TEST(PipeStatic, StraightCantileverAgainstBeamTheory) {
    std::string d = head("PIPE CANTILEVER", 2, 4) + node(1, true, 0, 0, 0) + node(2, false, 100, 0, 0);
    d += group(1) + steel() + multipliers() + tangent(1, 1, 2);
    d += load(2, 1, {500, 0, 0, 0, 0, 0}) + load(2, 2, {0, 500, 0, 0, 0, 0}) + load(2, 3, {0, 0, 500, 0, 0, 0}) +
         load(2, 4, {0, 0, 0, 20000, 0, 0}) + "\n";
    d += "\n\n\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto u = displacements(r.report);
    const auto s = stations(r.report);
    const double l = 100.0, p = 500.0, ei = kE * kI, ea = kE * kA;
    const double bend_tip = p * l * l * l / (3 * ei) + 2 * (1 + kNu) * kSf * p * l / ea;  // 0.032911 + 0.000580
    const double slope = p * l * l / (2 * ei);
    const std::array<std::array<double, 6>, 4> want = {{{p * l / ea, 0, 0, 0, 0, 0},
                                                        {0, bend_tip, 0, 0, 0, slope},
                                                        {0, 0, bend_tip, 0, -slope, 0},
                                                        {0, 0, 0, 20000 * l * (1 + kNu) / ei, 0, 0}}};
    for (int lc = 1; lc <= 4; ++lc) {
        SCOPED_TRACE("load case " + std::to_string(lc));
        for (int k = 0; k < 6; ++k)
            expect_close(u.at({2, lc}).v[k], want[lc - 1][k], 5e-5, 1e-12, "tip " + std::to_string(k + 1));
    }
    // Root moment of the shear P L, with the sign of the moment of the J side on the I side.
    EXPECT_NEAR(s.at({1, 2, "END-I"})[5], p * l, 0.01);
    EXPECT_NEAR(s.at({1, 3, "END-I"})[4], -p * l, 0.01);
    EXPECT_NEAR(s.at({1, 1, "END-J"})[0], p, 1e-3);
    EXPECT_NEAR(s.at({1, 4, "END-I"})[3], 20000, 0.01);
    EXPECT_NEAR(bend_tip, 0.0334895, 1e-7);  // by hand: 5E8 / 1.51929E10 + 2.6 x 1.99632 x 5E4 / 4.47677E8
}

// Three tangents of length 100 meet at branch node 1 (a tee): two along X to
// anchors at -100 and +100, one along Y to an anchor at +100. A force of
// -1000 along Y at the tee: the run legs act as fixed-guided beams,
// k = 1 / (L^3 / 12EI + 2 (1 + nu) sf L / EA) = 56771.99 each, the branch
// leg axially, E A / L = 4476769.5; u = -1000 / (2 k + EA/L).
TEST(PipeStatic, TeeAtABranchPoint) {
    std::string d = head("PIPE TEE", 4, 1) + node(1, false, 0, 0, 0) + node(2, true, -100, 0, 0) +
                    node(3, true, 100, 0, 0) + node(4, true, 0, 100, 0);
    d += group(3, 1, 1) + steel() + "    1\n" + multipliers() + tangent(1, 2, 1) + tangent(2, 1, 3) + tangent(3, 1, 4);
    d += load(1, 1, {0, -1000, 0, 0, 0, 0}) + "\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const double uy = -2.1785004373e-4;
    const auto u = displacements(r.report);
    expect_close(u.at({1, 1}).v[1], uy, 5e-5, 0, "tee Y");
    for (int k : {0, 2, 3, 4, 5}) EXPECT_NEAR(u.at({1, 1}).v[k], 0.0, 1e-12) << k;
    const auto s = stations(r.report);
    // Run legs: shear k u = -12.368 at the tee (J of element 1, I of element 2); moment k u L / 2.
    EXPECT_NEAR(s.at({1, 1, "END-J"})[1], -12.368, 2e-3);
    EXPECT_NEAR(s.at({2, 1, "END-I"})[1], 12.368, 2e-3);
    EXPECT_NEAR(s.at({1, 1, "END-J"})[5], 618.39, 0.02);
    // Branch leg: tension E A u / L at both ends.
    EXPECT_NEAR(s.at({3, 1, "END-I"})[0], 975.264, 2e-3);
    EXPECT_NEAR(s.at({3, 1, "END-J"})[0], 975.264, 2e-3);
    // The branch report lists the three tangents at the tee (end J of element 1) and a free slot.
    bool listed = false;
    for (std::string line : lines_of(r.report)) {
        line.erase(line.find_last_not_of(' ') + 1);
        listed |= line == "      1       1       -1 AT J        2 AT I        3 AT I        0 NONE";
    }
    EXPECT_TRUE(listed) << r.report;
}

// Internal pressure 1000 through element load case A in a free-ended pipe:
// the closed-end elongation (1 - 2 nu) P r L / (2 E t) = 0.4 x 1000 x 4.75 x
// 100 / (3.0E7) = 6.3333E-3, no force.
TEST(PipeStatic, PressureElongatesAFreePipe) {
    std::string d = head("PRESSURE", 2, 1) + node(1, true, 0, 0, 0) + node(2, false, 0, 0, 100);
    d += group(1) + steel() + multipliers({"", "", "", "", "        1."}) + tangent(1, 1, 2, 70.0, 1000.0);
    d += "\n        1.\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto u = displacements(r.report);
    expect_close(u.at({2, 1}).v[2], 6.3333333e-3, 5e-5, 0, "elongation along Z");
    const auto s = stations(r.report);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.at({1, 1, "END-I"})[k], 0.0, 1e-3);
}

// ---------------------------------------------------------------- curved-beam theory

// A 90-degree bend of radius 30 from node 1 (clamped, tangent along +X) to
// node 2 at (30, 30), centre (0, 30), under end moments M = 1.0E5. With
// KAPPA = 1.65 / h = 2.481875 (h = t R / r^2, r = 4.75) and Castigliano:
// about Z (in plane): rotation KAPPA M R theta / EI, translations
// -KAPPA M R^2 / EI along X and KAPPA M R^2 (pi/2 - 1) / EI along Y;
// about X or Y (out of plane): rotation (1 + nu + KAPPA) pi M R / (4 EI) and
// the cross rotation (1 + nu - KAPPA) M R / (2 EI).
TEST(PipeStatic, NinetyDegreeBendUnderEndMoments) {
    for (const char* form : {"C", ""}) {
        SCOPED_TRACE(form[0] ? "centre form" : "tangent intersection form");
        std::string d = head("BEND UNDER END MOMENTS", 2, 3) + node(1, true, 0, 0, 0) + node(2, false, 30, 30, 0);
        d += group(1) + steel() + multipliers();
        d += form[0] ? bend(1, 1, 2, 30.0, "C", 0, 30, 0) : bend(1, 1, 2, 30.0, "", 30, 0, 0);
        d += load(2, 1, {0, 0, 0, 0, 0, 1e5}) + load(2, 2, {0, 0, 0, 1e5, 0, 0}) + load(2, 3, {0, 0, 0, 0, 1e5, 0});
        d += "\n\n\n\n";
        TempDir dir;
        const auto r = run_elsa(dir, d);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        const double kappa = 2.481875, mr = 1e5 * 30 / (kE * kI);
        const double out = (1 + kNu + kappa) * kPi / 4 * mr, cross = (1 + kNu - kappa) / 2 * mr;
        const std::array<std::array<double, 6>, 3> want = {{
            {-kappa * mr * 30, kappa * mr * 30 * (kPi / 2 - 1), 0, 0, 0, kappa * mr * kPi / 2},
            {0, 0, std::nan(""), out, cross, 0},
            {0, 0, std::nan(""), cross, out, 0},
        }};
        for (int lc = 1; lc <= 3; ++lc)
            for (int k = 0; k < 6; ++k)
                if (!std::isnan(want[lc - 1][k]))
                    expect_close(u.at({2, lc}).v[k], want[lc - 1][k], 5e-5, 1e-11,
                                 "case " + std::to_string(lc) + " dof " + std::to_string(k + 1));
        // Stations by statics: the end moment in the axes of each station.
        const auto s = stations(r.report);
        const double c45 = 1e5 * std::sqrt(0.5);
        const std::map<std::string, std::array<double, 2>> about_x = {  // case 2: torsion, y-axis moment
            {"END-I", {1e5, 0}}, {"CENTER", {c45, -c45}}, {"END-J", {0, -1e5}}};
        for (const auto& [st, v] : about_x) {
            EXPECT_NEAR(s.at({1, 2, st})[3], v[0], 0.02) << st;
            EXPECT_NEAR(s.at({1, 2, st})[4], v[1], 0.02) << st;
            EXPECT_NEAR(s.at({1, 1, st})[5], 1e5, 0.02) << st;
        }
    }
}

// ---------------------------------------------------------------- independent integration

// An L-shaped run between anchors at (0,0,0) and (200,150,0): a tangent to
// (170,0,0), a 90-degree bend of radius 30 (given by the tangent
// intersection (200,0,0)) to (200,30,0), a tangent to the second anchor. Two
// temperature points (70: E 3.0E7, alpha 6.5E-6; 670: E 2.4E7, alpha 7.5E-6)
// and nodes at 370 give E 2.7E7 and alpha 7.0E-6 by interpolation; the
// elements are stress-free at 70. Case 1 heats the run by 300 (case A,
// thermal); case 2 puts 1000 along Z on node 3; case 3 a moment of 50000
// about Z on node 2. Expected values from the independent integration of the
// complementary energy along the run (reactions at the second anchor by the
// flexibility method).
TEST(PipeStatic, LShapedRunBetweenAnchors) {
    std::string d = head("L-SHAPED RUN", 4, 3) + node(1, true, 0, 0, 0, 370) + node(2, false, 170, 0, 0, 370) +
                    node(3, false, 200, 30, 0, 370) + node(4, true, 200, 150, 0, 370);
    d += group(3, 2) + "    1    2CARBON STEEL\n" + "       70.     3.0E7       0.3    6.5E-6\n"
         "      670.     2.4E7       0.3    7.5E-6\n" +
         card("%5d%10.3f%10.4f", 1, 10.0, 0.5) + multipliers({"", "", "", "        1."});
    d += tangent(1, 1, 2) + bend(2, 2, 3, 30.0, "", 200, 0, 0) + tangent(3, 3, 4);
    d += load(2, 3, {0, 0, 0, 0, 0, 50000}) + load(3, 2, {0, 0, 1000, 0, 0, 0}) + "\n";
    d += "        1.\n\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    struct Want {
        int node, lc;
        std::array<double, 6> u;
    };
    const Want want[] = {
        {2, 1, {3.55152776e-01, -3.33335121e-01, 0, 0, 0, -1.18124991e-03}},
        {3, 1, {3.57677852e-01, -2.51246061e-01, 0, 0, 0, 3.54322092e-03}},
        {2, 2, {0, 0, 7.31673922e-02, -4.70861520e-04, -6.01406575e-04, 0}},
        {3, 2, {0, 0, 7.05733309e-02, -7.56242236e-04, -3.91229144e-04, 0}},
        {2, 3, {3.59155305e-05, -4.31286296e-03, 0, 0, 0, 2.75098905e-04}},
        {3, 3, {-2.26989273e-03, 8.96466877e-05, 0, 0, 0, 9.18305497e-06}},
    };
    const auto u = displacements(r.report);
    for (const Want& w : want)
        for (int k = 0; k < 6; ++k)
            expect_close(u.at({w.node, w.lc}).v[k], w.u[k], 5e-5, 1e-10,
                         "node " + std::to_string(w.node) + " case " + std::to_string(w.lc) + " dof " +
                             std::to_string(k + 1));
    // Anchor forces. At node 1 (end I of element 1, axes = global) the
    // station reads the resultant of everything beyond it; at node 4 (end J of
    // the vertical element 3: x = Y, y = Z, z = X) the reaction itself.
    const auto s = stations(r.report);
    const std::array<std::array<double, 6>, 3> at1 = {{{-4378.021769, -2531.408890, 0, 0, 0, -246840.531763},
                                                       {0, 0, 239.609969, -9711.062865, -36491.304024, 0},
                                                       {85.121763, -300.995670, 0, 0, 0, -18208.888897}}};
    const std::array<std::array<double, 6>, 3> reaction4 = {{{-4.37802177e+03, -2.53140889e+03, 0, 0, 0, -3.97262019e+05},
                                                             {0, 0, -7.60390031e+02, 7.43474418e+04, 1.14306898e+04, 0},
                                                             {8.51217632e+01, -3.00995670e+02, 0, 0, 0, 4.75850956e+03}}};
    for (int lc = 1; lc <= 3; ++lc) {
        const auto& a = s.at({1, lc, "END-I"});
        const auto& b = s.at({3, lc, "END-J"});
        const auto& g = reaction4[static_cast<std::size_t>(lc - 1)];
        const std::array<double, 6> local = {g[1], g[2], g[0], g[4], g[5], g[3]};
        for (int k = 0; k < 6; ++k) {
            expect_close(a[k], at1[static_cast<std::size_t>(lc - 1)][k], 3e-5, 0.02, "node 1, case " + std::to_string(lc));
            expect_close(b[k], local[k], 3e-5, 0.02, "node 4, case " + std::to_string(lc));
        }
    }
}

// ---------------------------------------------------------------- bad input

// A tangent from the anchor at node 1 to node 2 (170, 0, 0) and a bend of
// radius 30 to node 3 (200, 30, 0) given by its tangent intersection
// (200, 0, 0); each case changes one card. Fatal errors stop the run at once
// (status 0, the stop line on the console); geometry errors mark the group,
// and the problem goes on as a data check with no solution; the section and
// bend-factor routines stop with a numbered code (status 3 for codes above 255).
TEST(PipeStatic, BadInputStopsWithItsMessage) {
    const std::string deck =
        head("BAD PIPE INPUT", 3, 1) + node(1, true, 0, 0, 0) + node(2, false, 170, 0, 0) + node(3, false, 200, 30, 0) +
        group(2) + steel() + multipliers() + tangent(1, 1, 2) + bend(2, 2, 3, 30.0, "", 200, 0, 0) +
        load(3, 1, {0, 0, 100, 0, 0, 0}) + "\n\n";
    struct Case {
        const char* name;
        std::string from, to;  // the card changed
        int status;
        const char* message;   // a line of the report (trailing blanks ignored)
        const char* console;
    };
    const std::string bend_card = bend(2, 2, 3, 30.0, "", 200, 0, 0);
    const std::string first = tangent(1, 1, 2);
    const std::string sec = card("%5d%10.3f%10.4f%10s%10.4f%10s%s", 1, 10.0, 0.5, "", 0.0, "", "10 IN. STD");
    const Case cases[] = {
        {"zero bend radius", bend_card, bend(2, 2, 3, 0.0, "", 200, 0, 0), elsa::kExitStopped,
         " ERROR***  ZERO RADIUS GIVEN FOR BEND ELEMENT (   2).", "Stop - Program terminated."},
        {"radius too large for the tangents", bend_card, bend(2, 2, 3, 40.0, "", 200, 0, 0), elsa::kExitDataCheck,
         " ERROR***  COMPUTED RADIUS TO NODE (   3) FOR BEND ELEMENT (   2) IS DISCREPANT FROM THE INPUT RADUIS.", ""},
        {"radius too large for the centre", bend_card, bend(2, 2, 3, 40.0, "C", 170, 30, 0), elsa::kExitDataCheck,
         " ERROR***  COMPUTED RADIUS TO NODE (   2) FOR BEND ELEMENT (   2) IS DISCREPANT FROM THE INPUT RADUIS.", ""},
        {"intersection on the chord", bend_card, bend(2, 2, 3, 30.0, "", 185, 15, 0), elsa::kExitDataCheck,
         " ERROR***  TANGENT INTERSECTION POINT FOR ELEMENT (   2) IS ON THE CHORD.", ""},
        {"unequal tangents", bend_card, bend(2, 2, 3, 30.0, "", 200, 5, 0), elsa::kExitDataCheck,
         " ERROR***  TANGENT LENGTHS FOR BEND ELEMENT (   2) ARE NOT EQUAL TO WITHIN ( 0.5000E-01).", ""},
        {"node out of range", first, tangent(1, 1, 9), elsa::kExitStopped, " ERROR***  NODE (   9) OF ELEMENT (   1) IS ILLEGAL.",
         "Stop - Program terminated."},
        {"material out of range", first, tangent(1, 1, 2, 70, 0, 0, 2), elsa::kExitStopped,
         " ERROR***  MATERIAL NUMBER (   2) GIVEN FOR ELEMENT NUMBER (   1) IS ILLEGAL.", ""},
        {"section out of range", first, tangent(1, 1, 2, 70, 0, 0, 1, 3), elsa::kExitStopped,
         " ERROR***  SECTION PROPERTY NUMBER (   3) GIVEN FOR ELEMENT NUMBER (   1) IS ILLEGAL.", ""},
        {"zero wall", sec, card("%5d%10.3f", 1, 10.0), elsa::kExitStopped, " ERROR***  ZERO WALL FOR SECTION NUMBER (   1).", ""},
        {"wall beyond the radius", sec, card("%5d%10.3f%10.4f", 1, 10.0, 6.0), elsa::kExitStopped,
         " ERROR***  WALL THICKNESS FOR SECTION NUMBER (   1) EXCEEDS THE OUTSIDE RADIUS.", ""},
        {"element out of sequence", bend_card, tangent(1, 2, 3), elsa::kExitStopped, " ERROR***  ELEMENT NUMBER (   1) IS OUT OF SEQUENCE.",
         ""},
        {"element number beyond the group", bend_card, tangent(3, 2, 3), elsa::kExitStopped,
         " ERROR***  ELEMENT NUMBER (   3) EXCEEDS THE NUMBER OF PIPE ELEMENTS (   2).", ""},
        {"generation with no tangent card before it", first, tangent(2, 1, 2), elsa::kExitStopped,
         " ERROR***  ELEMENTS (   1) TO (   1) CANNOT BE GENERATED: NO TANGENT CARD PRECEDES THEM.", ""},
        {"bend out of sequence", bend_card, bend(3, 2, 3, 30.0, "", 200, 0, 0), elsa::kExitStopped,
         " ERROR***  BEND ELEMENT (   3) IS OUT OF SEQUENCE.", ""},
        {"no pipe elements", group(2), group(0), elsa::kExitStopped, "                NO PIPE ELEMENTS SPECIFIED", ""},
        {"temperature outside the table", "       70.     3.0E7       0.3    6.5E-6\n",
         "       70.     3.0E7       0.3    6.5E-6\n      100.     3.0E7       0.3    6.5E-6\n", elsa::kExitStopped,
         " ERROR***  THE AVERAGE TEMPERATURE (       0.000) FOR ELEMENT (   1)", ""},
        {"zero modulus of a tangent", "     3.0E7", "        0.", elsa::kExitStopped,
         " ERROR***  YOUNG*S MODULUS (  0.0000E+00) OF ELEMENT (   1) IS NOT POSITIVE.", ""},
        // The stop codes show on the report as well as on the console.
        {"section too small for its shape factor", sec, card("%5d%10.4f%10.5f", 1, 0.001, 0.0001), 4,
         " *** STOP.  RETURN CODE 701: THE DATA OF PIPE SECTION    1 LEAVE NO DEFINED PROPERTY", "Return code 701"},
        {"bend with a vanishing flexibility parameter", sec, card("%5d%10.3f%10.7f", 1, 2000.0, 0.0000011), 4,
         " *** STOP.  RETURN CODE 703: THE DATA OF PIPE BEND    2 LEAVE NO DEFINED FLEXIBILITY FACTOR",
         "Return code 703"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = deck;
        if (c.name == std::string("temperature outside the table")) {
            d.replace(d.find(group(2)), group(2).size(), group(2, 2));
            d.replace(d.find("    1    1CARBON"), 10, "    1    2");
        }
        const auto at = d.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        d.replace(at, c.from.size(), c.to);
        TempDir dir;
        const auto r = run_elsa(dir, d);
        EXPECT_EQ(r.status, c.status) << r.console << r.report;
        bool found = c.message[0] == '\0';
        for (std::string line : lines_of(r.report)) {
            line.erase(line.find_last_not_of(' ') + 1);
            found |= line == c.message;
        }
        EXPECT_TRUE(found) << r.report;
        if (c.console[0]) {
            EXPECT_NE(r.console.find(c.console), std::string::npos) << r.console;
        }
        EXPECT_EQ(r.report.find("N O D E   D I S P L A C E M E N T S"), std::string::npos);
    }
}

// A given y direction that is not square to the tangent is only a warning:
// the default axes are used and the run is solved.
TEST(PipeStatic, SkewYDirectionFallsBackToTheDefault) {
    std::string d = head("SKEW Y", 2, 1) + node(1, true, 0, 0, 0) + node(2, false, 100, 0, 0);
    d += group(1) + steel() + multipliers() +
         card("%4d %5d%5d%5d%5d%10.3f%10.3f%10.3f%10.3f%10.3f%5d", 1, 1, 2, 1, 1, 70.0, 0.0, 1.0, 1.0, 0.0, 0);
    d += load(2, 1, {0, 500, 0, 0, 0, 0}) + "\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_NE(r.report.find(" ERROR***  USER DEFINED Y-AXIS IS NOT PERPENDICULAR TO THE LONGITUDINAL AXIS OF TANGENT "
                            "ELEMENT (   1)."),
              std::string::npos);
    EXPECT_NEAR(stations(r.report).at({1, 1, "END-J"})[1], 500.0, 1e-3);  // y along global Y
}

// ---------------------------------------------------------------- example deck

// The example header: anchors at nodes 1, 7 and 8; load case 1 is the weight
// (3 per unit length along -Y), 2 the heat-up, 3 the pressure, 4 all three.
// The anchor forces, taken from the end stations in the element axes, must
// balance: the weight of 350 of straight pipe and a 90-degree bend of radius
// 15 (3 x (350 + 7.5 pi) = 1120.686) for case 1, nothing for the
// self-equilibrated heat-up and pressure (forces and moments about the origin).
// The same deck as a data check reads and prints everything and solves nothing.
TEST(PipeStatic, ExampleHeaderBalancesItsLoads) {
    const std::string deck = read_file(std::string(ELSA_SOURCE_DIR) + "/examples/pipe_header.dat");
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto s = stations(r.report);
    using V3 = std::array<double, 3>;
    struct Anchor {
        V3 at;
        V3 f, m;
    };
    for (int lc = 1; lc <= 4; ++lc) {
        SCOPED_TRACE("load case " + std::to_string(lc));
        const auto& a = s.at({1, lc, "END-I"});  // element 1 from node 1 along X: global axes, the negative
        const auto& b = s.at({6, lc, "END-J"});  // element 6 to node 7 along Z: x = Z, y = Y, z = -X
        const auto& c = s.at({7, lc, "END-J"});  // element 7 to node 8 along -Y: x = -Y, y = Z, z = -X
        const Anchor anchors[3] = {
            {{0, 0, 0}, {-a[0], -a[1], -a[2]}, {-a[3], -a[4], -a[5]}},
            {{200, 0, 120}, {-b[2], b[1], b[0]}, {-b[5], b[4], b[3]}},
            {{100, -60, 0}, {-c[2], -c[0], c[1]}, {-c[5], -c[3], c[4]}},
        };
        V3 f{}, m{};
        for (const Anchor& an : anchors)
            for (int k = 0; k < 3; ++k) {
                f[k] += an.f[k];
                m[k] += an.m[k] + an.at[(k + 1) % 3] * an.f[(k + 2) % 3] - an.at[(k + 2) % 3] * an.f[(k + 1) % 3];
            }
        const double weight = (lc == 1 || lc == 4) ? 3.0 * (350.0 + 7.5 * kPi) : 0.0;
        EXPECT_NEAR(f[0], 0.0, 0.01);
        EXPECT_NEAR(f[1], weight, 0.01);
        EXPECT_NEAR(f[2], 0.0, 0.01);
        if (lc == 2 || lc == 3) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], 0.0, 0.5) << "moment " << k;
        }
    }

    std::string check = deck;
    const auto control = check.find('\n') + 1;
    check.replace(control + 25, 5, "    1");
    TempDir dir2;
    const auto c = run_elsa(dir2, check);
    ASSERT_EQ(c.status, 0) << c.console << c.report;
    EXPECT_NE(c.report.find("       5  BEND        5     6       1        1      70.00      500.00"), std::string::npos);
    EXPECT_EQ(c.report.find("N O D E   D I S P L A C E M E N T S"), std::string::npos);
    EXPECT_EQ(c.report.find("P I P E   F O R C E S"), std::string::npos);
}

}  // namespace

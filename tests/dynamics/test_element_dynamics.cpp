// Forced response, response spectrum and (for the continuum elements and the
// pipe) step-by-step integration of one-element models through the real
// binary: every model has a single mode excited by the load, so the
// displacement and the element stress follow the one-mode answer.
//
// Truss: the one-spring chain, k = EA/L = 1000, unit mass at node 2, so
// omega^2 = 1000; the stress P/A and the force P are both 1000 u.
//
// Plane strain triangle I (0, 0), J (L, 0), K (0, H) in the Y-Z plane,
// L = 2, H = 1, E = 1000, NU = 0, rho = 0.25, only J free: J moving along
// I-J (Y) strains the sheet by u/L with stiffness E H / (2 L) = 250 and the
// lumped mass rho L H / 6 = 1/12, so omega^2 = 3000 and the direct stress
// along I-J is E u / L = 500 u. The shear mode (Z) is uncoupled and not
// excited by a Y load or a Y ground motion.
//
// Axisymmetric triangle I (r 1, z 0), J (r 4, z 0), K (r 1, z 1), E = 1000,
// NU = 0.25 (G = 400), only K free, along the axis Z, with a unit mass there:
// K's shape function is z, so the only strain is eps_z = u, the hoop strain
// vanishes, and per radian k = D22 r_mean A = 1200 x 2 x 1.5 = 3600 with
// D22 = E (1 - NU) / ((1 + NU)(1 - 2 NU)). The stresses (radial, axial, hoop,
// shear) are 400 u, 1200 u, 400 u and 0.
//
// Pipe tangent of length 100 along X, OD 10, wall 0.5 (A = 4.75 pi), E = 3.0E7,
// massless, from the anchor to node 2, free along X with a mass of 4000:
// k = EA/L; the axial force reads k u at both ends (tension positive), the
// shears and moments stay zero.
//
// Step load F = k along the mode: u(t) = 1 - cos omega t along it, the
// stresses their stress per unit u times u. Spectrum with the displacement
// spectrum S(T) = 0.1 + T and direction factors along the mode: the
// participation times the mode shape is that unit direction, so
// u = S(2 pi / omega) along it, and every stress is |stress per u| times u.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "../eigen/decks.h"
#include "modal_model.h"
#include "support.h"

namespace {

using elsa::test::fmt;
using elsa::test::history_rows;
using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

std::string node(int n, int cx, int cy, int cz, double x, double y, double z) {
    return fmt("%5d%5d%5d%5d    1    1    1%10.4f%10.4f%10.4f    0\n", n, cx, cy, cz, x, y, z);
}

std::string triangle_model() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 1, 0, 0, 0, 2, 0) + node(3, 1, 1, 1, 0, 0, 1) +
           "    4    1    1    1    1    0\n    1    1        0.      0.25        0.\n" +
           "        0.     1000.     1000.     1000.        0.        0.        0.      500.\n\n" + "\n\n\n\n" +
           "    1    1    2    3    3    1        0.        0.    0    0      0.5\n" + "\n        0.\n\n";
}

std::string truss_model() {
    std::string d;
    d += node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 1, 1, 1, 0, 0);
    d += "    1    1    1\n    1     1000.        0.        0.        1.        0.\n";
    for (int r = 0; r < 4; ++r) d += "        0.        0.        0.        0.\n";
    d += "    1    1    2    1        0.    1\n    2    0        1.\n\n        0.\n\n";
    return d;
}

// A beam of unit length along X (E = 1000, A = 1, massless) from the fixed
// node 1 to node 2, free along X with a unit mass: EA/L = 1000. Its member
// end forces along the axis are K d: -1000 u at I, +1000 u at J, no shear.
std::string beam_model() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 1, 1, 1, 0, 0) + node(3, 1, 1, 1, 0, 1, 0) +
           "    2    1    1    0    1\n    1     1000.      0.25        0.        0.\n" +
           "    1        1.        0.        0.        1.        1.        1.\n\n        0.        0.        0.        0.\n\n" +
           "    1    1    2    3    1    1    0    0    0    0     0     0       0\n" + "    2    0        1.\n\n        0.\n\n";
}

// The unit cube brick (E = 1000, NU = 0, massless) with only node 2, the
// corner (1, -0.5, -0.5), free along X, unit mass there. With its three
// condensed bubble modes the corner stiffness is 201.388888889 (a separate
// assembly at 2 x 2 x 2 Gauss points with the bubbles condensed; 2E/9 =
// 222.2 without them). The centre stresses are E dN/dx u = 250 u and
// G dN/dy u = G dN/dz u = -125 u; the bubbles have no slope there.
std::string brick_model() {
    const double p[8][3] = {{0, -.5, -.5}, {1, -.5, -.5}, {0, .5, .5}, {0, -.5, .5},
                            {0, .5, -.5},  {1, .5, -.5},  {1, .5, .5}, {1, -.5, .5}};
    std::string d;
    for (int i = 0; i < 8; ++i) d += node(i + 1, i == 1 ? 0 : 1, 1, 1, p[i][0], p[i][1], p[i][2]);
    return d + "    5    1    1    0\n    1    1000.0       0.0       0.0       0.0\n" + "\n\n\n\n\n\n" +
           "    1    2    6    5    1    8    7    3    4    2    1    4 0 0 0 003      0.00\n" + "    2    0        1.\n\n        0.\n\n";
}

// The same cube as the eight-to-twenty-one-node solid with its eight
// corners only (trilinear, 2 x 2 x 2 Gauss points, exact here): the corner
// stiffness is E/9 + 2G/9 = 2000/9 and the centre stresses are those of the
// brick above (the bubbles of type 5 have no slope at the centre). The
// element lists its corners from the top face (z = +0.5) down.
std::string solid8_model() {
    const double p[8][3] = {{0, -.5, -.5}, {1, -.5, -.5}, {0, .5, .5}, {0, -.5, .5},
                            {0, .5, -.5},  {1, .5, -.5},  {1, .5, .5}, {1, -.5, .5}};
    std::string d;
    for (int i = 0; i < 8; ++i) d += node(i + 1, i == 1 ? 0 : 1, 1, 1, p[i][0], p[i][1], p[i][2]);
    return d + "    8    1    1    0    0    0    8    0    2    2\n    1    1        0.        0.UNIT CUBE\n" +
           "        0.     1000.     1000.     1000.        0.        0.        0.\n" +
           "      500.      500.      500.        0.        0.        0.\n" + "\n\n\n\n\n" +
           "    1    8    0    1    0    0        0.    0    0    0    0 0 0 0 0\n" + "    7    3    4    8    6    5    1    2\n" +
           "    2    0        1.\n\n        0.\n\n";
}

// The axisymmetric triangle (node 2 is K, free along Z), massless, a unit
// mass on node 2.
std::string axisymmetric_model() {
    return node(1, 1, 1, 1, 0, 1, 0) + node(2, 1, 1, 0, 0, 1, 1) + node(3, 1, 1, 1, 0, 4, 0) +
           "    4    1    1    1    0    0\n    1    1        0.        0.        0.\n" +
           "        0.     1000.     1000.     1000.      0.25      0.25      0.25      400.\n\n" + "\n\n\n\n" +
           "    1    1    3    2    2    1        0.        0.    0    0       1.0\n" +
           "    2    0        0.        0.        1.\n\n        0.\n\n";
}

// A shell quadrilateral, the rectangle (0, 0), (2, 0), (2, 1), (0, 1) in the
// X-Y plane (element axes = global axes), thickness 0.5, E = 1000, NU = 0,
// massless; only corner 2 is free, along X, with a unit mass. Flat, its
// membrane is four constant-strain triangles around the mean of the corners,
// the centre condensed out (bending does not couple). An independent
// calculation of those four triangles (numpy) gives the corner stiffness
// 274.305555555556 = 9875/36 and the membrane stresses at the centre, the
// mean of the four triangles, SXX = 250 u, SYY = 0, SXY = -250 u.
std::string shell_quad_model() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 1, 1, 2, 0, 0) + node(3, 1, 1, 1, 2, 1, 0) + node(4, 1, 1, 1, 0, 1, 0) +
           "    6    1    1\n         1        0.        0.        0.        0.        0.        0.\n" +
           "     1000.        0.        0.     1000.        0.      500.\n" + "\n\n\n\n\n" +
           "    1    1    2    3    4    0    1    0       0.5        0.        0.        0.\n" +
           "    2    0        1.\n\n        0.\n\n";
}

// The pipe tangent from the anchor (node 1) to node 2 (100, 0, 0).
std::string pipe_model() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 1, 1, 100, 0, 0) + "   12    1    1    1    1    0    0\n" +
           "    1    1CARBON STEEL\n       70.     3.0E7       0.3    6.5E-6\n" +
           "    1    10.000    0.5000                  0.          10 IN. STD\n" + "\n\n\n\n\n" +
           "   1     1    2    1    1    70.000     0.000\n" + "    2    0     4000.\n\n        0.\n\n";
}
const double kPipeK = 3.0e7 * std::numbers::pi * 4.75 / 100.0;

// A boundary spring of rate 1000 along X holding the unit mass of node 2;
// its direction node 1 lies on +X, so its force is 1000 u and its moment 0.
std::string boundary_model() {
    return node(1, 1, 1, 1, 1, 0, 0) + node(2, 0, 1, 1, 0, 0, 0) + "    7    1\n\n" +
           "    2    1    0    0    0    1    0    0        0.        0.     1000.\n" +
           "    2    0        1.\n\n        0.\n\n";
}

// The in-plane models off the axes: the same triangle, I-J along (0.8, 0.6)
// in the X-Y plane, thickness 0.5 (k = 125, J's mass 1/24, omega^2 = 3000).
// The membrane reports its stresses along I-J (500 u); the shell in its own
// axes, x from I toward the middle of J-K, at 26.57 degrees to I-J
// (cos^2 = 0.8), so the uniaxial 500 u there reads 400 u, 100 u, -200 u.
std::string skew_nodes() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 0, 1, 1.6, 1.2, 0) + node(3, 1, 1, 1, -0.6, 0.8, 0);
}

std::string membrane_model() {
    return skew_nodes() + "    3    1    1    1    0    0\n    1    1        0.      0.25        0.\n" +
           "        0.     1000.     1000.     1000.        0.        0.        0.      500.\n\n" + "\n\n\n\n" +
           "    1    1    2    3    3    1        0.        0.    0    0      0.5\n" + "\n        0.\n\n";
}

std::string shell_model() {
    return skew_nodes() + "    6    1    1\n         1        0.        0.      0.25        0.        0.        0.\n" +
           "     1000.        0.        0.     1000.        0.      500.\n" + "\n\n\n\n\n" +
           "    1    1    2    3    0    0    1    0       0.5        0.        0.        0.\n" + "\n        0.\n\n";
}

struct Case {
    const char* name;
    int nnode, nfreq;
    std::string model, comps;
    double n[3];  // direction of the excited mode at node 2
    double k, omega2;
    std::vector<double> stress_per_u;  // of the requested components
    double sdamp;                      // spectrum: 0 SRSS, > 0 CQC
    bool step = false;                 // also integrated step by step
};

std::vector<Case> cases() {
    return {
        {"type 1 truss", 2, 1, truss_model(), "    1    2", {1, 0, 0}, 1000.0, 1000.0, {1000.0, 1000.0}, 0.0},
        {"type 2 beam", 3, 1, beam_model(), "    1    2    7    8", {1, 0, 0}, 1000.0, 1000.0,
         {-1000.0, 0.0, 1000.0, 0.0}, 0.0},
        {"type 5 brick", 8, 1, brick_model(), "    1    2    3    4    5    6", {1, 0, 0}, 201.388888888889,
         201.388888888889, {250.0, 0.0, 0.0, -125.0, 0.0, -125.0}, 0.0, true},
        {"type 7 boundary spring", 2, 1, boundary_model(), "    1    2", {1, 0, 0}, 1000.0, 1000.0, {1000.0, 0.0},
         0.0},
        {"type 4 plane strain", 3, 2, triangle_model(), "    1    2    3    4", {0, 1, 0}, 250.0, 3000.0,
         {500.0, 0.0, 0.0, 0.0}, 0.0},
        {"type 3 membrane", 3, 2, membrane_model(), "    1    2    3    4", {0.8, 0.6, 0}, 125.0, 3000.0,
         {500.0, 0.0, 0.0, 0.0}, 0.05},
        {"type 6 shell", 3, 2, shell_model(), "    1    2    3    4    5    6", {0.8, 0.6, 0}, 125.0, 3000.0,
         {400.0, 100.0, -200.0, 0.0, 0.0, 0.0}, 0.05},
        {"type 8 eight-node solid", 8, 1, solid8_model(), "    1    2    3    4    5    6", {1, 0, 0}, 2000.0 / 9.0,
         2000.0 / 9.0, {250.0, 0.0, 0.0, -125.0, 0.0, -125.0}, 0.0, true},
        {"type 4 axisymmetric", 3, 1, axisymmetric_model(), "    1    2    3    4", {0, 0, 1}, 3600.0, 3600.0,
         {400.0, 1200.0, 400.0, 0.0}, 0.0, true},
        {"type 6 shell quadrilateral", 4, 1, shell_quad_model(), "    1    2    3    4    5    6", {1, 0, 0},
         9875.0 / 36.0, 9875.0 / 36.0, {250.0, 0.0, -250.0, 0.0, 0.0, 0.0}, 0.05},
        {"type 12 pipe", 2, 1, pipe_model(), "    1    2    3    4    5    6", {1, 0, 0}, kPipeK, kPipeK / 4000.0,
         {kPipeK, 0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, true},
    };
}

// Largest stress per unit displacement of a case: the scale of its stress tolerances.
double stress_scale(const Case& c) {
    double m = 500.0;
    for (double v : c.stress_per_u) m = std::max(m, std::abs(v));
    return m;
}

// A step load of magnitude k along the mode on node 2 (so u = 1 - cos omega t);
// 801 steps of 0.0002, output every 100; the displacements of node 2 along
// the mode's components and the stress components of element 1.
std::string forced(const Case& c) {
    std::string loads, dofs;
    for (int d = 0; d < 3; ++d)
        if (c.n[d] != 0.0) {
            loads += fmt("    2%5d    1    1%10.2f\n", d + 1, c.k * c.n[d]);
            dofs += fmt("%5d", d + 1);
        }
    return "    1    0    1  801  100    0.0002\n" + loads + "\n       0.0\n    2       1.0STEP\n   0.0   1.0  10.0   1.0\n" +
           "    1\n    2" + dofs + "\n\n" + "    1\n    1" + c.comps + "\n\n";
}

// Displacement spectrum S(T) = 0.1 + T, direction factors along the mode.
// The skew models need the signed participation sums of the CQC mode: SRSS
// adds the magnitudes over the directions and so excites the shear mode too.
std::string spectrum(const Case& c) {
    return fmt("%10.4f%10.4f%10.4f    0%10.2f\n", c.n[0], c.n[1], c.n[2], c.sdamp) +
           " LINEAR\n    2\n       0.0       0.1\n       1.0       1.1\n";
}

std::string deck(const char* title, const Case& c, int ndyn, const std::string& tail) {
    return std::string(title) + "\n" + elsa::test::control(c.nnode, c.nfreq, ndyn, 0, 0, 0) + c.model + tail;
}

TEST(ElementDynamics, StepLoadGivesTheOneModeDisplacementAndStressHistories) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, deck("STEP", c, 2, forced(c)));
        ASSERT_EQ(r.status, 0) << r.report;
        const auto disp = history_rows(r.report, 1), stress = history_rows(r.report, 2);
        ASSERT_EQ(disp.size(), 8u) << r.report;
        ASSERT_EQ(stress.size(), 8u) << r.report;
        for (std::size_t k = 0; k < disp.size(); ++k) {
            const double t = 0.02 * static_cast<double>(k + 1);
            const double u = 1.0 - std::cos(std::sqrt(c.omega2) * t);
            SCOPED_TRACE(t);
            EXPECT_NEAR(disp[k][0], t, 1e-9);
            std::size_t col = 1;
            for (int d = 0; d < 3; ++d)
                if (c.n[d] != 0.0) {
                    EXPECT_NEAR(disp[k][col], c.n[d] * u, 3e-3);
                    ++col;
                }
            ASSERT_EQ(stress[k].size(), c.stress_per_u.size() + 1) << r.report;
            for (std::size_t j = 0; j < c.stress_per_u.size(); ++j)
                EXPECT_NEAR(stress[k][j + 1], c.stress_per_u[j] * u, 3e-3 * stress_scale(c));
        }
    }
}

// The combined (last) mode line of node `n` in the spectrum displacement table.
std::vector<double> combined_displacement(const std::string& report, int n, int nfreq) {
    int at = 0;
    for (const auto& line : lines_of(report)) {
        if (line.size() < 99 || (line.find("E+") == std::string::npos && line.find("E-") == std::string::npos)) continue;
        if (line.substr(0, 7) != "       ") at = std::atoi(line.substr(0, 7).c_str());
        if (at == n && std::atoi(line.substr(7, 8).c_str()) == nfreq + 1) {
            std::vector<double> v;
            for (int d = 0; d < 6; ++d) v.push_back(std::stod(line.substr(15 + 14 * static_cast<std::size_t>(d), 14)));
            return v;
        }
    }
    return {};
}

// The combined stresses of element 1 of the first group: the line after the
// component labels.
std::vector<double> combined_stress(const std::string& report) {
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("ELEMENT NUMBER (   1)") == std::string::npos) ++i;
    std::vector<double> v;
    if (i + 3 >= lines.size()) return v;
    const std::string& line = lines[i + 3];
    for (std::size_t p = 0; p + 11 <= line.size(); p += 11) v.push_back(std::stod(line.substr(p, 11)));
    return v;
}

TEST(ElementDynamics, SpectrumGivesTheOneModeDisplacementAndStress) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, deck("SPECTRUM", c, 3, spectrum(c)));
        ASSERT_EQ(r.status, 0) << r.report;
        const double u = 0.1 + 2.0 * std::numbers::pi / std::sqrt(c.omega2);
        const auto d = combined_displacement(r.report, 2, c.nfreq);
        ASSERT_EQ(d.size(), 6u) << r.report;
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(d[j], std::abs(c.n[j]) * u, 1e-4 * u);
        const auto s = combined_stress(r.report);
        for (std::size_t j = 0; j < c.stress_per_u.size(); ++j) {
            // The spectrum lists every component; pick the requested ones.
            const auto ic = static_cast<std::size_t>(std::stoi(c.comps.substr(5 * j, 5)));
            ASSERT_GE(s.size(), ic) << r.report;
            EXPECT_NEAR(s[ic - 1], std::abs(c.stress_per_u[j]) * u, 1e-3 * stress_scale(c) * u);
        }
    }
}

// The same step load integrated step by step (theta method, THETA = 1.4, no
// damping): 800 steps of 0.0002, output every 100 steps at 0.02 k. The method
// starts from rest with zero acceleration, so its answer is not quite the
// closed form (the sudden load acts as if a fraction of a step late, an error
// of about omega DELT / 2 of the amplitude); the expected histories are the
// textbook theta method on the one equation m a + k u = F, from rest with
// zero acceleration, written here: u(t) per unit static displacement, and
// the stresses their stress per unit u times u.
std::vector<double> theta_one_mode(double omega2, double dt, int nsteps, int every) {
    const double th = 1.4, tau = th * dt, a0 = 6 / (tau * tau), a2 = 6 / tau;
    double u = 0.0, v = 0.0, a = 0.0;
    std::vector<double> out;
    for (int s = 1; s <= nsteps; ++s) {
        // m = 1, k = omega2, F = omega2: (k + a0 m) u_tau = F + m (a0 u + a2 v + 2 a).
        const double ut = (omega2 + a0 * u + a2 * v + 2 * a) / (omega2 + a0);
        const double an = a0 / th * (ut - u) - a2 / th * v + (1 - 3 / th) * a;
        u += dt * v + dt * dt / 6 * (an + 2 * a);
        v += dt / 2 * (an + a);
        a = an;
        if (s % every == 0) out.push_back(u);
    }
    return out;
}

std::string step_tail(const Case& c) {
    std::string loads, dofs;
    for (int d = 0; d < 3; ++d)
        if (c.n[d] != 0.0) {
            loads += fmt("    2%5d    1    0%10.2f\n", d + 1, c.k * c.n[d]);
            dofs += fmt("%5d", d + 1);
        }
    return fmt("%5d%5d%5d%5d%5d%10.6f%10.6f%10.6f\n", 1, 0, 0, 800, 100, 0.0002, 0.0, 0.0) + loads + "\n" +
           "        0.\n    2        1.CONSTANT\n    0.    1.  10.    1.\n" + "    1    0\n    2" + dofs + "\n\n" +
           "    1    0\n    1" + c.comps + "\n\n";
}

TEST(ElementDynamics, StepByStepFollowsTheOneModeHistories) {
    for (const Case& c : cases()) {
        if (!c.step) continue;
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The model without the eigen card: the step control card follows the multipliers.
        const std::string model = c.model.substr(0, c.model.size() - 1);
        const auto r = run_elsa(dir, std::string("STEP BY STEP\n") + elsa::test::control(c.nnode, 0, 4, 0, 0, 0) + model +
                                         step_tail(c));
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto disp = history_rows(r.report, 1), stress = history_rows(r.report, 2);
        ASSERT_EQ(disp.size(), 8u) << r.report;
        ASSERT_EQ(stress.size(), 8u) << r.report;
        const std::vector<double> want = theta_one_mode(c.omega2, 0.0002, 800, 100);
        for (std::size_t k = 0; k < disp.size(); ++k) {
            const double t = 0.02 * static_cast<double>(k + 1);
            const double u = want[k];
            SCOPED_TRACE(t);
            EXPECT_NEAR(disp[k][0], t, 1e-9);
            std::size_t col = 1;
            for (int d = 0; d < 3; ++d)
                if (c.n[d] != 0.0) {
                    // Four printed digits of values up to 2.
                    EXPECT_NEAR(disp[k][col], c.n[d] * u, 1e-3);
                    ++col;
                }
            ASSERT_EQ(stress[k].size(), c.stress_per_u.size() + 1) << r.report;
            for (std::size_t j = 0; j < c.stress_per_u.size(); ++j)
                EXPECT_NEAR(stress[k][j + 1], c.stress_per_u[j] * u, 1e-3 * stress_scale(c));
        }
    }
}

}  // namespace

// Natural frequencies of one-element models of the two-dimensional and the
// plate/shell elements through the real binary.
//
// Every model is the right triangle I (0, 0), J (L, 0), K (0, H) of
// thickness t, isotropic with E = 1000, NU = 0 and G = 500, mass density
// rho, with only the in-plane translations of J free. The membrane is then a
// constant-strain triangle: J moving along I-J strains the sheet by u/L (no
// shear), J moving across it shears it by v/L (no direct strain), so the two
// stiffnesses are E t H / (2 L) and G t H / (2 L), uncoupled. The lumped mass
// of J is a third of the triangle's, rho t L H / 6, in each direction. Hence
//   lambda = 3 E / (rho L^2) and 3 G / (rho L^2),
// 3000 and 1500 for L = 2, H = 1, rho = 0.25 (the thickness cancels; plane
// strain forces it to 1). The membrane and shell models lie in the X-Y plane
// with I-J along (0.8, 0.6, 0), so their stiffness is turned off the global
// axes while the eigenvalues stay those of the triangle.
//
// The axisymmetric triangle I (r 1, z 0), J (3, 0), K (1, 1) may only move
// node K axially: w z / H strains it by w / H alone, so k = E A rbar / H^2
// per radian with rbar = 5/3 the centroid radius, and the mass of K is
// rho times the integral of (z / H) r over the triangle, rho A (3 a + b) / 12
// with a = 1, b = 3: lambda = 4 E (2 a + b) / (rho H^2 (3 a + b)) = 40000 / 3.
//
// The shell quadrilateral is the 2 x 1 rectangle (0, 0), (2, 0), (2, 1),
// (0, 1) in the X-Y plane, fixed along X = 0, of the same material, h = 0.5:
// four constant-strain triangles around the centre, which is condensed out,
// and a lumped mass rho h A / 4 at each corner. Its four eigenvalues come
// from an independent assembly of the four triangles with the centre
// condensed (a short python script); the 2000 of the uniform stretch is
// E h H / L over the two corner masses by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eigen/decks.h"
#include "support.h"

namespace {

using elsa::test::fmt;
using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

// Nodal point card: X, Y, Z translation codes (rotations fixed), coordinates.
std::string node(int n, int cx, int cy, int cz, double x, double y, double z) {
    return fmt("%5d%5d%5d%5d    1    1    1%10.4f%10.4f%10.4f    0\n", n, cx, cy, cz, x, y, z);
}

// Node 2 (J) free in its in-plane directions, I and K fixed.
std::string nodes_yz() { return node(1, 1, 1, 1, 0, 0, 0) + node(2, 1, 0, 0, 0, 2, 0) + node(3, 1, 1, 1, 0, 0, 1); }
std::string nodes_xy() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 0, 1, 1.6, 1.2, 0) + node(3, 1, 1, 1, -0.6, 0.8, 0);
}

// One material at one temperature: E = 1000, NU = 0, G = 500, mass density 0.25.
std::string plane_group(int type, int ianal) {
    return fmt("%5d    1    1    1%5d    0\n", type, ianal) + "    1    1        0.      0.25        0.\n" +
           "        0.     1000.     1000.     1000.        0.        0.        0.      500.\n\n" + "\n\n\n\n" +
           "    1    1    2    3    3    1        0.        0.    0    0      0.5\n";
}

std::string nodes_axisymmetric() {
    return node(1, 1, 1, 1, 0, 1, 0) + node(2, 1, 1, 1, 0, 3, 0) + node(3, 1, 1, 0, 0, 1, 1);
}

std::string shell_group() {
    return std::string("    6    1    1\n") + "         1        0.        0.      0.25        0.        0.        0.\n" +
           "     1000.        0.        0.     1000.        0.      500.\n" + "\n\n\n\n\n" +
           "    1    1    2    3    0    0    1    0       0.5        0.        0.        0.\n";
}

std::string shell_quad() {
    return node(1, 1, 1, 1, 0, 0, 0) + node(2, 0, 0, 1, 2, 0, 0) + node(3, 0, 0, 1, 2, 1, 0) + node(4, 1, 1, 1, 0, 1, 0) +
           "    6    1    1\n         1        0.        0.      0.25        0.        0.        0.\n" +
           "     1000.        0.        0.     1000.        0.      500.\n" + "\n\n\n\n\n" +
           "    1    1    2    3    4    0    1    0       0.5        0.        0.        0.\n";
}

// Frequencies wanted, all masses from the element.
std::string deck(const std::string& title, const std::string& model, int nnode = 3, int nfreq = 2) {
    return title + "\n" + elsa::test::control(nnode, nfreq, 1, 0, 0, 0) + model + "\n        0.\n\n";
}

// The eigenvalues listed after "WE SOLVED FOR THE FOLLOWING EIGENVALUES".
std::vector<double> eigenvalues(const std::string& report) {
    std::vector<double> v;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("WE SOLVED FOR THE FOLLOWING EIGENVALUES") == std::string::npos) ++i;
    for (++i; i < lines.size(); ++i) {
        const std::size_t before = v.size();
        std::size_t pos = 0;
        while (pos < lines[i].size()) {
            std::size_t used = 0;
            try {
                v.push_back(std::stod(lines[i].substr(pos), &used));
            } catch (...) {
                break;
            }
            pos += used;
        }
        if (v.size() == before) break;
    }
    return v;
}

TEST(ElementModes, OneElementOfEachType) {
    struct Case {
        const char* name;
        std::string deck;
        std::vector<double> lambda;
    };
    const std::vector<double> triangle{1500.0, 3000.0};
    const Case cases[] = {
        {"type 4, plane stress", deck("PLANE STRESS TRIANGLE", nodes_yz() + plane_group(4, 2)), triangle},
        {"type 4, axisymmetric", deck("AXISYMMETRIC TRIANGLE", nodes_axisymmetric() + plane_group(4, 0), 3, 1),
         {40000.0 / 3.0}},
        {"type 4, plane strain", deck("PLANE STRAIN TRIANGLE", nodes_yz() + plane_group(4, 1)), triangle},
        {"type 3, membrane off the axes", deck("MEMBRANE TRIANGLE", nodes_xy() + plane_group(3, 0)), triangle},
        {"type 6, shell off the axes", deck("SHELL TRIANGLE", nodes_xy() + shell_group()), triangle},
        {"type 6, quadrilateral", deck("SHELL QUADRILATERAL", shell_quad(), 4, 4),
         {375.247044257356, 2000.0, 7402.53073352042, 12166.6666666667}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck);
        ASSERT_EQ(r.status, 0) << r.report;
        const std::vector<double> lambda = eigenvalues(r.report);
        ASSERT_EQ(lambda.size(), c.lambda.size()) << r.report;
        for (std::size_t j = 0; j < lambda.size(); ++j) EXPECT_NEAR(lambda[j], c.lambda[j], c.lambda[j] * 1e-9);
    }
}

}  // namespace

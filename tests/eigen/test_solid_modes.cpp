// Natural frequencies of the two solid element groups through the real binary.
// A unit cube of one element, E = 1000, nu = 0 (G = 500), clamped at z = 0
// and held against X and Y at z = 1, leaves the four Z translations of the
// top corners free, each with the lumped mass of one eighth of the element,
// 0.025. The four corners are alike under the symmetry of the square, so the
// modes are the uniform lift (A), the alternating warp (B) and a double pair
// tilting about a diagonal (E). The lift is a uniform strain that both
// elements reproduce exactly: E A / L = 1000 shared by four corners, lambda =
// 250 / 0.025 = 10000. The other two came from an independent calculation
// (2 x 2 x 2 Gauss rule, the nine modes condensed by Gaussian elimination):
// B 50000/9 for both elements, E 25000/3 with the incompatible modes and
// 10000 without them (trilinear).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eigen/decks.h"
#include "support.h"

namespace {

using elsa::test::control;
using elsa::test::fmt;
using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

// Nodes 1 + i + 2j + 4k at (i, j, k): the bottom fixed, the top free in Z only.
std::string cube_nodes() {
    std::string d;
    for (int n = 1; n <= 8; ++n) {
        const int i = (n - 1) & 1, j = ((n - 1) >> 1) & 1, k = ((n - 1) >> 2) & 1;
        d += fmt(" %4d %4d%5d%5d%5d%5d%5d%10.4f%10.4f%10.4f%5d%10.4f\n", n, 1, 1, k == 0 ? 1 : 0, 1, 1, 1, 1.0 * i,
                 1.0 * j, 1.0 * k, 0, 0.0);
    }
    return d;
}

// No concentrated masses, then the eigen card with its defaults.
const std::string kTail = "\n        0.\n\n";

// The eigenvalues printed after "WE SOLVED FOR THE FOLLOWING EIGENVALUES".
std::vector<double> eigenvalues(const std::string& report) {
    std::vector<double> v;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("WE SOLVED FOR THE FOLLOWING EIGENVALUES") == std::string::npos) ++i;
    for (++i; i < lines.size(); ++i) {
        std::size_t pos = 0, used = 0;
        const std::size_t before = v.size();
        while (pos < lines[i].size()) {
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

struct Case {
    const char* name;
    std::string group;  // group control card, materials, loads and element cards
    std::vector<double> lambda;  // ascending
};

TEST(SolidModes, TopOfAClampedCubeMatchesIndependentValues) {
    // Eight-node solid: weight density 2 over GRAV = 10 gives the mass density 0.2.
    const std::string brick = fmt("%5d%5d%5d%5d\n", 5, 1, 1, 0) +
                              fmt("%5d%10.1f%10.2f%10.1f%10.1f\n", 1, 1000.0, 0.0, 2.0, 0.0) + fmt("%10.2f\n", 10.0) +
                              "\n\n\n\n\n" +
                              fmt("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%2d%2d%2d%2d%1d%1d%10.2f\n", 1, 2, 4, 3, 1, 6,
                                  8, 7, 5, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0.0);
    // Eight-to-twenty-one-node solid with at most eight nodes: a weight
    // density of 0.2 x 386.4 and a blank mass density give 0.2.
    const double g = 1000.0 / 2.0;
    const std::string var = fmt("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", 8, 1, 1, 0, 0, 0, 8, 0, 2, 2) +
                            fmt("%5d%5d%10.4f%10.4fCUBE\n", 1, 1, 0.2 * 386.4, 0.0) +
                            fmt("%10.2f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f\n", 0.0, 1000.0, 1000.0, 1000.0, 0.0, 0.0,
                                0.0) +
                            fmt("%10.3f%10.3f%10.3f%10.3E%10.3E%10.3E\n", g, g, g, 0.0, 0.0, 0.0) + "\n\n\n\n\n" +
                            fmt("%5d%5d%5d%5d%5d%5d%10.3f%5d%5d%5d%5d%2d%2d%2d%2d\n", 1, 8, 0, 1, 0, 0, 0.0, 0, 0, 0, 0,
                                0, 0, 0, 0) +
                            fmt("%5d%5d%5d%5d%5d%5d%5d%5d\n", 8, 7, 5, 6, 4, 3, 1, 2);
    const double b = 50000.0 / 9.0, e = 25000.0 / 3.0;
    const Case cases[] = {{"eight-node solid", brick, {b, e, e, 1.0e4}},
                          {"eight-to-twenty-one-node solid", var, {b, 1.0e4, 1.0e4, 1.0e4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, "SOLID CUBE MODES\n" + control(8, 4, 1, 0, 0, 0) + cube_nodes() + c.group + kTail);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto ev = eigenvalues(r.report);
        ASSERT_EQ(ev.size(), 4u) << r.report;
        for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(ev[j], c.lambda[j], 1e-9 * c.lambda[j]) << "mode " << j + 1;
    }
}

}  // namespace

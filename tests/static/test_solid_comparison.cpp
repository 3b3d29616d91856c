// The eight-node solid (type 5) and the eight-node form of the eight-to-
// twenty-one-node solid (type 8) on the same cantilever mesh under the same
// tip couple. They are not the same element: type 5 adds nine incompatible
// modes (1 - r^2, 1 - s^2, 1 - t^2 for each direction), condensed out, and so
// bends exactly; type 8 with its corners only is the plain trilinear brick,
// whose sides stay straight: under bending it shears where the beam does not
// (parasitic shear), and its bending stiffness grows with the element's
// slenderness.
//
// For a uniform mesh with NU = 0 the parasitic shear of an element of length
// l in a beam of depth h in pure bending, gamma = k (x - x_c), adds the energy
// G k^2 l^3 h b / 24 to the bending energy E k^2 h^3 l b / 24, so the
// curvature is that of beam theory divided by 1 + (G/E)(l/h)^2: with l = h and
// G/E = 1/2, two thirds of it.
//
// The mesh and loads are those of the example deck (a 4 x 1 x 1 cantilever in
// four bricks, a tip couple of moment 2, E = 24000): beam theory gives the
// tip deflection 0.008, which type 5 reproduces exactly.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using elsa::test::card;
using elsa::test::displacements;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

std::string example() { return read_file(std::string(ELSA_SOURCE_DIR) + "/examples/brick_cantilever.dat"); }

// The example's element group (control card to the last element card).
std::string type5_group(const std::string& deck) {
    const auto a = deck.find("    5    4    1    0\n");
    const auto b = deck.find("   17    1        1.");
    return deck.substr(a, b - a);
}

// The same four elements as a type 8 group with eight nodes each, E = 24000,
// NU = NU in every direction, G as given (E / 2(1 + NU), typed). Type 8 lists
// the corners of the face at +Z first, each face from the corner at +X, +Y
// counterclockwise.
std::string type8_group(const char* nu, const char* g) {
    std::string d = card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 8, 4, 1, 0, 0, 0, 8, 0, 2, 2) +
                    "    1    1        0.        0.CANTILEVER\n" +
                    card("%10s%10s%10s%10s%10s%10s%10s", "0.", "24000.", "24000.", "24000.", nu, nu, nu) +
                    card("%10s%10s%10s%10s%10s%10s", g, g, g, "0.", "0.", "0.") + "\n\n\n\n\n";
    for (int e = 0; e < 4; ++e) {
        const int o = 4 * e;
        d += card("%5d%5d%5d%5d%5d%5d%10.1f%5d%5d%5d%5d%2d%2d%2d%2d", e + 1, 8, 0, 1, 0, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0);
        d += card("%5d%5d%5d%5d%5d%5d%5d%5d", o + 7, o + 3, o + 4, o + 8, o + 6, o + 2, o + 1, o + 5);
    }
    return d;
}

std::string replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Uniform elements (the station at x = 2.5 moved to 2) and NU = 0.
std::string uniform(std::string deck) {
    for (int n = 9; n <= 12; ++n) {
        const std::string from = card("%5d", n).substr(0, 5);
        const auto at = deck.find("\n" + from);
        deck.replace(deck.find("       2.5", at), 10, "        2.");
    }
    return replace(deck, "   24000.0       0.3", "   24000.0       0.0");
}

TEST(SolidComparison, TipOfTheCantileverByElementAndTheory) {
    const std::string ex = example();
    const std::string t8_nu03 = replace(ex, type5_group(ex), type8_group("0.3", "9230.76923"));
    const std::string t5_nu0 = uniform(ex);
    const std::string t8_nu0 = replace(t5_nu0, type5_group(t5_nu0), type8_group("0.", "12000."));
    struct Case {
        const char* name;
        std::string deck;
        double tip;  // Y deflection of the tip nodes 17..20
    };
    const Case cases[] = {
        {"type 5, example mesh: beam theory", ex, 0.008},
        {"type 5, uniform mesh, NU = 0: beam theory", t5_nu0, 0.008},
        {"type 8, uniform mesh, NU = 0: beam theory / (1 + (G/E)(l/h)^2)", t8_nu0, 0.008 / 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck);
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto d = displacements(r.report);
        for (int n = 17; n <= 20; ++n) EXPECT_NEAR(d.at({n, 1}).v[1], c.tip, 5e-7) << "node " << n;
    }

    // The example mesh (element lengths 1, 1.5, 0.5, 1; NU = 0.3) with type 8:
    // an independent trilinear calculation (numpy, 2 x 2 x 2 Gauss points,
    // the same supports) gives these displacements; with the nine modes
    // added the same calculation gives 0.008 at the tip, as type 5 does.
    TempDir dir;
    const auto r = run_elsa(dir, t8_nu03);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = displacements(r.report);
    struct Node {
        int n;
        double u[3];
    };
    const Node want[] = {
        {5, {3.2292540114e-04, 3.2292540114e-04, -1.3579192599e-05}},
        {10, {-6.9806259852e-04, 1.8544074006e-03, -1.0559650000e-04}},
        {14, {-8.9302256076e-04, 2.6499499803e-03, -1.1822540000e-04}},
        {17, {1.2193246188e-03, 4.7622971598e-03, -5.9858917296e-06}},
        {18, {-1.2193246188e-03, 4.7622971598e-03, -1.0970280000e-04}},
    };
    for (const Node& w : want)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(d.at({w.n, 1}).v[static_cast<std::size_t>(k)], w.u[k], 5e-9 + 5e-5 * std::abs(w.u[k]))
                << "node " << w.n << " component " << k + 1;
}

}  // namespace

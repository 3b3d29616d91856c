// Static analysis of plate/shell decks end to end through the real binary:
// membrane and bending patch tests on an irregular mesh of quadrilaterals and
// triangles (with a free thermal field), a cantilever strip against beam
// theory, square plates under pressure against plate theory as the mesh is
// refined, a cylinder of flat facets under internal pressure against the
// thin-ring solution, a barrel vault roof against its published reference
// deflection, the example deck, generation and the stop messages.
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
using elsa::test::run_elsa;
using elsa::test::TempDir;

using Codes = std::array<int, 6>;
using Vec6 = std::array<double, 6>;
using Stress = std::array<double, 6>;  // SXX SYY SXY MXX MYY MXY

using elsa::test::card;

// A real in a 10-column field with as many digits as fit, always with a
// decimal point (a field without one would take implied decimals).
std::string fld(double v) {
    std::string t;
    for (int p = 9; p >= 1; --p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%#.*G", p, v);
        t = buf;
        const std::size_t e = t.find('E');
        std::string mant = t.substr(0, e), expo = e == std::string::npos ? "" : t.substr(e);
        while (mant.back() == '0') mant.pop_back();
        t = mant + expo;
        if (t.size() <= 10) break;
    }
    return std::string(10 - t.size(), ' ') + t;
}

// ---------------------------------------------------------------- deck builder

struct Node {
    double x, y, z;
    Codes codes;
};
struct Plate {
    std::array<int, 5> n;  // I J K L O
    double p = 0.0, dt = 0.0, g = 0.0;
};
struct Load {
    int node, lc;
    Vec6 v;
};
// Isotropic plane-stress material: C(XX) = C(YY) = E/(1 - nu^2), C(XY) = nu C(XX), G = E/2(1 + nu).
struct Material {
    double e, nu, rho = 0.0, alpha = 0.0;
};
struct Deck {
    std::string title = "PLATE DECK";
    std::vector<Node> nodes;
    std::vector<Plate> plates;
    double h = 0.1;
    Material mat{1000.0, 0.3};
    std::array<std::array<double, 4>, 5> casfac{};  // rows pressure, thermal, X, Y, Z; cases A..D
    int nlcase = 1;
    std::vector<Load> loads;
    std::vector<std::array<double, 4>> elmult;  // one row per load case
    std::string element_cards;                  // when set, replaces the cards made from `plates`
    int more_groups = 0;                        // groups after the shell group
    std::string more_cards;                     // their control cards and cards

    std::string text() const {
        std::string s = title + "\n";
        s += card("%5zu%5d%5d%5d%5d%5d%5d%5d%5d", nodes.size(), 1 + more_groups, nlcase, 0, 0, 0, 0, 0, 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            const Codes& c = n.codes;
            s += card(" %4zu %4d%5d%5d%5d%5d%5d", i + 1, c[0], c[1], c[2], c[3], c[4], c[5]) + "";
            s.pop_back();
            s += fld(n.x) + fld(n.y) + fld(n.z) + "\n";
        }
        const std::size_t numel = element_cards.empty() ? plates.size() : count_cards();
        s += card("%5d%5zu%5d", 6, numel, 1);
        const double c = mat.e / (1 - mat.nu * mat.nu);
        s += card("%10d", 1);
        s.pop_back();
        s += fld(0) + fld(0) + fld(mat.rho) + fld(mat.alpha) + fld(mat.alpha) + fld(0) + "\n";
        s += fld(c) + fld(mat.nu * c) + fld(0) + fld(c) + fld(0) + fld(mat.e / (2 * (1 + mat.nu))) + "\n";
        for (const auto& r : casfac) s += fld(r[0]) + fld(r[1]) + fld(r[2]) + fld(r[3]) + "\n";
        if (!element_cards.empty()) {
            s += element_cards;
        } else {
            for (std::size_t i = 0; i < plates.size(); ++i) {
                const Plate& e = plates[i];
                s += card("%5zu%5d%5d%5d%5d%5d%5d%5d", i + 1, e.n[0], e.n[1], e.n[2], e.n[3], e.n[4], 1, 0);
                s.pop_back();
                s += fld(h) + fld(e.p) + fld(e.dt) + fld(e.g) + "\n";
            }
        }
        s += more_cards;
        std::vector<Load> sorted = loads;  // the nodal load cards go in node order
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Load& a, const Load& b) { return a.node != b.node ? a.node < b.node : a.lc < b.lc; });
        for (const Load& l : sorted) {
            s += card("%5d%5d", l.node, l.lc);
            s.pop_back();
            for (double v : l.v) s += fld(v);
            s += "\n";
        }
        s += "\n";
        for (int lc = 0; lc < nlcase; ++lc) {
            const auto m = lc < static_cast<int>(elmult.size()) ? elmult[static_cast<std::size_t>(lc)]
                                                                : std::array<double, 4>{};
            s += fld(m[0]) + fld(m[1]) + fld(m[2]) + fld(m[3]) + "\n";
        }
        return s;
    }
    std::size_t count_cards() const {
        std::size_t last = 0;
        for (const auto& l : lines_of(element_cards)) last = std::stoul(l.substr(0, 5));
        return last;
    }
    void load(int node, int lc, const Vec6& v) { loads.push_back({node, lc, v}); }
};

// Printed element stresses: (element, load case) -> SXX .. MXY.
std::map<std::pair<int, int>, Stress> shell_stresses(const std::string& report) {
    std::map<std::pair<int, int>, Stress> t;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "  SHELL ELEMENT STRESSES") ++i;
    for (++i; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.size() != 102 || s.find_first_not_of(' ') < 10 || s.find_first_not_of(" 0123456789") < 30) continue;
        Stress v{};
        for (std::size_t k = 0; k < 6; ++k) v[k] = std::stod(s.substr(30 + 12 * k, 12));
        t[{std::stoi(s.substr(10, 10)), std::stoi(s.substr(20, 10))}] = v;
    }
    return t;
}


constexpr Codes kFree{0, 0, 0, 0, 0, 0};
constexpr Codes kFixed{1, 1, 1, 1, 1, 1};

// ---------------------------------------------------------------- patch tests

// A 2 x 2 square: quadrilaterals 1 (with its centre node 10 given off the
// corners' mean), 2 and 3, triangles 4 and 5; the inner node 5 is off the grid.
//
//   7-----8-----9
//   |  3  | 5 / |
//   4-----5  /4 |      5 at (0.8, 1.15), 10 at (0.45, 0.5) inside element 1
//   |  1  |  2  |
//   1-----2-----3
//
// Supports: 1 in X, Y, Z; 3 in Y, Z; 7 in Z; every rotation about Z (a flat
// plate has no stiffness there). Material E 1500, nu 0.25 (C(XX) 1600,
// C(XY) 400, G 600), h 0.1 (plate stiffness D = 2/15), alpha 1.0E-3.
Deck patch_deck() {
    Deck d;
    d.title = "PATCH OF QUADRILATERALS AND TRIANGLES";
    const double xy[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0.8, 1.15}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (const auto& p : xy) d.nodes.push_back({p[0], p[1], 0.0, {0, 0, 0, 0, 0, 1}});
    d.nodes[0].codes = {1, 1, 1, 0, 0, 1};
    d.nodes[2].codes = {0, 1, 1, 0, 0, 1};
    d.nodes[6].codes = {0, 0, 1, 0, 0, 1};
    d.nodes.push_back({0.45, 0.5, 0.0, kFixed});  // centre node of element 1: no equations
    d.mat = {1500.0, 0.25, 0.0, 1.0e-3};
    d.h = 0.1;
    d.plates = {{{1, 2, 5, 4, 10}}, {{2, 3, 6, 5, 0}}, {{4, 5, 8, 7, 0}}, {{5, 6, 9, 0, 0}}, {{5, 9, 8, 0, 0}}};
    for (auto& e : d.plates) e.dt = 50.0, e.g = 20.0;
    d.casfac[1] = {1.0, 0.0, 0.0, 0.0};  // element load case A: thermal
    d.nlcase = 3;
    d.elmult = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    // Load case 1: equal tension sigma = 10 on all four edges, forces sigma h
    // times half the lengths of the sides that meet at each node.
    const double f = 10.0 * 0.1;
    const double share[3] = {0.5, 1.0, 0.5};
    const int right[3] = {3, 6, 9}, left[3] = {1, 4, 7}, top[3] = {7, 8, 9}, bottom[3] = {1, 2, 3};
    std::map<int, Vec6> lc1, lc2;
    for (int k = 0; k < 3; ++k) {
        lc1[right[k]][0] += f * share[k];
        lc1[left[k]][0] -= f * share[k];
        lc1[top[k]][1] += f * share[k];
        lc1[bottom[k]][1] -= f * share[k];
    }
    // Load case 2: equal bending moments M = 0.01 per length on all edges
    // (top face in tension): about +Y on x = 2, -Y on x = 0, -X on y = 2, +X on y = 0.
    const double m = 0.01;
    for (int k = 0; k < 3; ++k) {
        lc2[right[k]][4] += m * share[k];
        lc2[left[k]][4] -= m * share[k];
        lc2[top[k]][3] -= m * share[k];
        lc2[bottom[k]][3] += m * share[k];
    }
    for (const auto& [n, v] : lc1) d.load(n, 1, v);
    for (const auto& [n, v] : lc2) d.load(n, 2, v);
    return d;
}

// Exact displacements: case 1 u = sigma (1 - nu) (x, y) / E = 0.005 (x, y);
// case 2 w = kappa/2 (x^2 - 2x + y^2 - 2y) with kappa = -M / (D (1 + nu)) = -0.06
// (zero at the three supported corners), rotations (dw/dy, -dw/dx);
// case 3 free thermal field u = alpha dt (x, y) = 0.05 (x, y), curvature
// -alpha g = -0.02 in both directions.
Vec6 patch_exact(double x, double y, int lc) {
    const auto bend = [&](double kappa) {
        return Vec6{0, 0, kappa / 2 * (x * x - 2 * x + y * y - 2 * y), kappa * (y - 1), -kappa * (x - 1), 0};
    };
    if (lc == 1) return {0.005 * x, 0.005 * y, 0, 0, 0, 0};
    if (lc == 2) return bend(-0.06);
    Vec6 v = bend(-0.02);
    v[0] = 0.05 * x;
    v[1] = 0.05 * y;
    return v;
}

TEST(ShellStatic, PatchOfQuadrilateralsAndTrianglesIsExact) {
    TempDir dir;
    const Deck d = patch_deck();
    const auto r = run_elsa(dir, d.text());
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto disp = displacements(r.report);
    for (int n = 1; n <= 9; ++n)
        for (int lc = 1; lc <= 3; ++lc) {
            SCOPED_TRACE("node " + std::to_string(n) + ", load case " + std::to_string(lc));
            const Vec6 want = patch_exact(d.nodes[static_cast<std::size_t>(n - 1)].x,
                                          d.nodes[static_cast<std::size_t>(n - 1)].y, lc);
            const Disp& got = disp.at({n, lc});
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(got.v[k], want[k], 5.1e-5 * std::fabs(want[k]) + 1e-9) << k;
        }
    // Equal biaxial states look the same in every in-plane axes: (10, 10, 0)
    // for case 1, moments (M, M, 0) for case 2, nothing for the free thermal field.
    const auto st = shell_stresses(r.report);
    ASSERT_EQ(st.size(), 15u);
    for (int e = 1; e <= 5; ++e)
        for (int lc = 1; lc <= 3; ++lc) {
            SCOPED_TRACE("element " + std::to_string(e) + ", load case " + std::to_string(lc));
            const Stress want = lc == 1 ? Stress{10, 10, 0, 0, 0, 0} : lc == 2 ? Stress{0, 0, 0, 0.01, 0.01, 0} : Stress{};
            const Stress& got = st.at({e, lc});
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-4 * std::fabs(want[k]) + 1e-9) << k;
        }
}

// ---------------------------------------------------------------- plate meshes

// Rectangular mesh of nx x ny quadrilaterals over [0, a] x [0, b], nodes row
// by row from (0, 0); codes(x, y) gives each node's boundary codes.
template <class F>
Deck rect_mesh(int nx, int ny, double a, double b, F codes) {
    Deck d;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double x = a * i / nx, y = b * j / ny;
            d.nodes.push_back({x, y, 0.0, codes(i, j)});
        }
    const auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) d.plates.push_back({{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1), 0}});
    return d;
}

// A strip L = 10, b = 1, h = 0.1 clamped at x = 0, nu = 0 (no anticlastic
// stiffening), E 1200: EI = E b h^3 / 12 = 0.1. Tip load P = 1.0E-3 along Z
// split between the two tip nodes; tip moment 1.0E-3 about -Y (w grows).
// Beam theory: w = P L^3 / 3EI = 3.3333, slope P L^2 / 2EI = 0.5; under the
// moment w = M L^2 / 2EI = 0.5, slope M L / EI = 0.1; bending moment per
// width at x: -P (L - x) / b (top face in compression).
TEST(ShellStatic, CantileverStripFollowsBeamTheory) {
    const int nx = 10;
    Deck d = rect_mesh(nx, 1, 10.0, 1.0, [](int i, int) { return i == 0 ? kFixed : Codes{1, 1, 0, 0, 0, 1}; });
    d.mat = {1200.0, 0.0};
    d.nlcase = 2;
    d.load(nx + 1, 1, {0, 0, 0.5e-3, 0, 0, 0});
    d.load(2 * (nx + 1), 1, {0, 0, 0.5e-3, 0, 0, 0});
    d.load(nx + 1, 2, {0, 0, 0, 0, -0.5e-3, 0});
    d.load(2 * (nx + 1), 2, {0, 0, 0, 0, -0.5e-3, 0});
    TempDir dir;
    const auto r = run_elsa(dir, d.text());
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto disp = displacements(r.report);
    for (int n : {nx + 1, 2 * (nx + 1)}) {
        SCOPED_TRACE("tip node " + std::to_string(n));
        EXPECT_NEAR(disp.at({n, 1}).v[2], 10.0 / 3.0, 0.002 * 10.0 / 3.0);
        EXPECT_NEAR(disp.at({n, 1}).v[4], -0.5, 0.002 * 0.5);
        EXPECT_NEAR(disp.at({n, 2}).v[2], 0.5, 1e-4 * 0.5);  // constant moment: exact
        EXPECT_NEAR(disp.at({n, 2}).v[4], -0.1, 1e-4 * 0.1);
    }
    // Mid-span node 6 (x = 5): w = P x^2 (3L - x) / 6EI = 2.0833.
    EXPECT_NEAR(disp.at({6, 1}).v[2], 1.0e-3 * 25 * 25 / 0.6, 0.002 * 2.0833);
    const auto st = shell_stresses(r.report);
    for (int e = 1; e <= nx; ++e) {
        SCOPED_TRACE("element " + std::to_string(e));
        const double xc = e - 0.5;
        EXPECT_NEAR(st.at({e, 1})[3], -1.0e-3 * (10.0 - xc), 0.01 * 1.0e-3 * (10.0 - xc));
        EXPECT_NEAR(st.at({e, 2})[3], -1.0e-3, 1e-7);
    }
}

// Quarter of a square plate of side a = 2 on an n x n mesh, symmetric about x
// = 1 and y = 1, under uniform pressure q = 1 along +Z; D = E h^3 / 12(1 - nu^2) = 1
// with E 10920, nu 0.3, h 0.1. Edges x = 0 and y = 0 simply supported (w and
// the slope along the edge held) or clamped.
struct PlateResult {
    double w_centre, m_centre_element;
};
PlateResult square_plate(int n, bool clamped) {
    Deck d = rect_mesh(n, n, 1.0, 1.0, [&](int i, int j) {
        Codes c{1, 1, 0, 0, 0, 1};
        if (i == n) c[4] = 1;  // symmetry: no slope across x = 1
        if (j == n) c[3] = 1;
        if (i == 0) c[2] = 1, c[3] = 1, c[4] = clamped ? 1 : c[4];
        if (j == 0) c[2] = 1, c[4] = 1, c[3] = clamped ? 1 : c[3];
        return c;
    });
    d.mat = {10920.0, 0.3};
    d.h = 0.1;
    for (auto& e : d.plates) e.p = 1.0;
    d.casfac[0] = {1.0, 0.0, 0.0, 0.0};
    d.elmult = {{1, 0, 0, 0}};
    TempDir dir;
    const auto r = run_elsa(dir, d.text());
    EXPECT_EQ(r.status, 0) << r.console;
    const auto disp = displacements(r.report);
    const auto st = shell_stresses(r.report);
    const int centre = (n + 1) * (n + 1);
    return {disp.at({centre, 1}).v[2], st.at({n * n, 1})[3]};
}

// Plate theory (nu = 0.3, q a^4 / D = 16, q a^2 = 4): simply supported centre
// deflection 0.00406235 q a^4 / D = 0.0649976 and centre moment 0.0478864 q a^2
// by the double sine series; clamped 0.00126532 q a^4 / D = 0.0202451. The
// moment printed for the element at the centre is at its own centre, a
// quarter mesh step away; the series gives 0.0466241, 0.0475694 and 0.0478071
// q a^2 there for n = 4, 8 and 16. Errors must fall at least threefold per
// halving of the mesh (second-order convergence gives four).
TEST(ShellStatic, SquarePlateUnderPressureConvergesToPlateTheory) {
    const double w_ss = 0.0649976, w_cl = 0.0202451;
    const std::map<int, double> m_ss = {{4, 4 * 0.0466241}, {8, 4 * 0.0475694}, {16, 4 * 0.0478071}};
    for (const bool clamped : {false, true}) {
        SCOPED_TRACE(clamped ? "clamped" : "simply supported");
        const double w_theory = clamped ? w_cl : w_ss;
        double last_w_err = 0.0, last_m_err = 0.0;
        for (const int n : {4, 8, 16}) {
            const PlateResult p = square_plate(n, clamped);
            const double w_err = std::fabs(p.w_centre / w_theory - 1.0);
            const double m_err = clamped ? 0.0 : std::fabs(p.m_centre_element / m_ss.at(n) - 1.0);
            std::printf("  %-16s n = %2d  centre w = %.5f (theory %.5f, error %.2f%%)  element moment %.5f",
                        clamped ? "clamped" : "simply supported", n, p.w_centre, w_theory, 100 * w_err,
                        p.m_centre_element);
            if (!clamped) std::printf(" (series %.5f, error %.2f%%)", m_ss.at(n), 100 * m_err);
            std::printf("\n");
            if (n == 4) {
                EXPECT_LT(w_err, 0.04);
                EXPECT_LT(m_err, 0.04);
            } else {
                EXPECT_LT(w_err, last_w_err / 3) << "n = " << n;
                if (!clamped) {
                    EXPECT_LT(m_err, last_m_err / 3) << "n = " << n;
                }
            }
            last_w_err = w_err;
            last_m_err = m_err;
        }
        EXPECT_LT(last_w_err, 0.003);
    }
}

// ---------------------------------------------------------------- curved shell

// A quarter of a long open-ended cylinder, radius R = 10, h = 0.1, E 1000,
// nu 0.3, made of nf flat facets around and one along the axis (Z), under
// internal pressure p = 0.01. Symmetry planes y = 0 and x = 0; Z held at z = 0;
// rotations about X and Y held (no axial bending in this state). Each facet's
// pressure goes to its corners and the facets meet at an angle d = 90/nf
// degrees, so the ring of facets carries the hoop force p R cos(d/2) per
// length exactly: hoop stress p R cos(d/2) / h and radial displacement
// p R^2 cos(d/2) / E h; the smooth cylinder's values are p R / h = 1 and
// p R^2 / E h = 0.01. No axial stress (open ends), so the far end moves by
// -nu (hoop stress) / E.
TEST(ShellStatic, CylinderOfFlatFacetsUnderInternalPressure) {
    for (const int nf : {4, 8, 16}) {
        SCOPED_TRACE(std::to_string(nf) + " facets");
        Deck d;
        d.title = "QUARTER CYLINDER UNDER INTERNAL PRESSURE";
        const double r = 10.0, pi = std::acos(-1.0);
        for (int k = 0; k <= nf; ++k) {
            const double t = 0.5 * pi * k / nf;
            for (int z = 0; z <= 1; ++z) {
                Codes c{0, 0, z == 0 ? 1 : 0, 1, 1, 0};
                if (k == 0) c[1] = 1, c[5] = 1;
                if (k == nf) c[0] = 1, c[5] = 1;
                d.nodes.push_back({r * std::cos(t), r * std::sin(t), static_cast<double>(z), c});
            }
        }
        for (int k = 0; k < nf; ++k) d.plates.push_back({{2 * k + 1, 2 * k + 3, 2 * k + 4, 2 * k + 2, 0}, 0.01});
        d.mat = {1000.0, 0.3};
        d.h = 0.1;
        d.casfac[0] = {1.0, 0.0, 0.0, 0.0};
        d.elmult = {{1, 0, 0, 0}};
        TempDir dir;
        const auto res = run_elsa(dir, d.text());
        ASSERT_EQ(res.status, 0) << res.console;
        const double half = std::cos(0.25 * pi / nf);
        const auto disp = displacements(res.report);
        double worst = 0.0;
        for (int k = 0; k <= nf; ++k)
            for (int z = 0; z <= 1; ++z) {
                const double t = 0.5 * pi * k / nf;
                const Disp& u = disp.at({2 * k + z + 1, 1});
                const double ur = u.v[0] * std::cos(t) + u.v[1] * std::sin(t);
                const double ut = -u.v[0] * std::sin(t) + u.v[1] * std::cos(t);
                EXPECT_NEAR(ur, 0.01 * half, 2e-3 * 0.01) << "node " << 2 * k + z + 1;
                EXPECT_NEAR(ut, 0.0, 1e-3 * 0.01) << "node " << 2 * k + z + 1;
                // Axial shortening of the open cylinder: -nu sigma / E per length.
                EXPECT_NEAR(u.v[2], -0.3 * half / 1000.0 * z, 2e-3 * 3e-4) << "node " << 2 * k + z + 1;
                worst = std::max(worst, std::fabs(ur / 0.01 - 1.0));
            }
        const auto st = shell_stresses(res.report);
        for (int e = 1; e <= nf; ++e) {
            EXPECT_NEAR(st.at({e, 1})[0], half, 2e-3) << "hoop stress, element " << e;
            EXPECT_NEAR(st.at({e, 1})[1], 0.0, 2e-3) << "axial stress, element " << e;
        }
        std::printf("  cylinder of %2d facets: largest radial displacement error against the smooth cylinder %.3f%%\n",
                    nf, 100 * worst);
    }
}

// A barrel vault roof under its own weight: cylinder radius 25, length 50,
// thickness 0.25, spanning 40 degrees either side of the crown, E 4.32E8,
// nu 0, weight 90 per unit area (mass density 360 with a -1 acceleration
// multiplier in Z), ends on diaphragms rigid in their own plane (X and Z
// held), long edges free. A quarter on an n x n mesh with symmetry at the crown
// (x = 0) and at mid-length (y = 0). The published reference deflection of the
// free edge at mid-length is 0.3024 downward.
Deck barrel_vault_deck(int n, bool edge_springs) {
    Deck d;
    d.title = "BARREL VAULT ROOF UNDER SELF-WEIGHT";
    const double r = 25.0, pi = std::acos(-1.0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double a = 40.0 * pi / 180.0 * i / n;
            Codes c{0, 0, 0, 0, 0, 0};
            if (i == 0) c[0] = 1, c[4] = 1, c[5] = 1;  // crown: symmetry about x = 0
            if (j == 0) c[1] = 1, c[3] = 1, c[5] = 1;  // mid-length: symmetry about y = 0
            if (j == n) c[0] = 1, c[2] = 1;            // diaphragm
            d.nodes.push_back({r * std::sin(a), 25.0 * j / n, r * std::cos(a), c});
        }
    const auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) d.plates.push_back({{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1), 0}});
    // The elements at a free-edge node are coplanar: a soft rotational spring
    // (rate 1, against a bending stiffness E h^3 / 12 = 5.6E5) about their
    // normal, the cross product of a hoop side and an axial side, holds the
    // rotation that has no stiffness.
    if (edge_springs) {
        d.more_groups = 1;
        d.more_cards = card("%5d%5d", 7, n + 1) + "\n";
        for (int j = 0; j <= n; ++j) {
            const int jj = j < n ? j : j - 1;
            d.more_cards += card("%5d%5d%5d%5d%5d%5d%5d%5d%10.1f%10.1f%10.1f", id(n, j), id(n - 1, jj), id(n, jj),
                                 id(n, jj), id(n, jj + 1), 0, 1, 0, 0.0, 0.0, 1.0);
        }
    }
    d.mat = {4.32e8, 0.0, 360.0};
    d.h = 0.25;
    d.casfac[4] = {-1.0, 0.0, 0.0, 0.0};
    d.elmult = {{1, 0, 0, 0}};
    return d;
}

double barrel_vault(int n) {
    const auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    TempDir dir;
    const auto res = run_elsa(dir, barrel_vault_deck(n, true).text());
    EXPECT_EQ(res.status, 0) << res.console;
    return displacements(res.report).at({id(n, 0), 1}).v[2];
}

// The flat facets approach the reference from the stiff side, the error
// falling at least twofold per halving of the mesh; the extrapolation of the
// three meshes (Aitken's delta squared) lands within 2 % of it.
TEST(ShellStatic, BarrelVaultRoofApproachesTheReferenceDeflection) {
    std::vector<double> w;
    for (const int n : {4, 8, 16}) {
        w.push_back(barrel_vault(n));
        std::printf("  barrel vault n = %2d: free-edge deflection %.5f (reference -0.3024, ratio %.4f)\n", n, w.back(),
                    w.back() / -0.3024);
    }
    for (std::size_t k = 0; k < w.size(); ++k) EXPECT_LT(w[k], 0.0);
    const double e4 = w[0] + 0.3024, e8 = w[1] + 0.3024, e16 = w[2] + 0.3024;
    EXPECT_GT(e4, 2 * e8);
    EXPECT_GT(e8, 2 * e16);
    EXPECT_GT(e16, 0.0);
    EXPECT_LT(e16, 0.03 * 0.3024);
    const double d1 = w[1] - w[0], d2 = w[2] - w[1];
    const double extrapolated = w[2] - d2 * d2 / (d2 - d1);
    std::printf("  barrel vault extrapolated: %.5f (ratio %.4f)\n", extrapolated, extrapolated / -0.3024);
    EXPECT_NEAR(extrapolated, -0.3024, 0.02 * 0.3024);
}

// Without the edge springs the rotation about the normal at the free-edge
// nodes has no stiffness: the model is singular in exact arithmetic, and
// round-off leaves its pivot zero, negative or a little positive depending on
// the mesh. Every mesh stops the same way, naming the freedom on the console.
TEST(ShellStatic, RoofWithoutItsEdgeSpringsIsSingularOnEveryMesh) {
    for (const int n : {4, 8, 12}) {
        SCOPED_TRACE(n);
        TempDir dir;
        const auto r = run_elsa(dir, barrel_vault_deck(n, false).text());
        EXPECT_EQ(r.status, 5) << r.console;
        EXPECT_NE(r.report.find("   STOP  ***  ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION"), std::string::npos)
            << r.report.substr(r.report.size() - 800);
        EXPECT_EQ(r.report.find("WARNING ***  NEGATIVE DIAGONAL"), std::string::npos);
        EXPECT_EQ(r.report.find("D I S P L A C E M E N T S"), std::string::npos);
        const std::size_t at = r.console.find("elsa: the analysis stopped: ");
        ASSERT_NE(at, std::string::npos) << r.console;
        const std::string msg = r.console.substr(at, r.console.find('\n', at) - at);
        std::printf("  roof n = %2d without edge springs: %s\n", n, msg.c_str());
        EXPECT_NE(msg.find("(NODE "), std::string::npos) << msg;
        EXPECT_NE(msg.find(" ROTATION)"), std::string::npos) << msg;
        EXPECT_NE(msg.find("THE STRUCTURE IS A MECHANISM THERE OR LACKS A SUPPORT"), std::string::npos) << msg;
    }
}

// ---------------------------------------------------------------- generation, stops

// Element cards 1 and 4 generate elements 2 and 3 (increment 1): the strip of
// the cantilever test with four elements, E 1200, nu 0, h 0.1, L = 4: the
// tip load P = 1.0E-3 gives w = P L^3 / 3EI = 0.21333. Generated elements keep
// the thickness, pressure and thermal values of the element they come from.
TEST(ShellStatic, GeneratedElementsFormTheStrip) {
    Deck d = rect_mesh(4, 1, 4.0, 1.0, [](int i, int) { return i == 0 ? kFixed : Codes{1, 1, 0, 0, 0, 1}; });
    d.mat = {1200.0, 0.0};
    d.element_cards = card("%5d%5d%5d%5d%5d%5d%5d%5d%10.2f%10.2f%10.2f%10.2f", 1, 1, 2, 7, 6, 0, 0, 0, 0.1, 0.5, 2.0, 3.0) +
                      card("%5d%5d%5d%5d%5d%5d%5d%5d%10.2f%10.2f%10.2f%10.2f", 4, 4, 5, 10, 9, 0, 0, 0, 0.1, 0.0, 0.0, 0.0);
    d.load(5, 1, {0, 0, 0.5e-3, 0, 0, 0});
    d.load(10, 1, {0, 0, 0.5e-3, 0, 0, 0});
    TempDir dir;
    const auto r = run_elsa(dir, d.text());
    ASSERT_EQ(r.status, 0) << r.console;
    const auto lines = lines_of(r.report);
    const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("       2       2       3       8       7       0         0     0.1000       0.5         2.00       3.000"));
    EXPECT_TRUE(has("       3       3       4       9       8       0         0     0.1000       0.5         2.00       3.000"));
    EXPECT_TRUE(has("       4       4       5      10       9       0         0     0.1000       0.0         0.00       0.000"));
    // The same strip with every element card written out gives the same
    // displacements; both are within 0.5 % of beam theory on this coarse mesh.
    Deck explicit_cards = d;
    explicit_cards.element_cards.clear();
    TempDir dir2;
    const auto r2 = run_elsa(dir2, explicit_cards.text());
    ASSERT_EQ(r2.status, 0) << r2.console;
    const auto disp = displacements(r.report);
    const auto disp2 = displacements(r2.report);
    ASSERT_EQ(disp.size(), 10u);
    for (const auto& [key, u] : disp)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(u.v[k], disp2.at(key).v[k]) << "node " << key.first;
    EXPECT_NEAR(disp.at({5, 1}).v[2], 1.0e-3 * 64 / 0.3, 0.005 * 0.21333);
}

// Bad element data stops the run with a message naming the element; a
// degenerate sub-triangle ends it with return code 100.
TEST(ShellStatic, BadElementDataStops) {
    struct Case {
        std::string name, cards;  // the element cards of a one-element group
        int status;
        std::string message;
    };
    const auto el = [](int n, int i, int j, int k, int l, int o, int mat, double h) {
        return card("%5d%5d%5d%5d%5d%5d%5d%5d%10.3f", n, i, j, k, l, o, mat, 0, h);
    };
    const std::vector<Case> cases = {
        {"node out of range", el(1, 1, 2, 9, 4, 0, 1, 0.1), 2, "SHELL ELEMENT 1: NODE K = 9 IS OUTSIDE 1 TO 5"},
        {"centre node out of range", el(1, 1, 2, 3, 4, 6, 1, 0.1), 2, "SHELL ELEMENT 1: NODE O = 6 IS OUTSIDE 1 TO 5"},
        {"zero thickness", el(1, 1, 2, 3, 4, 0, 1, 0.0), 2, "SHELL ELEMENT 1: THICKNESS 0.0000E+00 IS NOT POSITIVE"},
        {"negative thickness", el(1, 1, 2, 3, 4, 0, 1, -0.2), 2,
         "SHELL ELEMENT 1: THICKNESS -2.0000E-01 IS NOT POSITIVE"},
        {"material out of range", el(1, 1, 2, 3, 4, 0, 2, 0.1), 2, "SHELL ELEMENT 1: MATERIAL 2 IS OUTSIDE 1 TO 1"},
        {"first card not element 1", el(2, 1, 2, 3, 4, 0, 1, 0.1), 2,
         "SHELL ELEMENT CARDS: THE FIRST CARD IS FOR ELEMENT 2; IT MUST BE ELEMENT 1 (ELEMENTS BEFORE IT CANNOT BE "
         "GENERATED)"},
        {"collinear triangle", el(1, 1, 2, 5, 0, 0, 1, 0.1), 100,
         "SHELL ELEMENT 1: SUB-TRIANGLE 1 IS DEGENERATE (TWICE ITS AREA BELOW 1.0E-8, OR NO DEFINED PLANE)"},
        {"coincident corners", el(1, 1, 2, 2, 4, 0, 1, 0.1), 100,
         "SHELL ELEMENT 1: SUB-TRIANGLE 2 IS DEGENERATE (TWICE ITS AREA BELOW 1.0E-8, OR NO DEFINED PLANE)"},
        {"centre node on side 1-2", el(1, 1, 2, 3, 4, 5, 1, 0.1), 100,
         "SHELL ELEMENT 1: SUB-TRIANGLE 1 IS DEGENERATE (TWICE ITS AREA BELOW 1.0E-8, OR NO DEFINED PLANE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck d;
        // Unit square 1-2-3-4 and node 5 at (0.5, 0), on the side from 1 to 2.
        d.nodes = {{0, 0, 0, kFixed}, {1, 0, 0, kFree}, {1, 1, 0, kFree}, {0, 1, 0, kFree}, {0.5, 0, 0, kFixed}};
        d.element_cards = c.cards;
        TempDir dir;
        const auto r = run_elsa(dir, d.text());
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.report.find(" *** ERROR.  " + c.message), std::string::npos) << r.report.substr(r.report.size() - 600);
        EXPECT_NE(r.console.find(c.status == 100 ? "Return code 100" : "Stop - Program terminated."), std::string::npos)
            << r.console;
    }
    {
        // A material card for material 2 in a group of one material.
        Deck d = rect_mesh(1, 1, 1.0, 1.0, [](int, int) { return kFree; });
        std::string text = d.text();
        const std::size_t at = text.find("\n         1") + 1;
        text.replace(at, 10, "         2");
        TempDir dir;
        const auto r = run_elsa(dir, text);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.report.find(" *** ERROR.  SHELL MATERIAL CARD: MATERIAL NUMBER 2 IS OUTSIDE 1 TO 1"),
                  std::string::npos);
    }
    // A material matrix that is not positive definite: all zero, or from a
    // Poisson's ratio of 1.5 (C(XX) = C(YY) = E / (1 - nu^2) < 0, G > 0).
    for (const Material m : {Material{0.0, 0.0}, Material{1000.0, 1.5}}) {
        SCOPED_TRACE(m.e);
        Deck d = rect_mesh(1, 1, 1.0, 1.0, [](int, int) { return kFree; });
        d.mat = m;
        TempDir dir;
        const auto r = run_elsa(dir, d.text());
        EXPECT_EQ(r.status, 2);
        const std::string line = "*** ERROR.  SHELL MATERIAL 1 IS NOT STABLE: ITS ELASTIC CONSTANTS DO NOT GIVE A "
                                 "POSITIVE DEFINITE MATERIAL MATRIX (CHECK C(XX), C(YY), G(XY) AND THE COUPLING TERMS)";
        EXPECT_NE(r.report.find("\n " + line + "\n"), std::string::npos) << r.report.substr(r.report.size() - 600);
        EXPECT_NE(r.console.find(line), std::string::npos) << r.console;
        EXPECT_EQ(r.report.find("D I S P L A C E M E N T"), std::string::npos);
    }
    // A card number below the next element: the card's message, then an orderly stop.
    Deck d = rect_mesh(2, 1, 2.0, 1.0, [](int, int) { return kFree; });
    d.element_cards = card("%5d%5d%5d%5d%5d%5d%5d%5d%10.3f", 1, 1, 2, 5, 4, 0, 0, 0, 0.1) +
                      card("%5d%5d%5d%5d%5d%5d%5d%5d%10.3f", 1, 2, 3, 6, 5, 0, 0, 0, 0.1) +
                      card("%5d%5d%5d%5d%5d%5d%5d%5d%10.3f", 2, 2, 3, 6, 5, 0, 0, 0, 0.1);
    TempDir dir;
    const auto r = run_elsa(dir, d.text());
    EXPECT_EQ(r.status, elsa::kExitStopped);
    EXPECT_NE(r.report.find("\n CARD FOR ELEMENT (    1) IS IN ERROR.\n"), std::string::npos);
    EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos);
}

// The example deck: a quarter of a simply supported square plate (a = 2,
// D = 1, q = 1) on an 8 x 8 mesh made with node and element generation. Plate
// theory: centre deflection 0.00406235 q a^4 / D = 0.0649976.
TEST(ShellStatic, ExampleSquarePlate) {
    TempDir dir;
    const auto r = run_elsa(dir, elsa::test::read_file(std::string(ELSA_SOURCE_DIR) + "/examples/square_plate.dat"));
    ASSERT_EQ(r.status, 0) << r.console;
    const auto disp = displacements(r.report);
    ASSERT_EQ(disp.size(), 81u);
    EXPECT_NEAR(disp.at({81, 1}).v[2], 0.0649976, 0.01 * 0.0649976);
    // Symmetry of the quarter about its diagonal: w(x, y) = w(y, x).
    EXPECT_NEAR(disp.at({80, 1}).v[2], disp.at({72, 1}).v[2], 1e-9);
    EXPECT_NEAR(disp.at({17, 1}).v[2], disp.at({65, 1}).v[2], 1e-9);
    EXPECT_EQ(shell_stresses(r.report).size(), 64u);
}

}  // namespace

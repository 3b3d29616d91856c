// Static analysis of eight-to-twenty-one-node solid decks end to end through
// the real binary, against elasticity theory: pure bending of a prism (an
// exact quadratic field, so twenty-node elements reproduce it to print
// precision), Saint-Venant torsion of a square shaft, tension and free
// thermal expansion of a bar whose elements have different node subsets, the
// eight-node form on a fine mesh against the twenty-node form on a coarse one,
// and the messages and stops of faulty decks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run/job.h"
#include "support.h"

namespace {

using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

__attribute__((format(printf, 1, 2))) std::string card(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return std::string(buf) + "\n";
}

// Natural coordinates of the twenty node positions of an element card.
constexpr int kPos[20][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
                             {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
                             {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};

// A block [0, lx] x [y0, y0 + ly] x [z0, z0 + lz] of nx x ny x nz bricks of
// eight or twenty nodes (r along X, s along Y, t along Z). Nodes are numbered
// plane by plane along X so that the band stays narrow; elements run along X
// fastest, so that moving one element along X adds the same number to every
// node number (the generation increment).
struct Block {
    int nx = 1, ny = 1, nz = 1;
    double lx = 1, ly = 1, lz = 1, y0 = 0, z0 = 0;
    bool twenty = true;
    int step() const { return twenty ? 2 : 1; }  // grid points per element edge
    int gx() const { return step() * nx + 1; }
    int gy() const { return step() * ny + 1; }
    int gz() const { return step() * nz + 1; }
    bool exists(int i, int j, int k) const { return !twenty || (i % 2) + (j % 2) + (k % 2) <= 1; }
    // Node number of grid point (i, j, k), 0 when there is none.
    int node(int i, int j, int k) const {
        if (!exists(i, j, k)) return 0;
        if (numbers.empty()) build();
        return numbers[static_cast<std::size_t>(i + gx() * (j + gy() * k))];
    }
    std::array<double, 3> xyz(int i, int j, int k) const {
        return {lx * i / (gx() - 1), y0 + ly * j / (gy() - 1), z0 + lz * k / (gz() - 1)};
    }
    int nnode() const {
        if (numbers.empty()) build();
        return count;
    }
    // The node numbers of element (ex, ey, ez) by card position 1..20 (1..8).
    std::array<int, 21> element(int ex, int ey, int ez) const {
        std::array<int, 21> n{};
        const int s = step();
        for (int p = 0; p < (twenty ? 20 : 8); ++p) {
            const int h = twenty ? 1 : 0;  // the centre of the element in grid steps
            auto at = [&](int e, int c) { return twenty ? s * e + h + c : e + (c + 1) / 2; };
            n[static_cast<std::size_t>(p)] = node(at(ex, kPos[p][0]), at(ey, kPos[p][1]), at(ez, kPos[p][2]));
        }
        return n;
    }
    // Increment of every node number from one element to the next along X.
    int kg() const { return element(1 % nx, 0, 0)[0] - element(0, 0, 0)[0]; }

    mutable std::vector<int> numbers;
    mutable int count = 0;
    void build() const {
        numbers.assign(static_cast<std::size_t>(gx() * gy() * gz()), 0);
        count = 0;
        for (int i = 0; i < gx(); ++i)
            for (int k = 0; k < gz(); ++k)
                for (int j = 0; j < gy(); ++j)
                    if (exists(i, j, k)) numbers[static_cast<std::size_t>(i + gx() * (j + gy() * k))] = ++count;
    }
};

using Codes = std::function<std::array<int, 3>(double x, double y, double z)>;

// Nodal point cards of the block: the three translation codes from `codes`,
// rotations fixed, temperature t.
std::string node_cards(const Block& b, const Codes& codes, double t = 0.0) {
    std::vector<std::string> cards(static_cast<std::size_t>(b.nnode()));
    for (int i = 0; i < b.gx(); ++i)
        for (int k = 0; k < b.gz(); ++k)
            for (int j = 0; j < b.gy(); ++j) {
                const int n = b.node(i, j, k);
                if (n == 0) continue;
                const auto x = b.xyz(i, j, k);
                const auto c = codes(x[0], x[1], x[2]);
                cards[static_cast<std::size_t>(n - 1)] = card(" %4d %4d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f%5d%10.3f", n,
                                                              c[0], c[1], c[2], 1, 1, 1, x[0], x[1], x[2], 0, t);
            }
    std::string s;
    for (const auto& c : cards) s += c;
    return s;
}

std::string node_list(const std::array<int, 21>& n, bool twenty) {
    std::string s;
    for (int p = 0; p < (twenty ? 21 : 8); ++p) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%5d", n[static_cast<std::size_t>(p)]);
        s += buf;
        if (p == 15) s += "\n";
    }
    return s + "\n";
}

// Element card: N NDIS NXYZ MAT IAXS ISOUT TREF KG NGRS NGT KREUSE LSA..LSD.
std::string element_card(int n, int ndis, int nxyz, int isout, double tref, int kg, int ngrs, int ngt,
                         const std::array<int, 4>& lset = {}) {
    return card("%5d%5d%5d%5d%5d%5d%10.3f%5d%5d%5d%5d%2d%2d%2d%2d", n, ndis, nxyz, 1, 0, isout, tref, kg, ngrs, ngt, 0,
                lset[0], lset[1], lset[2], lset[3]);
}

// Element cards of the block, one row along X at a time: the first element of
// a row and the last (which carries `end_lset`) are given, those between are
// generated.
std::string element_cards(const Block& b, int ngrs, int ngt, int isout, const std::array<int, 4>& end_lset) {
    std::string s;
    const int ndis = b.twenty ? 20 : 8;
    for (int ez = 0; ez < b.nz; ++ez)
        for (int ey = 0; ey < b.ny; ++ey) {
            const int first = 1 + b.nx * (ey + b.ny * ez);
            s += element_card(first, ndis, 0, isout, 0.0, b.kg(), ngrs, ngt, b.nx == 1 ? end_lset : std::array<int, 4>{});
            s += node_list(b.element(0, ey, ez), b.twenty);
            if (b.nx == 1) continue;
            s += element_card(first + b.nx - 1, ndis, 0, isout, 0.0, 1, ngrs, ngt, end_lset);
            s += node_list(b.element(b.nx - 1, ey, ez), b.twenty);
        }
    return s;
}

// Isotropic material card pair with one temperature point.
std::string material(double e, double nu, double alpha = 0.0, double wden = 0.0) {
    const double g = e / (2 * (1 + nu));
    return card("%5d%5d%10.4f%10.4fTEST MATERIAL", 1, 1, wden, 0.0) +
           card("%10.2f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f", 0.0, e, e, e, nu, nu, nu) +
           card("%10.3f%10.3f%10.3f%10.3E%10.3E%10.3E", g, g, g, alpha, alpha, alpha);
}

// The six stresses of every printed point: (element, load case, location).
using StressKey = std::array<int, 3>;
std::map<StressKey, std::array<double, 6>> stresses(const std::string& report) {
    std::map<StressKey, std::array<double, 6>> t;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("S O L I D  E L E M E N T  S T R E S S") == std::string::npos) ++i;
    int el = 0, lc = 0;
    for (++i; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("T I M E   L O G") != std::string::npos) break;
        if (s.size() != 23 + 90 || s.find("SIG-XX") != std::string::npos) continue;
        if (s.compare(0, 14, std::string(14, ' ')) != 0) {
            el = std::stoi(s.substr(0, 8));
            lc = std::stoi(s.substr(8, 6));
        }
        const int loc = std::stoi(s.substr(14, 9));
        std::array<double, 6> v{};
        for (std::size_t k = 0; k < 6; ++k) v[k] = std::stod(s.substr(23 + 15 * k, 15));
        t[{el, lc, loc}] = v;
    }
    return t;
}


// ------------------------------------------------------------------ bending

// A prism 8 x 2 x 2 (four elements along X, two across Y, one through Z),
// on symmetry supports at X = 0 (X held on the whole face, Y and Z at the
// centre point, Y at the top of the centre line), bent by a moment M about Y
// applied as a face pressure p = -M z / I on the end X = 8. Elasticity gives
// sigma_xx = M z / I and, with kappa = M / EI,
//   u = kappa x z,  v = -nu kappa y z,  w = -kappa x^2 / 2 + nu kappa (y^2 - z^2) / 2,
// a quadratic field that the twenty-node element holds exactly. E = 1000,
// nu = 0.3, I = 2 x 2^3 / 12 = 4/3, M = 4/3: kappa = 0.001, p = -z.
TEST(Solid21Static, PureBendingOfAPrismIsExact) {
    Block b;
    b.nx = 4, b.ny = 2, b.nz = 1;
    b.lx = 8, b.ly = 2, b.lz = 2, b.y0 = -1, b.z0 = -1;
    const Codes codes = [](double x, double y, double z) {
        const bool face = x == 0.0;
        return std::array<int, 3>{face ? 1 : 0, face && y == 0.0 && (z == 0.0 || z == 1.0) ? 1 : 0,
                                  face && y == 0.0 && z == 0.0 ? 1 : 0};
    };
    const int numel = 8;
    std::string d = "PURE BENDING OF A PRISM\n" + card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", b.nnode(), 1, 1, 0, 0, 0, 0, 0, 0);
    d += node_cards(b, codes);
    d += card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 8, numel, 1, 0, 0, 1, 20, 1, 3, 3);
    d += material(1000, 0.3);
    // Face 1 (r = +1): corners 1, 4 at the top (z = 1), 8, 5 at the bottom.
    d += card("%5d%5d%5d", 1, 1, 1) + card("%10.3f%10.3f%10.3f%10.3f", -1.0, -1.0, 1.0, 1.0);
    d += card("%5d%5d%5d", 21, 1, 26);  // centre, corner 1, centre of face t = +1
    d += "\n\n\n\n" + card("%10.1f", 1.0);
    d += element_cards(b, 0, 0, 1, {1, 0, 0, 0});
    d += "\n" + card("%10.1f", 1.0);

    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto u = displacements(r.report);
    const double kappa = 0.001, nu = 0.3;
    int checked = 0;
    for (int i = 0; i < b.gx(); ++i)
        for (int k = 0; k < b.gz(); ++k)
            for (int j = 0; j < b.gy(); ++j) {
                const int n = b.node(i, j, k);
                if (n == 0) continue;
                const auto x = b.xyz(i, j, k);
                const double want[3] = {kappa * x[0] * x[2], -nu * kappa * x[1] * x[2],
                                        -kappa * x[0] * x[0] / 2 + nu * kappa * (x[1] * x[1] - x[2] * x[2]) / 2};
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(u.at({n, 1}).v[c], want[c], 5e-5 * std::fabs(want[c]) + 1e-13)
                        << "node " << n << " direction " << c;
                ++checked;
            }
    EXPECT_EQ(checked, b.nnode());
    // sigma_xx = z at the centre (z = 0 in this one-element depth... the
    // elements span z = -1..1, so 0), at corner 1 (z = 1) and at the centre of
    // the face t = +1 (z = 1); every other component is zero.
    const auto s = stresses(r.report);
    ASSERT_EQ(s.size(), 3u * numel);
    for (int e = 1; e <= numel; ++e)
        for (int loc = 1; loc <= 3; ++loc) {
            const auto& v = s.at({e, 1, loc});
            EXPECT_NEAR(v[0], loc == 1 ? 0.0 : 1.0, 1e-5) << "element " << e << " location " << loc;
            for (int c = 1; c < 6; ++c) EXPECT_NEAR(v[c], 0.0, 1e-5) << "element " << e << " location " << loc;
        }
}

// ------------------------------------------------------------------ torsion

// A square shaft a = 1, length 10 (ten elements along X, 4 x 4 across),
// clamped at X = 0 and twisted by T = 1 through four tangential forces at the
// corners of the end section. Away from both ends the section turns at the
// Saint-Venant rate T / (G k a^4), k = 0.140577 for a square (series
// solution of the Prandtl stress function), G = 400: 0.0177839 per unit length.
// The turn of a section is w / y at the mid-height point y = a/2 of its side.
TEST(Solid21Static, SaintVenantTorsionOfASquareShaft) {
    Block b;
    b.nx = 10, b.ny = 4, b.nz = 4;
    b.lx = 10, b.ly = 1, b.lz = 1, b.y0 = -0.5, b.z0 = -0.5;
    const Codes codes = [](double x, double, double) {
        const int c = x == 0.0 ? 1 : 0;
        return std::array<int, 3>{c, c, c};
    };
    const int numel = b.nx * b.ny * b.nz;
    std::string d = "TORSION OF A SQUARE SHAFT\n" +
                    card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", b.nnode(), 1, 1, 0, 0, 0, 0, 0, 0);
    d += node_cards(b, codes);
    d += card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 8, numel, 1, 0, 0, 0, 21, 0, 3, 3);
    d += material(1000, 0.25);
    d += "\n\n\n\n\n";
    d += element_cards(b, 0, 0, 0, {});
    // Force T / (4 r) along the tangent (-z, y) / r at each end corner, r = a / sqrt 2:
    // components T / 4 x (-z, y) / r^2 = 0.5 x (-z, y).
    const int ie = b.gx() - 1;
    std::map<int, std::string> loads;  // in increasing node order
    for (int j : {0, b.gy() - 1})
        for (int k : {0, b.gz() - 1}) {
            const auto x = b.xyz(ie, j, k);
            loads[b.node(ie, j, k)] = card("%5d%5d%10.4f%10.4f%10.4f", b.node(ie, j, k), 1, 0.0, -0.5 * x[2], 0.5 * x[1]);
        }
    for (const auto& [n, c] : loads) d += c;
    d += "\n\n";

    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto u = displacements(r.report);
    auto turn = [&](int i) { return u.at({b.node(i, b.gy() - 1, (b.gz() - 1) / 2), 1}).v[2] / 0.5; };
    auto turn2 = [&](int i) { return -u.at({b.node(i, (b.gy() - 1) / 2, b.gz() - 1), 1}).v[1] / 0.5; };
    const double rate = (turn(14) - turn(6)) / 4.0;  // sections X = 7 and X = 3
    const double want = 1.0 / (400 * 0.140577);
    EXPECT_NEAR(rate, want, 0.005 * want);
    EXPECT_NEAR((turn2(14) - turn2(6)) / 4.0, want, 0.005 * want);  // the square turns as a whole
}

// ------------------------------------------------------------------ node subsets

// A bar 3 x 1 x 1 of three elements with different nodes: a twenty-node brick
// whose geometry comes from its corners alone, a transition brick with the
// midside nodes of its face towards the first only, and a nine-node brick
// (corners and centre). Case 1: uniform tension s = 5 by a pressure of -5 on
// the end face (E = 2000, nu = 0.25): u = s x / E, v = -nu s y / E,
// w = -nu s z / E, sigma_xx = 5. Case 2: a uniform temperature rise of 50
// with alpha = 1E-4: free expansion alpha dT (x, y, z), no stress. Both are
// linear fields, which every node subset holds exactly.
TEST(Solid21Static, ElementsWithMissingMidsideNodesHoldLinearFields) {
    // Nodes: x = 0, 0.5, 1 (element 1 with its midside nodes), x = 2, 3.
    struct Pt {
        double x, y, z;
    };
    std::vector<Pt> pts;
    std::map<std::array<int, 3>, int> id;  // (2x, 2y, 2z) -> node
    auto add = [&](double x, double y, double z) {
        const std::array<int, 3> key{static_cast<int>(2 * x), static_cast<int>(2 * y), static_cast<int>(2 * z)};
        if (id.count(key)) return id[key];
        pts.push_back({x, y, z});
        return id[key] = static_cast<int>(pts.size());
    };
    // Element card positions mapped onto [x0, x1] x [0, 1] x [0, 1].
    auto pos = [&](int p, double x0, double x1) {
        return add(kPos[p][0] > 0 ? x1 : kPos[p][0] < 0 ? x0 : (x0 + x1) / 2, (kPos[p][1] + 1) / 2.0,
                   (kPos[p][2] + 1) / 2.0);
    };
    std::array<int, 21> e1{}, e2{}, e3{};
    for (int p = 0; p < 20; ++p) e1[static_cast<std::size_t>(p)] = pos(p, 0, 1);
    for (int p = 0; p < 8; ++p) e2[static_cast<std::size_t>(p)] = pos(p, 1, 2);
    for (int p : {10, 19, 14, 18}) e2[static_cast<std::size_t>(p - 1)] = pos(p - 1, 1, 2);  // face r = -1
    for (int p = 0; p < 8; ++p) e3[static_cast<std::size_t>(p)] = pos(p, 2, 3);
    e3[20] = add(2.5, 0.5, 0.5);
    const int nn = static_cast<int>(pts.size());
    std::string d = "BAR OF MIXED NODE SUBSETS\n" + card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", nn, 1, 2, 0, 0, 0, 0, 0, 0);
    for (int n = 1; n <= nn; ++n) {
        const Pt& p = pts[static_cast<std::size_t>(n - 1)];
        const bool face = p.x == 0.0;
        const int cy = face && p.y == 0.0 && (p.z == 0.0 || p.z == 1.0) ? 1 : 0;
        const int cz = face && p.y == 0.0 && p.z == 0.0 ? 1 : 0;
        d += card(" %4d %4d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f%5d%10.3f", n, face ? 1 : 0, cy, cz, 1, 1, 1, p.x, p.y, p.z,
                  0, 50.0);
    }
    d += card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 8, 3, 1, 0, 0, 1, 0, 0, 3, 3);
    d += material(2000, 0.25, 1e-4);
    d += card("%5d%5d%5d", 1, 1, 1) + card("%10.3f", -5.0);
    d += "\n\n\n" + card("%10.1f%10.1f", 0.0, 1.0) + card("%10.1f", 1.0);
    d += element_card(1, 20, 8, 0, 0.0, 0, 0, 0) + node_list(e1, true);
    d += element_card(2, 12, 0, 0, 0.0, 0, 0, 0) + node_list(e2, true);
    d += element_card(3, 9, 0, 0, 0.0, 0, 0, 0, {1, 0, 0, 0}) + node_list(e3, true);
    d += "\n" + card("%10.1f", 1.0) + card("%10.1f%10.1f", 0.0, 1.0);

    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto u = displacements(r.report);
    for (int n = 1; n <= nn; ++n) {
        const Pt& p = pts[static_cast<std::size_t>(n - 1)];
        const double tension[3] = {5 * p.x / 2000, -0.25 * 5 * p.y / 2000, -0.25 * 5 * p.z / 2000};
        const double thermal[3] = {5e-3 * p.x, 5e-3 * p.y, 5e-3 * p.z};
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(u.at({n, 1}).v[c], tension[c], 5e-5 * std::fabs(tension[c]) + 1e-14) << "node " << n;
            EXPECT_NEAR(u.at({n, 2}).v[c], thermal[c], 5e-5 * std::fabs(thermal[c]) + 1e-14) << "node " << n;
        }
    }
    const auto s = stresses(r.report);
    ASSERT_EQ(s.size(), 6u);
    for (int e = 1; e <= 3; ++e)
        for (int c = 0; c < 6; ++c) {
            EXPECT_NEAR(s.at({e, 1, 1})[c], c == 0 ? 5.0 : 0.0, 1e-5) << "element " << e;
            EXPECT_NEAR(s.at({e, 2, 1})[c], 0.0, 1e-5) << "element " << e;
        }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ eight against twenty nodes

// Deck of a cantilever 10 x 1 x 2 clamped at X = 0 and loaded at its free end
// by P = -1 along Z, spread over the end face nodes in proportion to their
// share of the face area (8-node: bilinear shares; 20-node: the -1/12, 1/3
// corner and midside shares of a uniform traction).
std::string cantilever_deck(const Block& b) {
    const Codes codes = [](double x, double, double) {
        const int c = x == 0.0 ? 1 : 0;
        return std::array<int, 3>{c, c, c};
    };
    const int numel = b.nx * b.ny * b.nz;
    std::string d = "CANTILEVER BLOCK\n" + card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", b.nnode(), 1, 1, 0, 0, 0, 0, 0, 0);
    d += node_cards(b, codes);
    d += card("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 8, numel, 1, 0, 0, 0, b.twenty ? 21 : 8, 0, b.twenty ? 3 : 2,
              b.twenty ? 3 : 2);
    d += material(1000, 0.0);
    d += "\n\n\n\n\n";
    d += element_cards(b, 0, 0, 0, {});
    // Nodal shares of a uniform shear traction on the end face, face element by face element.
    std::map<int, double> f;
    const double area = (b.ly / b.ny) * (b.lz / b.nz), total = b.ly * b.lz;
    const int ie = b.gx() - 1, s = b.step();
    for (int ey = 0; ey < b.ny; ++ey)
        for (int ez = 0; ez < b.nz; ++ez)
            for (int jj = 0; jj <= s; ++jj)
                for (int kk = 0; kk <= s; ++kk) {
                    const int n = b.node(ie, s * ey + jj, s * ez + kk);
                    if (n == 0) continue;
                    const bool corner = (jj % s == 0) && (kk % s == 0);
                    const double share = !b.twenty ? 0.25 : corner ? -1.0 / 12 : 1.0 / 3;
                    f[n] += -share * area / total;
                }
    for (const auto& [n, v] : f) d += card("%5d%5d%10.7f%10.7f%10.7f", n, 1, 0.0, 0.0, v);
    d += "\n\n";
    return d;
}

// Tip deflection at the centre of the end face.
double tip_deflection(const Block& b) {
    TempDir dir;
    const auto r = run_elsa(dir, cantilever_deck(b));
    EXPECT_EQ(r.status, 0) << r.console;
    const auto u = displacements(r.report);
    return u.at({b.node(b.gx() - 1, (b.gy() - 1) / 2, (b.gz() - 1) / 2), 1}).v[2];
}

// The eight-node form on a fine mesh converges on the twenty-node answer of a
// coarse mesh, and both on beam theory with shear deformation:
// P L^3 / 3EI + P L / (k G A) = 1000 / (3 x 1000 x 2/3) + 10 / (5/6 x 500 x 2)
// = 0.5 + 0.012 (nu = 0, so the clamped end adds no lateral restraint).
TEST(Solid21Static, EightNodeFormOnAFineMeshAgreesWithTwentyNodes) {
    Block coarse;
    coarse.nx = 10, coarse.ny = 1, coarse.nz = 2;
    coarse.lx = 10, coarse.ly = 1, coarse.lz = 2, coarse.z0 = -1, coarse.y0 = -0.5;
    Block fine = coarse;
    fine.twenty = false;
    fine.nx = 80, fine.ny = 2, fine.nz = 8;
    const double w20 = tip_deflection(coarse);
    const double w8 = tip_deflection(fine);
    const double theory = -(0.5 + 0.012);
    EXPECT_NEAR(w20, theory, 0.003 * std::fabs(theory));
    EXPECT_NEAR(w8, w20, 0.005 * std::fabs(w20));
    EXPECT_GT(w8, w20);  // the stiffer eight-node form deflects less
}

}  // namespace

namespace {

// ------------------------------------------------------------------ one cube

// One twenty-node cube of side `side` on minimal supports (X held on the face
// X = 0, Y at two points and Z at two points of that face), pulled by a face
// pressure of -2 on X = side: E = 1000, so u = 0.002 x. Its cards can be
// spoiled one at a time.
struct Cube {
    double side = 1.0;
    std::array<int, 10> control{8, 1, 1, 0, 0, 1, 0, 0, 3, 3};  // KGROUP(1..10)
    int material_number = 1;
    double e22 = 1000;
    std::string load_set = "    1    1    1\n      -2.0\n";
    std::string output_sets;  // NSOSET cards
    std::string material_cards;  // replaces the isotropic material when given
    std::string axis_cards;      // NAXSET cards
    std::array<int, 6> head{1, 20, 0, 1, 0, 0};  // N NDIS NXYZ MAT IAXS ISOUT
    std::array<int, 4> orders{0, 3, 3, 0};      // KG NGRS NGT KREUSE
    bool inverted = false;                      // faces t = +1 and t = -1 exchanged
    int node3 = 0;                              // replaces the node at position 3 when not 0

    std::string deck() const {
        Block b;
        b.lx = b.ly = b.lz = side;
        const double s = side;
        std::string d = "ONE CUBE\n" + card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", 20, 1, 1, 0, 0, 0, 0, 0, 0);
        d += node_cards(b, [s](double x, double y, double z) {
            const bool face = x == 0.0;
            return std::array<int, 3>{face ? 1 : 0, face && y == 0.0 && (z == 0.0 || z == s) ? 1 : 0,
                                      face && z == 0.0 && (y == 0.0 || y == s) ? 1 : 0};
        });
        for (int v : control) d += card("%5d", v).substr(0, 5);
        d += "\n";
        if (material_cards.empty())
            d += card("%5d%5d%10.4f%10.4fCUBE", material_number, 1, 0.0, 0.0) +
                 card("%10.2f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f", 0.0, 1000.0, e22, 1000.0, 0.3, 0.3, 0.3) +
                 card("%10.3f%10.3f%10.3f", 1000 / 2.6, 1000 / 2.6, 1000 / 2.6);
        else
            d += material_cards;
        d += axis_cards + load_set + output_sets + "\n\n\n\n" + card("%10.1f", 1.0);
        d += card("%5d%5d%5d%5d%5d%5d%10.3f%5d%5d%5d%5d%2d", head[0], head[1], head[2], head[3], head[4], head[5], 0.0,
                  orders[0], orders[1], orders[2], orders[3], 1);
        auto n = b.element(0, 0, 0);
        if (inverted) {
            for (int p = 0; p < 4; ++p) std::swap(n[static_cast<std::size_t>(p)], n[static_cast<std::size_t>(p + 4)]);
            for (int p = 8; p < 12; ++p) std::swap(n[static_cast<std::size_t>(p)], n[static_cast<std::size_t>(p + 4)]);
        }
        if (node3 != 0) n[2] = node3;
        d += node_list(n, true);
        d += "\n" + card("%10.1f", 1.0);
        return d;
    }
};

// The cube is sound in any units: with a side of 0.002 its Jacobian
// determinant is 1E-9, yet the displacements are those of the unit cube scaled.
TEST(Solid21Static, SmallUnitsAreNoFault) {
    for (double side : {1.0, 0.002}) {
        SCOPED_TRACE("side " + std::to_string(side));
        Cube c;
        c.side = side;
        TempDir dir;
        const auto r = run_elsa(dir, c.deck());
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        ASSERT_EQ(u.size(), 20u) << r.report;
        // Node 20 is the corner (side, side, side).
        EXPECT_NEAR(u.at({20, 1}).v[0], 0.002 * side, 1e-4 * 0.002 * side);
        EXPECT_NEAR(u.at({20, 1}).v[1], -0.0006 * side, 1e-4 * 0.0006 * side);
        EXPECT_NEAR(u.at({20, 1}).v[2], -0.0006 * side, 1e-4 * 0.0006 * side);
    }
}

// An orthotropic cube (E11 = 3000, E22 = E33 = 1000, V12 = 0.25, the other
// ratios 0) whose material axis 1 runs along global Y (NI at the origin, NJ
// on the Y axis, NK on the X axis: F3 = Y x X = -Z, F2 = F3 x F1 = +X). The
// pull of 2 along X is a stress along axis 2: u = 2 L / E22 = 0.002 at
// X = 1, and the strain along axis 1 is -V12 sigma_2 / E22 = -0.0005 (v at
// Y = 1); nothing along Z. On global axes the same pull stretches it by
// 2 / E11 = 2 / 3000 only, with the same lateral strain (the compliance is
// symmetric, C12 = C21 = -V12 / E22).
TEST(Solid21Static, OrthotropicMaterialOnItsOwnAxes) {
    for (int iaxs : {1, 0}) {
        SCOPED_TRACE(iaxs ? "axis set 1" : "global axes");
        Cube c;
        c.control[4] = 1;
        c.head[4] = iaxs;
        c.material_cards = "    1    1       0.0       0.0ORTHOTROPIC\n"
                           "       0.0    3000.0    1000.0    1000.0      0.25       0.0       0.0\n"
                           "     400.0     400.0     400.0\n";
        c.axis_cards = "    1    1    3    9\n";  // nodes (0,0,0), (0,1,0), (1,0,0) of the cube
        TempDir dir;
        const auto r = run_elsa(dir, c.deck());
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto u = displacements(r.report);
        const double want[3] = {iaxs ? 0.002 : 2.0 / 3000, -0.0005, 0.0};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(u.at({20, 1}).v[k], want[k], 1e-4 * std::fabs(want[k]) + 1e-15) << k;
    }
}

// Faulty decks: the report line that names the fault, and whether the run
// stops there or goes on in data-check mode (all cards read, no solution).
// Elastic constants whose compliance is not positive definite store no
// energy in some strain (nu = 0.5: a volume change; nu = 0.9: negative energy,
// the load would move its node backwards; a zero shear modulus): the element
// refuses them as the other solids do, and a ratio just below 0.5 solves.
TEST(Solid21Static, MaterialWithoutPositiveDefiniteComplianceStops) {
    const auto iso = [](double nu, double g) {
        return card("%5d%5d%10.4f%10.4fCUBE", 1, 1, 0.0, 0.0) +
               card("%10.2f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f", 0.0, 1000.0, 1000.0, 1000.0, nu, nu, nu) +
               card("%10.3f%10.3f%10.3f", g, g, g);
    };
    const struct {
        const char* name;
        std::string material;
        bool refused;
    } cases[] = {
        {"nu = 0.5", iso(0.5, 1000 / 3.0), true},
        {"nu = 0.9", iso(0.9, 1000 / 3.8), true},
        {"zero shear modulus", iso(0.3, 0.0), true},
        {"nu = 0.49", iso(0.49, 1000 / 2.98), false},
    };
    const std::string line = " *** ERROR.  21-NODE SOLID ELEMENT 1: MATERIAL 1 AT TEMPERATURE 0.0000E+00 IS NOT STABLE: "
                             "ITS ELASTIC CONSTANTS DO NOT GIVE A POSITIVE DEFINITE COMPLIANCE (CHECK THE POISSON "
                             "RATIOS AND SHEAR MODULI)";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Cube c;
        c.material_cards = k.material;
        TempDir dir;
        const auto r = run_elsa(dir, c.deck());
        const auto lines = lines_of(r.report);
        EXPECT_EQ(r.status, k.refused ? 2 : 0) << r.console;
        EXPECT_EQ(std::find(lines.begin(), lines.end(), line) != lines.end(), k.refused) << r.report;
        EXPECT_EQ(r.report.find("N O D E   D I S P L A C E M E N T S") == std::string::npos, k.refused);
        EXPECT_EQ(r.report.find("NaN"), std::string::npos);
    }
}

TEST(Solid21Static, FaultyDecksStopOrTurnToDataCheck) {
    struct Case {
        const char* name;
        std::function<void(Cube&)> spoil;
        std::vector<std::string> lines;
        bool data_check;  // false: the run stops at the fault
    };
    const Case cases[] = {
        {"MAXNOD of 7", [](Cube& c) { c.control[6] = 7; },
         {" ERROR DETECTED WHILE PROCESSING MASTER ELEMENT CONTROL CARD",
          "                (    8    1    1    0    0    1    7    0    3    3)",
          " MAXIMUM NUMBER OF NODES MUST BE GE.8 .AND. LE.21"},
         false},
        {"integration order 5", [](Cube& c) { c.control[9] = 5; }, {" INTEGRATION ORDER MUST BE GE.2 .AND. LE.4"}, false},
        {"no materials", [](Cube& c) { c.control[2] = 0; }, {" NO MATERIALS REQUESTED"}, false},
        {"materials out of order", [](Cube& c) { c.material_number = 2; },
         {" ERROR***   MATERIAL CARDS OUT OF ORDER."}, false},
        {"node beyond NNODE", [](Cube& c) { c.node3 = 25; }, {" ERROR***   THE  3-TH ELEMENT NODE (   25) IS ILLEGAL."}, false},
        {"more nodes than listed", [](Cube& c) { c.head[1] = 21; },
         {" ERROR***   NUMBER OF NON-ZERO NODES ( 20) READ DOES NOT EQUAL THE NUMBER OF DISPLACEMENT NODES ( 21)."},
         false},
        {"first card for element 2", [](Cube& c) { c.head[0] = 2; },
         {" ERROR***   ENCOUNTERED ELEMENT (    2), BUT EXPECT TO READ ELEMENT ONE."}, false},
        {"inverted element", [](Cube& c) { c.inverted = true; },
         {" ERROR***   NEGATIVE OR ZERO JACOBIAN DETERMINANT COMPUTED FOR ELEMENT (    1)", "            R =  -0.77460",
          "            S =  -0.77460", "            T =  -0.77460"},
         false},
        {"zero modulus", [](Cube& c) { c.e22 = 0; },
         {" ERROR***   MODULUS E( 22) FOR MATERIAL (  1) IN ELEMENT (    1) IS ZERO."}, false},
        {"hydrostatic load without a direction",
         [](Cube& c) { c.load_set = "    1    1    2\n      10.0       1.0       1.0       1.0       1.0       1.0       1.0\n"; },
         {" ERROR***   PRESSURE LOAD SET (  1) FOR ELEMENT (    1) HAS UNDEFINED HYDROSTATIC SURFACE NORMAL."}, false},
        {"face 7", [](Cube& c) { c.load_set = "    1    7    1\n      -2.0\n"; },
         {" ERROR***   INVALID SURFACE FACE NUMBER."}, false},
        {"material 2 of 1", [](Cube& c) { c.head[3] = 2; },
         {" ERROR***   ILLEGAL MATERIAL NUMBER.", "            PROCEED IN DATA CHECK ONLY MODE"}, true},
        {"output point 30",
         [](Cube& c) {
             c.control[7] = 1;
             c.head[5] = 1;
             c.output_sets = "   22   30\n";
         },
         {" ERROR***   INVALID OUTPUT POINT NUMBER =      2"}, true},
        {"fewer coordinate than displacement nodes, below eight", [](Cube& c) { c.head[2] = 5; },
         {" ERROR***   NUMBER OF COORDINATE NODES (    5) MUST BE AT LEAST EIGHT.",
          "            PROCEED IN DATA CHECK ONLY MODE"},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Cube c;
        k.spoil(c);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck());
        EXPECT_EQ(r.status, k.data_check ? elsa::kExitDataCheck : elsa::kExitStopped) << r.console;
        const auto lines = lines_of(r.report);
        for (const auto& want : k.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << "missing: " << want << "\n" << r.report;
        const bool solved = r.report.find("N O D E   D I S P L A C E M E N T S") != std::string::npos;
        EXPECT_FALSE(solved);
        // A data check reads every card to the end; a stop leaves the time log unprinted.
        EXPECT_EQ(r.report.find("O V E R A L L   T I M E   L O G") != std::string::npos, k.data_check);
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ example deck

// The example: a prism 16 x 2 x 2 of eight twenty-node elements clamped at
// X = 0 (E = 1000, nu = 0, weight density 0.01), the cards of elements 2 to 7
// generated. Case 1: the end moment M = 4/3 of a face pressure -z, with
// nu = 0 an exact quadratic field even with the clamp: kappa = M / EI = 0.001,
// tip w = -kappa L^2 / 2 = -0.128, u = kappa L z = +-0.016, sigma_xx = +-1 at
// the top and bottom face centres of every element. Case 2: self-weight
// q = 0.04 downwards: beam theory with shear deformation gives the tip
// deflection q L^4 / 8EI + q L^2 / (2 k G A) = 0.24576 + 0.003072 and the
// top-fibre stress q (L - x)^2 / 2 / (I / c) at x = 7: 1.215.
TEST(Solid21Static, ExampleCantileverPrism) {
    TempDir dir;
    const auto r = run_elsa(dir, elsa::test::read_file(std::string(ELSA_SOURCE_DIR) + "/examples/solid_cantilever.dat"));
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto u = displacements(r.report);
    // Nodes 98 and 103: the end section's points (16, 0, -1) and (16, 0, 1).
    EXPECT_NEAR(u.at({98, 1}).v[0], -0.016, 1e-8);
    EXPECT_NEAR(u.at({103, 1}).v[0], 0.016, 1e-8);
    EXPECT_NEAR(u.at({98, 1}).v[2], -0.128, 1e-8);
    EXPECT_NEAR(u.at({103, 1}).v[2], -0.128, 1e-8);
    const double tip = 0.5 * (u.at({98, 2}).v[2] + u.at({103, 2}).v[2]);
    EXPECT_NEAR(tip, -(0.24576 + 0.003072), 0.003 * 0.248832);
    const auto s = stresses(r.report);
    ASSERT_EQ(s.size(), 8u * 2 * 3);
    for (int e = 1; e <= 8; ++e) {
        EXPECT_NEAR(s.at({e, 1, 2})[0], 1.0, 1e-6) << "element " << e;
        EXPECT_NEAR(s.at({e, 1, 3})[0], -1.0, 1e-6) << "element " << e;
    }
    EXPECT_NEAR(s.at({4, 2, 2})[0], 1.215, 0.01 * 1.215);
    EXPECT_NEAR(s.at({4, 2, 3})[0], -1.215, 0.01 * 1.215);
}

}  // namespace

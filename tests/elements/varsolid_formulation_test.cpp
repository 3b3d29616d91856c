// Variable-node solid formulation against theory: interpolation properties of
// the shape functions for any node subset, the standard serendipity functions,
// Jacobian values and faults, straight edges of an eight-node geometry, a
// constant-strain patch test on a distorted mesh of twenty-node elements,
// free thermal expansion, the orthotropic material matrix, and face pressure
// loads whose nodal shares and resultants are known by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "elements/varsolid_formulation.h"

namespace {

using namespace elsa::varsolid;

// Builds a geometry from the present positions 9..21; node coordinates are
// the natural coordinates mapped by `map`.
template <class Map>
Geometry make(const std::vector<int>& present, Map map, int nxyz = 0) {
    Geometry g;
    g.npos = static_cast<int>(present.size());
    for (int m = 0; m < g.npos; ++m) g.pos[m] = present[m];
    g.ndis = 8 + g.npos;
    g.nxyz = nxyz == 0 ? g.ndis : nxyz;
    for (int k = 0; k < g.ndis; ++k) {
        const Point p = point(k < 8 ? k + 1 : present[k - 8]);
        g.x[k] = map(p.r, p.s, p.t);
    }
    return g;
}
std::array<double, 3> unit_cube(double r, double s, double t) { return {r, s, t}; }

std::vector<int> all_midsides(bool centre) {
    std::vector<int> v;
    for (int p = 9; p <= (centre ? 21 : 20); ++p) v.push_back(p);
    return v;
}

// Every function is 1 at its own node and 0 at the others; the functions sum
// to 1 and their derivatives to 0 everywhere.
TEST(VarSolidShape, InterpolatesAtNodesForAnyNodeSubset) {
    const std::vector<std::vector<int>> subsets = {
        {}, {21}, {9}, {9, 10, 17}, {12, 16, 20, 21}, all_midsides(false), all_midsides(true)};
    for (const auto& sub : subsets) {
        SCOPED_TRACE("present " + std::to_string(sub.size()) + " nodes");
        const Geometry g = make(sub, unit_cube);
        Shape sh;
        for (int k = 0; k < g.ndis; ++k) {
            const Point p = point(k < 8 ? k + 1 : sub[k - 8]);
            shape(g, p.r, p.s, p.t, sh);
            for (int n = 0; n < g.ndis; ++n) EXPECT_NEAR(sh.h[n], n == k ? 1.0 : 0.0, 1e-14) << k << " " << n;
        }
        shape(g, 0.3, -0.7, 0.45, sh);
        double sum = 0, ds[3] = {0, 0, 0};
        for (int n = 0; n < g.ndis; ++n) {
            sum += sh.h[n];
            for (int a = 0; a < 3; ++a) ds[a] += sh.d[a][n];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(ds[a], 0.0, 1e-14);
    }
}

// Without the centre node the twenty functions are the serendipity ones:
// corner (1+r ri)(1+s si)(1+t ti)(r ri + s si + t ti - 2)/8, midside with
// ri = 0: (1-r^2)(1+s si)(1+t ti)/4.
TEST(VarSolidShape, TwentyNodesAreTheSerendipityFunctions) {
    const Geometry g = make(all_midsides(false), unit_cube);
    const double r = 0.31, s = -0.62, t = 0.17;
    Shape sh;
    shape(g, r, s, t, sh);
    for (int k = 0; k < 20; ++k) {
        const Point p = point(k + 1);
        double want;
        if (k < 8)
            want = (1 + r * p.r) * (1 + s * p.s) * (1 + t * p.t) * (r * p.r + s * p.s + t * p.t - 2) / 8;
        else if (p.r == 0)
            want = (1 - r * r) * (1 + s * p.s) * (1 + t * p.t) / 4;
        else if (p.s == 0)
            want = (1 - s * s) * (1 + r * p.r) * (1 + t * p.t) / 4;
        else
            want = (1 - t * t) * (1 + r * p.r) * (1 + s * p.s) / 4;
        EXPECT_NEAR(sh.h[k], want, 1e-15) << "node " << k + 1;
    }
}

// Cube of side 2a centred at the origin: J = a I, det a^3, volume 8 a^3, at
// every order; the small cube of side 0.002 is as sound as the large one.
TEST(VarSolidShape, CubeJacobianAndVolumeInAnyUnits) {
    for (double a : {1.0, 0.001, 250.0}) {
        SCOPED_TRACE("half side " + std::to_string(a));
        const Geometry g = make(all_midsides(false), [a](double r, double s, double t) {
            return std::array<double, 3>{a * r + 3, a * s - 1, a * t};
        });
        Shape sh;
        shape(g, 0.2, 0.4, -0.6, sh);
        EXPECT_NEAR(sh.detj, a * a * a, 1e-12 * a * a * a);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(sh.jac[i][j], i == j ? a : 0.0, 1e-12 * a);
        Material m = material(std::array<double, 12>{1, 1, 1, 0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0}.data(), nullptr);
        for (int order : {2, 3, 4}) {
            IntegrationInput in;
            in.ngrs = in.ngt = order;
            Integrals out;
            integrate(g, m, in, out);
            EXPECT_NEAR(out.vol, 8 * a * a * a, 1e-11 * a * a * a);
        }
    }
}

// A corner pulled through the opposite face, or the cube flattened to a
// plane, is rejected with the point where the determinant failed.
TEST(VarSolidShape, InvertedOrCollapsedElementIsAFault) {
    struct Case {
        const char* name;
        std::array<double, 3> corner1;
        double zscale;
    };
    const Case cases[] = {{"corner 1 pulled through the opposite corner", {-1.5, -1.5, -1.5}, 1.0},
                          {"flat element", {1, 1, 1}, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry g = make({}, [&](double r, double s, double t) { return std::array<double, 3>{r, s, c.zscale * t}; });
        g.x[0] = {c.corner1[0], c.corner1[1], c.zscale * c.corner1[2]};
        IntegrationInput in;
        Integrals out;
        Material m = material(std::array<double, 12>{1, 1, 1, 0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0}.data(), nullptr);
        try {
            integrate(g, m, in, out);
            ADD_FAILURE() << "no fault";
        } catch (const Fault& f) {
            EXPECT_EQ(f.kind, Fault::Jacobian);
            // The rule's own abscissae: the first point of the loop is (-g, -g, -g).
            EXPECT_NEAR(std::fabs(f.r), 0.5773502691896, 1e-13);
        }
    }
}

// A midside node moved along its edge well past the quarter point folds the
// element near the corner it approaches; the same node within the quarter
// point leaves a sound (if distorted) element.
TEST(VarSolidShape, MidsideNodeFarOffItsPlace) {
    Material m = material(std::array<double, 12>{1, 1, 1, 0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0}.data(), nullptr);
    IntegrationInput in;
    in.ngrs = in.ngt = 3;
    for (double x9 : {0.4, 0.95}) {
        SCOPED_TRACE("node 9 at r = " + std::to_string(x9));
        Geometry g = make(all_midsides(false), unit_cube);
        g.x[8][0] = x9;  // node 9 lies on the edge from corner 2 (r = -1) to corner 1 (r = +1)
        Integrals out;
        bool fault = false;
        try {
            integrate(g, m, in, out);
        } catch (const Fault& f) {
            fault = f.kind == Fault::Jacobian;
            EXPECT_GT(f.r, 0.0);  // on the side of corner 1
        }
        EXPECT_EQ(fault, x9 > 0.5);
    }
}

// With eight coordinate nodes the edges are straight whatever the midside
// node coordinates: the volume is that of the corners alone.
TEST(VarSolidShape, EightCoordinateNodesGiveStraightEdges) {
    Geometry g = make(all_midsides(false), unit_cube, 8);
    for (int p : face_midsides(1)) g.x[p - 1][0] += 0.3;  // the midside nodes of face r = +1 pushed out
    Material m = material(std::array<double, 12>{1, 1, 1, 0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0}.data(), nullptr);
    IntegrationInput in;
    Integrals out;
    integrate(g, m, in, out);
    EXPECT_NEAR(out.vol, 8.0, 1e-13);
    // The same nodes as geometry bulge the face: det J = dx/dr, and the volume
    // grows by 0.3 times the face integrals of the four midside functions, 4 x 4/3.
    g.nxyz = 20;
    integrate(g, m, in, out);
    EXPECT_NEAR(out.vol, 8.0 + 0.3 * 4 * 4.0 / 3, 1e-13);
}

// ----------------------------------------------------------------- patch test

// Isotropic material E, nu: D11 = E(1-nu)/((1+nu)(1-2nu)), D12 = E nu/(...), D44 = E/(2(1+nu)).
std::array<double, 12> isotropic(double e, double nu, double alpha = 0) {
    const double g = e / (2 * (1 + nu));
    return {e, e, e, nu, nu, nu, g, g, g, alpha, alpha, alpha};
}

void solve(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int p = 0; p < n; ++p)
        for (int i = p + 1; i < n; ++i) {
            const double f = a[i + p * n] / a[p + p * n];
            for (int j = p; j < n; ++j) a[i + j * n] -= f * a[p + j * n];
            b[i] -= f * b[p];
        }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j) s -= a[i + j * n] * b[j];
        b[i] = s / a[i + i * n];
    }
}

// A 2 x 2 x 2 mesh of twenty-node elements on a 5 x 5 x 5 grid of node
// positions (those with at most one odd index), every node moved off its
// regular place. The boundary nodes take the displacements of a linear field
// u = A x; the seven interior nodes are solved for. A conforming element
// reproduces the field exactly and gives the constant stress D eps at every
// stress point of every element.
TEST(VarSolidPatch, DistortedTwentyNodeMeshReproducesConstantStrain) {
    auto grid_id = [](int i, int j, int k) { return i + 5 * (j + 5 * k); };
    std::map<int, int> node_of;  // grid id -> global node
    std::vector<std::array<double, 3>> xyz;
    std::vector<bool> interior;
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                if ((i % 2) + (j % 2) + (k % 2) > 1) continue;
                node_of[grid_id(i, j, k)] = static_cast<int>(xyz.size());
                const double h = 0.05 * std::sin(1.3 * i + 2.1 * j + 0.7 * k + 0.4);
                const double q = 0.05 * std::cos(0.9 * i - 1.7 * j + 2.3 * k);
                xyz.push_back({0.5 * i + h, 0.5 * j + q, 0.5 * k + 0.6 * h - 0.4 * q + 0.1 * i * j / 16.0});
                interior.push_back(i > 0 && i < 4 && j > 0 && j < 4 && k > 0 && k < 4);
            }
    const int nn = static_cast<int>(xyz.size());
    ASSERT_EQ(nn, 81);
    const double a[3][3] = {{1e-3, 2e-3, -1e-3}, {-5e-4, 3e-3, 1.5e-3}, {2.5e-3, 1e-3, -2e-3}};
    // Orthotropic material on rotated axes exercises the general combination.
    const double c = std::cos(0.5), s = std::sin(0.5);
    const double axes[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    const double prm[12] = {200, 120, 80, 0.25, 0.2, 0.3, 40, 30, 35, 0, 0, 0};
    for (bool general : {false, true}) {
        SCOPED_TRACE(general ? "orthotropic on rotated axes" : "isotropic");
        const Material m = general ? material(prm, axes) : material(isotropic(100, 0.3).data(), nullptr);
        std::vector<double> kg(static_cast<std::size_t>(9 * nn * nn), 0.0);
        std::vector<Geometry> elems;
        std::vector<std::array<int, 20>> conn;
        for (int ek = 0; ek < 2; ++ek)
            for (int ej = 0; ej < 2; ++ej)
                for (int ei = 0; ei < 2; ++ei) {
                    Geometry g = make(all_midsides(false), unit_cube);
                    std::array<int, 20> nodes{};
                    for (int n = 0; n < 20; ++n) {
                        const Point p = point(n + 1);
                        const int id = grid_id(2 * ei + 1 + static_cast<int>(p.r), 2 * ej + 1 + static_cast<int>(p.s),
                                               2 * ek + 1 + static_cast<int>(p.t));
                        nodes[n] = node_of.at(id);
                        g.x[n] = xyz[nodes[n]];
                    }
                    IntegrationInput in;
                    in.ngrs = in.ngt = 3;
                    Integrals out;
                    integrate(g, m, in, out);
                    for (int r = 0; r < 60; ++r)
                        for (int q = 0; q < 60; ++q)
                            kg[(3 * nodes[r / 3] + r % 3) + (3 * nodes[q / 3] + q % 3) * 3 * nn] +=
                                out.k[r + q * kMaxDof];
                    elems.push_back(g);
                    conn.push_back(nodes);
                }
        // Partition: interior unknowns, boundary values from the field.
        std::vector<int> free;
        for (int n = 0; n < nn; ++n)
            if (interior[n])
                for (int d = 0; d < 3; ++d) free.push_back(3 * n + d);
        ASSERT_EQ(free.size(), 21u);
        std::vector<double> u(static_cast<std::size_t>(3 * nn));
        for (int n = 0; n < nn; ++n)
            for (int d = 0; d < 3; ++d)
                u[3 * n + d] = interior[n] ? 0.0 : a[d][0] * xyz[n][0] + a[d][1] * xyz[n][1] + a[d][2] * xyz[n][2];
        const int nf = static_cast<int>(free.size());
        std::vector<double> kff(static_cast<std::size_t>(nf * nf)), rhs(static_cast<std::size_t>(nf));
        for (int i = 0; i < nf; ++i) {
            double r = 0;
            for (int q = 0; q < 3 * nn; ++q) r -= kg[free[i] + q * 3 * nn] * u[q];
            rhs[i] = r;
            for (int j = 0; j < nf; ++j) kff[i + j * nf] = kg[free[i] + free[j] * 3 * nn];
        }
        solve(kff, rhs, nf);
        for (int i = 0; i < nf; ++i) {
            const int n = free[i] / 3, d = free[i] % 3;
            EXPECT_NEAR(rhs[i], a[d][0] * xyz[n][0] + a[d][1] * xyz[n][1] + a[d][2] * xyz[n][2], 1e-12)
                << "node " << n << " dof " << d;
            u[free[i]] = rhs[i];
        }
        // Stress D eps at the centre, a corner and a face centre of every element.
        const double eps[6] = {a[0][0], a[1][1], a[2][2], a[0][1] + a[1][0], a[1][2] + a[2][1], a[2][0] + a[0][2]};
        double want[6];
        for (int i = 0; i < 6; ++i) {
            want[i] = 0;
            for (int j = 0; j < 6; ++j) want[i] += m.d[i][j] * eps[j];
        }
        for (std::size_t e = 0; e < elems.size(); ++e)
            for (int p : {21, 1, 7, 24}) {
                const Point pt = point(p);
                Shape sh;
                shape(elems[e], pt.r, pt.s, pt.t, sh);
                Derivs gd{};
                global_derivatives(elems[e], sh, gd);
                std::vector<double> b(6 * 60);
                bmatrix(elems[e], gd, b.data());
                for (int i = 0; i < 6; ++i) {
                    double sig = 0;
                    for (int q = 0; q < 60; ++q) {
                        double dq = 0;
                        for (int mm = 0; mm < 6; ++mm) dq += m.d[i][mm] * b[mm + 6 * q];
                        sig += dq * u[3 * conn[e][q / 3] + q % 3];
                    }
                    EXPECT_NEAR(sig, want[i], 1e-10) << "element " << e << " point " << p << " component " << i;
                }
            }
    }
}

// A uniform temperature rise dT frees an unrestrained element to grow by
// alpha dT x: the thermal load of a unit multiplier equals K (alpha dT x).
// The weight shares add up to the weight, the lumped masses share the mass.
TEST(VarSolidIntegration, FreeThermalExpansionWeightAndMass) {
    const std::vector<std::vector<int>> subsets = {{}, all_midsides(false), {9, 13, 21}};
    for (const auto& sub : subsets) {
        SCOPED_TRACE("present " + std::to_string(sub.size()) + " nodes");
        const Geometry g = make(sub, [](double r, double s, double t) {
            return std::array<double, 3>{2 + 1.5 * r + 0.2 * s, 0.8 * s + 0.1 * t * r, 0.6 * t - 0.1 * r};
        });
        const double alpha = 1.2e-5, dt = 40.0;
        const Material m = material(isotropic(2.0e5, 0.3, alpha).data(), nullptr);
        IntegrationInput in;
        in.ngrs = in.ngt = 3;
        in.thermal = in.gravity = in.mass = true;
        in.wdens = 7.0;
        in.mdens = 0.5;
        for (int i = 0; i < 6; ++i) {
            in.siga[i] = 0;
            for (int j = 0; j < 6; ++j) in.siga[i] += m.d[i][j] * m.alpha[j];
        }
        for (int k = 0; k < g.ndis; ++k) in.dtn[k] = dt;
        Integrals out;
        integrate(g, m, in, out);
        const int nd = 3 * g.ndis;
        for (int i = 0; i < nd; ++i) {
            double ku = 0;
            for (int q = 0; q < nd; ++q) ku += out.k[i + q * kMaxDof] * alpha * dt * g.x[q / 3][q % 3];
            EXPECT_NEAR(out.fth[i], ku, 1e-9 * 2.0e5 * alpha * dt) << "dof " << i;
        }
        double w = 0;
        for (int k = 0; k < g.ndis; ++k) w += out.gwt[k];
        EXPECT_NEAR(w, 7.0 * out.vol, 1e-12);
        for (int i = 0; i < nd; ++i) EXPECT_NEAR(out.emass[i], 0.5 * out.vol / g.ndis, 1e-15);
        // det J = 0.72 - 0.012 t - 0.002 r: the volume is 8 x 0.72.
        EXPECT_NEAR(out.vol, 5.76, 1e-12);
    }
}

// ------------------------------------------------------------------ material

TEST(VarSolidMaterial, IsotropicAndRotatedAxes) {
    // Isotropic, E = 210, nu = 0.3: lambda + 2 mu = 282.6923..., lambda = 121.1538..., mu = 80.7692...
    const Material iso = material(isotropic(210, 0.3, 1e-5).data(), nullptr);
    EXPECT_NEAR(iso.d[0][0], 210 * 0.7 / (1.3 * 0.4), 1e-10);
    EXPECT_NEAR(iso.d[0][1], 210 * 0.3 / (1.3 * 0.4), 1e-10);
    EXPECT_NEAR(iso.d[3][3], 210 / 2.6, 1e-10);
    // Any axes leave an isotropic material unchanged.
    const double c = std::cos(0.7), s = std::sin(0.7), c2 = std::cos(0.3), s2 = std::sin(0.3);
    const double axes[9] = {c * c2, s * c2, s2, -s, c, 0, -c * s2, -s * s2, c2};
    const Material rot = material(isotropic(210, 0.3, 1e-5).data(), axes);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(rot.d[i][j], iso.d[i][j], 1e-10) << i << j;
        EXPECT_NEAR(rot.alpha[i], iso.alpha[i], 1e-18) << i;
    }
    // Axis 1 along global y, axis 2 along -x, axis 3 along z: the moduli along
    // global x and y trade places, and so do the expansion coefficients.
    const double prm[12] = {300, 100, 50, 0, 0, 0, 20, 30, 40, 1e-5, 3e-5, 5e-5};
    const double quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const Material o = material(prm, quarter);
    EXPECT_NEAR(o.d[0][0], 100, 1e-10);
    EXPECT_NEAR(o.d[1][1], 300, 1e-10);
    EXPECT_NEAR(o.d[2][2], 50, 1e-10);
    EXPECT_NEAR(o.d[3][3], 20, 1e-10);  // G12 in the x-y plane
    EXPECT_NEAR(o.d[4][4], 30, 1e-10);  // G13 now in y-z
    EXPECT_NEAR(o.d[5][5], 40, 1e-10);  // G23 now in z-x
    EXPECT_NEAR(o.alpha[0], 3e-5, 1e-18);
    EXPECT_NEAR(o.alpha[1], 1e-5, 1e-18);
    EXPECT_NEAR(o.alpha[2], 5e-5, 1e-18);
    // 45 degrees about z, E = 100, nu = 0, G = 10: rotating the stiffness
    // gives Dxx = (D11 + D22 + 2 D12 + 4 G12)/4 = 60 and the in-plane shear
    // (D11 + D22 - 2 D12)/4 = 50.
    const double p2[12] = {100, 100, 100, 0, 0, 0, 10, 10, 10, 0, 0, 0};
    const double h = std::sqrt(0.5);
    const double ax45[9] = {h, h, 0, -h, h, 0, 0, 0, 1};
    const Material o45 = material(p2, ax45);
    EXPECT_NEAR(o45.d[0][0], 60, 1e-10);
    EXPECT_NEAR(o45.d[3][3], 50, 1e-10);
    try {
        const double bad[12] = {100, 0, 100, 0, 0, 0, 10, 10, 10, 0, 0, 0};
        material(bad, nullptr);
        ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.kind, Fault::Modulus);
        EXPECT_EQ(f.index, 2);
    }
}

// ------------------------------------------------------------------ pressure

// Uniform pressure p on a face of a regular twenty-node element of face area
// A: each corner takes -pA/12 and each midside node pA/3, into the element.
TEST(VarSolidPressure, UniformPressureOnEveryFaceOfATwentyNodeBrick) {
    const Geometry g = make(all_midsides(false), [](double r, double s, double t) {
        return std::array<double, 3>{2 * r, 1.5 * s, t};  // half sides 2, 1.5, 1
    });
    const double p = 3.0;
    const double area[3] = {3.0 * 2, 4.0 * 2, 4.0 * 3.0};  // faces normal to x, y, z
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const int axis = (f - 1) / 2;
        const double inward = f % 2 == 1 ? -1.0 : 1.0;
        const double pl4[7] = {p, p, p, p, 0, 0, 0};
        std::array<double, kMaxDof> pv{};
        pressure(g, f, 1, pl4, pv.data());
        for (int k = 0; k < 20; ++k) {
            const int pos = k + 1;
            bool on_face = false, corner = false;
            for (int c : face_corners(f)) on_face |= c == pos, corner |= c == pos;
            for (int c : face_midsides(f)) on_face |= c == pos;
            const double want = on_face ? (corner ? -1.0 / 12 : 1.0 / 3) * p * area[axis] * inward : 0.0;
            for (int d = 0; d < 3; ++d) EXPECT_NEAR(pv[3 * k + d], d == axis ? want : 0.0, 1e-12) << "node " << pos;
        }
    }
}

// Resultants on a distorted element with a flat inclined face: uniform p
// gives p A along the inward normal; pressures varying linearly over the
// face give the mean pressure times A; a hydrostatic load on a vertical face
// gives GAMMA (mean depth) A, and none when the free surface is below the face.
TEST(VarSolidPressure, ResultantsByHand) {
    // Face 5 (t = +1) is the plane z = 1 + 0.5 x over the square |x|,|y| <= 1
    // (area sqrt(1.25) x 4); the rest of the element is distorted.
    const Geometry g = make({9, 10, 11, 12, 17, 21}, [](double r, double s, double t) {
        const double z = t > 0.99 ? 1 + 0.5 * r : t + 0.1 * r * s * (1 - t);
        return std::array<double, 3>{r, s, z};
    });
    const double area = 4 * std::sqrt(1.25);
    const double n[3] = {0.5 / std::sqrt(1.25), 0, -1 / std::sqrt(1.25)};  // inward unit normal of face 5
    struct Case {
        const char* name;
        double p[4];
        double mean;
    };
    const Case cases[] = {{"uniform", {2, 2, 2, 2}, 2}, {"linear in x", {1, 3, 3, 1}, 2}, {"bilinear", {1, 2, 4, 3}, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<double, kMaxDof> pv{};
        const double pl[7] = {c.p[0], c.p[1], c.p[2], c.p[3], 0, 0, 0};
        pressure(g, 5, 1, pl, pv.data());
        for (int d = 0; d < 3; ++d) {
            double sum = 0;
            for (int k = 0; k < g.ndis; ++k) sum += pv[3 * k + d];
            EXPECT_NEAR(sum, c.mean * area * n[d], 1e-10) << "direction " << d;
        }
    }
    // Hydrostatic on the vertical face 1 (x = +1 of a box 2 x 2 x 2 centred at
    // (0, 0, 0)), free surface at z = 3, depth direction -z: mean depth 3,
    // resultant GAMMA 3 x 4 along -x (into the element).
    const Geometry box = make(all_midsides(false), unit_cube);
    struct Hyd {
        const char* name;
        double surface_z;
        double want;
    };
    const Hyd hyd[] = {{"submerged", 3.0, -10.0 * 3 * 4}, {"free surface below the face", -1.5, 0.0}};
    for (const Hyd& h : hyd) {
        SCOPED_TRACE(h.name);
        std::array<double, kMaxDof> pv{};
        const double pl[7] = {10.0, 0, 0, h.surface_z, 0, 0, h.surface_z - 5};
        pressure(box, 1, 2, pl, pv.data());
        double sx = 0;
        for (int k = 0; k < 20; ++k) sx += pv[3 * k];
        EXPECT_NEAR(sx, h.want, 1e-10);
    }
    try {
        std::array<double, kMaxDof> pv{};
        const double pl[7] = {10.0, 1, 2, 3, 1, 2, 3};
        pressure(box, 1, 2, pl, pv.data());
        ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.kind, Fault::Hydrostatic);
    }
}

}  // namespace

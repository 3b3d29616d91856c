// Plate/shell element matrices against closed-form fields: patch tests with a
// constant membrane strain and a constant curvature (quadratic deflection) on
// triangles and quadrilaterals in a tilted plane, strain energy of those
// fields, rigid-body motions, the closed-form vertex curvature against the
// composite cubic field, thermal loads as the forces of the free thermal
// field, masses and pressure totals, and degenerate geometry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "elements/shell_matrices.h"

namespace {

using elsa::shellmat::Axes;
using elsa::shellmat::Element;
using elsa::shellmat::Mat3;
using elsa::shellmat::Vec3;

// A deliberately anisotropic, positive definite elastic matrix: a transposed
// index or a dropped coupling term changes the results.
const Mat3 kD = {{{10.0, 3.0, 1.0}, {3.0, 8.0, 0.5}, {1.0, 0.5, 4.0}}};
const Vec3 kAlpha = {2.0e-3, 1.0e-3, 0.5e-3};
constexpr double kH = 0.3;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An element described by plane coordinates, placed in a tilted plane through
// an origin O with the in-plane unit vectors e1, e2.
struct Shape {
    std::string name;
    int nnel;
    std::vector<std::array<double, 2>> pts;  // corners, then the centre node when nnel = 5
    double area;                             // by hand (shoelace)
};

const Vec3 kO = {1.0, -2.0, 0.5};
// Orthonormal in-plane vectors: (2, 1, 2)/3 and (2, -2, -1)/3.
const Vec3 kE1 = {2.0 / 3, 1.0 / 3, 2.0 / 3};
const Vec3 kE2 = {2.0 / 3, -2.0 / 3, -1.0 / 3};

Vec3 place(const std::array<double, 2>& q) {
    Vec3 p;
    for (int k = 0; k < 3; ++k) p[k] = kO[k] + q[0] * kE1[k] + q[1] * kE2[k];
    return p;
}

const std::vector<Shape> kShapes = {
    {"triangle", 3, {{0.0, 0.0}, {4.0, 0.5}, {1.0, 3.0}}, 5.75},
    {"rectangle", 4, {{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {0.0, 1.0}}, 2.0},
    {"irregular quadrilateral", 4, {{0.0, 0.0}, {3.0, 0.4}, {2.6, 2.5}, {-0.2, 1.8}}, 5.82},
    {"quadrilateral with its centre node off the mean", 5,
     {{0.0, 0.0}, {3.0, 0.4}, {2.6, 2.5}, {-0.2, 1.8}, {1.0, 1.2}}, 5.82},
};

Element::Input input(const Shape& s) {
    Element::Input in;
    in.nnel = s.nnel;
    for (std::size_t i = 0; i < s.pts.size(); ++i) in.p[i] = place(s.pts[i]);
    in.h = kH;
    in.d = kD;
    in.alpha = kAlpha;
    return in;
}

// Displacements of the corners for a field given in the element axes:
// u = a0 + a1 x + a2 y, v = b0 + b1 x + b2 y (membrane), w = quadratic (bending).
struct Field {
    double a0, a1, a2, b0, b1, b2;
    double w0, wx, wy, wxx, wxy, wyy;  // w = w0 + wx x + wy y + wxx x^2/2 + wxy x y + wyy y^2/2
};

std::vector<double> corner_motion(const Element& e, const Element::Input& in, const Field& f) {
    const Axes& ax = e.axes();
    std::vector<double> u(static_cast<std::size_t>(e.ndofe()));
    for (int n = 0; n < e.ncorn(); ++n) {
        Vec3 d;
        for (int k = 0; k < 3; ++k) d[k] = in.p[n][k] - in.p[0][k];
        const double x = dot(d, ax.ex), y = dot(d, ax.ey);
        const double uu = f.a0 + f.a1 * x + f.a2 * y, vv = f.b0 + f.b1 * x + f.b2 * y;
        const double w = f.w0 + f.wx * x + f.wy * y + 0.5 * f.wxx * x * x + f.wxy * x * y + 0.5 * f.wyy * y * y;
        const double tx = f.wy + f.wxy * x + f.wyy * y;      // dw/dy, about ex
        const double ty = -(f.wx + f.wxx * x + f.wxy * y);   // -dw/dx, about ey
        const double tz = 0.5 * (f.b1 - f.a2);               // in-plane rigid rotation
        for (int k = 0; k < 3; ++k) {
            u[static_cast<std::size_t>(6 * n + k)] = uu * ax.ex[k] + vv * ax.ey[k] + w * ax.ez[k];
            u[static_cast<std::size_t>(6 * n + 3 + k)] = tx * ax.ex[k] + ty * ax.ey[k] + tz * ax.ez[k];
        }
    }
    return u;
}

std::vector<double> k_times(const Element& e, const std::vector<double>& u) {
    std::vector<double> f(u.size(), 0.0);
    for (int i = 0; i < e.ndofe(); ++i)
        for (int j = 0; j < e.ndofe(); ++j) f[static_cast<std::size_t>(i)] += e.k(i, j) * u[static_cast<std::size_t>(j)];
    return f;
}

const std::vector<Field> kFields = {
    {0.1, 2.0e-3, 1.0e-3, -0.2, -0.5e-3, 3.0e-3, 0, 0, 0, 0, 0, 0},         // constant membrane strain
    {0, 0, 0, 0, 0, 0, 0.05, 0.01, -0.02, 4.0e-3, 0, 0},                    // cylindrical bending about ey
    {0, 0, 0, 0, 0, 0, -0.03, 0.02, 0.01, 1.0e-3, -2.0e-3, 3.0e-3},         // general quadratic
    {0.1, 2.0e-3, 1.0e-3, -0.2, -0.5e-3, 3.0e-3, 0.0, 0.0, 0.0, -2.0e-3, 1.5e-3, 0.5e-3},  // both
};

// Patch tests: the stress matrix gives D eps and -(h^3/12) D kappa exactly, and
// u' K u is the exact strain energy 2U = A (h eps' D eps + h^3/12 kappa' D kappa).
TEST(ShellMatrices, ConstantStrainAndCurvaturePatches) {
    for (const Shape& s : kShapes)
        for (std::size_t fi = 0; fi < kFields.size(); ++fi) {
            SCOPED_TRACE(s.name + ", field " + std::to_string(fi + 1));
            const Field& f = kFields[fi];
            const Element::Input in = input(s);
            Element e;
            ASSERT_TRUE(e.form(in));
            const auto u = corner_motion(e, in, f);
            const double eps[3] = {f.a1, f.b2, f.a2 + f.b1};
            const double kap[3] = {f.wxx, f.wyy, 2 * f.wxy};
            double want[6];
            for (int r = 0; r < 3; ++r) {
                want[r] = kD[r][0] * eps[0] + kD[r][1] * eps[1] + kD[r][2] * eps[2];
                want[3 + r] = -kH * kH * kH / 12 * (kD[r][0] * kap[0] + kD[r][1] * kap[1] + kD[r][2] * kap[2]);
            }
            std::vector<double> emass(24), pv(24), sm(6 * 24);
            e.masses(1.0, emass.data(), pv.data(), sm.data());
            for (int r = 0; r < 6; ++r) {
                double got = 0.0;
                for (int q = 0; q < e.ndofe(); ++q) got += sm[static_cast<std::size_t>(r + 6 * q)] * u[static_cast<std::size_t>(q)];
                EXPECT_NEAR(got, want[r], 1e-11 + 1e-9 * std::fabs(want[r])) << "stress component " << r + 1;
            }
            double energy = 0.0;
            const auto ku = k_times(e, u);
            for (std::size_t q = 0; q < u.size(); ++q) energy += u[q] * ku[q];
            double membrane = 0.0, bending = 0.0;
            for (int r = 0; r < 3; ++r) {
                membrane += eps[r] * want[r];
                bending += kap[r] * want[3 + r];
            }
            const double exact = s.area * (kH * membrane - bending);
            EXPECT_NEAR(energy, exact, 1e-10 * std::fabs(exact) + 1e-15);
        }
}

// Rigid translations and rotations about a global point load no freedom.
TEST(ShellMatrices, RigidBodyMotionsAreFree) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        Element::Input in = input(s);
        if (s.nnel == 4) in.p[2][2] += 0.4;  // fold it out of its plane as well
        Element e;
        ASSERT_TRUE(e.form(in));
        for (int mode = 0; mode < 6; ++mode) {
            std::vector<double> u(static_cast<std::size_t>(e.ndofe()), 0.0);
            Vec3 t{}, w{};
            (mode < 3 ? t : w)[mode % 3] = 1.0;
            for (int n = 0; n < e.ncorn(); ++n) {
                const Vec3& p = in.p[n];
                const Vec3 wr = {w[1] * p[2] - w[2] * p[1], w[2] * p[0] - w[0] * p[2], w[0] * p[1] - w[1] * p[0]};
                for (int k = 0; k < 3; ++k) {
                    u[static_cast<std::size_t>(6 * n + k)] = t[k] + wr[k];
                    u[static_cast<std::size_t>(6 * n + 3 + k)] = w[k];
                }
            }
            double kmax = 0.0;
            for (int i = 0; i < e.ndofe(); ++i) kmax = std::max(kmax, std::fabs(e.k(i, i)));
            for (double f : k_times(e, u)) EXPECT_NEAR(f, 0.0, 1e-10 * kmax) << "mode " << mode + 1;
        }
    }
}

// The closed-form vertex curvature equals the mean of the two sub-triangle
// curvatures of the composite field at that vertex, for every freedom.
TEST(ShellMatrices, VertexCurvatureClosedFormMatchesCompositeField) {
    const std::vector<std::array<double, 6>> tris = {
        {0, 0, 4, 0.5, 1, 3}, {0, 0, 1, 0, 0, 1}, {-1, 0.2, 3, -0.4, 5, 2.5}, {0, 0, 10, 0, 5, 0.8}};
    for (const auto& t : tris) {
        // b(i) = y(j) - y(k), c(i) = x(k) - x(j).
        std::array<double, 3> b, c;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            b[i] = t[2 * j + 1] - t[2 * k + 1];
            c[i] = t[2 * k] - t[2 * j];
        }
        const double two_area = b[1] * c[2] - b[2] * c[1];
        const auto field = elsa::shellmat::bending_field(b, c, two_area);
        for (int a = 0; a < 3; ++a) {
            SCOPED_TRACE("triangle " + std::to_string(t[2]) + ", vertex " + std::to_string(a + 1));
            double kc[3][9];
            elsa::shellmat::vertex_curvature(b, c, two_area, a, kc);
            // Vertex a is point 0 of sub-triangle a - 1 and point 1 of sub-triangle a - 2.
            const int s1 = (a + 2) % 3, s2 = (a + 1) % 3;
            for (int k = 0; k < 3; ++k)
                for (int q = 0; q < 9; ++q) {
                    const double mean = 0.5 * (field.kappa[s1][0][k][q] + field.kappa[s2][1][k][q]);
                    EXPECT_NEAR(kc[k][q], mean, 1e-9 * (1 + std::fabs(mean))) << "component " << k << " freedom " << q;
                }
        }
    }
}

// The thermal loads are the forces that hold the free thermal field: a uniform
// rise gives u = alpha dt (x, y) and a gradient gives the curvature -alpha g,
// so the load equals K times those corner motions.
TEST(ShellMatrices, ThermalLoadsEqualForcesOfTheFreeField) {
    const double dt = 25.0, g = -40.0;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const Element::Input in = input(s);
        Element e;
        ASSERT_TRUE(e.form(in));
        // Free strain (alpha_x, alpha_y, alpha_xy) dt; free curvature -(alpha) g.
        const Field membrane{0, kAlpha[0] * dt, kAlpha[2] * dt, 0, 0, kAlpha[1] * dt, 0, 0, 0, 0, 0, 0};
        const Field bending{0, 0, 0, 0, 0, 0, 0, 0, 0, -kAlpha[0] * g, -kAlpha[2] * g / 2, -kAlpha[1] * g};
        for (int which = 0; which < 2; ++which) {
            const auto u = corner_motion(e, in, which == 0 ? membrane : bending);
            const auto want = k_times(e, u);
            std::vector<double> r(24, 0.0);
            e.thermal_load(which == 0 ? dt : 0.0, which == 0 ? 0.0 : g, r.data());
            double scale = 0.0;
            for (double v : want) scale = std::max(scale, std::fabs(v));
            ASSERT_GT(scale, 0.0);
            for (int i = 0; i < e.ndofe(); ++i)
                EXPECT_NEAR(r[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-9 * scale)
                    << (which == 0 ? "temperature rise" : "gradient") << ", freedom " << i + 1;
        }
    }
    double s6[6];
    Element::restrained_stresses(kD, kAlpha, 2.0, 10.0, 3.0, s6);
    // D alpha = (0.0235, 0.01425, 0.0045) by hand; h^3/12 = 2/3.
    const double want[6] = {-0.235, -0.1425, -0.045, -0.0235 * 2, -0.01425 * 2, -0.0045 * 2};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s6[i], want[i], 1e-12);
}

// Masses add up to rho h A in each direction, the pressure vector to A n;
// rotations get neither; a triangle spreads them equally.
TEST(ShellMatrices, MassesAndPressureTotals) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const Element::Input in = input(s);
        Element e;
        ASSERT_TRUE(e.form(in));
        std::vector<double> m(24), pv(24), sm(6 * 24);
        e.masses(7.5, m.data(), pv.data(), sm.data());
        const Vec3 n = {kE1[1] * kE2[2] - kE1[2] * kE2[1], kE1[2] * kE2[0] - kE1[0] * kE2[2],
                        kE1[0] * kE2[1] - kE1[1] * kE2[0]};
        for (int k = 0; k < 3; ++k) {
            double mt = 0.0, pt = 0.0;
            for (int c = 0; c < e.ncorn(); ++c) {
                mt += m[static_cast<std::size_t>(6 * c + k)];
                pt += pv[static_cast<std::size_t>(6 * c + k)];
                EXPECT_EQ(m[static_cast<std::size_t>(6 * c + 3 + k)], 0.0);
                EXPECT_EQ(pv[static_cast<std::size_t>(6 * c + 3 + k)], 0.0);
            }
            EXPECT_NEAR(mt, 7.5 * kH * s.area, 1e-12);
            EXPECT_NEAR(pt, s.area * n[k], 1e-12);
        }
        if (s.nnel == 3) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[static_cast<std::size_t>(6 * c)], 7.5 * kH * s.area / 3, 1e-12);
        }
        if (s.name == "rectangle") {  // symmetric: a quarter at each corner
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[static_cast<std::size_t>(6 * c + 1)], 7.5 * kH * 0.5, 1e-12);
        }
    }
}

// Degenerate geometry is refused, naming the sub-triangle, with no NaN passing the test.
TEST(ShellMatrices, DegenerateSubTrianglesAreRefused) {
    struct Case {
        std::string name;
        Shape shape;
        int bad;
    };
    const std::vector<Case> cases = {
        {"collinear triangle", {"", 3, {{0, 0}, {1, 1}, {2, 2}}, 0}, 1},
        {"two coincident triangle corners", {"", 3, {{0, 0}, {1, 0}, {1, 0}}, 0}, 1},
        {"quadrilateral with corners 2 and 3 coincident", {"", 4, {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 0}, 2},
        {"centre node on side 3-4", {"", 5, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 2}}, 0}, 3},
        {"tiny triangle (twice the area 0.5E-8)", {"", 3, {{0, 0}, {1.0e-4, 0}, {0, 0.5e-4}}, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element e;
        EXPECT_FALSE(e.form(input(c.shape)));
        EXPECT_EQ(e.bad_triangle(), c.bad);
    }
    Element e;  // just above the threshold is accepted
    EXPECT_TRUE(e.form(input({"", 3, {{0, 0}, {1.0e-4, 0}, {0, 1.1e-4}}, 0})));
}

}  // namespace

// Pipe tangent and bend matrices against beam theory, curved-beam theory and
// an independent numerical integration.
//
// The "integrated" values below come from a separate script that integrates
// the complementary energy along the centre line numerically (composite
// Simpson rule, section forces from 3-D statics, nested integration for the
// uniform loads); several of them are also checked by hand in the comments.
// Common data: E 3.0E7, nu 0.3, tube OD 10, wall 0.5 (A 14.922565, I 168.81152,
// default shear shape factor 1.9963168), bend radius 30, KAPPA 2.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "elements/pipe_matrices.h"

namespace elsa::piping {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 3.0e7, kNu = 0.3;

Props tube() {
    Props p;
    p.e = kE;
    p.nu = kNu;
    p.alpha = 1.0e-5;
    p.od = 10.0;
    p.wall = 0.5;
    const Section s = tube_section(p.od, p.wall);
    p.area = s.area;
    p.inertia = s.inertia;
    p.shape = s.shape;
    p.t = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return p;
}

Props bend_props(double degrees, bool axial = true) {
    Props p = tube();
    p.radius = 30.0;
    p.theta = degrees * kPi / 180.0;
    p.kappa = 2.5;
    p.no_bend_axial = !axial;
    return p;
}

double sij(const Matrices& m, int r, int c) { return m.s[static_cast<std::size_t>(r - 1 + kDof * (c - 1))]; }
double sc(const Matrices& m, int r, int k) { return m.sc[static_cast<std::size_t>(r - 1 + kMaxStr * (k - 1))]; }

void expect_rel(double got, double want, double rel, const std::string& what) {
    EXPECT_NEAR(got, want, rel * std::fabs(want) + 1e-300) << what;
}

TEST(PipeSection, TubeAreaInertiaAndDefaultShapeFactor) {
    struct Case {
        double od, wall, area, inertia, shape;
    };
    // by hand: ro 5, ri 4.5: A = pi 4.75, I = pi (625 - 410.0625) / 4,
    // sf = (4/3)(125 - 91.125) / (45.25 x 0.5); a solid rod gives 4/3; a very
    // thin tube tends to 2.
    const Case cases[] = {
        {10.0, 0.5, kPi * 4.75, kPi * 214.9375 / 4.0, (4.0 / 3.0) * 33.875 / 22.625},
        {2.0, 1.0, kPi, kPi / 4.0, 4.0 / 3.0},
        {1000.0, 0.001, kPi * (250000.0 - 499.999 * 499.999), 0.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("OD " + std::to_string(c.od) + " wall " + std::to_string(c.wall));
        const Section s = tube_section(c.od, c.wall);
        EXPECT_EQ(s.stop_code, 0);
        expect_rel(s.area, c.area, 1e-9, "area");
        if (c.inertia > 0) expect_rel(s.inertia, c.inertia, 1e-12, "inertia");
        expect_rel(s.shape, c.shape, 1e-5, "shape factor");
    }
    EXPECT_EQ(tube_section(1.0e-3, 1.0e-4).stop_code, 701);  // (ro^2 + ri^2) t = 4.1E-11
}

TEST(PipeBendFactor, ThinTubeFactorPressureStiffeningAndFloor) {
    struct Case {
        double wall, radius, od, e, p;
        double kappa;
        int code;
    };
    // r = (OD - t)/2 = 4.75; h = t R / r^2 = 15 / 22.5625 = 0.664820; 1.65/h = 2.481875.
    // With P = 500: 6 P / (E h) (R/t)^(4/3) = 1.504167E-4 x 234.9731 = 0.0353439 -> 2.397179.
    const Case cases[] = {
        {0.5, 30.0, 10.0, 3.0e7, 0.0, 2.481875, 0},
        {0.5, 30.0, 10.0, 3.0e7, 500.0, 2.397179, 0},
        {0.5, 300.0, 10.0, 3.0e7, 0.0, 1.0, 0},  // 0.248 is below 1: taken as 1
        {1.0e-6, 1.0e-3, 2.0, 3.0e7, 0.0, 1.0, 703},
        {0.5, 30.0, 10.0, 0.0, 0.0, 1.0, 704},
        {0.5, 30.0, 0.5, 3.0e7, 0.0, 1.0, 702},
        {-1.0, 30.0, 10.0, 3.0e7, 0.0, 1.0, 703},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("wall " + std::to_string(c.wall) + " R " + std::to_string(c.radius) + " P " + std::to_string(c.p));
        const Kappa k = flexibility_factor(c.wall, c.radius, c.od, c.e, c.p);
        EXPECT_EQ(k.stop_code, c.code);
        if (c.code == 0) {
            EXPECT_NEAR(k.kappa, c.kappa, 2e-6);
        }
    }
}

// Local stiffness of the tangent against the textbook shear-flexible member:
// phi = 12 E I / (G As L^2) with G As = E A / (2 (1 + nu) sf), G J = E I / (1 + nu).
TEST(PipeTangent, LocalStiffnessIsTheShearFlexibleMember) {
    for (double shape : {1.9963167587, 100.0}) {
        SCOPED_TRACE("shape factor " + std::to_string(shape));
        Props p = tube();
        p.shape = shape;
        p.length = 40.0;
        Matrices m;
        ASSERT_TRUE(tangent(p, m));
        ASSERT_EQ(m.nstr, 12);
        const double l = p.length, ea = kE * p.area, ei = kE * p.inertia;
        const double phi = shape > 99.99 ? 0.0 : 12.0 * ei * 2.0 * (1 + kNu) * shape / (ea * l * l);
        const double b = ei / ((1 + phi) * l);
        struct Entry {
            int r, c;
            double v;
        };
        const Entry entries[] = {
            {1, 1, ea / l},           {1, 7, -ea / l},
            {2, 2, 12 * b / (l * l)}, {2, 8, -12 * b / (l * l)},
            {2, 6, 6 * b / l},        {2, 12, 6 * b / l},
            {3, 3, 12 * b / (l * l)}, {3, 5, -6 * b / l},
            {4, 4, ei / ((1 + kNu) * l)}, {4, 10, -ei / ((1 + kNu) * l)},
            {5, 5, (4 + phi) * b},    {5, 11, (2 - phi) * b},
            {6, 6, (4 + phi) * b},    {6, 12, (2 - phi) * b},
            {12, 12, (4 + phi) * b},  {8, 12, -6 * b / l},
            {1, 2, 0.0},              {2, 3, 0.0},
        };
        for (const Entry& e : entries) {
            SCOPED_TRACE("S(" + std::to_string(e.r) + "," + std::to_string(e.c) + ")");
            EXPECT_NEAR(sij(m, e.r, e.c), e.v, 1e-9 * ea / l);
            EXPECT_NEAR(sij(m, e.c, e.r), e.v, 1e-9 * ea / l);
        }
    }
}

// Node flexibility of bends against the numerical integration of the
// complementary energy. By hand for 90 degrees: in-plane moment
// KAPPA R theta / EI = 2.3262576E-8; torque (1 + nu + KAPPA) pi R / (4 EI)
// = 1.7679558E-8; its coupling (1 + nu - KAPPA) R / (2 EI) = -3.5542598E-9.
TEST(PipeBend, NodeFlexibilityAgainstIntegratedEnergy) {
    struct Case {
        const char* name;
        double degrees;
        bool axial;
        // upper triangle entries (1,1) (1,2) (1,6) (2,2) (2,6) (3,3) (3,4) (3,5) (4,4) (4,5) (5,5) (6,6)
        std::array<double, 12> f;
    };
    const Case cases[] = {
        {"90 degrees", 90, true,
         {1.0793971116e-05, -6.8046428268e-06, -4.4428248144e-07, 5.0733409263e-06, 2.5359480847e-07,
          1.3483234888e-05, 3.3765468590e-07, -2.9935984998e-07, 1.7679558011e-08, -3.5542598516e-09,
          1.7679558011e-08, 2.3262576330e-08}},
        {"60 degrees", 60, true,
         {1.9674716866e-06, -2.3918061132e-06, -1.5213415208e-07, 3.2964406759e-06, 1.8077840047e-07,
          4.8402538170e-06, 1.1562195558e-07, -1.9070548213e-07, 1.0247332346e-08, -2.6656948887e-09,
          1.3325411669e-08, 1.5508384220e-08}},
        {"90 degrees, axial deformation neglected", 90, false,
         {1.0741339537e-05, -6.8381491306e-06, -4.4428248144e-07, 5.0207093474e-06, 2.5359480847e-07,
          1.3483234888e-05, 3.3765468590e-07, -2.9935984998e-07, 1.7679558011e-08, -3.5542598516e-09,
          1.7679558011e-08, 2.3262576330e-08}},
    };
    const int at[12][2] = {{1, 1}, {1, 2}, {1, 6}, {2, 2}, {2, 6}, {3, 3}, {3, 4}, {3, 5}, {4, 4}, {4, 5}, {5, 5}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrices m;
        ASSERT_TRUE(bend(bend_props(c.degrees, c.axial), m));
        ASSERT_EQ(m.nstr, 18);
        for (int k = 0; k < 12; ++k) {
            const int r = at[k][0] - 1, q = at[k][1] - 1;
            expect_rel(m.flex[static_cast<std::size_t>(r + 6 * q)], c.f[static_cast<std::size_t>(k)], 2e-8,
                       "F(" + std::to_string(r + 1) + "," + std::to_string(q + 1) + ")");
            expect_rel(m.flex[static_cast<std::size_t>(q + 6 * r)], c.f[static_cast<std::size_t>(k)], 2e-8, "symmetry");
        }
        // The in-plane and out-of-plane blocks do not couple.
        EXPECT_EQ(m.flex[2], 0.0);
        EXPECT_EQ(m.flex[3 + 6 * 5], 0.0);
    }
}

// A stiffness without strain energy in rigid-body motion: S times every rigid
// translation and rotation vanishes, for tangents and bends, in local axes and
// after the turn to skew global axes.
TEST(PipeElement, RigidBodyMotionsCarryNoForce) {
    // Skew axes: x = (1,2,2)/3, y = (2,1,-2)/3, z = (-2,2,-1)/3 (columns).
    const std::array<double, 9> skew = {1 / 3., 2 / 3., 2 / 3., 2 / 3., 1 / 3., -2 / 3., -2 / 3., 2 / 3., -1 / 3.};
    for (bool is_bend : {false, true}) {
        for (bool turned : {false, true}) {
            SCOPED_TRACE(std::string(is_bend ? "bend" : "tangent") + (turned ? ", skew axes" : ", local axes"));
            Props p = is_bend ? bend_props(75) : tube();
            p.length = 25.0;
            if (turned) p.t = skew;
            Matrices m;
            ASSERT_TRUE(is_bend ? bend(p, m) : tangent(p, m));
            Records rec;
            global_records(p, m, {}, rec);
            // Node positions in the element's (global) axes.
            std::array<double, 3> pj = is_bend ? std::array<double, 3>{30 * std::sin(p.theta), 30 * (1 - std::cos(p.theta)), 0}
                                               : std::array<double, 3>{p.length, 0, 0};
            if (turned) {
                std::array<double, 3> g{};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) g[r] += p.t[static_cast<std::size_t>(r + 3 * c)] * pj[c];
                pj = g;
            }
            for (int mode = 0; mode < 6; ++mode) {
                std::array<double, 12> u{};
                if (mode < 3) {
                    u[mode] = u[mode + 6] = 1.0;
                } else {
                    std::array<double, 3> w{};
                    w[mode - 3] = 1.0;
                    u[mode] = u[mode + 6] = 1.0;
                    // translation of J = w x pj (node I at the origin)
                    u[6] = w[1] * pj[2] - w[2] * pj[1];
                    u[7] = w[2] * pj[0] - w[0] * pj[2];
                    u[8] = w[0] * pj[1] - w[1] * pj[0];
                }
                for (int r = 0; r < 12; ++r) {
                    double f = 0.0, scale = 0.0;
                    for (int c = 0; c < 12; ++c) {
                        f += rec.estif[static_cast<std::size_t>(r + 12 * c)] * u[c];
                        scale += std::fabs(rec.estif[static_cast<std::size_t>(r + 12 * c)] * u[c]);
                    }
                    EXPECT_NEAR(f, 0.0, 1e-9 * scale) << "mode " << mode << " row " << r;
                }
                // Stations see no force either (round-off measured against the largest entry).
                double big = 0.0;
                for (double v : rec.strmat) big = std::max(big, std::fabs(v));
                for (int i = 0; i < m.nstr; ++i) {
                    double s = 0.0;
                    for (int c = 0; c < 12; ++c) s += rec.strmat[static_cast<std::size_t>(i + m.nstr * c)] * u[c];
                    EXPECT_NEAR(s, 0.0, 1e-12 * big * 30.0) << "mode " << mode << " station row " << i;
                }
            }
        }
    }
}

// Uniform unit loads on a 90-degree bend: free displacements of J and the
// station values with both ends held, against the integration (I, centre, J;
// each in its own axes). By hand: load 3 puts half of R theta = 23.561945 on
// each end, and the centre's transverse shear is zero by symmetry.
TEST(PipeBend, UniformLoadsFreeDisplacementsAndStations) {
    Matrices m;
    ASSERT_TRUE(bend(bend_props(90), m));
    const double d[3][6] = {
        {1.5225731002e-04, -1.0371419717e-04, 0, 0, 0, -5.7206301805e-06},
        {-1.6033061961e-04, 1.2816126772e-04, 0, 0, 0, 5.7206301986e-06},
        {0, 0, 2.4667216032e-04, 4.3476789402e-06, -6.1735615725e-06, 0},
    };
    const double st[3][18] = {
        {3.4872438910e+01, 7.5026114324e+00, 0, 0, 0, 9.0462720268e+00,  //
         1.3302874432e+01, -2.6925795910e+00, 0, 0, 0, 1.9737100986e+01,  //
         7.5026114324e+00, 1.2251450894e+01, 0, 0, 0, -6.9858906003e+01},
        {-7.5026115072e+00, 1.2251450812e+01, 0, 0, 0, 6.9858906795e+01,  //
         -1.3302874543e+01, -2.6925795965e+00, 0, 0, 0, -1.9737101302e+01,  //
         -3.4872438992e+01, 7.5026115072e+00, 0, 0, 0, -9.0462710009e+00},
        {0, 0, 2.3561944890e+01, 9.1110821096e+00, -2.0225273882e+02, 0,  //
         0, 0, 0, 0, 8.6763642238e+01, 0,  //
         0, 0, -2.3561944914e+01, -9.1110838869e+00, -2.0225273776e+02, 0},
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("uniform load along local axis " + std::to_string(k + 1));
        for (int r = 0; r < 6; ++r)
            EXPECT_NEAR(m.d[static_cast<std::size_t>(r + 6 * k)], d[k][r], 1e-7 * 2.5e-4) << "D row " << r + 1;
        for (int r = 0; r < 18; ++r) EXPECT_NEAR(sc(m, r + 1, k + 1), st[k][r], 2e-6 * 200) << "station row " << r + 1;
        // The held ends balance the load R theta along its axis.
        for (int q = 0; q < 3; ++q) {
            const double f = m.fef[static_cast<std::size_t>(q + kDof * k)] + m.fef[static_cast<std::size_t>(q + 6 + kDof * k)];
            EXPECT_NEAR(f, q == k ? -30.0 * kPi / 2.0 : 0.0, 1e-9) << "force " << q + 1;
        }
    }
}

// Thermal expansion with both ends held: a tangent reads -E A alpha dT at
// both stations; a 90-degree bend pushes its ends apart along the chord,
// against the integration (alpha 1E-5 per unit rise).
TEST(PipeElement, RestrainedThermalExpansion) {
    Props p = tube();
    p.length = 40.0;
    Matrices t;
    ASSERT_TRUE(tangent(p, t));
    const double axial = -kE * p.area * p.alpha;  // -4476.77
    EXPECT_NEAR(sc(t, 1, 4), axial, 1e-9 * std::fabs(axial));
    EXPECT_NEAR(sc(t, 7, 4), axial, 1e-9 * std::fabs(axial));
    for (int r : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) EXPECT_NEAR(sc(t, r, 4), 0.0, 1e-9) << r;

    Matrices b;
    ASSERT_TRUE(bend(bend_props(90), b));
    const double want[18] = {-8.6340376822e+02, -8.6340376822e+02, 0, 0, 0, -7.0774815766e+03,
                             -1.2210373188e+03, 0, 0, 0, 0, 3.6515249414e+03,
                             -8.6340376822e+02, 8.6340376822e+02, 0, 0, 0, -7.0774815766e+03};
    for (int r = 0; r < 18; ++r) EXPECT_NEAR(sc(b, r + 1, 4), want[r], 1e-7 * 7077.0) << "station row " << r + 1;
}

// Internal pressure: the closed-end elongation (1 - 2 nu) P r L / (2 E t) of
// a tangent, and for a bend the chord strain plus the opening by a uniform
// change of curvature that turns J by -delta.
TEST(PipeElement, PressureFreeDisplacements) {
    Props p = tube();
    p.length = 40.0;
    p.pressure = 600.0;
    Matrices t;
    ASSERT_TRUE(tangent(p, t));
    // 0.4 x 600 x 4.75 x 40 / (2 x 3E7 x 0.5) = 1.52E-3
    EXPECT_NEAR(t.d[0 + 6 * 4], 1.52e-3, 1e-15);
    for (int r = 1; r < 6; ++r) EXPECT_EQ(t.d[static_cast<std::size_t>(r + 6 * 4)], 0.0);

    Props q = bend_props(90);
    q.pressure = 600.0;
    Matrices b;
    ASSERT_TRUE(bend(q, b));
    // strain 0.4 x 600 x 4.75 / (3E7) = 3.8E-5 along the chord (30, 30);
    // delta = 600 (pi/2) pi 4.75^4 / (2 E I) (1.4 + 3.45 (4.75/30)^2) = 2.212096E-4 (by hand),
    // and J moves (R/theta) delta (1, 1 - pi/2) for theta = pi/2.
    const double ei = kE * q.inertia;
    const double delta = 600.0 * (kPi / 2) * kPi * std::pow(4.75, 4) / (2 * ei) * (1.4 + 3.45 * std::pow(4.75 / 30.0, 2));
    EXPECT_NEAR(delta, 2.212096e-4, 1e-10);
    const double rt = 30.0 / (kPi / 2) * delta;
    EXPECT_NEAR(b.d[0 + 6 * 4], 3.8e-5 * 30 + rt, 1e-14);
    EXPECT_NEAR(b.d[1 + 6 * 4], 3.8e-5 * 30 + rt * (1 - kPi / 2), 1e-14);
    EXPECT_NEAR(b.d[5 + 6 * 4], -delta, 1e-18);
    for (int r : {2, 3, 4}) EXPECT_EQ(b.d[static_cast<std::size_t>(r + 6 * 4)], 0.0);
}

// Dead weight of a tangent along global Z whose local y is global X: a
// uniform load w along local y gives the fixed-end forces w L / 2 and the
// moments w L^2 / 12 (with or without shear deformation), turned to global.
TEST(PipeElement, EquivalentNodalLoadsOfAUniformLoad) {
    Props p = tube();
    p.length = 12.0;
    p.mass = 0.25;
    p.t = {0, 0, 1, 1, 0, 0, 0, 1, 0};  // x = Z, y = X, z = Y
    Matrices m;
    ASSERT_TRUE(tangent(p, m));
    Records rec;
    std::array<std::array<double, kLoads>, 4> q{};
    q[1][1] = 2.0;  // case B: 2 per unit length along local y (global X)
    global_records(p, m, q, rec);
    const double want[12] = {12, 0, 0, 0, 24, 0, 12, 0, 0, 0, -24, 0};  // wL/2 = 12, about global Y: wL^2/12 = 24
    for (int r = 0; r < 12; ++r) {
        EXPECT_NEAR(rec.eload[static_cast<std::size_t>(r + 12)], want[r], 1e-9) << "row " << r + 1;
        EXPECT_EQ(rec.eload[static_cast<std::size_t>(r)], 0.0);
    }
    // Stations: the held ends carry the shear; end I reads the opposite sign.
    EXPECT_NEAR(rec.strld[static_cast<std::size_t>(1 + 12)], 12.0, 1e-9);
    EXPECT_NEAR(rec.strld[static_cast<std::size_t>(7 + 12)], -12.0, 1e-9);
    // Lumped masses: m L / 2 on each translation.
    for (int r = 0; r < 12; ++r) EXPECT_EQ(m.emass[static_cast<std::size_t>(r)], r % 6 < 3 ? 1.5 : 0.0);
}

TEST(PipeElement, SingularFlexibilityNamesItsRow) {
    Props p = tube();
    p.length = 0.0;  // no flexibility at all: the first pivot vanishes
    Matrices m;
    EXPECT_FALSE(tangent(p, m));
    EXPECT_EQ(m.singular_row, 1);
}

}  // namespace
}  // namespace elsa::piping

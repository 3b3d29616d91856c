// Two-dimensional element formulation against theory: the material law
// (isotropic plane stress, plane strain, an orthotropic material turned by its
// angle, properties between temperature points), rigid-body motions, the
// constant-stress patch test on one element (exact with the incompatible modes
// off on any shape and with them on for parallelograms; not exact with them on
// for a distorted shape), free thermal expansion, pressure resultants, volume
// shares, the membrane transformation and the principal stresses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "elements/plane_formulation.h"

namespace elsa::plane {
namespace {

Properties isotropic(double e, double nu, double alpha = 0.0) {
    return {e, e, e, nu, nu, nu, e / (2.0 * (1.0 + nu)), alpha, alpha, alpha};
}

// D (rows and columns yy, zz, third normal, yz) by hand for an isotropic material.
std::array<double, 16> isotropic_d(double e, double nu, int ianal) {
    std::array<double, 16> d{};
    auto at = [&](int i, int j) -> double& { return d[static_cast<std::size_t>(i + 4 * j)]; };
    const double g = e / (2.0 * (1.0 + nu));
    if (ianal == kPlaneStress) {
        const double c = e / (1.0 - nu * nu);
        at(0, 0) = at(1, 1) = c;
        at(0, 1) = at(1, 0) = c * nu;
    } else {
        const double c = e / ((1.0 + nu) * (1.0 - 2.0 * nu));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) at(i, j) = c * (i == j ? 1.0 - nu : nu);
    }
    at(3, 3) = g;
    return d;
}

TEST(PlaneMaterial, IsotropicLawForEveryAnalysisAndAnyAngle) {
    for (int ianal : {kAxisymmetric, kPlaneStrain, kPlaneStress})
        for (double beta : {0.0, 90.0, 37.0}) {
            SCOPED_TRACE("IANAL " + std::to_string(ianal) + " BETA " + std::to_string(beta));
            const MaterialLaw law = material_law(isotropic(1000.0, 0.25, 1e-5), beta, ianal);
            const auto want = isotropic_d(1000.0, 0.25, ianal);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(law.d[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 1e-9);
            // Thermal strain is the same in every direction, with no shear part.
            EXPECT_NEAR(law.alfr[0], 1e-5, 1e-20);
            EXPECT_NEAR(law.alfr[1], 1e-5, 1e-20);
            EXPECT_NEAR(law.alfr[3], 0.0, 1e-20);
            // Restrained unit rise: -E alpha / (1 - nu) in plane stress, E alpha / (1 - 2 nu) otherwise.
            const double s = ianal == kPlaneStress ? 1000.0 * 1e-5 / 0.75 : 1000.0 * 1e-5 / 0.5;
            EXPECT_NEAR(law.sigt[0], s, 1e-12);
            EXPECT_NEAR(law.sigt[1], s, 1e-12);
            EXPECT_NEAR(law.sigt[2], ianal == kPlaneStress ? 0.0 : s, 1e-12);
        }
}

// An orthotropic sheet whose N axis is turned 30 degrees from y towards z.
// Uniaxial stress s0 along N strains it s0/E(N) along N and -NU(NS) s0/E(S)
// along S (the compliance is symmetric); in element axes
//   e_yy = c2 eN + s2 eS, e_zz = s2 eN + c2 eS, g_yz = 2cs (eN - eS),
// and the stress is s0 (c2, s2, cs). Then D e must give that stress.
TEST(PlaneMaterial, OrthotropicSheetTurnedByItsAngle) {
    const double en = 2000.0, es = 500.0, et = 800.0, nns = 0.1, gns = 300.0;
    const Properties p{en, es, et, nns, 0.2, 0.3, gns, 1e-5, 3e-5, 2e-5};
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    const double s0 = 10.0;
    const double e_n = s0 / en, e_s = -nns * s0 / es;
    const double eps[4] = {c * c * e_n + s * s * e_s, s * s * e_n + c * c * e_s, 0.0, 2 * c * s * (e_n - e_s)};
    const double sig[4] = {c * c * s0, s * s * s0, 0.0, c * s * s0};
    const MaterialLaw law = material_law(p, 30.0, kPlaneStress);
    for (int i : {0, 1, 3}) {
        double v = 0.0;
        for (int j = 0; j < 4; ++j) v += law.dpl(i, j) * eps[j];
        EXPECT_NEAR(v, sig[i], 1e-9) << "row " << i;
    }
    // Shear alone along the material axes: G(NS) times the engineering strain.
    const double g = 1e-3;  // gamma_NS; in element axes e_yy = -cs g, e_zz = cs g, g_yz = (c2 - s2) g
    const double eps_g[4] = {-c * s * g, c * s * g, 0.0, (c * c - s * s) * g};
    const double tau = gns * g;  // sigma_yy = -2cs tau, sigma_zz = 2cs tau, tau_yz = (c2 - s2) tau
    const double sig_g[4] = {-2 * c * s * tau, 2 * c * s * tau, 0.0, (c * c - s * s) * tau};
    for (int i : {0, 1, 3}) {
        double v = 0.0;
        for (int j = 0; j < 4; ++j) v += law.dpl(i, j) * eps_g[j];
        EXPECT_NEAR(v, sig_g[i], 1e-9) << "shear row " << i;
    }
    // Thermal strains in element axes (the angle goes through 57.2957795 degrees
    // per radian, so to about 1e-10): (0.75 aN + 0.25 aS, 0.25 aN + 0.75 aS, aT, 2cs (aN - aS)).
    EXPECT_NEAR(law.alfr[0], 1.5e-5, 1e-14);
    EXPECT_NEAR(law.alfr[1], 2.5e-5, 1e-14);
    EXPECT_NEAR(law.alfr[2], 2e-5, 1e-18);
    EXPECT_NEAR(law.alfr[3], -std::sqrt(3.0) / 2.0 * 2e-5, 1e-14);
    // Plane stress carries no stress across the sheet.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(law.dpl(2, k), 0.0);
    EXPECT_EQ(law.sigt[2], 0.0);
}

TEST(PlaneMaterial, PropertiesBetweenAndBeyondTemperaturePoints) {
    // Three points at 0, 100, 300 with E(N) 1000, 800, 400 and ALPHA(T) 1, 2, 4; NTMAX 4.
    std::array<double, 4 * 11> ptab{};
    auto set = [&](int p, int k, double v) { ptab[static_cast<std::size_t>(p + 4 * k)] = v; };
    const double temp[3] = {0, 100, 300}, e[3] = {1000, 800, 400}, a[3] = {1, 2, 4};
    for (int p = 0; p < 3; ++p) {
        set(p, 0, temp[p]);
        set(p, 1, e[p]);
        set(p, 10, a[p]);
    }
    const TemperatureTable t{ptab.data(), 4, 3};
    const struct {
        double tavg, e, alpha;
    } cases[] = {
        {0.0, 1000, 1},    {50.0, 900, 1.5},  {100.0, 800, 2}, {200.0, 600, 3},
        {350.0, 300, 4.5},  // above the last point: from the last segment
        {-50.0, 1100, 0.5}, // below the first: from the first segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tavg);
        const Properties p = properties_at(t, c.tavg);
        EXPECT_NEAR(p[0], c.e, 1e-9);
        EXPECT_NEAR(p[9], c.alpha, 1e-12);
    }
    // One point: its values whatever the temperature.
    const TemperatureTable one{ptab.data(), 4, 1};
    EXPECT_EQ(properties_at(one, 250.0)[0], 1000.0);
}

// ------------------------------------------------------------ element matrices

struct Quad {
    const char* name;
    std::array<double, 4> y, z;
};
const Quad kRectangle{"rectangle", {0, 2, 2, 0}, {0, 0, 1, 1}};
const Quad kParallelogram{"parallelogram", {0, 2, 2.6, 0.6}, {0, 0, 1.2, 1.2}};
const Quad kDistorted{"distorted", {0.1, 2.3, 1.9, -0.2}, {-0.1, 0.2, 1.6, 0.9}};
const Quad kTriangle{"triangle", {0, 2, 0.5, 0.5}, {0, 0, 1.5, 1.5}};

ElementInput input(const Quad& q, int ianal, bool modes, int isopt = 20) {
    ElementInput in;
    in.y = q.y;
    in.z = q.z;
    in.thick = 0.5;
    in.ianal = ianal;
    in.modes = modes;
    in.triangle = q.y[2] == q.y[3] && q.z[2] == q.z[3];
    in.isopt = in.triangle && isopt == 20 ? 16 : isopt;
    return in;
}

ElementMatrices form(const MaterialLaw& law, const ElementInput& in) {
    ElementMatrices m;
    EXPECT_TRUE(element_matrices(law, in, m));
    return m;
}

std::array<double, 8> times_k(const ElementMatrices& m, const std::array<double, 8>& u) {
    std::array<double, 8> f{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) f[static_cast<std::size_t>(i)] += m.kk(i, j) * u[static_cast<std::size_t>(j)];
    return f;
}

TEST(PlaneElement, RigidMotionsStrainNothing) {
    const MaterialLaw law = material_law(isotropic(1000.0, 0.3), 0.0, kPlaneStress);
    for (const Quad* q : {&kRectangle, &kDistorted, &kTriangle})
        for (bool modes : {true, false}) {
            SCOPED_TRACE(std::string(q->name) + (modes ? " with modes" : " without modes"));
            const ElementMatrices m = form(law, input(*q, kPlaneStress, modes));
            // Translations along y and z, rotation about the x axis.
            const std::array<std::array<double, 8>, 3> motions{{
                {1, 1, 1, 1, 0, 0, 0, 0},
                {0, 0, 0, 0, 1, 1, 1, 1},
                {-q->z[0], -q->z[1], -q->z[2], -q->z[3], q->y[0], q->y[1], q->y[2], q->y[3]},
            }};
            for (const auto& u : motions) {
                for (double f : times_k(m, u)) EXPECT_NEAR(f, 0.0, 1e-9);
                for (int r = 0; r < m.nstr; ++r) {
                    double s = 0.0;
                    for (int j = 0; j < 8; ++j) s += m.s(r, j) * u[static_cast<std::size_t>(j)];
                    EXPECT_NEAR(s, 0.0, 1e-9) << "stress row " << r;
                }
            }
            // Stiffness is symmetric and its diagonal positive.
            for (int i = 0; i < 8; ++i) {
                EXPECT_GT(m.kk(i, i), 0.0);
                for (int j = 0; j < 8; ++j) EXPECT_NEAR(m.kk(i, j), m.kk(j, i), 1e-9);
            }
        }
}

// The side of stress location l (1..4: L-I, J-K, I-J, K-L) as (from, to) nodes.
constexpr int kSide[4][2] = {{3, 0}, {1, 2}, {0, 1}, {2, 3}};

// Patch test on one element: the linear field u_y = a y + b z, u_z = c y + d z
// has the constant stress D e. Its nodal forces K u are those of the traction
// D e n on each side, half to each end node (n the outward normal), and its
// stresses are D e everywhere (turned to the side at the mid-side points).
TEST(PlaneElement, ConstantStressPatchTest) {
    const double a = 1e-3, b = 4e-4, c = -2e-4, d = -6e-4;
    const double e_yy = a, e_zz = d, g = b + c;
    const MaterialLaw law = material_law(isotropic(1000.0, 0.3), 0.0, kPlaneStress);
    const double syy = law.dpl(0, 0) * e_yy + law.dpl(0, 1) * e_zz;
    const double szz = law.dpl(1, 0) * e_yy + law.dpl(1, 1) * e_zz;
    const double syz = law.dpl(3, 3) * g;
    const struct {
        const Quad* q;
        bool modes;
        bool exact;
    } cases[] = {
        {&kRectangle, true, true},   {&kParallelogram, true, true}, {&kDistorted, false, true},
        {&kTriangle, true, true},    {&kRectangle, false, true},    {&kDistorted, true, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(std::string(cs.q->name) + (cs.modes ? " with modes" : " without modes"));
        const Quad& q = *cs.q;
        const ElementInput in = input(q, kPlaneStress, cs.modes);
        const ElementMatrices m = form(law, in);
        std::array<double, 8> u{};
        for (int n = 0; n < 4; ++n) {
            u[static_cast<std::size_t>(n)] = a * q.y[static_cast<std::size_t>(n)] + b * q.z[static_cast<std::size_t>(n)];
            u[static_cast<std::size_t>(4 + n)] = c * q.y[static_cast<std::size_t>(n)] + d * q.z[static_cast<std::size_t>(n)];
        }
        // Traction resultants: side from P to Q (counterclockwise), outward normal (dz, -dy).
        std::array<double, 8> want{};
        for (int p = 0; p < 4; ++p) {
            const int r = (p + 1) % 4;
            const double dy = q.y[static_cast<std::size_t>(r)] - q.y[static_cast<std::size_t>(p)];
            const double dz = q.z[static_cast<std::size_t>(r)] - q.z[static_cast<std::size_t>(p)];
            const double fy = (syy * dz - syz * dy) * in.thick / 2.0;
            const double fz = (syz * dz - szz * dy) * in.thick / 2.0;
            for (int n : {p, r}) {
                want[static_cast<std::size_t>(n)] += fy;
                want[static_cast<std::size_t>(4 + n)] += fz;
            }
        }
        const auto f = times_k(m, u);
        double err = 0.0;
        for (int i = 0; i < 8; ++i) err = std::max(err, std::fabs(f[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]));
        // Stresses at every location.
        for (int l = 0; l < m.nstr / 4; ++l) {
            double w[4] = {syy, szz, 0.0, syz};
            if (l > 0) {
                const int p = kSide[l - 1][0], r = kSide[l - 1][1];
                const double dy = q.y[static_cast<std::size_t>(r)] - q.y[static_cast<std::size_t>(p)];
                const double dz = q.z[static_cast<std::size_t>(r)] - q.z[static_cast<std::size_t>(p)];
                const double len = std::hypot(dy, dz), co = dy / len, si = dz / len;
                // normal n = (si, -co), along t = (co, si)
                w[0] = si * si * syy + co * co * szz - 2 * si * co * syz;
                w[1] = co * co * syy + si * si * szz + 2 * si * co * syz;
                w[3] = si * co * (syy - szz) - (co * co - si * si) * syz;
            }
            for (int k = 0; k < 4; ++k) {
                double s = 0.0;
                for (int j = 0; j < 8; ++j) s += m.s(4 * l + k, j) * u[static_cast<std::size_t>(j)];
                err = std::max(err, std::fabs(s - w[k]));
            }
        }
        if (cs.exact)
            EXPECT_LT(err, 1e-12);
        else
            EXPECT_GT(err, 1e-4);  // the modes formed at each point's Jacobian spoil the constant state
    }
}

// A uniform rise dT in a free isotropic element is a strain alpha dT in every
// direction: u = alpha dT (y, z) (in axisymmetric analysis the hoop strain
// u_r / r is alpha dT too). Its nodal forces K u equal the thermal load and
// the stresses vanish, on any shape and with the modes on or off. In plane
// strain the held third direction makes the free in-plane strain
// (1 + nu) alpha dT and leaves S33 = -E alpha dT.
TEST(PlaneElement, FreeThermalExpansionIsStressFree) {
    const double alpha = 2e-5, dt = 150.0;
    for (int ianal : {kAxisymmetric, kPlaneStrain, kPlaneStress})
        for (const Quad* q0 : {&kRectangle, &kDistorted})
            for (bool modes : {true, false}) {
                SCOPED_TRACE(std::string(q0->name) + " IANAL " + std::to_string(ianal) + (modes ? " modes" : ""));
                Quad q = *q0;
                for (double& y : q.y) y += 1.0;  // off the axis
                const MaterialLaw law = material_law(isotropic(1000.0, 0.3, alpha), 0.0, ianal);
                ElementInput in = input(q, ianal, modes);
                in.tref = 20.0;
                in.tnod = {20 + dt, 20 + dt, 20 + dt, 20 + dt};
                in.tfac = {1.0, 0.0, 2.0, 0.0};
                const ElementMatrices m = form(law, in);
                const double strain = (ianal == kPlaneStrain ? 1.3 : 1.0) * alpha * dt;
                const double s33 = ianal == kPlaneStrain ? -1000.0 * alpha * dt : 0.0;
                std::array<double, 8> u{};
                for (std::size_t n = 0; n < 4; ++n) {
                    u[n] = strain * q.y[n];
                    u[4 + n] = strain * q.z[n];
                }
                const auto f = times_k(m, u);
                for (int i = 0; i < 8; ++i) {
                    EXPECT_NEAR(m.f(i, 0), f[static_cast<std::size_t>(i)], 1e-9);
                    EXPECT_NEAR(m.f(i, 2), 2.0 * f[static_cast<std::size_t>(i)], 1e-9);
                    EXPECT_EQ(m.f(i, 1), 0.0);
                }
                for (int r = 0; r < m.nstr; ++r) {
                    double s = m.sl(r, 0);
                    for (int j = 0; j < 8; ++j) s += m.s(r, j) * u[static_cast<std::size_t>(j)];
                    EXPECT_NEAR(s, r % 4 == 2 ? s33 : 0.0, 1e-9) << "stress row " << r;
                }
                // At the stress-free temperature there is no load at all.
                in.tnod = {20, 20, 20, 20};
                const ElementMatrices z = form(law, in);
                for (int i = 0; i < 8; ++i) EXPECT_NEAR(z.f(i, 0), 0.0, 1e-12);
                for (int r = 0; r < z.nstr; ++r) EXPECT_NEAR(z.sl(r, 0), 0.0, 1e-12);
            }
}

TEST(PlaneElement, PressureOnFaceIJ) {
    const MaterialLaw law = material_law(isotropic(1000.0, 0.3), 0.0, kPlaneStress);
    const double p = 6.0;
    // Plane: side I-J of length 2.5 from (0, 0) to (1.5, -2): p t L / 2 at each end,
    // along the side turned +90 degrees, (2, 1.5) / 2.5, into the element.
    {
        const Quad q{"plane", {0, 1.5, 3, 1}, {0, -2, 0, 1}};
        ElementInput in = input(q, kPlaneStress, true, 4);
        in.pres = p;
        in.pfac = {0.0, 1.0, 0.0, -1.0};
        const ElementMatrices m = form(law, in);
        const double half = p * 0.5 * 2.5 / 2.0;
        const double want[8] = {half * 0.8, half * 0.8, 0, 0, half * 0.6, half * 0.6, 0, 0};
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(m.f(i, 1), want[i], 1e-12) << i;
            EXPECT_NEAR(m.f(i, 3), -want[i], 1e-12) << i;
            EXPECT_EQ(m.f(i, 0), 0.0);
        }
    }
    // Axisymmetric: side I-J along the radius from r 1 to r 3 at z 0, per
    // radian: p (2 r1 + r2) L / 6 = 5p/3 and p (2 r2 + r1) L / 6 = 7p/3 along +z,
    // together p times the integral of r over the side, 4p.
    {
        const Quad q{"axisymmetric", {1, 3, 3, 1}, {0, 0, 2, 2}};
        ElementInput in = input(q, kAxisymmetric, true, 4);
        in.pres = p;
        in.pfac = {1.0, 0.0, 0.0, 0.0};
        const ElementMatrices m = form(material_law(isotropic(1000.0, 0.3), 0.0, kAxisymmetric), in);
        const double want[8] = {0, 0, 0, 0, 5 * p / 3, 7 * p / 3, 0, 0};
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(m.f(i, 0), want[i], 1e-12) << i;
        // Volume shares per radian: the integrals of each corner function times r,
        // (13.5 - 9 - 1.5 + 1/3) / 2 = 5/3 at r 1 and (9 - 4.5 - 1/3 + 1/2) / 2 = 7/3 at r 3.
        const double v[4] = {5.0 / 3, 7.0 / 3, 7.0 / 3, 5.0 / 3};
        for (std::size_t a = 0; a < 4; ++a) EXPECT_NEAR(m.volsh[a], v[a], 1e-12);
    }
    // Plane volume shares: a quarter of area x thickness each on a rectangle.
    const ElementMatrices m = form(law, input(kRectangle, kPlaneStress, true));
    for (double v : m.volsh) EXPECT_NEAR(v, 2.0 * 1.0 * 0.5 / 4.0, 1e-14);
}

// An axisymmetric element on the axis (nodes I and L at radius 0), modes off,
// in uniform radial expansion u_r = c r: at the L-I mid-side, on the axis, the
// hoop strain takes the radial derivative, c, as the limit u_r / r does, so
// S_rr = S_hoop = E c / ((1 + nu)(1 - 2 nu)) and S_zz = 2 nu E c / ((1 + nu)(1 - 2 nu))
// there as at the centroid. The side runs along the axis: S11 is S_rr.
TEST(PlaneElement, HoopStrainOnTheAxis) {
    const double e = 1000.0, nu = 0.3, c = 1e-3;
    const MaterialLaw law = material_law(isotropic(e, nu), 0.0, kAxisymmetric);
    const Quad q{"on the axis", {0, 1, 1, 0}, {0, 0, 1, 1}};
    const ElementMatrices m = form(law, input(q, kAxisymmetric, false, 8));
    const double k = e * c / ((1 + nu) * (1 - 2 * nu));
    const double want[8] = {k, 2 * nu * k, k, 0, k, 2 * nu * k, k, 0};
    for (int r = 0; r < 8; ++r) {
        double s = 0.0;
        for (int a = 0; a < 4; ++a) s += m.s(r, a) * c * q.y[static_cast<std::size_t>(a)];
        EXPECT_NEAR(s, want[r], 1e-9) << "stress row " << r;
    }
}

TEST(PlaneElement, BadShapesAreRefused) {
    const MaterialLaw law = material_law(isotropic(1000.0, 0.3), 0.0, kPlaneStress);
    const Quad shapes[] = {
        {"clockwise", {0, 0, 2, 2}, {0, 1, 1, 0}},
        {"zero area", {0, 1, 2, 3}, {0, 0, 0, 0}},
        {"folded", {0, 2, 0.2, 2.2}, {0, 0, 1, 1}},
    };
    for (const Quad& q : shapes) {
        SCOPED_TRACE(q.name);
        ElementMatrices m;
        EXPECT_FALSE(element_matrices(law, input(q, kPlaneStress, true), m));
    }
}

// A square membrane in the plane through the Z axis and the direction
// (1, 1, 0)/sqrt2, stretched by e along that direction with the cross
// direction held: plane stress with e_yy = e, e_zz = 0 gives
// s_yy = E e / (1 - nu2), s_zz = nu E e / (1 - nu2). Motion along the normal
// takes no force.
TEST(PlaneElement, MembraneInAnInclinedPlane) {
    const double r = 1.0 / std::sqrt(2.0);
    const std::array<std::array<double, 3>, 4> x{{{0, 0, 0}, {2 * r, 2 * r, 0}, {2 * r, 2 * r, 2}, {0, 0, 2}}};
    MembraneAxes ax;
    ASSERT_TRUE(membrane_axes(x, ax));
    const double want_y[4] = {0, 2, 2, 0}, want_z[4] = {0, 0, 2, 2};
    for (std::size_t a = 0; a < 4; ++a) {
        EXPECT_NEAR(ax.y[a], want_y[a], 1e-14);
        EXPECT_NEAR(ax.z[a], want_z[a], 1e-14);
    }
    const MaterialLaw law = material_law(isotropic(1000.0, 0.3), 0.0, kPlaneStress);
    ElementInput in = input({"", ax.y, ax.z}, kPlaneStress, true, 4);
    ElementMatrices loc, glob;
    ASSERT_TRUE(element_matrices(law, in, loc));
    membrane_to_global(ax, loc, glob);
    const double e = 1e-3;
    std::array<double, 12> u{}, w{};
    for (std::size_t a = 0; a < 4; ++a) {
        const double s = e * ax.y[a];  // displacement along the stretched direction
        u[a] = s * r;
        u[4 + a] = s * r;
        w[a] = r;  // along the normal (1, -1, 0)/sqrt2
        w[4 + a] = -r;
    }
    std::array<double, 4> sig{};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 12; ++j) sig[static_cast<std::size_t>(k)] += glob.s(k, j) * u[static_cast<std::size_t>(j)];
    EXPECT_NEAR(sig[0], 1000.0 * e / 0.91, 1e-9);
    EXPECT_NEAR(sig[1], 0.3 * 1000.0 * e / 0.91, 1e-9);
    EXPECT_NEAR(sig[3], 0.0, 1e-12);
    for (int i = 0; i < 12; ++i) {
        double f = 0.0;
        for (int j = 0; j < 12; ++j) f += glob.kk(i, j) * w[static_cast<std::size_t>(j)];
        EXPECT_NEAR(f, 0.0, 1e-9) << i;
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(glob.kk(i, j), glob.kk(j, i), 1e-9);
    }
    // Three points on one line span no plane.
    EXPECT_FALSE(membrane_axes({{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}}}, ax));
}

TEST(PlaneElement, PrincipalStresses) {
    const struct {
        double s11, s22, s12, smax, smin, angle;
    } cases[] = {
        {0, 0, 5, 5, -5, 45.0002},       // pure shear: 28.648 x pi / 2
        {3, -1, 0, 3, -1, 0},            // already principal
        {-1, 3, 0, 3, -1, 90.0004},      // S-MAX along the second axis: 28.648 x pi
        {0, 0, 0, 0, 0, 0},              // no stress, no angle
        {4, 0, 2, 2 + std::sqrt(8.0), 2 - std::sqrt(8.0), 28.648 * std::atan(1.0)},
    };
    for (const auto& c : cases) {
        const Principal p = principal(c.s11, c.s22, c.s12);
        EXPECT_NEAR(p.smax, c.smax, 1e-12);
        EXPECT_NEAR(p.smin, c.smin, 1e-12);
        EXPECT_NEAR(p.angle, c.angle, 1e-4);
    }
}

}  // namespace
}  // namespace elsa::plane

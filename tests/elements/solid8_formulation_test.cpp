// Eight-node solid formulation: constant-stress patch on parallelepipeds,
// rigid-body motions, pure bending of a rectangular element reproduced
// exactly by the incompatible modes, a distorted element against an
// independent calculation of the same formulation, face pressure resultants
// and hydrostatic nodal shares by hand, principal stresses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "elements/solid8_formulation.h"

namespace elsa::solid8 {
namespace {

using Vec3 = std::array<double, 3>;

Geometry affine(const double (&a)[3][3], const Vec3& origin, const Vec3& lo, const Vec3& hi) {
    // Corner k at natural (r, s, t) maps to xi in [lo, hi], then x = origin + A xi.
    Geometry g;
    for (int k = 0; k < kNodes; ++k) {
        Vec3 xi;
        for (std::size_t d = 0; d < 3; ++d)
            xi[d] = kCorner[k][d] > 0 ? hi[d] : lo[d];
        double x[3];
        for (int i = 0; i < 3; ++i) x[i] = origin[static_cast<std::size_t>(i)] + a[i][0] * xi[0] + a[i][1] * xi[1] + a[i][2] * xi[2];
        g.x[static_cast<std::size_t>(k)] = x[0];
        g.y[static_cast<std::size_t>(k)] = x[1];
        g.z[static_cast<std::size_t>(k)] = x[2];
    }
    return g;
}

Vec3 node(const Geometry& g, int k) {
    const auto ks = static_cast<std::size_t>(k);
    return {g.x[ks], g.y[ks], g.z[ks]};
}

double kd(const Element& el, int i, const std::array<double, kDof>& u) {
    double s = 0.0;
    for (int j = 0; j < kDof; ++j) s += el.k[static_cast<std::size_t>(i + j * kDof)] * u[static_cast<std::size_t>(j)];
    return s;
}

double sd(const Element& el, int row, const std::array<double, kDof>& u) {
    double s = 0.0;
    for (int q = 0; q < kDof; ++q) s += el.strmat[static_cast<std::size_t>(row + q * kMaxStr)] * u[static_cast<std::size_t>(q)];
    return s;
}

// Nodal values of the field u(x) = c + G x.
std::array<double, kDof> linear_field(const Geometry& g, const double (&gr)[3][3], const Vec3& c) {
    std::array<double, kDof> u{};
    for (int k = 0; k < kNodes; ++k) {
        const Vec3 x = node(g, k);
        for (int d = 0; d < 3; ++d)
            u[static_cast<std::size_t>(3 * k + d)] =
                c[static_cast<std::size_t>(d)] + gr[d][0] * x[0] + gr[d][1] * x[1] + gr[d][2] * x[2];
    }
    return u;
}

// Parallelepiped map of the patch: dx/dr along X, dx/ds in the X-Y plane.
constexpr double kA[3][3] = {{2.0, 0.5, 0.3}, {0.0, 1.5, 0.4}, {0.0, 0.0, 1.2}};
// Displacement gradient of the patch field (strain plus rotation).
constexpr double kGrad[3][3] = {{1e-3, 2e-3, -1e-3}, {0.5e-3, -2e-3, 1.5e-3}, {0.0, 1e-3, 3e-3}};
// E = 1000, nu = 0.25: Lame constants 400 and 400, so with the strains of
// kGrad (exx 1, eyy -2, ezz 3, gxy 2.5, gyz 2.5, gzx -1, all 1e-3):
// sxx = 400 * 2e-3 + 800 * 1e-3, and so on.
constexpr double kSigma[6] = {1.6, -0.8, 3.2, 1.0, 1.0, -0.4};

// A 2 x 2 x 2 patch of parallelepipeds round an interior node: with the
// linear field imposed on the 26 outer nodes, equilibrium of the interior
// node gives back the field there, and every element carries the constant
// stress at its centroid and its face centres.
TEST(Solid8Formulation, ConstantStressPatchOfParallelepipeds) {
    const Vec3 c{0.01, -0.02, 0.03};
    double kii[3][3] = {};
    double rhs[3] = {};
    for (int e = 0; e < 8; ++e) {
        const Vec3 lo{(e & 1) ? 0.0 : -1.0, (e & 2) ? 0.0 : -1.0, (e & 4) ? 0.0 : -1.0};
        const Vec3 hi{lo[0] + 1.0, lo[1] + 1.0, lo[2] + 1.0};
        const Geometry g = affine(kA, {0, 0, 0}, lo, hi);
        Element el;
        BadPoint bad;
        ASSERT_TRUE(form_element(g, 1000.0, 0.25, 1.0, 2, 5, 1, el, bad));
        const auto u = linear_field(g, kGrad, c);
        // The interior node (origin) is the corner whose natural coordinates point inward.
        int ki = -1;
        for (int k = 0; k < kNodes; ++k) {
            const Vec3 x = node(g, k);
            if (std::abs(x[0]) + std::abs(x[1]) + std::abs(x[2]) < 1e-12) ki = k;
        }
        ASSERT_GE(ki, 0);
        for (int d = 0; d < 3; ++d) {
            const int row = 3 * ki + d;
            for (int j = 0; j < kDof; ++j) {
                const double kij = el.k[static_cast<std::size_t>(row + j * kDof)];
                if (j / 3 == ki)
                    kii[d][j % 3] += kij;
                else
                    rhs[d] -= kij * u[static_cast<std::size_t>(j)];
            }
        }
        // Face 5 (t = +1) of this map has the global axes as its frame.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE("element " + std::to_string(e + 1) + ", component " + std::to_string(i + 1));
            EXPECT_NEAR(sd(el, i, u), kSigma[i], 1e-11);
        }
        // Face 1 (r = +1): z' along grad r, x' along dx/ds; the tensor rotated by an independent calculation.
        const double face1[6] = {0.039999999999999925, 2.978156996587031,  0.9818430034129692,
                                 1.0137080918899384,   -0.9879689317809333, 1.3995698998038149};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(sd(el, 6 + i, u), face1[i], 1e-11) << "face 1, component " << i + 1;
        EXPECT_NEAR(el.vol, 2.0 * 1.5 * 1.2, 1e-12);  // det A times a unit cube
    }
    // Cramer's rule on the 3 x 3 interior block.
    const auto det3 = [](const double (&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det3(kii);
    for (int col = 0; col < 3; ++col) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = j == col ? rhs[i] : kii[i][j];
        EXPECT_NEAR(det3(m) / d, c[static_cast<std::size_t>(col)], 1e-12) << "interior displacement " << col + 1;
    }
}

// A distorted element (no two faces parallel) against an independent
// calculation of the same formulation: full 6 x 33 strain matrices, the
// elasticity matrix and the condensation K_uu - K_ua K_aa^-1 K_au by a
// linear solve, with exact Gauss points.
const Geometry kDistorted = [] {
    Geometry g;
    const double p[8][3] = {{2.0, -1.0, -1.0}, {2.3, 1.2, -0.9}, {-1.1, 1.0, -1.2}, {-1.0, -1.3, -1.0},
                            {1.8, -1.1, 1.1},  {2.1, 0.9, 1.3},  {-0.9, 1.2, 0.8},  {-1.2, -0.8, 1.0}};
    for (std::size_t k = 0; k < 8; ++k) {
        g.x[k] = p[k][0];
        g.y[k] = p[k][1];
        g.z[k] = p[k][2];
    }
    return g;
}();

std::array<double, kDof> distortion_vector() {
    std::array<double, kDof> d{};
    for (int i = 0; i < kDof; ++i) d[static_cast<std::size_t>(i)] = 0.01 * ((7 * i) % 11 - 5) + 0.002 * i;
    return d;
}

TEST(Solid8Formulation, DistortedElementMatchesAnIndependentCalculation) {
    const struct {
        const char* name;
        int order, isp1, isp2;
        std::array<double, 6> kd_first;  // (K d)(1..6)
        std::array<double, 12> s;        // STRMAT d
    } cases[] = {
        {"order 2, centroid and face 3",
         2,
         0,
         3,
         {-18.312545783391112, -8.388751624533382, -68.26282397000394, 30.054458632017838, 36.60385611736294,
          -87.45372244982704},
         {10.116060459910278, 15.02914706390879, 51.53222738895816, 6.694488174645784, -2.7793358873793124,
          1.6149093192345148, 53.32093234912068, 19.12886850682354, 14.483472787676188, -4.77722669947011,
          6.190697979052194, -4.645143605035269}},
        {"order 3, faces 6 and 1",
         3,
         6,
         1,
         {-18.3566829744724, -8.439239671860372, -68.28162099562554, 30.084019648991468, 36.631157860910456,
          -87.49102141073351},
         {-0.2825338836359821, 9.272603855155777, 46.623894992866894, 11.904213055149134, -4.069559620118745,
          2.88822006734021, 15.468830952352697, 47.8410556249857, 8.462128880942487, -2.20104757679056,
          3.2055661732928877, 5.980630472534815}},
    };
    const auto d = distortion_vector();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Element el;
        BadPoint bad;
        ASSERT_TRUE(form_element(kDistorted, 1000.0, 0.25, 1.0, c.order, c.isp1, c.isp2, el, bad));
        ASSERT_EQ(el.nstr, 12);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(kd(el, i, d), c.kd_first[static_cast<std::size_t>(i)], 1e-9) << "K d " << i + 1;
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(sd(el, i, d), c.s[static_cast<std::size_t>(i)], 1e-9) << "S d " << i + 1;
        if (c.order == 2) {
            EXPECT_NEAR(el.vol, 13.797833333333337, 1e-11);
            EXPECT_NEAR(el.k[0], 440.2302038954102, 1e-9);
            EXPECT_NEAR(el.k[23 * kDof], 142.15603469072798, 1e-9);     // K(1, 24)
            EXPECT_NEAR(el.k[4 + 16 * kDof], 93.16001671555908, 1e-9);  // K(5, 17)
            EXPECT_NEAR(el.k[11 + 11 * kDof], 514.993489089294, 1e-9);
        }
        // Symmetry of the condensed stiffness.
        for (int i = 0; i < kDof; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_EQ(el.k[static_cast<std::size_t>(i + j * kDof)], el.k[static_cast<std::size_t>(j + i * kDof)]);
    }
}

// Rigid translations and small rotations strain nothing, distorted or not.
TEST(Solid8Formulation, RigidBodyMotionsCarryNoForceOrStress) {
    Element el;
    BadPoint bad;
    ASSERT_TRUE(form_element(kDistorted, 1000.0, 0.25, 1.0, 2, 0, 4, el, bad));
    const struct {
        const char* name;
        double grad[3][3];
        Vec3 c;
    } motions[] = {
        {"translation", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1.0, -2.0, 0.5}},
        {"rotation about X", {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {0, 0, 0}},
        {"rotation about Y", {{0, 0, 1}, {0, 0, 0}, {-1, 0, 0}}, {0, 0, 0}},
        {"rotation about Z", {{0, -1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
    };
    for (const auto& m : motions) {
        SCOPED_TRACE(m.name);
        const auto u = linear_field(kDistorted, m.grad, m.c);
        for (int i = 0; i < kDof; ++i) EXPECT_NEAR(kd(el, i, u), 0.0, 1e-10) << "force " << i + 1;
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(sd(el, i, u), 0.0, 1e-11) << "stress " << i + 1;
    }
}

// Pure bending of one rectangular element, x in [0, L], y in [-h/2, h/2],
// z in [-w/2, w/2]: the exact field u = -k x y, v = k (x^2 + nu (y^2 - z^2)) / 2,
// w = k nu y z lies in the enriched space (x^2 is a node interpolant plus the
// bubble mode), so K times its nodal values are the consistent end forces of
// sxx = -E k y: -+E k h^2 w / 24 at the top and bottom nodes of each end, all
// else zero. The stresses: 0 at the centroid, sxx = -E k h / 2 on the top face.
TEST(Solid8Formulation, RectangularElementBendsExactly) {
    const double len = 3.0, h = 1.0, w = 0.8, kap = 1e-3, e = 2000.0;
    for (const double nu : {0.0, 0.3}) {
        SCOPED_TRACE("nu " + std::to_string(nu));
        const double a[3][3] = {{len / 2, 0, 0}, {0, h / 2, 0}, {0, 0, w / 2}};
        const Geometry g = affine(a, {len / 2, 0, 0}, {-1, -1, -1}, {1, 1, 1});
        Element el;
        BadPoint bad;
        ASSERT_TRUE(form_element(g, e, nu, 1.0, 2, 0, 3, el, bad));
        std::array<double, kDof> u{};
        for (int k = 0; k < kNodes; ++k) {
            const Vec3 x = node(g, k);
            const auto b = static_cast<std::size_t>(3 * k);
            u[b] = -kap * x[0] * x[1];
            u[b + 1] = 0.5 * kap * (x[0] * x[0] + nu * (x[1] * x[1] - x[2] * x[2]));
            u[b + 2] = kap * nu * x[1] * x[2];
        }
        const double f = e * kap * h * h * w / 24.0;
        for (int k = 0; k < kNodes; ++k) {
            const Vec3 x = node(g, k);
            const double sign = (x[0] > 0 ? -1.0 : 1.0) * (x[1] > 0 ? 1.0 : -1.0);
            EXPECT_NEAR(kd(el, 3 * k, u), sign * f, 1e-12) << "node " << k + 1 << " X";
            EXPECT_NEAR(kd(el, 3 * k + 1, u), 0.0, 1e-12) << "node " << k + 1 << " Y";
            EXPECT_NEAR(kd(el, 3 * k + 2, u), 0.0, 1e-12) << "node " << k + 1 << " Z";
        }
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(sd(el, i, u), 0.0, 1e-12) << "centroid " << i + 1;
        // Face 3 frame: z' = Y (normal), x' = Z, y' = X.
        const double top[6] = {0.0, -e * kap * h / 2, 0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(sd(el, 6 + i, u), top[i], 1e-12) << "face 3, " << i + 1;
    }
}

// The resultant of a uniform pressure on a bilinear face is p times its
// vector area, half the cross product of the diagonals, pushing into the
// element; only the face's own four nodes are loaded.
TEST(Solid8Formulation, PressureResultantIsTheVectorAreaIntoTheElement) {
    constexpr int kFaceNodes[6][4] = {{1, 2, 6, 5}, {4, 3, 7, 8}, {2, 3, 7, 6},
                                      {1, 4, 8, 5}, {6, 7, 8, 5}, {2, 3, 4, 1}};
    Vec3 centre{};
    for (int k = 0; k < kNodes; ++k)
        for (std::size_t d = 0; d < 3; ++d) centre[d] += node(kDistorted, k)[d] / 8.0;
    const double p = 2.5;
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        const auto& fn = kFaceNodes[face - 1];
        const Vec3 a = node(kDistorted, fn[0] - 1), b = node(kDistorted, fn[1] - 1), c = node(kDistorted, fn[2] - 1),
                   dd = node(kDistorted, fn[3] - 1);
        const Vec3 d1{c[0] - a[0], c[1] - a[1], c[2] - a[2]}, d2{dd[0] - b[0], dd[1] - b[1], dd[2] - b[2]};
        Vec3 area{0.5 * (d1[1] * d2[2] - d1[2] * d2[1]), 0.5 * (d1[2] * d2[0] - d1[0] * d2[2]),
                  0.5 * (d1[0] * d2[1] - d1[1] * d2[0])};
        // Turn it inward: against the direction from the element's centre to the face's.
        double out = 0.0;
        for (std::size_t d = 0; d < 3; ++d) out += area[d] * ((a[d] + b[d] + c[d] + dd[d]) / 4.0 - centre[d]);
        if (out > 0) for (auto& v : area) v = -v;

        const auto f = face_load(kDistorted, face, 1, p, 0.0);
        Vec3 sum{};
        for (int k = 0; k < kNodes; ++k) {
            const bool on_face = k + 1 == fn[0] || k + 1 == fn[1] || k + 1 == fn[2] || k + 1 == fn[3];
            for (std::size_t d = 0; d < 3; ++d) {
                const double v = f[static_cast<std::size_t>(3 * k) + d];
                sum[d] += v;
                if (!on_face) {
                    EXPECT_EQ(v, 0.0) << "node " << k + 1;
                }
            }
        }
        for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(sum[d], p * area[d], 1e-12) << "component " << d + 1;
    }
}

// Hydrostatic load on the vertical face r = +1 (x = 2) of a 2 x 3 x 4 box,
// y from 0 to 3, z from 0 to 4, fluid weight 10 and free surface at YREF.
// The face is pushed towards -X. With p = g (YREF - y), each of the two
// bottom nodes takes g (w/2) (YREF H/2 - H^2/6), each top node
// g (w/2) (YREF H/2 - H^2/3) while the face is wholly under water.
TEST(Solid8Formulation, HydrostaticNodalSharesByHand) {
    const double a[3][3] = {{1, 0, 0}, {0, 1.5, 0}, {0, 0, 2}};
    const Geometry g = affine(a, {1, 1.5, 2}, {-1, -1, -1}, {1, 1, 1});
    const double gam = 10.0, hh = 3.0, ww = 4.0;
    const struct {
        const char* name;
        double yref, bottom, top;
    } cases[] = {
        {"surface at the top edge", 3.0, gam * ww / 2 * (3.0 * hh / 2 - hh * hh / 6),
         gam * ww / 2 * (3.0 * hh / 2 - hh * hh / 3)},
        {"surface 2 above the top edge", 5.0, gam * ww / 2 * (5.0 * hh / 2 - hh * hh / 6),
         gam * ww / 2 * (5.0 * hh / 2 - hh * hh / 3)},
        {"surface below the face", -0.5, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = face_load(g, 1, 2, gam, c.yref);
        for (int k = 0; k < kNodes; ++k) {
            const Vec3 x = node(g, k);
            const double want = x[0] < 1 ? 0.0 : x[1] < 1 ? -c.bottom : -c.top;
            EXPECT_NEAR(f[static_cast<std::size_t>(3 * k)], want, 1e-10) << "node " << k + 1;
            EXPECT_EQ(f[static_cast<std::size_t>(3 * k + 1)], 0.0);
            EXPECT_EQ(f[static_cast<std::size_t>(3 * k + 2)], 0.0);
        }
    }
    // A uniform pressure on the same face: a quarter of p times the area at each face node.
    const auto f = face_load(g, 1, 1, 7.0, 0.0);
    for (int k : {0, 1, 4, 5}) EXPECT_NEAR(f[static_cast<std::size_t>(3 * k)], -7.0 * hh * ww / 4, 1e-12);
}

TEST(Solid8Formulation, PrincipalStresses) {
    const struct {
        const char* name;
        std::array<double, 6> s;
        std::array<double, 3> want;  // largest, smallest, middle
    } centroid[] = {
        {"principal axes", {3, -1, 2, 0, 0, 0}, {3, -1, 2}},
        {"pure shear", {0, 0, 0, 5, 0, 0}, {5, -5, 0}},
        {"plane shear with a third stress", {4, 1, -3, 2, 0, 0}, {5, -3, 0}},
        // Eigenvalues of the full tensors by an independent calculation.
        {"general", {10, -4, 6, 3, -2, 5}, {13.49792463, -5.47570229, 3.97777766}},
        {"general, small", {1.5, -2.5, 0.5, 0.7, 1.1, -0.3}, {1.6339095, -2.98835461, 0.85444511}},
        {"spherical", {2, 2, 2, 0, 0, 0}, {2, 2, 2}},
    };
    for (const auto& c : centroid) {
        SCOPED_TRACE(c.name);
        const auto v = principal_centroid(c.s.data());
        // The stored constants 1.414214 and 2.0944 are rounded to about 5e-6.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.want[i], 1e-4) << "value " << i + 1;
    }
    const struct {
        const char* name;
        std::array<double, 6> s;
        std::array<double, 3> want;  // largest, smallest, angle in degrees
    } face[] = {
        {"45 degree shear direction", {3, 1, 0, 1, 0, 0}, {2 + std::sqrt(2.0), 2 - std::sqrt(2.0), 22.5}},
        {"x' is a principal axis", {5, -1, 9, 0, 9, 9}, {5, -1, 0}},
        {"y' carries the larger stress", {1, 3, 0, 0, 0, 0}, {3, 1, 90}},
        {"equal normal stresses print an angle of 0", {2, 2, 0, 1, 0, 0}, {3, 1, 0}},
    };
    for (const auto& c : face) {
        SCOPED_TRACE(c.name);
        const auto v = principal_face(c.s.data());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.want[i], 1e-3) << "value " << i + 1;
    }
}

// An inside-out element (its two node layers swapped) and one squashed flat
// are refused with the point where the Jacobian fails.
TEST(Solid8Formulation, InvertedAndCollapsedElementsAreRefused) {
    Geometry inverted = kDistorted;
    for (std::size_t k = 0; k < 4; ++k) {
        std::swap(inverted.x[k], inverted.x[k + 4]);
        std::swap(inverted.y[k], inverted.y[k + 4]);
        std::swap(inverted.z[k], inverted.z[k + 4]);
    }
    Geometry flat = kDistorted;
    for (std::size_t k = 0; k < 8; ++k) flat.z[k] = 0.0;
    for (const Geometry* g : {&inverted, &flat}) {
        Element el;
        BadPoint bad;
        EXPECT_FALSE(form_element(*g, 1000.0, 0.25, 1.0, 2, 0, 0, el, bad));
        EXPECT_LE(bad.det, 1e-12);
        EXPECT_FALSE(check_jacobian(*g, 2, bad));
    }
    BadPoint bad;
    EXPECT_TRUE(check_jacobian(kDistorted, 4, bad));
}

}  // namespace
}  // namespace elsa::solid8

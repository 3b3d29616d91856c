// Two-dimensional element formulation: material law, shape functions with the
// incompatible modes, element stiffness, loads, volume shares and stress
// matrices, and the membrane transformation to global axes.
#include "elements/plane_formulation.h"

#include <cmath>

#include "linalg/dense.h"

namespace elsa::plane {

namespace {

constexpr double kGauss = 0.57735026918963;
constexpr double kAxisRadius = 1.0e-6;     // below it the hoop strain takes the radial derivative
constexpr double kDegree = 57.2957795;     // degrees per radian for the material angle
constexpr double kHalfAngle = 28.648;      // degrees per radian of atan2, halved

constexpr int kDof = 12;  // y of nodes 1..4, z of nodes 1..4, y of modes 1, 2, z of modes 1, 2

// In-place inversion of a 4 x 4 matrix (column by column) by Gauss-Jordan
// elimination without pivoting, which a positive definite compliance allows.
// Returns false when a pivot is not positive: the matrix is not positive
// definite and the result is not to be used.
bool invert4(std::array<double, 16>& a) {
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i + 4 * j)]; };
    for (int n = 0; n < 4; ++n) {
        const double d = at(n, n);
        if (!(d > 0.0)) return false;
        at(n, n) = 1.0;
        for (int j = 0; j < 4; ++j) at(n, j) /= d;
        for (int i = 0; i < 4; ++i) {
            if (i == n) continue;
            const double f = at(i, n);
            at(i, n) = 0.0;
            for (int j = 0; j < 4; ++j) at(i, j) -= f * at(n, j);
        }
    }
    return true;
}

// Strain-displacement matrix at one point: rows yy, zz, third normal, yz;
// twelve columns. `h` are the six shape functions.
struct Shape {
    std::array<double, 6> h{};
    std::array<double, 4 * kDof> b{};  // column by column, leading dimension 4
    double det = 0.0;                  // Jacobian determinant
    double wdet = 0.0;                 // integration factor det x RAD
    double& bb(int m, int i) { return b[static_cast<std::size_t>(m + 4 * i)]; }
    double bb(int m, int i) const { return b[static_cast<std::size_t>(m + 4 * i)]; }
};

constexpr std::array<int, 6> kColY{0, 1, 2, 3, 8, 9};
constexpr std::array<int, 6> kColZ{4, 5, 6, 7, 10, 11};

// Shape functions, their y and z derivatives and B at (r, s). Returns false
// when the Jacobian determinant is not positive.
bool shape(const ElementInput& in, double r, double s, Shape& sh) {
    std::array<double, 6> hr{}, hs{};
    sh.h = {0.25 * (1.0 - r) * (1.0 - s), 0.25 * (1.0 + r) * (1.0 - s), 0.25 * (1.0 + r) * (1.0 + s),
            0.25 * (1.0 - r) * (1.0 + s), 1.0 - r * r, 1.0 - s * s};
    hr = {-0.25 * (1.0 - s), 0.25 * (1.0 - s), 0.25 * (1.0 + s), -0.25 * (1.0 + s), -2.0 * r, 0.0};
    hs = {-0.25 * (1.0 - r), -0.25 * (1.0 + r), 0.25 * (1.0 + r), 0.25 * (1.0 - r), 0.0, -2.0 * s};

    // Jacobian of the corner geometry.
    double j11 = 0.0, j12 = 0.0, j21 = 0.0, j22 = 0.0;
    for (std::size_t a = 0; a < 4; ++a) {
        j11 += hr[a] * in.y[a];
        j12 += hr[a] * in.z[a];
        j21 += hs[a] * in.y[a];
        j22 += hs[a] * in.z[a];
    }
    sh.det = j11 * j22 - j21 * j12;
    if (!(sh.det > 0.0)) return false;

    const bool axi = in.ianal == kAxisymmetric;
    double rad = in.thick;
    if (axi) {
        rad = 0.0;
        for (std::size_t a = 0; a < 4; ++a) rad += sh.h[a] * in.y[a];
    }
    sh.b.fill(0.0);
    for (std::size_t k = 0; k < 6; ++k) {
        const double hy = (j22 * hr[k] - j12 * hs[k]) / sh.det;
        const double hz = (-j21 * hr[k] + j11 * hs[k]) / sh.det;
        const int cy = kColY[k], cz = kColZ[k];
        sh.bb(0, cy) = hy;
        sh.bb(1, cz) = hz;
        sh.bb(3, cy) = hz;
        sh.bb(3, cz) = hy;
        // Hoop strain u/r; on the axis the limit du/dr.
        if (axi) sh.bb(2, cy) = rad > kAxisRadius ? sh.h[k] / rad : hy;
    }
    sh.wdet = sh.det * rad;
    return true;
}

double point_temperature(const ElementInput& in, const Shape& sh) {
    double t = 0.0;
    for (std::size_t a = 0; a < 4; ++a) t += in.tnod[a] * sh.h[a];
    return t;
}

// The nodes at the ends of the side of stress location 1..4 (L-I, J-K, I-J, K-L).
constexpr std::array<std::array<int, 2>, 4> kSides{{{3, 0}, {1, 2}, {0, 1}, {2, 3}}};

}  // namespace

Properties properties_at(const TemperatureTable& t, double tavg) {
    Properties prop{};
    if (t.ntemp <= 1) {
        for (int k = 0; k < 10; ++k) prop[static_cast<std::size_t>(k)] = t.at(0, k + 1);
        return prop;
    }
    int p = t.ntemp - 1;
    for (int q = 1; q < t.ntemp; ++q)
        if (tavg <= t.at(q, 0)) {
            p = q;
            break;
        }
    const double t0 = t.at(p - 1, 0), t1 = t.at(p, 0);
    const double w1 = (t1 - tavg) / (t1 - t0);
    const double w2 = (tavg - t0) / (t1 - t0);
    for (int k = 0; k < 10; ++k) prop[static_cast<std::size_t>(k)] = t.at(p - 1, k + 1) * w1 + t.at(p, k + 1) * w2;
    return prop;
}

MaterialLaw material_law(const Properties& prop, double beta_deg, int ianal) {
    const double en = prop[0], es = prop[1], et = prop[2];
    const double nns = prop[3], nnt = prop[4], nst = prop[5], gns = prop[6];
    std::array<double, 16> c{};
    auto cc = [&](int i, int j) -> double& { return c[static_cast<std::size_t>(i + 4 * j)]; };
    cc(0, 0) = 1.0 / en;
    cc(1, 1) = 1.0 / es;
    cc(2, 2) = 1.0 / et;
    cc(0, 1) = cc(1, 0) = -nns / es;
    cc(0, 2) = cc(2, 0) = -nnt / et;
    cc(1, 2) = cc(2, 1) = -nst / et;
    cc(3, 3) = 1.0 / gns;

    MaterialLaw law;
    law.alfr = {prop[7], prop[8], prop[9], 0.0};
    if (beta_deg != 0.0) {
        // Strains in the element axes from those in the material axes: e_m = R e.
        const double b = beta_deg / kDegree;
        const double co = std::cos(b), si = std::sin(b);
        const double r[4][4] = {{co * co, si * si, 0.0, 2.0 * si * co},
                                {si * si, co * co, 0.0, -2.0 * si * co},
                                {0.0, 0.0, 1.0, 0.0},
                                {-si * co, si * co, 0.0, co * co - si * si}};
        std::array<double, 16> t{};  // C R
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double v = 0.0;
                for (int k = 0; k < 4; ++k) v += cc(i, k) * r[k][j];
                t[static_cast<std::size_t>(i + 4 * j)] = v;
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double v = 0.0;
                for (int k = 0; k < 4; ++k) v += r[k][i] * t[static_cast<std::size_t>(k + 4 * j)];
                cc(i, j) = v;
            }
        const double a1 = law.alfr[0], a2 = law.alfr[1];
        law.alfr[0] = co * co * a1 + si * si * a2;
        law.alfr[1] = si * si * a1 + co * co * a2;
        law.alfr[3] = 2.0 * si * co * (a1 - a2);
    }
    law.positive = invert4(c);
    if (!law.positive) return law;
    law.d = c;
    auto d = [&](int i, int j) -> double& { return law.d[static_cast<std::size_t>(i + 4 * j)]; };
    if (ianal == kPlaneStress) {
        // No stress across the thickness: condense the third normal strain out.
        static constexpr int kPairs[6][2] = {{0, 0}, {0, 1}, {0, 3}, {1, 1}, {1, 3}, {3, 3}};
        const double d33 = d(2, 2);
        const double col[4] = {d(0, 2), d(1, 2), d(2, 2), d(3, 2)};
        const double row[4] = {d(2, 0), d(2, 1), d(2, 2), d(2, 3)};
        for (const auto& p : kPairs) d(p[0], p[1]) -= col[p[0]] * row[p[1]] / d33;
        for (const auto& p : kPairs) d(p[1], p[0]) = d(p[0], p[1]);
        for (int k = 0; k < 4; ++k) d(2, k) = d(k, 2) = 0.0;
    }
    for (int i = 0; i < 4; ++i) {
        double v = 0.0;
        for (int j = 0; j < 4; ++j) v += d(i, j) * law.alfr[static_cast<std::size_t>(j)];
        law.sigt[static_cast<std::size_t>(i)] = v;
    }
    return law;
}

bool element_matrices(const MaterialLaw& law, const ElementInput& in, ElementMatrices& out) {
    out = ElementMatrices{};
    // Stiffness with the incompatible modes, and beside it the columns that
    // follow the condensation: the thermal load per unit multiplier (column
    // 0) and each stress row turned into a column (column 1 + q).
    linalg::Mat<kDof, kDof> k;
    linalg::Mat<kDof, 1 + kLdStr> f;
    std::array<double, kLdStr> sigth{};

    // Stiffness, thermal load and volume shares over 2 x 2 Gauss points.
    static constexpr double kPts[2] = {-kGauss, kGauss};
    Shape sh;
    for (double r : kPts)
        for (double sp : kPts) {
            if (!shape(in, r, sp, sh)) return false;
            const double w = sh.wdet;
            const double dt = point_temperature(in, sh) - in.tref;
            for (int i = 0; i < kDof; ++i) {
                double db[4];
                for (int m = 0; m < 4; ++m) {
                    double v = 0.0;
                    for (int n = 0; n < 4; ++n) v += law.dpl(m, n) * sh.bb(n, i);
                    db[m] = v * w;
                }
                double a = 0.0;
                for (int m = 0; m < 4; ++m) a += law.alfr[static_cast<std::size_t>(m)] * db[m];
                f(i, 0) += a * dt;
                for (int j = i; j < kDof; ++j) {
                    double v = 0.0;
                    for (int m = 0; m < 4; ++m) v += sh.bb(m, j) * db[m];
                    k(i, j) += v;
                    k(j, i) = k(i, j);
                }
            }
            for (std::size_t a = 0; a < 4; ++a) out.volsh[a] += sh.h[a] * w;
        }

    // Stress rows at the locations, in the element axes for now.
    const int nloc = in.isopt / 4;
    out.nstr = in.isopt;
    for (int l = 0; l < nloc; ++l) {
        const auto& pt = kStressPoints[static_cast<std::size_t>(l)];
        if (!shape(in, pt[0], pt[1], sh)) return false;
        const double dt = point_temperature(in, sh) - in.tref;
        for (int kk = 0; kk < 4; ++kk) {
            const int q = 4 * l + kk;
            sigth[static_cast<std::size_t>(q)] = -law.sigt[static_cast<std::size_t>(kk)] * dt;
            for (int i = 0; i < kDof; ++i) {
                double v = 0.0;
                for (int m = 0; m < 4; ++m) v += law.dpl(kk, m) * sh.bb(m, i);
                f(i, 1 + q) = v;
            }
        }
    }

    // Condense the incompatible modes out, last first; their share of the
    // thermal load goes into the thermal stresses.
    const int nstr = out.nstr;
    if (!in.triangle && in.modes) {
        for (int u = kDof - 1; u >= 8; --u) {
            const double fu = f(u, 0) / k(u, u);
            for (int q = 0; q < nstr; ++q) sigth[static_cast<std::size_t>(q)] += f(u, 1 + q) * fu;
            linalg::condense(k.view(), u, f.view().block(kDof, 1 + nstr));
        }
    }
    auto s = [&](int q, int i) -> double& { return f(i, 1 + q); };

    // Side stresses: normal to the side, along it, and the shear.
    for (int l = 1; l < nloc; ++l) {
        const auto& side = kSides[static_cast<std::size_t>(l - 1)];
        const auto p = static_cast<std::size_t>(side[0]), q2 = static_cast<std::size_t>(side[1]);
        const double dy = in.y[q2] - in.y[p], dz = in.z[q2] - in.z[p];
        const double len = std::sqrt(dy * dy + dz * dz);
        const double c = dy / len, sn = dz / len;
        auto turn = [&](double& a, double& b, double& t) {
            const double a0 = a, b0 = b, t0 = t;
            a = sn * sn * a0 + c * c * b0 - 2.0 * c * sn * t0;
            b = c * c * a0 + sn * sn * b0 + 2.0 * c * sn * t0;
            t = c * sn * (a0 - b0) - (c * c - sn * sn) * t0;
        };
        const int q = 4 * l;
        turn(sigth[static_cast<std::size_t>(q)], sigth[static_cast<std::size_t>(q + 1)],
             sigth[static_cast<std::size_t>(q + 3)]);
        for (int i = 0; i < 8; ++i) turn(s(q, i), s(q + 1, i), s(q + 3, i));
    }

    // Element load cases: temperature, then pressure on face I-J.
    for (int c = 0; c < 4; ++c) {
        const double tf = in.tfac[static_cast<std::size_t>(c)];
        for (int q = 0; q < nstr; ++q) out.sl(q, c) = tf * sigth[static_cast<std::size_t>(q)];
        for (int i = 0; i < 8; ++i) out.f(i, c) = tf * f(i, 0);
    }
    const double dy = in.y[1] - in.y[0], dz = in.z[0] - in.z[1];
    double f1 = 0.5 * in.pres * in.thick, f2 = f1;
    if (in.ianal == kAxisymmetric) {
        // Consistent shares of a pressure on the cone I-J, per radian.
        f1 = (2.0 * in.y[0] + in.y[1]) * in.pres / 6.0;
        f2 = (2.0 * in.y[1] + in.y[0]) * in.pres / 6.0;
    }
    for (int c = 0; c < 4; ++c) {
        const double pf = in.pfac[static_cast<std::size_t>(c)];
        out.f(0, c) += pf * f1 * dz;
        out.f(4, c) += pf * f1 * dy;
        out.f(1, c) += pf * f2 * dz;
        out.f(5, c) += pf * f2 * dy;
    }

    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) out.kk(i, j) = k(i, j);
        for (int q = 0; q < nstr; ++q) out.s(q, j) = s(q, j);
    }
    return true;
}

bool membrane_axes(const std::array<std::array<double, 3>, 4>& x, MembraneAxes& ax) {
    using V = std::array<double, 3>;
    auto sub = [](const V& a, const V& b) { return V{b[0] - a[0], b[1] - a[1], b[2] - a[2]}; };
    auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto cross = [](const V& a, const V& b) {
        return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto unit = [&](V v, double& len) {
        len = std::sqrt(dot(v, v));
        if (len > 0.0)
            for (double& e : v) e /= len;
        return v;
    };
    double lij = 0.0, lil = 0.0, lik = 0.0, ln = 0.0, l4 = 0.0;
    const V v1 = unit(sub(x[0], x[1]), lij);
    const V vil = unit(sub(x[0], x[3]), lil);
    const V vik = unit(sub(x[0], x[2]), lik);
    if (!(lij > 0.0) || !(lil > 0.0)) return false;
    const V n = unit(cross(v1, vil), ln);
    if (!(ln > 1.0e-9)) return false;
    const V v4 = unit(cross(n, v1), l4);
    ax.v1 = v1;
    ax.v4 = v4;
    ax.y = {0.0, lij, lik * dot(vik, v1), lil * dot(vil, v1)};
    ax.z = {0.0, 0.0, lik * dot(vik, v4), lil * dot(vil, v4)};
    return true;
}

void membrane_to_global(const MembraneAxes& ax, const ElementMatrices& loc, ElementMatrices& g) {
    g = ElementMatrices{};
    // Global degree (direction d, node a) at 4d + a; it moves local y of node
    // a by V1(d) and local z by V4(d).
    linalg::Mat<8, 12> t;  // T(local, global)
    for (int d = 0; d < 3; ++d)
        for (int a = 0; a < 4; ++a) {
            t(a, 4 * d + a) = ax.v1[static_cast<std::size_t>(d)];
            t(4 + a, 4 * d + a) = ax.v4[static_cast<std::size_t>(d)];
        }
    // Tᵀ K T, with K T = Kᵀ T for the symmetric K.
    linalg::Mat<8, 12> kt;
    const linalg::ConstMatView k8(loc.k.data(), 8, 8, kNdim);
    linalg::multiply_transposed(k8, t.cview(), kt.view());
    linalg::multiply_transposed(t.cview(), kt.cview(), linalg::MatView(g.k.data(), 12, 12, kNdim));
    auto tt = [&](int l, int gl) { return t(l, gl); };
    for (int j = 0; j < 12; ++j) {
        const int a = j % 4;
        const double cy = tt(a, j), cz = tt(4 + a, j);
        for (int c = 0; c < 4; ++c) g.f(j, c) = loc.f(a, c) * cy + loc.f(4 + a, c) * cz;
        for (int q = 0; q < loc.nstr; ++q) g.s(q, j) = loc.s(q, a) * cy + loc.s(q, 4 + a) * cz;
    }
    g.strld = loc.strld;
    g.volsh = loc.volsh;
    g.nstr = loc.nstr;
}

Principal principal(double s11, double s22, double s12) {
    const double c = 0.5 * (s11 + s22), h = 0.5 * (s11 - s22);
    const double r = std::sqrt(h * h + s12 * s12);
    const double angle = (h == 0.0 && s12 == 0.0) ? 0.0 : kHalfAngle * std::atan2(s12, h);
    return {c + r, c - r, angle};
}

}  // namespace elsa::plane

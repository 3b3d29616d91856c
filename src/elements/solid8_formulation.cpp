// Eight-node solid with incompatible modes: shape functions, Jacobian,
// stiffness by Gauss integration, condensation of the nine mode parameters,
// stress matrices at the centroid or face centres, face pressure loads and
// principal stresses.
#include "elements/solid8_formulation.h"

#include "linalg/dense.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace elsa::solid8 {

namespace {

// Gauss abscissae and weights as stored (rounded values of the exact ones).
constexpr double kXi1[1] = {0.0};
constexpr double kW1[1] = {2.0};
constexpr double kXi2[2] = {-0.5773502691896, 0.5773502691896};
constexpr double kW2[2] = {1.0, 1.0};
constexpr double kXi3[3] = {-0.7745966692415, 0.0, 0.7745966692415};
constexpr double kW3[3] = {0.55555555555556, 0.8888888888889, 0.55555555555556};
constexpr double kXi4[4] = {-0.8611363115941, -0.3399810435849, 0.3399810435849, 0.8611363115941};
constexpr double kW4[4] = {0.3478548451375, 0.6521451548625, 0.6521451548625, 0.3478548451375};

// Below this ratio of det J to the product of the lengths of the rows of J the
// three tangent directions are taken as lying in one plane.
constexpr double kCollapsed = 1.0e-10;

// The 33 x 33 stiffness before condensation, and the strain rows of the
// stress points stored by columns (parameter, row): each condensation step
// treats them as loads on the parameter being eliminated.
using Big = linalg::Mat<kParams, kParams>;
using Rows = linalg::Mat<kParams, kMaxStr>;

// Six strain rows (exx, eyy, ezz, gxy, gyz, gzx) of one point into rows l0..l0+5.
void strain_rows(const Shape& sh, Rows& b, int l0) {
    for (int f = 0; f < 11; ++f) {
        const auto& g = sh.g[static_cast<std::size_t>(f)];
        const int c = 3 * f;
        b(c, l0) = g[0];
        b(c + 1, l0 + 1) = g[1];
        b(c + 2, l0 + 2) = g[2];
        b(c, l0 + 3) = g[1];
        b(c + 1, l0 + 3) = g[0];
        b(c + 1, l0 + 4) = g[2];
        b(c + 2, l0 + 4) = g[1];
        b(c, l0 + 5) = g[2];
        b(c + 2, l0 + 5) = g[0];
    }
}

// Rotation of the six stress rows of a face point into the face frame:
// z' along the gradient of the face's natural coordinate, x' along the next
// natural direction in the face, y' = z' x x'.
void face_frame(const Shape& sh, int code, double (&tr)[6][6]) {
    const int f = (code - 1) / 2;
    const int g = (f + 1) % 3;
    double zp[3], xp[3], yp[3];
    double zl = 0.0, xl = 0.0;
    for (int j = 0; j < 3; ++j) {
        zp[j] = sh.jinv[j][f];
        xp[j] = sh.jac[g][j];
        zl += zp[j] * zp[j];
        xl += xp[j] * xp[j];
    }
    zl = std::sqrt(zl);
    xl = std::sqrt(xl);
    for (int j = 0; j < 3; ++j) {
        zp[j] /= zl;
        xp[j] /= xl;
    }
    yp[0] = zp[1] * xp[2] - zp[2] * xp[1];
    yp[1] = zp[2] * xp[0] - zp[0] * xp[2];
    yp[2] = zp[0] * xp[1] - zp[1] * xp[0];
    const double* ax[3] = {xp, yp, zp};
    // Output components X'X', Y'Y', Z'Z', X'Y', Y'Z', Z'X' as pairs of axes.
    constexpr int kPair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};
    for (int o = 0; o < 6; ++o) {
        const double* a = ax[kPair[o][0]];
        const double* b = ax[kPair[o][1]];
        tr[o][0] = a[0] * b[0];
        tr[o][1] = a[1] * b[1];
        tr[o][2] = a[2] * b[2];
        tr[o][3] = a[0] * b[1] + a[1] * b[0];
        tr[o][4] = a[1] * b[2] + a[2] * b[1];
        tr[o][5] = a[2] * b[0] + a[0] * b[2];
    }
}

}  // namespace

GaussRule gauss(int order) {
    switch (order) {
        case 1: return {1, kXi1, kW1};
        case 2: return {2, kXi2, kW2};
        case 3: return {3, kXi3, kW3};
        default: return {4, kXi4, kW4};
    }
}

std::array<double, 3> point_of_code(int code) {
    std::array<double, 3> xi{};
    if (code >= 1 && code <= 6) xi[static_cast<std::size_t>((code - 1) / 2)] = code % 2 == 1 ? 1.0 : -1.0;
    return xi;
}

bool shape_at(const Geometry& geo, double r, double s, double t, Shape& sh) {
    double dn[3][kNodes];  // natural derivatives of N_k
    for (int k = 0; k < kNodes; ++k) {
        const double rk = kCorner[k][0], sk = kCorner[k][1], tk = kCorner[k][2];
        const double a = 1.0 + r * rk, b = 1.0 + s * sk, c = 1.0 + t * tk;
        sh.n[static_cast<std::size_t>(k)] = 0.125 * a * b * c;
        dn[0][k] = 0.125 * rk * b * c;
        dn[1][k] = 0.125 * sk * a * c;
        dn[2][k] = 0.125 * tk * a * b;
    }
    const double* xyz[3] = {geo.x.data(), geo.y.data(), geo.z.data()};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0.0;
            for (int k = 0; k < kNodes; ++k) v += dn[i][k] * xyz[j][k];
            sh.jac[i][j] = v;
        }
    const auto& J = sh.jac;
    const double c00 = J[1][1] * J[2][2] - J[1][2] * J[2][1];
    const double c01 = J[1][2] * J[2][0] - J[1][0] * J[2][2];
    const double c02 = J[1][0] * J[2][1] - J[1][1] * J[2][0];
    sh.det = J[0][0] * c00 + J[0][1] * c01 + J[0][2] * c02;
    double scale = 1.0;
    for (int i = 0; i < 3; ++i) scale *= std::sqrt(J[i][0] * J[i][0] + J[i][1] * J[i][1] + J[i][2] * J[i][2]);
    if (!(sh.det > kCollapsed * scale)) return false;

    // Inverse by cofactors: jinv(j, i) = cofactor(i, j) / det.
    const double d = 1.0 / sh.det;
    sh.jinv[0][0] = c00 * d;
    sh.jinv[1][0] = c01 * d;
    sh.jinv[2][0] = c02 * d;
    sh.jinv[0][1] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) * d;
    sh.jinv[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) * d;
    sh.jinv[2][1] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) * d;
    sh.jinv[0][2] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) * d;
    sh.jinv[1][2] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) * d;
    sh.jinv[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) * d;

    // Global derivatives: g = J^-1 times the natural derivatives.
    for (int k = 0; k < kNodes; ++k)
        for (int j = 0; j < 3; ++j)
            sh.g[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] =
                sh.jinv[j][0] * dn[0][k] + sh.jinv[j][1] * dn[1][k] + sh.jinv[j][2] * dn[2][k];
    // Modes (1 - xi_m^2)/2 have the single natural derivative -xi_m.
    const double xi[3] = {r, s, t};
    for (int m = 0; m < 3; ++m)
        for (int j = 0; j < 3; ++j)
            sh.g[static_cast<std::size_t>(8 + m)][static_cast<std::size_t>(j)] = -xi[m] * sh.jinv[j][m];
    return true;
}

bool check_jacobian(const Geometry& geo, int order, BadPoint& bad) {
    const GaussRule q = gauss(order);
    Shape sh;
    for (int i = 0; i < q.n; ++i)
        for (int j = 0; j < q.n; ++j)
            for (int k = 0; k < q.n; ++k)
                if (!shape_at(geo, q.xi[i], q.xi[j], q.xi[k], sh)) {
                    bad = {{q.xi[i], q.xi[j], q.xi[k]}, sh.det, false};
                    return false;
                }
    return true;
}

bool form_element(const Geometry& geo, double e, double nu, double rho, int order, int isp1, int isp2,
                  Element& out, BadPoint& bad) {
    out = Element{};
    const double c0 = e / ((1.0 - 2.0 * nu) * (1.0 + nu));
    const GaussRule q = gauss(order);
    Big kk;
    Shape sh;

    for (int ir = 0; ir < q.n; ++ir)
        for (int is = 0; is < q.n; ++is)
            for (int it = 0; it < q.n; ++it) {
                const double r = q.xi[ir], s = q.xi[is], t = q.xi[it];
                if (!shape_at(geo, r, s, t, sh)) {
                    bad = {{r, s, t}, sh.det, false};
                    return false;
                }
                const double c = q.w[ir] * q.w[is] * q.w[it] * sh.det;
                out.vol += c;
                for (int k = 0; k < kNodes; ++k) {
                    const auto ks = static_cast<std::size_t>(k);
                    out.wt[ks] += sh.n[ks] * rho * c;
                    for (int d = 0; d < 3; ++d) out.gt[static_cast<std::size_t>(3 * k + d)] += sh.g[ks][static_cast<std::size_t>(d)] * c;
                }
                const double d1 = c * c0 * (1.0 - nu);
                const double d2 = c * c0 * nu;
                const double d3 = c * c0 * (0.5 - nu);
                // Upper triangle, function pairs a <= b, 3 x 3 blocks.
                for (int b = 0; b < 11; ++b) {
                    const auto& gb = sh.g[static_cast<std::size_t>(b)];
                    for (int a = 0; a <= b; ++a) {
                        const auto& ga = sh.g[static_cast<std::size_t>(a)];
                        const double dot = ga[0] * gb[0] + ga[1] * gb[1] + ga[2] * gb[2];
                        for (int d = 0; d < 3; ++d) {
                            const auto ds = static_cast<std::size_t>(d);
                            for (int f = 0; f < 3; ++f) {
                                const auto fs = static_cast<std::size_t>(f);
                                const double v = d == f ? d1 * ga[ds] * gb[ds] + d3 * (dot - ga[ds] * gb[ds])
                                                        : d2 * ga[ds] * gb[fs] + d3 * ga[fs] * gb[ds];
                                kk(3 * a + d, 3 * b + f) += v;
                            }
                        }
                    }
                }
            }
    // Lower triangle from the upper (the diagonal blocks hold both halves already).
    for (int j = 0; j < kParams; ++j)
        for (int i = j + 1; i < kParams; ++i) kk(i, j) = kk(j, i);

    // Strain rows of the stress points.
    const int codes[kMaxPoints] = {isp1, isp2};
    const int nspt = isp2 != 0 ? 2 : 1;
    out.nstr = 6 * nspt;
    Rows br;
    Shape sp[kMaxPoints];
    for (int p = 0; p < nspt; ++p) {
        const auto xi = point_of_code(codes[p]);
        if (!shape_at(geo, xi[0], xi[1], xi[2], sp[p])) {
            bad = {xi, sp[p].det, true};
            return false;
        }
        strain_rows(sp[p], br, 6 * p);
    }

    // Condensation of the mode parameters 33 down to 25, each with the
    // strain rows following: B(l, i) -= B(l, k) K(k, i) / K(k, k).
    for (int k = kParams - 1; k >= kDof; --k) linalg::condense(kk.view(), k, br.view());
    // The upper triangle makes the full symmetric matrix.
    for (int j = 0; j < kDof; ++j)
        for (int i = 0; i < kDof; ++i) out.k[static_cast<std::size_t>(i + j * kDof)] = kk(std::min(i, j), std::max(i, j));

    // Stresses from the condensed strains; then into the face frame at face points.
    const double dn = c0 * (1.0 - nu), dx = c0 * nu, dg = c0 * (0.5 - nu);
    const auto sm = [&](int row, int q2) -> double& {
        return out.strmat[static_cast<std::size_t>(row + q2 * kMaxStr)];
    };
    for (int p = 0; p < nspt; ++p) {
        const int l0 = 6 * p;
        for (int i = 0; i < kDof; ++i) {
            const double ex = br(i, l0), ey = br(i, l0 + 1), ez = br(i, l0 + 2);
            sm(l0, i) = dn * ex + dx * ey + dx * ez;
            sm(l0 + 1, i) = dx * ex + dn * ey + dx * ez;
            sm(l0 + 2, i) = dx * ex + dx * ey + dn * ez;
            for (int m = 3; m < 6; ++m) sm(l0 + m, i) = dg * br(i, l0 + m);
        }
        for (int m = 0; m < 3; ++m) out.thermal[static_cast<std::size_t>(l0 + m)] = -1.0;
        if (codes[p] == 0) continue;
        double tr[6][6];
        face_frame(sp[p], codes[p], tr);
        for (int i = 0; i < kDof; ++i) {
            double v[6];
            for (int m = 0; m < 6; ++m) v[m] = sm(l0 + m, i);
            for (int o = 0; o < 6; ++o) {
                double sum = 0.0;
                for (int m = 0; m < 6; ++m) sum += tr[o][m] * v[m];
                sm(l0 + o, i) = sum;
            }
        }
        double v[6];
        for (int m = 0; m < 6; ++m) v[m] = out.thermal[static_cast<std::size_t>(l0 + m)];
        for (int o = 0; o < 6; ++o) {
            double sum = 0.0;
            for (int m = 0; m < 6; ++m) sum += tr[o][m] * v[m];
            out.thermal[static_cast<std::size_t>(l0 + o)] = sum;
        }
    }
    return true;
}

std::array<double, kDof> face_load(const Geometry& geo, int face, int ktype, double pr, double yref) {
    std::array<double, kDof> f{};
    const int fx = (face - 1) / 2;          // fixed natural direction
    const double fv = face % 2 == 1 ? 1.0 : -1.0;
    const int a = (fx + 1) % 3, b = (fx + 2) % 3;
    const GaussRule q = gauss(4);
    Shape sh;
    for (int i = 0; i < q.n; ++i)
        for (int j = 0; j < q.n; ++j) {
            double xi[3];
            xi[fx] = fv;
            xi[a] = q.xi[i];
            xi[b] = q.xi[j];
            shape_at(geo, xi[0], xi[1], xi[2], sh);  // only N and J are needed here
            const double* va = sh.jac[a];
            const double* vb = sh.jac[b];
            // A x B points towards increasing xi_f: outward on the faces at +1,
            // inward at -1. The sign -fv turns it inward on every face.
            const double nrm[3] = {va[1] * vb[2] - va[2] * vb[1], va[2] * vb[0] - va[0] * vb[2],
                                   va[0] * vb[1] - va[1] * vb[0]};
            double p = pr;
            if (ktype == 2) {
                double y = 0.0;
                for (int k = 0; k < kNodes; ++k) y += sh.n[static_cast<std::size_t>(k)] * geo.y[static_cast<std::size_t>(k)];
                p = y - yref > 0.0 ? 0.0 : -(y - yref) * pr;
            }
            const double c = -fv * q.w[i] * q.w[j] * p;
            for (int k = 0; k < kNodes; ++k) {
                const double nk = sh.n[static_cast<std::size_t>(k)] * c;
                for (int d = 0; d < 3; ++d) f[static_cast<std::size_t>(3 * k + d)] += nk * nrm[d];
            }
        }
    return f;
}

std::array<double, 3> principal_centroid(const double* s) {
    const double p = (s[0] + s[1] + s[2]) / 3.0;
    const double d1 = s[0] - p, d2 = s[1] - p, d3 = s[2] - p;
    const double s4 = s[3], s5 = s[4], s6 = s[5];
    const double q = 0.5 * (d1 * d1 + d2 * d2 + d3 * d3) + s4 * s4 + s5 * s5 + s6 * s6;
    // A spherical state has no deviator: all three principal values are the mean.
    if (q == 0.0) return {p, p, p};
    const double dd = d1 * (d2 * d3 - s5 * s5) + s6 * (s4 * s5 - d2 * s6) + s4 * (s5 * s6 - d3 * s4);
    const double r = std::sqrt(q / 1.5);
    double x = 1.414214 * dd / (r * r * r);
    if (std::abs(x) > 1.0) x = x > 0.0 ? 1.0 : -1.0;
    const double th = std::acos(x) / 3.0;
    const double r2 = 1.414214 * r;
    double v[3] = {r2 * std::cos(th), r2 * std::cos(th + 2.0944), r2 * std::cos(th - 2.0944)};
    for (int j = 1; j < 3; ++j)
        if (v[j] >= v[0]) std::swap(v[0], v[j]);
    if (v[2] < v[1]) std::swap(v[1], v[2]);
    return {v[0] + p, v[1] + p, v[2] + p};
}

std::array<double, 3> principal_face(const double* s) {
    const double c = 0.5 * (s[0] + s[1]);
    const double h = 0.5 * (s[0] - s[1]);
    const double r = std::sqrt(h * h + s[3] * s[3]);
    const double angle = h == 0.0 ? 0.0 : 28.648 * std::atan2(s[3], h);
    return {c + r, c - r, angle};
}

}  // namespace elsa::solid8

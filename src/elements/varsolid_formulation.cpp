// Variable-node solid formulation: shape functions with any subset of
// midside nodes and the centre node, the Jacobian and its check, the
// strain-displacement matrix, the orthotropic material matrix, the Gauss
// integration of stiffness, volume, weights, thermal loads and masses, and the
// consistent loads of face pressures.
#include "elements/varsolid_formulation.h"

#include <algorithm>
#include <cmath>

namespace elsa::varsolid {

namespace {

// Rows are positions p = 1..27 at index p-1: corners 1..8, midsides 9..20, centre 21, then the
// centres of faces 1..6. Face f lies at +1 of coordinate (f-1)/2 for odd f and at -1 for even f,
// so row 22 is (1, 0, 0) and row 27 is (0, 0, -1).
constexpr Point kTable[kPoints] = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0},
    {1, 0, 0},   {-1, 0, 0},  {0, 1, 0},   {0, -1, 0},  {0, 0, 1},   {0, 0, -1},
};

// The two corners of the edge of midside position j = 9..20.
int edge_a(int j) { return j <= 16 ? j - 8 : j - 16; }
// Example: position 12, at (1, 0, 1), gives edge_a 4 and edge_b c[3] = 1, the corners (1, -1, 1)
// and (1, 1, 1). Positions 17..20 join corner j-16 on t = +1 to corner j-12 on t = -1.
int edge_b(int j) {
    static constexpr int c[8] = {2, 3, 4, 1, 6, 7, 8, 5};
    return j <= 16 ? c[j - 9] : j - 12;
}

// Corners of each face in face order, all sharing the fixed coordinate; face 1 {1, 4, 8, 5} holds
// the four corners with r = +1.
constexpr std::array<int, 4> kFaceCorners[6] = {{1, 4, 8, 5}, {2, 3, 7, 6}, {1, 5, 6, 2},
                                                {4, 8, 7, 3}, {1, 2, 3, 4}, {5, 6, 7, 8}};
// Entry m is the midside between face corners m and m+1 (mod 4); face 1 starts with 12, between
// corners 1 and 4.
constexpr std::array<int, 4> kFaceMidsides[6] = {{12, 20, 16, 17}, {10, 19, 14, 18}, {17, 13, 18, 9},
                                                 {20, 15, 19, 11}, {9, 10, 11, 12},  {13, 14, 15, 16}};

// Row n-1 holds the n-point rule; the entries past n are zero and are never read by gauss_x.
constexpr double kGx[4][4] = {{0.0},
                              {-0.5773502691896, 0.5773502691896},
                              {-0.7745966692415, 0.0, 0.7745966692415},
                              {-0.8611363115941, -0.3399810435849, 0.3399810435849, 0.8611363115941}};
constexpr double kGw[4][4] = {{2.0},
                              {1.0, 1.0},
                              {0.5555555555556, 0.8888888888889, 0.5555555555556},
                              {0.3478548451375, 0.6521451548625, 0.6521451548625, 0.3478548451375}};

// Base function of position p and its derivatives at (r, s, t).
void base(int p, double r, double s, double t, double& g, double dg[3]) {
    // Centre bubble: it is 1 at (0, 0, 0) and vanishes on every face, so it adds nothing to face
    // loads.
    if (p == kCentre) {
        const double a = 1 - r * r, b = 1 - s * s, c = 1 - t * t;
        g = a * b * c;
        dg[0] = -2 * r * b * c;
        dg[1] = -2 * s * a * c;
        dg[2] = -2 * t * a * b;
        return;
    }
    const Point& q = kTable[p - 1];
    const double x[3] = {r, s, t};
    const double n[3] = {q.r, q.s, q.t};
    // One factor per direction: (1 + n x) for a nodal coordinate of +-1,
    // (1 - x^2) for 0; corners carry 1/8, midside nodes 1/4.
    double f[3], df[3];
    // A midside position has exactly one zero coordinate, which switches the factor to 1/4. At its
    // own node, corner 1 gives 0.125 * 2 * 2 * 2 = 1 and midside 9 gives 0.25 * 1 * 2 * 2 = 1.
    double scale = 0.125;
    for (int a = 0; a < 3; ++a) {
        if (n[a] == 0.0) {
            f[a] = 1 - x[a] * x[a];
            df[a] = -2 * x[a];
            scale = 0.25;
        } else {
            f[a] = 1 + n[a] * x[a];
            df[a] = n[a];
        }
    }
    g = scale * f[0] * f[1] * f[2];
    dg[0] = scale * df[0] * f[1] * f[2];
    dg[1] = scale * f[0] * df[1] * f[2];
    dg[2] = scale * f[0] * f[1] * df[2];
}

// Uses only the first nxyz functions in sh.d as they stand at the call, so the geometry is
// interpolated from the coordinate nodes alone; jac[a][b] = sum_k dh_k/dr_a * x_k,b.
void jacobian(const Geometry& g, Shape& sh) {
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double v = 0.0;
            for (int k = 0; k < g.nxyz; ++k) v += sh.d[a][k] * g.x[k][b];
            sh.jac[a][b] = v;
        }
    const auto& j = sh.jac;
    // Cofactor expansion along the first row.
    sh.detj = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
              j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

// Half of the largest extent of the coordinate nodes along a global axis.
double half_size(const Geometry& g) {
    // Only coordinate nodes count, because nodes past nxyz do not shape the geometry.
    double ext = 0.0;
    for (int b = 0; b < 3; ++b) {
        double lo = g.x[0][b], hi = lo;
        for (int k = 1; k < g.nxyz; ++k) {
            lo = std::min(lo, g.x[k][b]);
            hi = std::max(hi, g.x[k][b]);
        }
        ext = std::max(ext, hi - lo);
    }
    return 0.5 * ext;
}

}  // namespace

Point point(int p) { return kTable[p - 1]; }
double gauss_x(int n, int i) { return kGx[n - 1][i]; }
double gauss_w(int n, int i) { return kGw[n - 1][i]; }
const std::array<int, 4>& face_corners(int f) { return kFaceCorners[f - 1]; }
const std::array<int, 4>& face_midsides(int f) { return kFaceMidsides[f - 1]; }

// Scaling by the cube keeps the test independent of units. A unit cube has half size 0.5, so the
// limit is 1.25e-9, while its detj is 0.125.
double detj_limit(const Geometry& g) {
    const double h = half_size(g);
    return 1.0e-8 * h * h * h;
}

// Requires pos to be in increasing order, so the centre (21) comes last and the midside
// corrections are complete before the centre removes its shares.
void shape(const Geometry& g, double r, double s, double t, Shape& sh) {
    double dg[3];
    for (int k = 0; k < 8; ++k) {
        base(k + 1, r, s, t, sh.h[k], dg);
        for (int a = 0; a < 3; ++a) sh.d[a][k] = dg[a];
    }
    // Stays false when nxyz equals ndis, including npos = 0; the Jacobian is then formed after the
    // loop from the fully corrected functions.
    bool jac_done = false;
    for (int m = 0; m < g.npos; ++m) {
        // The geometry uses the first nxyz functions as they stand when the
        // next node is no longer a coordinate node.
        if (8 + m == g.nxyz) {
            jacobian(g, sh);
            jac_done = true;
        }
        const int p = g.pos[m];
        const int k = 8 + m;
        double gv;
        base(p, r, s, t, gv, dg);
        // Example: at midside 9 the trilinear corners 1 and 2 are each 0.125 * 1 * 2 * 2 = 0.5.
        // Subtracting 0.5 * gv with gv = 1 brings them to 0, so every function is 1 only at its
        // own node.
        if (p != kCentre) {
            // A midside node takes half of its function from each corner of its edge.
            const int ca = edge_a(p) - 1, cb = edge_b(p) - 1;
            sh.h[ca] -= 0.5 * gv;
            sh.h[cb] -= 0.5 * gv;
            for (int a = 0; a < 3; ++a) {
                sh.d[a][ca] -= 0.5 * dg[a];
                sh.d[a][cb] -= 0.5 * dg[a];
                sh.d[a][k] = dg[a];
            }
            sh.h[k] = gv;
            continue;
        }
        // The centre node (always the last): each corner function is 1/8 at
        // the centre and each present midside 1/4, less the corner corrections;
        // remove those shares.
        for (int q = 0; q < m; ++q) {
            const int ca = edge_a(g.pos[q]) - 1, cb = edge_b(g.pos[q]) - 1;
            sh.h[ca] += 0.125 * gv;
            sh.h[cb] += 0.125 * gv;
            sh.h[8 + q] -= 0.25 * gv;
            for (int a = 0; a < 3; ++a) {
                sh.d[a][ca] += 0.125 * dg[a];
                sh.d[a][cb] += 0.125 * dg[a];
                sh.d[a][8 + q] -= 0.25 * dg[a];
            }
        }
        for (int c = 0; c < 8; ++c) {
            sh.h[c] -= 0.125 * gv;
            for (int a = 0; a < 3; ++a) sh.d[a][c] -= 0.125 * dg[a];
        }
        sh.h[k] = gv;
        for (int a = 0; a < 3; ++a) sh.d[a][k] = dg[a];
    }
    if (!jac_done) jacobian(g, sh);
    // The negated comparison also rejects a NaN determinant; r, s, t record the failing point.
    if (!(sh.detj > detj_limit(g))) throw Fault{Fault::Jacobian, r, s, t, 0};
}

// Inverts jac by its adjugate over detj, which shape has already checked to be above the limit.
// Then dh/dx = J^-1 dh/dr for all ndis nodes, even though jac comes from nxyz of them.
void global_derivatives(const Geometry& g, const Shape& sh, Derivs& gd) {
    const auto& j = sh.jac;
    const double inv = 1.0 / sh.detj;
    double ji[3][3];
    ji[0][0] = (j[1][1] * j[2][2] - j[1][2] * j[2][1]) * inv;
    ji[0][1] = (j[0][2] * j[2][1] - j[0][1] * j[2][2]) * inv;
    ji[0][2] = (j[0][1] * j[1][2] - j[0][2] * j[1][1]) * inv;
    ji[1][0] = (j[1][2] * j[2][0] - j[1][0] * j[2][2]) * inv;
    ji[1][1] = (j[0][0] * j[2][2] - j[0][2] * j[2][0]) * inv;
    ji[1][2] = (j[0][2] * j[1][0] - j[0][0] * j[1][2]) * inv;
    ji[2][0] = (j[1][0] * j[2][1] - j[1][1] * j[2][0]) * inv;
    ji[2][1] = (j[0][1] * j[2][0] - j[0][0] * j[2][1]) * inv;
    ji[2][2] = (j[0][0] * j[1][1] - j[0][1] * j[1][0]) * inv;
    for (int k = 0; k < g.ndis; ++k)
        for (int a = 0; a < 3; ++a)
            gd[a][k] = ji[a][0] * sh.d[0][k] + ji[a][1] * sh.d[1][k] + ji[a][2] * sh.d[2][k];
}

// b needs 18 ndis doubles. Column 3k+alpha is displacement alpha of node k, and rows are xx, yy,
// zz, xy, yz, zx, so node k's x column holds dh/dx in row 0, dh/dy in row 3 (xy) and dh/dz in row
// 5 (zx).
void bmatrix(const Geometry& g, const Derivs& gd, double* b) {
    std::fill(b, b + 6 * 3 * g.ndis, 0.0);
    for (int k = 0; k < g.ndis; ++k) {
        double* cx = b + 6 * (3 * k);
        double* cy = cx + 6;
        double* cz = cy + 6;
        const double hx = gd[0][k], hy = gd[1][k], hz = gd[2][k];
        cx[0] = hx, cx[3] = hy, cx[5] = hz;
        cy[1] = hy, cy[3] = hx, cy[4] = hz;
        cz[2] = hz, cz[4] = hy, cz[5] = hx;
    }
}

// The normal block is the inverse of the 3 x 3 compliance; the shear moduli go straight onto the
// diagonal; with axes, the result is rotated by the strain transformation.
Material material(const double* prm, const double* axes) {
    for (int i = 0; i < 3; ++i)
        if (!(prm[i] > 1.0e-8)) throw Fault{Fault::Modulus, 0, 0, 0, i + 1};
    // Compliance of the normal components in material axes, inverted.
    double c[3][3] = {{1 / prm[0], -prm[3] / prm[1], -prm[4] / prm[2]},
                      {-prm[3] / prm[1], 1 / prm[1], -prm[5] / prm[2]},
                      {-prm[4] / prm[2], -prm[5] / prm[2], 1 / prm[2]}};
    double inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Shear moduli are checked before the elimination so that a bad G is reported as a Compliance
    // fault.
    for (int i = 6; i < 9; ++i)
        if (!(prm[i] > 0.0)) throw Fault{Fault::Compliance, 0, 0, 0, 0};
    // Elimination without pivoting: the compliance is positive definite when
    // every pivot keeps a part of its diagonal that round-off cannot explain.
    for (int p = 0; p < 3; ++p) {
        const double piv = c[p][p];
        if (!(piv > 1.0e-12 / prm[p])) throw Fault{Fault::Compliance, 0, 0, 0, 0};
        for (int j = 0; j < 3; ++j) {
            c[p][j] /= piv;
            inv[p][j] /= piv;
        }
        for (int i = 0; i < 3; ++i) {
            if (i == p) continue;
            const double f = c[i][p];
            for (int j = 0; j < 3; ++j) {
                c[i][j] -= f * c[p][j];
                inv[i][j] -= f * inv[p][j];
            }
        }
    }
    Material dm;
    std::array<std::array<double, 6>, 6> dl{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dl[i][j] = inv[i][j];
    // Shear slots follow the strain order xy, yz, zx, so prm[8] (G23) fills slot 4 and prm[7]
    // (G13) fills slot 5.
    dl[3][3] = prm[6];  // G12
    dl[4][4] = prm[8];  // G23
    dl[5][5] = prm[7];  // G13
    const std::array<double, 6> al{prm[9], prm[10], prm[11], 0, 0, 0};
    // Null axes means material and global axes coincide, so no rotation is applied.
    if (axes == nullptr) {
        dm.d = dl;
        dm.alpha = al;
        return dm;
    }
    // Engineering strain transformation T: material strains = T global strains.
    auto l = [axes](int j, int k) { return axes[3 * j + k]; };
    constexpr int n[3] = {1, 2, 0};
    double tr[6][6];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            tr[j][k] = l(j, k) * l(j, k);
            tr[j][k + 3] = l(j, k) * l(j, n[k]);
            tr[j + 3][k] = 2 * l(j, k) * l(n[j], k);
            tr[j + 3][k + 3] = l(j, k) * l(n[j], n[k]) + l(j, n[k]) * l(n[j], k);
        }
    // D_global = T^T D_material T, formed as dt = D T and then T^T dt.
    double dt[6][6];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double v = 0.0;
            for (int m = 0; m < 6; ++m) v += dl[i][m] * tr[m][j];
            dt[i][j] = v;
        }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double v = 0.0;
            for (int m = 0; m < 6; ++m) v += tr[m][i] * dt[m][j];
            dm.d[i][j] = v;
        }
    // Global thermal strains are T^T applied to the material ones, with the shear parts doubled to
    // engineering form.
    for (int k = 0; k < 6; ++k) {
        double v = 0.0;
        for (int j = 0; j < 3; ++j) v += tr[j][k] * al[j];
        dm.alpha[k] = k >= 3 ? 2 * v : v;
    }
    return dm;
}

// Builds K from the integrals of products of shape derivatives instead of B^T D B at each point,
// then contracts them with D once per node pair.
void integrate(const Geometry& g, const Material& m, const IntegrationInput& in, Integrals& out) {
    const auto& d = m.d;
    const int nd = g.ndis;
    const int ndofe = 3 * nd;

    // Isotropy test: no coupling of normal and shear components and equal
    // diagonal and off-diagonal terms.
    double coupling = 0.0;
    // The sum covers every entry above the diagonal in the shear columns, both normal-shear and
    // shear-shear. The tolerances are absolute, so they depend on the units of D.
    for (int j = 3; j < 6; ++j)
        for (int i = 0; i < j; ++i) coupling += std::fabs(d[i][j]);
    const double spread = std::fabs(d[1][1] - d[0][0]) + std::fabs(d[4][4] - d[3][3]) + std::fabs(d[2][2] - d[1][1]) +
                          std::fabs(d[5][5] - d[4][4]) + std::fabs(d[0][1] - d[1][2]) + std::fabs(d[1][2] - d[2][0]);
    const bool isotropic = coupling <= 1.0e-6 && spread <= 1.0e-6;

    // Q holds the nine derivative-product integrals of every node pair,
    // Q(3G + a, 3H + b) = integral of dh_G/dx_a dh_H/dx_b, upper triangle.
    std::array<double, kMaxDof * kMaxDof>& q = out.k;
    // out.k serves as scratch for Q until the finished stiffness overwrites it.
    q.fill(0.0);
    out.vol = 0.0;
    out.gwt.fill(0.0);
    out.fth.fill(0.0);
    out.emass.fill(0.0);

    Shape sh;
    Derivs gd{};
    std::array<double, kMaxDof> v{};
    for (int i = 0; i < in.ngrs; ++i)
        for (int j = 0; j < in.ngrs; ++j)
            for (int k = 0; k < in.ngt; ++k) {
                const double wt = gauss_w(in.ngrs, i) * gauss_w(in.ngrs, j) * gauss_w(in.ngt, k);
                shape(g, gauss_x(in.ngrs, i), gauss_x(in.ngrs, j), gauss_x(in.ngt, k), sh);
                global_derivatives(g, sh, gd);
                // detj is above the limit, so w is positive and sqrt(w) is defined. The outer
                // product of v with itself then adds w * dh/dx_a * dh/dx_b.
                const double w = sh.detj * wt;
                out.vol += w;
                const double sw = std::sqrt(w);
                for (int n = 0; n < nd; ++n)
                    for (int a = 0; a < 3; ++a) v[3 * n + a] = sw * gd[a][n];
                for (int c = 0; c < ndofe; ++c) {
                    const double vc = v[c];
                    // Column c starts at c * kMaxDof; only rows r <= c are filled.
                    double* col = q.data() + c * kMaxDof;
                    for (int r = 0; r <= c; ++r) col[r] += v[r] * vc;
                }
                if (in.gravity)
                    for (int n = 0; n < nd; ++n) out.gwt[n] += sh.h[n] * in.wdens * w;
                // The temperature change at the point is interpolated from dtn, giving fth =
                // integral of B^T siga dT dV.
                if (in.thermal) {
                    double tp = 0.0;
                    for (int n = 0; n < nd; ++n) tp += sh.h[n] * in.dtn[n];
                    // B^T siga: column 3n+alpha of B picks derivative rows as in bmatrix.
                    const auto& s = in.siga;
                    for (int n = 0; n < nd; ++n) {
                        const double hx = gd[0][n], hy = gd[1][n], hz = gd[2][n];
                        out.fth[3 * n] += (hx * s[0] + hy * s[3] + hz * s[5]) * tp * w;
                        out.fth[3 * n + 1] += (hy * s[1] + hx * s[3] + hz * s[4]) * tp * w;
                        out.fth[3 * n + 2] += (hz * s[2] + hy * s[4] + hx * s[5]) * tp * w;
                    }
                }
            }

    // Strain component fed by derivative a of displacement alpha.
    static constexpr int e[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};  // e[a][alpha]
    // Reads the upper triangle for either order of the indices.
    auto qv = [&q](int r, int c) { return r <= c ? q[r + c * kMaxDof] : q[c + r * kMaxDof]; };
    std::array<double, kMaxDof * kMaxDof> kk{};
    // K(3G+al, 3H+be) = sum over a, b of D[e[a][al]][e[b][be]] * Q(3G+a, 3H+b). Each block is
    // formed once for gn <= hn and mirrored, which gives both triangles.
    for (int gn = 0; gn < nd; ++gn)
        for (int hn = gn; hn < nd; ++hn) {
            double qq[3][3];
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) qq[a][b] = qv(3 * gn + a, 3 * hn + b);
            for (int al = 0; al < 3; ++al)
                for (int be = 0; be < 3; ++be) {
                    double s = 0.0;
                    // With no coupling and equal terms, the sum reduces to this form. For al = be
                    // = 0 it is d11 Q00 + d44 (Q11 + Q22), since e[1][0] = 3 and e[2][0] = 5.
                    if (isotropic) {
                        const double d11 = d[0][0], d12 = d[0][1], d44 = d[3][3];
                        if (al == be)
                            s = d11 * qq[al][al] + d44 * (qq[0][0] + qq[1][1] + qq[2][2] - qq[al][al]);
                        else
                            s = d12 * qq[al][be] + d44 * qq[be][al];
                    } else {
                        for (int a = 0; a < 3; ++a)
                            for (int b = 0; b < 3; ++b) s += d[e[a][al]][e[b][be]] * qq[a][b];
                    }
                    const int r = 3 * gn + al, c = 3 * hn + be;
                    kk[r + c * kMaxDof] = s;
                    kk[c + r * kMaxDof] = s;
                }
        }
    out.k = kk;

    // Total mass mdens * vol is shared equally among the nodes, and the share is set on each of
    // the node's three dofs. Example: vol 2, mdens 3, 20 nodes gives 0.3.
    if (in.mass) std::fill(out.emass.begin(), out.emass.begin() + ndofe, in.mdens * out.vol / nd);
}

void pressure(const Geometry& g, int f, int ltype, const double* pload, double* pv) {
    // On odd faces the fixed coordinate is +1, and jac[u] x jac[vv] points outward. sigma = -1
    // there (and +1 on even faces) turns a positive pressure into a force into the element.
    const int fixed = (f - 1) / 2;  // 0 r, 1 s, 2 t
    const double sigma = (f % 2 == 1) ? -1.0 : 1.0;
    const auto& corners = face_corners(f);
    const auto& mids = face_midsides(f);

    // Element node of each face node, with its nodal pressure.
    std::array<int, 8> node{};
    std::array<double, 8> pn{};
    int nf = 0;
    double dir[3] = {0, 0, 0}, dlen = 0.0;
    // dir runs from the free-surface point S (pload[1..3]) to N (pload[4..6]); the depth of a node
    // is its offset from S projected on the unit dir.
    if (ltype == 2) {
        for (int b = 0; b < 3; ++b) dir[b] = pload[4 + b] - pload[1 + b];
        dlen = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (!(dlen > 1.0e-6)) throw Fault{Fault::Hydrostatic, 0, 0, 0, f};
    }
    auto hydro = [&](int k) {
        double h = 0.0;
        for (int b = 0; b < 3; ++b) h += (g.x[k][b] - pload[1 + b]) * dir[b];
        h /= dlen;
        // Nodes above the free surface, at negative depth, carry no pressure.
        return h < 0.0 ? 0.0 : sigma * pload[0] * h;
    };
    std::array<double, 4> pc{};
    for (int m = 0; m < 4; ++m) {
        pc[m] = pload[m];
        node[nf] = corners[m] - 1;
        pn[nf] = ltype == 2 ? hydro(node[nf]) : sigma * pc[m];
        ++nf;
    }
    for (int m = 0; m < 4; ++m) {
        const int p = mids[m];
        // Only midsides present in the element join the face; the centre bubble is zero on faces
        // and is left out.
        for (int q = 0; q < g.npos; ++q) {
            if (g.pos[q] != p) continue;
            node[nf] = 8 + q;
            // A midside's pressure is the mean of its two face corners; for face 1, midside 12
            // takes (pc[0] + pc[1]) / 2.
            pn[nf] = ltype == 2 ? hydro(node[nf]) : sigma * (pc[m] + pc[(m + 1) % 4]) / 2;
            ++nf;
        }
    }

    // 3 x 3 Gauss rule over the in-face coordinates u = n(fixed), v = n(u).
    constexpr int n[3] = {1, 2, 0};
    const int u = n[fixed], vv = n[u];
    const Point c = point(22 + 2 * fixed);
    Shape sh;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double x[3] = {c.r, c.s, c.t};
            // x[fixed], x[u] and x[vv] together set all three coordinates of the Gauss point on
            // the face.
            x[fixed] = f % 2 == 1 ? 1.0 : -1.0;
            x[u] = gauss_x(3, i);
            x[vv] = gauss_x(3, j);
            shape(g, x[0], x[1], x[2], sh);
            const auto& a = sh.jac[u];
            const auto& b = sh.jac[vv];
            double nv[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double nl = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
            const double hs = half_size(g);
            // The normal length is an area per unit du dv, so it is compared with the square of
            // the element scale.
            if (!(nl > 1.0e-8 * hs * hs)) throw Fault{Fault::FaceNormal, 0, 0, 0, f};
            const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
            const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
            const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
            // By Lagrange's identity da is |a x b|, so da / nl rescales nv to the area element
            // times the face normal.
            const double da = std::sqrt(std::max(0.0, aa * bb - ab * ab));
            double p = 0.0;
            // Pressure at the Gauss point is interpolated from the face nodes with the element's
            // own shape functions.
            for (int k = 0; k < nf; ++k) p += sh.h[node[k]] * pn[k];
            const double w = gauss_w(3, i) * gauss_w(3, j) * da * p / nl;
            for (int k = 0; k < nf; ++k) {
                const double hw = sh.h[node[k]] * w;
                for (int b2 = 0; b2 < 3; ++b2) pv[3 * node[k] + b2] += hw * nv[b2];
            }
        }
}

}  // namespace elsa::varsolid

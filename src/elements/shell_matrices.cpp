// Thin plate/shell element matrices: element axes, sub-triangle frames, the
// membrane and composite cubic bending triangles, their assembly over the
// sub-triangles of a quadrilateral, condensation of the centre node, thermal
// loads, lumped masses, pressure distribution and the stress matrix.
#include "elements/shell_matrices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "linalg/dense.h"

namespace elsa::shellmat {

namespace {

using linalg::cross;
using linalg::dot;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 unit(const Vec3& a) {
    const double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

constexpr std::size_t z(int i) { return static_cast<std::size_t>(i); }

// ---------------------------------------------------------------- composite cubic field
//
// Each sub-triangle carries a complete cubic in (xi, eta) = (x - xg, y - yg) / L
// with the ten monomials 1, xi, eta, xi^2, xi eta, eta^2, xi^3, xi^2 eta, xi eta^2,
// eta^3. The thirty coefficients follow from thirty conditions: value and
// slopes at the two outer vertices of every sub-triangle (18), equal value and
// slopes of the three cubics at the centroid (6), equal normal slope at the
// mid-point of each inner side (3, which with the end conditions makes the
// field C1 across it), and a normal slope on each outer side equal at its
// mid-point to the mean of its end values (3, so it is linear along the side).

using Row10 = std::array<double, 10>;
Row10 mono(double x, double y) { return {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y}; }
Row10 d_x(double x, double y) { return {0, 1, 0, 2 * x, y, 0, 3 * x * x, 2 * x * y, y * y, 0}; }
Row10 d_y(double x, double y) { return {0, 0, 1, 0, x, 2 * y, 0, x * x, 2 * x * y, 3 * y * y}; }
Row10 d_xx(double x, double y) { return {0, 0, 0, 2, 0, 0, 6 * x, 2 * y, 0, 0}; }
Row10 d_yy(double x, double y) { return {0, 0, 0, 0, 0, 2, 0, 0, 2 * x, 6 * y}; }
Row10 d_xy(double x, double y) { return {0, 0, 0, 0, 1, 0, 0, 2 * x, 2 * y, 0}; }

// Solves A X = B (n x n, n x m, column by column) by elimination with row
// pivoting; X overwrites B.
void solve(double* a, double* b, int n, int m) {
    const auto A = [&](int i, int j) -> double& { return a[z(i + n * j)]; };
    const auto B = [&](int i, int j) -> double& { return b[z(i + n * j)]; };
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(A(r, col)) > std::fabs(A(piv, col))) piv = r;
        if (piv != col) {
            for (int j = 0; j < n; ++j) std::swap(A(col, j), A(piv, j));
            for (int j = 0; j < m; ++j) std::swap(B(col, j), B(piv, j));
        }
        const double p = A(col, col);
        for (int r = col + 1; r < n; ++r) {
            const double f = A(r, col) / p;
            if (f == 0.0) continue;
            for (int j = col; j < n; ++j) A(r, j) -= f * A(col, j);
            for (int j = 0; j < m; ++j) B(r, j) -= f * B(col, j);
        }
    }
    for (int col = n - 1; col >= 0; --col)
        for (int j = 0; j < m; ++j) {
            double s = B(col, j);
            for (int k = col + 1; k < n; ++k) s -= A(col, k) * B(k, j);
            B(col, j) = s / A(col, col);
        }
}

}  // namespace

BendingField bending_field(const std::array<double, 3>& b, const std::array<double, 3>& c, double two_area) {
    // Vertex positions with vertex 3 at the origin of the frame.
    const double vx0[3] = {c[1], -c[0], 0.0};
    const double vy0[3] = {-b[1], b[0], 0.0};
    const double xg = (vx0[0] + vx0[1]) / 3.0, yg = (vy0[0] + vy0[1]) / 3.0;
    const double len = std::sqrt(two_area);
    double vx[3], vy[3];
    for (int v = 0; v < 3; ++v) {
        vx[v] = (vx0[v] - xg) / len;
        vy[v] = (vy0[v] - yg) / len;
    }

    constexpr int n = 30, m = 9;
    std::array<double, n * n> a{};
    std::array<double, n * m> rhs{};
    int row = 0;
    const auto put = [&](int s, const Row10& r, double f) {
        for (int k = 0; k < 10; ++k) a[z(row + n * (10 * s + k))] += f * r[z(k)];
    };
    // Vertex values and slopes: w; dw/dy = thx; dw/dx = -thy (in L-scaled units).
    for (int s = 0; s < 3; ++s)
        for (int e = 1; e <= 2; ++e) {
            const int v = (s + e) % 3;
            put(s, mono(vx[v], vy[v]), 1.0);
            rhs[z(row + n * (3 * v))] = 1.0;
            ++row;
            put(s, d_y(vx[v], vy[v]), 1.0);
            rhs[z(row + n * (3 * v + 1))] = len;
            ++row;
            put(s, d_x(vx[v], vy[v]), 1.0);
            rhs[z(row + n * (3 * v + 2))] = -len;
            ++row;
        }
    // One value and slope at the centroid for the three cubics.
    for (int s = 1; s < 3; ++s) {
        put(s, mono(0, 0), 1.0), put(0, mono(0, 0), -1.0), ++row;
        put(s, d_x(0, 0), 1.0), put(0, d_x(0, 0), -1.0), ++row;
        put(s, d_y(0, 0), 1.0), put(0, d_y(0, 0), -1.0), ++row;
    }
    // Inner side from the centroid to vertex v, between the sub-triangles
    // v + 1 and v + 2 (those that contain v): equal normal slope at mid-side.
    for (int v = 0; v < 3; ++v) {
        const double mx = vx[v] / 2, my = vy[v] / 2;
        const double nx = -vy[v], ny = vx[v];
        const int s1 = (v + 1) % 3, s2 = (v + 2) % 3;
        put(s1, d_x(mx, my), nx), put(s1, d_y(mx, my), ny);
        put(s2, d_x(mx, my), -nx), put(s2, d_y(mx, my), -ny);
        ++row;
    }
    // Outer side of sub-triangle s: normal slope linear along it.
    for (int s = 0; s < 3; ++s) {
        const int j = (s + 1) % 3, k = (s + 2) % 3;
        const double mx = (vx[j] + vx[k]) / 2, my = (vy[j] + vy[k]) / 2;
        const double nx = vy[k] - vy[j], ny = -(vx[k] - vx[j]);
        put(s, d_x(mx, my), nx), put(s, d_y(mx, my), ny);
        put(s, d_x(vx[j], vy[j]), -0.5 * nx), put(s, d_y(vx[j], vy[j]), -0.5 * ny);
        put(s, d_x(vx[k], vy[k]), -0.5 * nx), put(s, d_y(vx[k], vy[k]), -0.5 * ny);
        ++row;
    }
    solve(a.data(), rhs.data(), n, m);

    BendingField f{};
    const double scale = 1.0 / two_area;  // 1 / L^2
    for (int s = 0; s < 3; ++s) {
        const int j = (s + 1) % 3, k = (s + 2) % 3;
        const double px[3] = {vx[j], vx[k], 0.0}, py[3] = {vy[j], vy[k], 0.0};
        for (int p = 0; p < 3; ++p) {
            const Row10 rxx = d_xx(px[p], py[p]), ryy = d_yy(px[p], py[p]), rxy = d_xy(px[p], py[p]);
            for (int q = 0; q < m; ++q) {
                double sxx = 0, syy = 0, sxy = 0;
                for (int t = 0; t < 10; ++t) {
                    const double coef = rhs[z(10 * s + t + n * q)];
                    sxx += rxx[z(t)] * coef;
                    syy += ryy[z(t)] * coef;
                    sxy += rxy[z(t)] * coef;
                }
                f.kappa[s][p][0][q] = sxx * scale;
                f.kappa[s][p][1][q] = syy * scale;
                f.kappa[s][p][2][q] = 2.0 * sxy * scale;
            }
        }
    }
    return f;
}

void vertex_curvature(const std::array<double, 3>& b, const std::array<double, 3>& c, double two_area, int a,
                      double kappa[3][9]) {
    const double area = two_area / 2.0;
    const double a2 = two_area * two_area;
    double mu[3], pp[3], rr[3], t[3][3], s[3][3];
    for (int v = 0; v < 3; ++v) {
        const int w = (v + 1) % 3;
        const double l2 = b[z(v)] * b[z(v)] + c[z(v)] * c[z(v)];
        mu[v] = -(b[z(v)] * b[z(w)] + c[z(v)] * c[z(w)]) / l2;
        pp[v] = 4.0 * area * c[z(v)] / l2;
        rr[v] = -4.0 * area * b[z(v)] / l2;
        t[v][0] = b[z(v)] * b[z(v)] / a2;
        t[v][1] = c[z(v)] * c[z(v)] / a2;
        t[v][2] = 2.0 * b[z(v)] * c[z(v)] / a2;
        s[v][0] = 2.0 * b[z(v)] * b[z(w)] / a2;
        s[v][1] = 2.0 * c[z(v)] * c[z(w)] / a2;
        s[v][2] = 2.0 * (b[z(v)] * c[z(w)] + b[z(w)] * c[z(v)]) / a2;
    }
    const int j = (a + 1) % 3, m = (j + 1) % 3;
    const double bj = b[z(j)], bm = b[z(m)], cj = c[z(j)], cm = c[z(m)];
    const double wj = 1.0 - mu[j], wm = 1.0 - mu[m];
    const double A1 = -(wj + 2) * bj - (mu[m] + 2) * bm + pp[m] - pp[j];
    const double A2 = pp[m] + pp[j] + wj * bj - mu[m] * bm;
    const double A3 = -(wj + 2) * cj - (mu[m] + 2) * cm + rr[m] - rr[j];
    const double A4 = rr[j] + rr[m] + wj * cj - mu[m] * cm;
    const double A5 = bj - wm * bm - pp[m];
    const double A6 = cj - wm * cm - rr[m];
    const double A7 = mu[j] * bj - bm - pp[j];
    const double A8 = mu[j] * cj - cm - rr[j];
    const double A9 = 4 * bm - A5, A10 = 4 * cm - A6;
    const double A11 = -4 * bj - A7, A12 = -4 * cj - A8;
    for (int k = 0; k < 3; ++k) {
        const double ta = t[a][k], tj = t[j][k], tm = t[m][k];
        const double sa = s[a][k], sj = s[j][k], sm = s[m][k];
        const double d1 = tj - tm, d2 = tj - sj, d3 = tm - sj, d4 = d1 + sj, d5 = sj - d1;
        double* r = kappa[k];
        r[3 * a] = -6 * ta + 3 * ((wj + mu[m]) * sj + (mu[m] - wj) * d1);
        r[3 * j] = 6 * tj + 3 * wm * d4;
        r[3 * m] = 6 * tm + 3 * mu[j] * d5;
        r[3 * a + 1] = (A2 * sj + A1 * d1 + 4 * (bj * sm - bm * sa)) / 2;
        r[3 * j + 1] = (A9 * tj + A5 * d3) / 2;
        r[3 * m + 1] = (A7 * d2 + A11 * tm) / 2;
        r[3 * a + 2] = (A4 * sj + A3 * d1 + 4 * (cj * sm - cm * sa)) / 2;
        r[3 * j + 2] = (A10 * tj + A6 * d3) / 2;
        r[3 * m + 2] = (A8 * d2 + A12 * tm) / 2;
    }
}

Axes element_axes(const Vec3* p, int ncorn) {
    Vec3 v1{}, v2{};
    for (int k = 0; k < 3; ++k) {
        if (ncorn == 4) {
            v1[z(k)] = p[1][z(k)] + p[2][z(k)] - p[3][z(k)] - p[0][z(k)];
            v2[z(k)] = p[3][z(k)] + p[2][z(k)] - p[0][z(k)] - p[1][z(k)];
        } else {
            v1[z(k)] = p[1][z(k)] + p[2][z(k)] - 2.0 * p[0][z(k)];
            v2[z(k)] = p[2][z(k)] - p[1][z(k)];
        }
    }
    const double f = dot(v2, v1) / dot(v1, v1);
    for (int k = 0; k < 3; ++k) v2[z(k)] -= f * v1[z(k)];
    Axes ax;
    ax.ex = unit(v1);
    ax.ey = unit(v2);
    ax.ez = cross(ax.ex, ax.ey);
    return ax;
}

TriFrame triangle_frame(const Vec3& pa, const Vec3& pb, const Vec3& pc, const Vec3& ey) {
    TriFrame f;
    const Vec3 da = sub(pa, pc), db = sub(pb, pc);
    f.n = unit(cross(da, db));
    f.xt = unit(cross(ey, f.n));
    f.yt = cross(f.n, f.xt);
    f.c[0] = -dot(f.xt, db);
    f.c[1] = dot(f.xt, da);
    f.c[2] = -f.c[0] - f.c[1];
    f.b[0] = dot(f.yt, db);
    f.b[1] = -dot(f.yt, da);
    f.b[2] = -f.b[0] - f.b[1];
    f.two_area = f.b[1] * f.c[2] - f.b[2] * f.c[1];
    return f;
}

void membrane_stiffness(const std::array<double, 3>& b, const std::array<double, 3>& c, double two_area, double h,
                        const Mat3& d, double* km) {
    // B: strains (x, y, shear) per unit (u, v) of each vertex.
    double bm[3][6] = {};
    for (int i = 0; i < 3; ++i) {
        bm[0][2 * i] = b[z(i)] / two_area;
        bm[2][2 * i] = c[z(i)] / two_area;
        bm[1][2 * i + 1] = c[z(i)] / two_area;
        bm[2][2 * i + 1] = b[z(i)] / two_area;
    }
    const double f = h * two_area / 2.0;
    for (int p = 0; p < 6; ++p)
        for (int q = 0; q < 6; ++q) {
            double s = 0.0;
            for (int r = 0; r < 3; ++r)
                for (int t = 0; t < 3; ++t) s += bm[r][p] * d[z(r)][z(t)] * bm[t][q];
            km[p + 6 * q] = f * s;
        }
}

void bending_stiffness(const BendingField& fld, double two_area, double h, const Mat3& d, double* kb) {
    // Curvatures are linear over each sub-triangle (area A/3): the integral of a
    // product of two linear functions is (A/3)/12 sum (1 + delta_ij) f_i g_j.
    const double f = h * h * h * two_area / 864.0;
    std::fill(kb, kb + 81, 0.0);
    for (int s = 0; s < 3; ++s) {
        // D kappa at each point.
        double dk[3][3][9];
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 9; ++q) {
                    double v = 0.0;
                    for (int t = 0; t < 3; ++t) v += d[z(r)][z(t)] * fld.kappa[s][p][t][q];
                    dk[p][r][q] = v;
                }
        for (int p = 0; p < 3; ++p)
            for (int pq = 0; pq < 3; ++pq) {
                const double w = p == pq ? 2.0 : 1.0;
                for (int i = 0; i < 9; ++i)
                    for (int j = 0; j < 9; ++j) {
                        double v = 0.0;
                        for (int r = 0; r < 3; ++r) v += fld.kappa[s][p][r][i] * dk[pq][r][j];
                        kb[i + 9 * j] += f * w * v;
                    }
            }
    }
}

// ---------------------------------------------------------------- element

void Element::add_local(const Sub& s, const double* l15) {
    // T (15 x 18): local (u, v, w, thx, thy) of each vertex from its six node freedoms.
    double t[15][18] = {};
    for (int v = 0; v < 3; ++v) {
        const Mat3& r = s.rows[z(v)];
        for (int k = 0; k < 3; ++k) {
            t[5 * v + 0][6 * v + k] = r[0][z(k)];
            t[5 * v + 1][6 * v + k] = r[1][z(k)];
            t[5 * v + 2][6 * v + k] = r[2][z(k)];
            t[5 * v + 3][6 * v + 3 + k] = r[0][z(k)];
            t[5 * v + 4][6 * v + 3 + k] = r[1][z(k)];
        }
    }
    double lt[15][18];
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 18; ++j) {
            double v = 0.0;
            for (int q = 0; q < 15; ++q) v += l15[i + 15 * q] * t[q][j];
            lt[i][j] = v;
        }
    for (int i = 0; i < 18; ++i) {
        const int gi = 6 * s.node[z(i / 6)] + i % 6;
        for (int j = 0; j < 18; ++j) {
            double v = 0.0;
            for (int q = 0; q < 15; ++q) v += t[q][i] * lt[q][j];
            at(gi, 6 * s.node[z(j / 6)] + j % 6) += v;
        }
    }
}

void Element::spread(const Sub& s, const double* f15, double* r) const {
    for (int v = 0; v < 3; ++v) {
        const Mat3& m = s.rows[z(v)];
        const double* f = f15 + 5 * v;
        double* out = r + 6 * s.node[z(v)];
        for (int k = 0; k < 3; ++k) {
            out[k] += m[0][z(k)] * f[0] + m[1][z(k)] * f[1] + m[2][z(k)] * f[2];
            out[3 + k] += m[0][z(k)] * f[3] + m[1][z(k)] * f[4];
        }
    }
}

bool Element::form(const Input& in) {
    in_ = in;
    ncorn_ = std::min(in.nnel, 4);
    nsub_ = ncorn_ == 4 ? 4 : 1;
    bad_ = 0;
    if (ncorn_ == 4 && in.nnel == 4)
        for (int k = 0; k < 3; ++k)
            in_.p[4][z(k)] = 0.25 * (in.p[0][z(k)] + in.p[1][z(k)] + in.p[2][z(k)] + in.p[3][z(k)]);
    axes_ = element_axes(in_.p.data(), ncorn_);

    for (int t = 0; t < nsub_; ++t) {
        Sub& s = sub_[z(t)];
        s.node = ncorn_ == 4 ? std::array<int, 3>{t, (t + 1) % 4, 4} : std::array<int, 3>{0, 1, 2};
        s.f = triangle_frame(in_.p[z(s.node[0])], in_.p[z(s.node[1])], in_.p[z(s.node[2])], axes_.ey);
        // The comparison is written so that a NaN (no defined frame) fails it too.
        if (!(s.f.two_area >= kMinTwoArea)) {
            bad_ = t + 1;
            return false;
        }
        for (int v = 0; v < 3; ++v) {
            const Vec3* axis[3] = {&s.f.xt, &s.f.yt, &s.f.n};
            Mat3& r = s.rows[z(v)];
            for (int row = 0; row < 3; ++row) {
                if (s.node[z(v)] < 4) {
                    r[z(row)] = *axis[row];  // corner freedoms in global axes
                } else {
                    r[z(row)] = {dot(*axis[row], axes_.ex), dot(*axis[row], axes_.ey), dot(*axis[row], axes_.ez)};
                }
            }
        }
        s.bend = bending_field(s.f.b, s.f.c, s.f.two_area);
    }

    k_.fill(0.0);
    for (int t = 0; t < nsub_; ++t) {
        const Sub& s = sub_[z(t)];
        double km[36], kb[81], l15[225] = {};
        membrane_stiffness(s.f.b, s.f.c, s.f.two_area, in_.h, in_.d, km);
        bending_stiffness(s.bend, s.f.two_area, in_.h, in_.d, kb);
        const auto mpos = [](int i) { return 5 * (i / 2) + i % 2; };
        const auto bpos = [](int i) { return 5 * (i / 3) + 2 + i % 3; };
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) l15[mpos(i) + 15 * mpos(j)] = km[i + 6 * j];
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) l15[bpos(i) + 15 * bpos(j)] = kb[i + 9 * j];
        add_local(s, l15);
    }

    eliminated_.fill(false);
    if (ncorn_ < 4) return true;
    // The rotation of the centre node about the element normal has stiffness
    // only through the fold of a warped element; without it the freedom is removed.
    if (at(29, 29) <= 1.0e-8 * (at(27, 27) + at(28, 28)))
        for (int j = 0; j < kMaxDof; ++j) at(29, j) = at(j, 29) = 0.0;
    for (int i = 29; i >= 24; --i) {
        const double pivot = at(i, i);
        if (!(pivot > 0.0)) continue;
        eliminated_[z(i - 24)] = true;
        for (int j = 0; j < i; ++j) {
            if (at(j, i) == 0.0) continue;
            const double f = at(j, i) / pivot;
            at(j, i) = f;  // multiplier kept for the loads and the stress matrix
            for (int l = j; l < i; ++l) {
                at(j, l) -= f * at(i, l);
                at(l, j) = at(j, l);
            }
        }
    }
    return true;
}

void Element::thermal_load(double dt, double g, double* r) const {
    double full[kMaxDof] = {};
    const Mat3& d = in_.d;
    Vec3 da{};
    for (int i = 0; i < 3; ++i) da[z(i)] = dot(d[z(i)], in_.alpha);
    const double h = in_.h;
    for (int t = 0; t < nsub_; ++t) {
        const Sub& s = sub_[z(t)];
        double f15[15] = {};
        // Membrane: F = h A B' D alpha dt.
        const double s0[3] = {da[0] * dt, da[1] * dt, da[2] * dt};
        for (int v = 0; v < 3; ++v) {
            f15[5 * v + 0] = (s.f.b[z(v)] * s0[0] + s.f.c[z(v)] * s0[2]) * h / 2.0;
            f15[5 * v + 1] = (s.f.c[z(v)] * s0[1] + s.f.b[z(v)] * s0[2]) * h / 2.0;
        }
        // Bending: F = -integral of kappa' M0 with M0 = (h^3/12) D alpha g uniform.
        const double m0[3] = {h * h * h / 12.0 * da[0] * g, h * h * h / 12.0 * da[1] * g, h * h * h / 12.0 * da[2] * g};
        const double wgt = s.f.two_area / 18.0;  // (A/3) / 3 per point
        for (int q = 0; q < 9; ++q) {
            double v = 0.0;
            for (int sb = 0; sb < 3; ++sb)
                for (int p = 0; p < 3; ++p)
                    for (int k = 0; k < 3; ++k) v += s.bend.kappa[sb][p][k][q] * m0[k];
            f15[5 * (q / 3) + 2 + q % 3] = -wgt * v;
        }
        spread(s, f15, full);
    }
    for (int i = kMaxDof - 1; i >= 24 && ncorn_ == 4; --i) {
        if (!eliminated_[z(i - 24)]) continue;
        const double ri = full[i];
        for (int j = 0; j < i; ++j) full[j] -= at(j, i) * ri;
    }
    std::copy(full, full + ndofe(), r);
}

void Element::masses(double rho, double* emass, double* pv, double* strmat) const {
    const int nd = ndofe();
    std::fill(emass, emass + nd, 0.0);
    std::fill(pv, pv + nd, 0.0);
    double ss[kNstr * kMaxDof] = {};  // 6 x 30, leading dimension 6
    const double weight = ncorn_ == 4 ? 0.25 : 1.0;
    const double h = in_.h;
    const Mat3& d = in_.d;
    for (int t = 0; t < nsub_; ++t) {
        const Sub& s = sub_[z(t)];
        const double area = s.f.two_area / 2.0;
        const double m = rho * area * 3.0 * h / 9.0;
        const double sp = area / 3.0;
        // Shares of a and b, and of c: in a quadrilateral c (the centre) hands
        // its third to a and b; in a triangle c is corner 3.
        const int na = s.node[0], nb = s.node[1], nc = s.node[2];
        const auto add = [&](int node, double mass, double press) {
            for (int k = 0; k < 3; ++k) {
                emass[6 * node + k] += mass;
                pv[6 * node + k] += press * s.f.n[z(k)];
            }
        };
        add(na, m, sp);
        add(nb, m, sp);
        if (ncorn_ == 4) {
            add(na, m / 2, sp / 2);
            add(nb, m / 2, sp / 2);
        } else {
            add(nc, m, sp);
        }

        // Stresses in the frame of the sub-triangle: membrane D B, moments at vertex c.
        double s15[3][15] = {};
        for (int r = 0; r < 3; ++r)
            for (int v = 0; v < 3; ++v) {
                const double bv = s.f.b[z(v)] / s.f.two_area, cv = s.f.c[z(v)] / s.f.two_area;
                s15[r][5 * v + 0] = d[z(r)][0] * bv + d[z(r)][2] * cv;
                s15[r][5 * v + 1] = d[z(r)][1] * cv + d[z(r)][2] * bv;
            }
        double kc[3][9];
        vertex_curvature(s.f.b, s.f.c, s.f.two_area, 2, kc);
        double m15[3][15] = {};
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 9; ++q) {
                double v = 0.0;
                for (int k = 0; k < 3; ++k) v += d[z(r)][z(k)] * kc[k][q];
                m15[r][5 * (q / 3) + 2 + q % 3] = -h * h * h / 12.0 * v;
            }
        for (int r = 0; r < 3; ++r) {
            double row[kMaxDof] = {};
            spread(s, s15[r], row);
            for (int q = 0; q < kMaxDof; ++q) ss[r + kNstr * q] += weight * row[q];
            double mrow[kMaxDof] = {};
            spread(s, m15[r], mrow);
            for (int q = 0; q < kMaxDof; ++q) ss[3 + r + kNstr * q] += weight * mrow[q];
        }
    }
    if (ncorn_ == 4)
        for (int i = kMaxDof - 1; i >= 24; --i) {
            if (!eliminated_[z(i - 24)]) continue;
            for (int r = 0; r < kNstr; ++r) {
                const double si = ss[r + kNstr * i];
                for (int j = 0; j < i; ++j) ss[r + kNstr * j] -= at(j, i) * si;
            }
        }
    std::copy(ss, ss + kNstr * nd, strmat);
}

void Element::restrained_stresses(const Mat3& d, const Vec3& alpha, double h, double dt, double g, double* s6) {
    for (int i = 0; i < 3; ++i) {
        const double da = dot(d[z(i)], alpha);
        s6[i] = -da * dt;
        s6[3 + i] = -h * h * h / 12.0 * da * g;
    }
}

}  // namespace elsa::shellmat

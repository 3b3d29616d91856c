// Pipe tangent and bend matrices by the flexibility method.
//
// The bend's integrals of complementary energy are evaluated in closed form.
// Every section force along the arc, at the angle phi from node I, is a sum
// of terms phi^a cos(k phi) and phi^a sin(k phi): a unit force or moment at J
// gives terms with a = 0, k <= 1; a uniform load on the arc beyond phi adds
// a = 1. Products of two such sums are again such sums (k <= 2, a <= 2), and
// each term has a closed-form integral. The small TrigPoly type below carries
// these sums, so the flexibility, the free displacements under the uniform
// loads, and the centre station values come out exact to round-off.
#include "elements/pipe_matrices.h"

#include <cmath>
#include <stdexcept>

namespace elsa::piping {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- trigonometric polynomials in phi

constexpr int kPow = 3;   // powers of phi 0..2
constexpr int kFreq = 5;  // frequencies 0..4

struct TrigPoly {
    double c[kPow][kFreq]{};  // coefficient of phi^a cos(k phi)
    double s[kPow][kFreq]{};  // coefficient of phi^a sin(k phi); s[a][0] unused

    static TrigPoly constant(double v) {
        TrigPoly p;
        p.c[0][0] = v;
        return p;
    }
    static TrigPoly phi(double v) {  // v phi
        TrigPoly p;
        p.c[1][0] = v;
        return p;
    }
    static TrigPoly cosine(double v) {  // v cos(phi)
        TrigPoly p;
        p.c[0][1] = v;
        return p;
    }
    static TrigPoly sine(double v) {  // v sin(phi)
        TrigPoly p;
        p.s[0][1] = v;
        return p;
    }

    TrigPoly& operator+=(const TrigPoly& o) {
        for (int a = 0; a < kPow; ++a)
            for (int k = 0; k < kFreq; ++k) {
                c[a][k] += o.c[a][k];
                s[a][k] += o.s[a][k];
            }
        return *this;
    }
    TrigPoly& operator*=(double v) {
        for (int a = 0; a < kPow; ++a)
            for (int k = 0; k < kFreq; ++k) {
                c[a][k] *= v;
                s[a][k] *= v;
            }
        return *this;
    }

    double operator()(double x) const {
        double v = 0.0, xa = 1.0;
        for (int a = 0; a < kPow; ++a, xa *= x)
            for (int k = 0; k < kFreq; ++k) v += xa * (c[a][k] * std::cos(k * x) + s[a][k] * std::sin(k * x));
        return v;
    }
};

TrigPoly operator+(TrigPoly a, const TrigPoly& b) { return a += b; }
TrigPoly operator-(TrigPoly a, TrigPoly b) { return a += (b *= -1.0); }
TrigPoly operator*(double v, TrigPoly a) { return a *= v; }

// Product by the product-to-sum rules.
TrigPoly operator*(const TrigPoly& p, const TrigPoly& q) {
    TrigPoly r;
    auto add_cos = [&](int a, int k, double v) { r.c[a][k < 0 ? -k : k] += v; };
    auto add_sin = [&](int a, int k, double v) {
        if (k > 0) r.s[a][k] += v;
        else if (k < 0) r.s[a][-k] -= v;
    };
    for (int a1 = 0; a1 < kPow; ++a1)
        for (int k1 = 0; k1 < kFreq; ++k1) {
            const double pc = p.c[a1][k1], ps = k1 > 0 ? p.s[a1][k1] : 0.0;
            if (pc == 0.0 && ps == 0.0) continue;
            for (int a2 = 0; a2 < kPow; ++a2)
                for (int k2 = 0; k2 < kFreq; ++k2) {
                    const double qc = q.c[a2][k2], qs = k2 > 0 ? q.s[a2][k2] : 0.0;
                    if (qc == 0.0 && qs == 0.0) continue;
                    const int a = a1 + a2;
                    if (a >= kPow || k1 + k2 >= kFreq) throw std::logic_error("pipe bend: series term out of range");
                    // cos cos, sin sin, sin cos, cos sin
                    add_cos(a, k1 + k2, 0.5 * (pc * qc - ps * qs));
                    add_cos(a, k1 - k2, 0.5 * (pc * qc + ps * qs));
                    add_sin(a, k1 + k2, 0.5 * (ps * qc + pc * qs));
                    add_sin(a, k1 - k2, 0.5 * (ps * qc - pc * qs));
                }
        }
    return r;
}

// Antiderivatives of x^a cos(kx) and x^a sin(kx) by parts.
double anti_cos(int a, int k, double x);
double anti_sin(int a, int k, double x) {
    if (a < 0) return 0.0;
    if (k == 0) return 0.0;
    return -std::pow(x, a) * std::cos(k * x) / k + (a / static_cast<double>(k)) * anti_cos(a - 1, k, x);
}
double anti_cos(int a, int k, double x) {
    if (a < 0) return 0.0;
    if (k == 0) return std::pow(x, a + 1) / (a + 1);
    return std::pow(x, a) * std::sin(k * x) / k - (a / static_cast<double>(k)) * anti_sin(a - 1, k, x);
}

// Integral of p over lo..hi.
double integral(const TrigPoly& p, double lo, double hi) {
    double v = 0.0;
    for (int a = 0; a < kPow; ++a)
        for (int k = 0; k < kFreq; ++k) {
            if (p.c[a][k] != 0.0) v += p.c[a][k] * (anti_cos(a, k, hi) - anti_cos(a, k, lo));
            if (k > 0 && p.s[a][k] != 0.0) v += p.s[a][k] * (anti_sin(a, k, hi) - anti_sin(a, k, lo));
        }
    return v;
}

using Vec = std::array<TrigPoly, 3>;

Vec cross(const Vec& u, const Vec& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// ---------------------------------------------------------------- the arc

// The arc in the axes at node I: the point at angle phi is
// (R sin phi, R (1 - cos phi), 0); its tangent (cos phi, sin phi, 0) and its
// normal toward the centre (-sin phi, cos phi, 0).
struct Arc {
    double r, theta;

    Vec point() const { return {TrigPoly::sine(r), TrigPoly::constant(r) - TrigPoly::cosine(r), TrigPoly{}}; }
    Vec node_j() const {
        return {TrigPoly::constant(r * std::sin(theta)), TrigPoly::constant(r * (1.0 - std::cos(theta))), TrigPoly{}};
    }
    // Force and moment about the section at phi of a unit uniform load along
    // axis k on the arc from phi to J (per unit arc length).
    void uniform_load(int k, Vec& f, Vec& m) const {
        f = Vec{};
        f[static_cast<std::size_t>(k)] = TrigPoly::constant(r * theta) - TrigPoly::phi(r);
        // R times the integral over psi = phi..theta of p(psi) - p(phi).
        const double st = std::sin(theta), ct = std::cos(theta);
        const TrigPoly rest = TrigPoly::constant(theta) - TrigPoly::phi(1.0);  // theta - phi
        Vec arm;
        arm[0] = r * r * (TrigPoly::cosine(1.0) - TrigPoly::constant(ct) - rest * TrigPoly::sine(1.0));
        arm[1] = r * r * (TrigPoly::constant(-st) + TrigPoly::sine(1.0) + rest * TrigPoly::cosine(1.0));
        Vec e{};
        e[static_cast<std::size_t>(k)] = TrigPoly::constant(1.0);
        m = cross(arm, e);
    }
};

// Section forces of a force f and moment m (I axes) acting at the section at
// phi, in the section's axes: axial, in-plane shear, out-of-plane shear,
// torsion, bending about the in-plane normal, bending about z.
std::array<TrigPoly, 6> section_forces(const Vec& f, const Vec& m) {
    const TrigPoly c = TrigPoly::cosine(1.0), s = TrigPoly::sine(1.0);
    return {c * f[0] + s * f[1], c * f[1] - s * f[0], f[2], c * m[0] + s * m[1], c * m[1] - s * m[0], m[2]};
}

// Section forces of a unit force (load 0..2) or moment (3..5) at node J.
std::array<TrigPoly, 6> unit_at_j(const Arc& arc, int load) {
    Vec f{}, m{};
    if (load < 3) {
        f[static_cast<std::size_t>(load)] = TrigPoly::constant(1.0);
        Vec arm = arc.node_j();
        const Vec p = arc.point();
        for (int q = 0; q < 3; ++q) arm[q] = arm[q] - p[q];
        m = cross(arm, f);
    } else {
        m[static_cast<std::size_t>(load - 3)] = TrigPoly::constant(1.0);
    }
    return section_forces(f, m);
}

// Turns a force and a moment from the I axes into the axes at angle phi.
void turn(double phi, const double* in, double* out) {
    const double c = std::cos(phi), s = std::sin(phi);
    for (int b = 0; b < 2; ++b) {
        const double x = in[3 * b], y = in[3 * b + 1], z = in[3 * b + 2];
        out[3 * b] = x * c + y * s;
        out[3 * b + 1] = y * c - x * s;
        out[3 * b + 2] = z;
    }
}

// ---------------------------------------------------------------- shared steps

double& at(std::array<double, 36>& a, int r, int c) { return a[static_cast<std::size_t>(r + 6 * c)]; }

// Gauss-Jordan inversion in place, pivots in order, no exchanges. Returns the
// 1-based row whose pivot is not above 1.0E-20 in magnitude, or 0.
int invert(std::array<double, 36>& a) {
    for (int k = 0; k < 6; ++k) {
        const double p = at(a, k, k);
        if (std::fabs(p) <= 1.0e-20) return k + 1;
        at(a, k, k) = 1.0;
        for (int j = 0; j < 6; ++j) at(a, k, j) /= p;
        for (int i = 0; i < 6; ++i) {
            if (i == k) continue;
            const double f = at(a, i, k);
            if (f == 0.0) continue;
            at(a, i, k) = 0.0;
            for (int j = 0; j < 6; ++j) at(a, i, j) -= f * at(a, k, j);
        }
    }
    return 0;
}

// H = -identity plus the moment arms of node J at (dx, dy, 0) from node I.
void equilibrium(std::array<double, 36>& h, double dx, double dy) {
    h.fill(0.0);
    for (int k = 0; k < 6; ++k) at(h, k, k) = -1.0;
    at(h, 3, 2) = -dy;
    at(h, 4, 2) = dx;
    at(h, 5, 0) = dy;
    at(h, 5, 1) = -dx;
}

double& s_at(Matrices& m, int r, int c) { return m.s[static_cast<std::size_t>(r + kDof * c)]; }
double& fef_at(Matrices& m, int r, int k) { return m.fef[static_cast<std::size_t>(r + kDof * k)]; }
double& sc_at(Matrices& m, int r, int k) { return m.sc[static_cast<std::size_t>(r + kMaxStr * k)]; }

// S from KJJ and H; fixed-end forces from D; `resultant(k, out6)` gives the
// member load k's force and moment about node I.
template <class Resultant>
void stiffness_and_fixed_end_forces(Matrices& m, Resultant resultant) {
    std::array<double, 36> hk{};  // H KJJ
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            double v = 0.0;
            for (int q = 0; q < 6; ++q) v += at(m.h, r, q) * at(m.kjj, q, c);
            at(hk, r, c) = v;
        }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            s_at(m, r + 6, c + 6) = at(m.kjj, r, c);
            s_at(m, r, c + 6) = at(hk, r, c);
            s_at(m, c + 6, r) = at(hk, r, c);
            double v = 0.0;
            for (int q = 0; q < 6; ++q) v += at(hk, r, q) * at(m.h, c, q);
            s_at(m, r, c) = v;
        }
    for (int k = 0; k < kLoads; ++k) {
        const double* d = m.d.data() + 6 * k;
        double res[6] = {};
        resultant(k, res);
        for (int r = 0; r < 6; ++r) {
            double j = 0.0, i = 0.0;
            for (int q = 0; q < 6; ++q) {
                j -= at(m.kjj, r, q) * d[q];
                i -= at(hk, r, q) * d[q];
            }
            fef_at(m, r + 6, k) = j;
            fef_at(m, r, k) = i - res[r];
        }
    }
}

// Station values per unit global displacement: `local(i, q)` gives the value
// of station row i per unit local displacement q; each 3-column block is then
// multiplied by the transpose of the direction cosines.
template <class Local>
void stations_on_global(const Props& p, Matrices& m, Local local) {
    for (int i = 0; i < m.nstr; ++i)
        for (int b = 0; b < 4; ++b)
            for (int g = 0; g < 3; ++g) {
                double v = 0.0;
                for (int r = 0; r < 3; ++r) v += local(i, 3 * b + r) * p.t[static_cast<std::size_t>(g + 3 * r)];
                m.sa[static_cast<std::size_t>(i + kMaxStr * (3 * b + g))] = v;
            }
}

void lumped_masses(Matrices& m, double mass, double len) {
    m.emass.fill(0.0);
    for (int k = 0; k < 3; ++k) {
        m.emass[static_cast<std::size_t>(k)] = mass * len / 2.0;
        m.emass[static_cast<std::size_t>(k + 6)] = mass * len / 2.0;
    }
}

double shear_factor(const Props& p) { return p.shape > 99.99 ? 0.0 : p.shape; }

}  // namespace

// ---------------------------------------------------------------- section and flexibility factor

Section tube_section(double od, double wall) {
    Section s;
    const double ro = od / 2.0, ri = ro - wall;
    const double ro2 = ro * ro, ri2 = ri * ri;
    s.area = kPi * (ro2 - ri2);
    s.inertia = kPi * (ro2 * ro2 - ri2 * ri2) / 4.0;
    const double den = (ro2 + ri2) * wall;
    if (den < 1.0e-8) {
        s.stop_code = 701;
        return s;
    }
    s.shape = (4.0 / 3.0) * (ro2 * ro - ri2 * ri) / den;
    return s;
}

Kappa flexibility_factor(double wall, double r_bend, double od, double e, double p) {
    Kappa k;
    const double r = (od - wall) / 2.0;
    if (r < 1.0e-8) return {1.0, 702};
    const double h = wall * r_bend / (r * r);
    if (h < 1.0e-8) return {1.0, 703};
    if (e < 1.0e-8) return {1.0, 704};
    if (wall < 1.0e-8) return {1.0, 705};
    k.kappa = (1.65 / h) / (1.0 + (6.0 * p / (e * h)) * std::pow(r_bend / wall, 4.0 / 3.0));
    if (k.kappa < 1.0) k.kappa = 1.0;
    return k;
}

// ---------------------------------------------------------------- tangent

bool tangent(const Props& p, Matrices& m) {
    m = Matrices{};
    m.nstr = 12;
    const double l = p.length, e = p.e, nu = p.nu;
    const double ea = e * p.area, ei = e * p.inertia;
    const double shear = 2.0 * (1.0 + nu) * shear_factor(p) / ea;

    auto& f = m.flex;
    at(f, 0, 0) = l / ea;
    at(f, 1, 1) = at(f, 2, 2) = l * l * l / (3.0 * ei) + shear * l;
    at(f, 3, 3) = (1.0 + nu) * l / ei;
    at(f, 4, 4) = at(f, 5, 5) = l / ei;
    at(f, 1, 5) = at(f, 5, 1) = l * l / (2.0 * ei);
    at(f, 2, 4) = at(f, 4, 2) = -l * l / (2.0 * ei);
    m.kjj = f;
    m.singular_row = invert(m.kjj);
    if (m.singular_row != 0) return false;
    equilibrium(m.h, l, 0.0);

    auto d = [&](int row, int load) -> double& { return m.d[static_cast<std::size_t>(row + 6 * load)]; };
    const double l2 = l * l;
    d(0, 0) = l2 / (2.0 * ea);
    d(1, 1) = d(2, 2) = l2 * l2 / (8.0 * ei) + shear * l2 / 2.0;
    d(5, 1) = l2 * l / (6.0 * ei);
    d(4, 2) = -l2 * l / (6.0 * ei);
    d(0, 3) = p.alpha * l;
    const double rm = (p.od - p.wall) / 2.0;
    d(0, 4) = (1.0 - 2.0 * nu) * p.pressure * rm * l / (2.0 * e * p.wall);

    stiffness_and_fixed_end_forces(m, [&](int k, double* res) {
        if (k > 2) return;
        res[k] = l;                                // resultant of the uniform load
        if (k == 1) res[5] = l2 / 2.0;             // its moment about I
        if (k == 2) res[4] = -l2 / 2.0;
    });

    for (int k = 0; k < kLoads; ++k)
        for (int r = 0; r < 6; ++r) {
            sc_at(m, r, k) = -fef_at(m, r, k);
            sc_at(m, r + 6, k) = fef_at(m, r + 6, k);
        }
    tangent_stations(p, m);
    lumped_masses(m, p.mass, l);
    return true;
}

void tangent_stations(const Props& p, Matrices& m) {
    stations_on_global(p, m, [&](int i, int q) { return i < 6 ? -s_at(m, i, q) : s_at(m, i, q); });
}

// ---------------------------------------------------------------- bend

bool bend(const Props& p, Matrices& m) {
    m = Matrices{};
    m.nstr = 18;
    const double r = p.radius, th = p.theta, e = p.e, nu = p.nu;
    const double ea = e * p.area, ei = e * p.inertia;
    const double st = std::sin(th), ct = std::cos(th);
    const Arc arc{r, th};
    // Flexibility weights of the six section forces (per unit arc length).
    const double w[6] = {p.no_bend_axial ? 0.0 : 1.0 / ea, 2.0 * (1.0 + nu) * shear_factor(p) / ea,
                         2.0 * (1.0 + nu) * shear_factor(p) / ea, (1.0 + nu) / ei, p.kappa / ei, p.kappa / ei};
    auto energy = [&](const std::array<TrigPoly, 6>& a, const std::array<TrigPoly, 6>& b) {
        TrigPoly sum;
        for (int k = 0; k < 6; ++k) {
            const auto ks = static_cast<std::size_t>(k);
            if (w[k] != 0.0) sum += w[k] * (a[ks] * b[ks]);
        }
        return r * integral(sum, 0.0, th);
    };

    std::array<std::array<TrigPoly, 6>, 6> unit;
    for (int q = 0; q < 6; ++q) unit[static_cast<std::size_t>(q)] = unit_at_j(arc, q);
    for (int i = 0; i < 6; ++i)
        for (int j = i; j < 6; ++j)
            at(m.flex, i, j) = at(m.flex, j, i) =
                energy(unit[static_cast<std::size_t>(i)], unit[static_cast<std::size_t>(j)]);
    m.kjj = m.flex;
    m.singular_row = invert(m.kjj);
    if (m.singular_row != 0) return false;
    const double dx = r * st, dy = r * (1.0 - ct);
    equilibrium(m.h, dx, dy);

    auto d = [&](int row, int load) -> double& { return m.d[static_cast<std::size_t>(row + 6 * load)]; };
    for (int k = 0; k < 3; ++k) {
        Vec f, mo;
        arc.uniform_load(k, f, mo);
        const auto load = section_forces(f, mo);
        for (int i = 0; i < 6; ++i) d(i, k) = energy(unit[static_cast<std::size_t>(i)], load);
    }
    d(0, 3) = p.alpha * dx;
    d(1, 3) = p.alpha * dy;
    // Pressure: the closed-end axial strain along the chord, and the opening
    // of the bend by a uniform change of curvature that turns J by -delta.
    const double rm = (p.od - p.wall) / 2.0;
    const double strain = (1.0 - 2.0 * nu) * p.pressure * rm / (2.0 * e * p.wall);
    const double delta = p.pressure * th * kPi * std::pow(rm, 4) / (2.0 * ei) *
                         (2.0 - 2.0 * nu + (3.0 + 1.5 * nu) * (rm / r) * (rm / r));
    d(0, 4) = strain * dx + (r / th) * delta * (st - th * ct);
    d(1, 4) = strain * dy + (r / th) * delta * (1.0 - ct - th * st);
    d(5, 4) = -delta;

    // Resultant of a unit uniform load on the whole arc and its moment about I:
    // R theta along the load, R (integral of p) x e.
    const double pint[3] = {r * (1.0 - ct), r * (th - st), 0.0};
    stiffness_and_fixed_end_forces(m, [&](int k, double* res) {
        if (k > 2) return;
        double e3[3] = {0, 0, 0};
        e3[k] = 1.0;
        res[k] = r * th;
        res[3] = r * (pint[1] * e3[2] - pint[2] * e3[1]);
        res[4] = r * (pint[2] * e3[0] - pint[0] * e3[2]);
        res[5] = r * (pint[0] * e3[1] - pint[1] * e3[0]);
    });

    // Centre station: the end-J forces carried to the middle of the arc, plus
    // (for a member load) the load on the half arc from the middle to J.
    const double half = th / 2.0;
    const double mx = r * std::sin(half), my = r * (1.0 - std::cos(half));
    auto centre = [&](const double* fj, int load, double* out) {
        double v[6];
        for (int q = 0; q < 3; ++q) v[q] = fj[q];
        const double ax = dx - mx, ay = dy - my;  // arm from the middle to J
        v[3] = fj[3] + ay * fj[2];
        v[4] = fj[4] - ax * fj[2];
        v[5] = fj[5] + ax * fj[1] - ay * fj[0];
        if (load >= 0 && load < 3) {
            Vec f, mo;
            arc.uniform_load(load, f, mo);
            for (int q = 0; q < 3; ++q) {
                v[q] += f[static_cast<std::size_t>(q)](half);
                v[q + 3] += mo[static_cast<std::size_t>(q)](half);
            }
        }
        turn(half, v, out);
    };

    for (int k = 0; k < kLoads; ++k) {
        double fj[6], out[6];
        for (int q = 0; q < 6; ++q) {
            sc_at(m, q, k) = -fef_at(m, q, k);
            fj[q] = fef_at(m, q + 6, k);
        }
        centre(fj, k, out);
        for (int q = 0; q < 6; ++q) sc_at(m, q + 6, k) = out[q];
        turn(th, fj, out);
        for (int q = 0; q < 6; ++q) sc_at(m, q + 12, k) = out[q];
    }

    std::array<double, kMaxStr * kDof> local{};
    for (int q = 0; q < kDof; ++q) {
        double fj[6], out[6];
        for (int i = 0; i < 6; ++i) {
            local[static_cast<std::size_t>(i + kMaxStr * q)] = -s_at(m, i, q);
            fj[i] = s_at(m, i + 6, q);
        }
        centre(fj, -1, out);
        for (int i = 0; i < 6; ++i) local[static_cast<std::size_t>(i + 6 + kMaxStr * q)] = out[i];
        turn(th, fj, out);
        for (int i = 0; i < 6; ++i) local[static_cast<std::size_t>(i + 12 + kMaxStr * q)] = out[i];
    }
    stations_on_global(p, m, [&](int i, int q) { return local[static_cast<std::size_t>(i + kMaxStr * q)]; });
    lumped_masses(m, p.mass, r * th);
    return true;
}

// ---------------------------------------------------------------- global records

void global_records(const Props& p, const Matrices& m, const std::array<std::array<double, kLoads>, 4>& q,
                    Records& out) {
    out = Records{};
    const auto t = [&](int g, int l) { return p.t[static_cast<std::size_t>(g + 3 * l)]; };
    const auto s = [&](int r, int c) { return m.s[static_cast<std::size_t>(r + kDof * c)]; };
    // ESTIF = Tb S Tb', block by block.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int g1 = 0; g1 < 3; ++g1)
                for (int g2 = 0; g2 < 3; ++g2) {
                    double v = 0.0;
                    for (int r1 = 0; r1 < 3; ++r1)
                        for (int r2 = 0; r2 < 3; ++r2) v += t(g1, r1) * s(3 * a + r1, 3 * b + r2) * t(g2, r2);
                    out.estif[static_cast<std::size_t>(3 * a + g1 + kDof * (3 * b + g2))] = v;
                }
    const int nstr = m.nstr;
    for (int c = 0; c < 4; ++c) {
        const auto& qc = q[static_cast<std::size_t>(c)];
        double local[kDof];
        for (int r = 0; r < kDof; ++r) {
            double v = 0.0;
            for (int k = 0; k < kLoads; ++k) v -= m.fef[static_cast<std::size_t>(r + kDof * k)] * qc[static_cast<std::size_t>(k)];
            local[r] = v;
        }
        for (int a = 0; a < 4; ++a)
            for (int g = 0; g < 3; ++g) {
                double v = 0.0;
                for (int r = 0; r < 3; ++r) v += t(g, r) * local[3 * a + r];
                out.eload[static_cast<std::size_t>(3 * a + g + kDof * c)] = v;
            }
        for (int i = 0; i < nstr; ++i) {
            double v = 0.0;
            for (int k = 0; k < kLoads; ++k) v += m.sc[static_cast<std::size_t>(i + kMaxStr * k)] * qc[static_cast<std::size_t>(k)];
            out.strld[static_cast<std::size_t>(i + nstr * c)] = v;
        }
    }
    for (int qd = 0; qd < kDof; ++qd)
        for (int i = 0; i < nstr; ++i)
            out.strmat[static_cast<std::size_t>(i + nstr * qd)] = m.sa[static_cast<std::size_t>(i + kMaxStr * qd)];
}

}  // namespace elsa::piping

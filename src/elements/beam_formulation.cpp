/*
 * Builds the matrices of one two-node space beam. member_axes derives the local axes from nodes I,
 * J and K, local_stiffness fills the 12×12 shear-flexible stiffness, and release_ends condenses
 * out released end forces. form chains these into the global stiffness, the equivalent loads, the
 * lumped masses and the end-force matrices. The rows of rot are the unit local axes in global
 * components, and every transform applies them triplet by triplet to the four 3-component groups
 * of the 12 end degrees of freedom. link_translation works on the finished global matrices, adding
 * the two master rotations that a rigidly linked slave translation picks up.
 */
#include "elements/beam_formulation.h"

#include <cmath>

namespace elsa::beam {

AxesFault member_axes(const std::array<double, 3>& pi, const std::array<double, 3>& pj,
                      const std::array<double, 3>& pk, Axes& axes) {
    double a[3], b[3];
    for (std::size_t q = 0; q < 3; ++q) {
        a[q] = pj[q] - pi[q];
        b[q] = pk[q] - pi[q];
    }
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(len > 0.0)) return AxesFault::zero_length;

    // y' lies in the plane of I, J and K, square to x', on the side of K.
    const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    double v[3];
    // v = |a|²·b − (a·b)·a is the part of b square to a, scaled by |a|²; it is zero when K lies on
    // the line IJ.
    for (int q = 0; q < 3; ++q) v[q] = aa * b[q] - ab * a[q];
    const double vlen = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(vlen > 0.0)) return AxesFault::k_on_axis;

    auto& rot = axes.rot;
    for (int q = 0; q < 3; ++q) {
        rot[0][q] = a[q] / len;
        rot[1][q] = v[q] / vlen;
    }
    // z' = x' × y', which completes a right-handed set.
    rot[2][0] = rot[0][1] * rot[1][2] - rot[0][2] * rot[1][1];
    rot[2][1] = rot[0][2] * rot[1][0] - rot[0][0] * rot[1][2];
    rot[2][2] = rot[0][0] * rot[1][1] - rot[0][1] * rot[1][0];
    axes.len = len;
    return AxesFault::none;
}

void local_stiffness(linalg::MatView sk, double e, double g, const SectionProps& s, double len) {
    const double a1 = s[0], a2 = s[1], a3 = s[2], j1 = s[3], i2 = s[4], i3 = s[5];
    const double l2 = len * len;
    // Shear parameter: 2 PSI = 12 E I / (G As L^2); 0 when the shear area is not given.
    const double psi3 = a2 != 0.0 ? 6.0 * e * i3 / (l2 * g * a2) : 0.0;
    const double psi2 = a3 != 0.0 ? 6.0 * e * i2 / (l2 * g * a3) : 0.0;
    // b = (EI/L²)/(1 + 2ψ); with ψ = 0 the terms reduce to 12EI/L³, 6EI/L², 4EI/L and 2EI/L.
    const double b3 = (e * i3 / l2) / (2.0 * psi3 + 1.0);
    const double b2 = (e * i2 / l2) / (2.0 * psi2 + 1.0);

    for (int c = 0; c < kDof; ++c)
        for (int r = 0; r < kDof; ++r) sk(r, c) = 0.0;
    sk(0, 0) = e * a1 / len;
    sk(3, 3) = g * j1 / len;
    sk(1, 1) = 12.0 * b3 / len;
    sk(2, 2) = 12.0 * b2 / len;
    // Near bending term 4EI(1 + ψ/2)/(L(1 + 2ψ)); ψ = 0.5 gives 2.5EI/L.
    sk(4, 4) = (0.5 * psi2 + 1.0) * len * b2 * 4.0;
    sk(5, 5) = (0.5 * psi3 + 1.0) * len * b3 * 4.0;
    sk(1, 5) = 6.0 * b3;
    // Bending about y' couples with shear along z' with the opposite sign to the z'-bending and
    // y'-shear pair.
    sk(2, 4) = -6.0 * b2;
    for (int k = 0; k < 6; ++k) sk(k + 6, k + 6) = sk(k, k);
    for (int k = 0; k < 4; ++k) sk(k, k + 6) = -sk(k, k);
    // Far bending term 2EI(1 − ψ)/(L(1 + 2ψ)); ψ = 0.5 gives 0.5EI/L.
    sk(5, 11) = (1.0 - psi3) * sk(5, 5) / (psi3 + 2.0);
    sk(4, 10) = (1.0 - psi2) * sk(4, 4) / (psi2 + 2.0);
    sk(1, 11) = sk(1, 5);
    sk(5, 7) = -sk(1, 5);
    sk(7, 11) = -sk(1, 5);
    sk(2, 10) = sk(2, 4);
    sk(4, 8) = -sk(2, 4);
    sk(8, 10) = -sk(2, 4);
    // Only the upper triangle is set above; this mirrors it into the lower one.
    for (int c = 0; c < kDof; ++c)
        for (int r = c + 1; r < kDof; ++r) sk(r, c) = sk(c, r);
}

std::optional<int> release_ends(linalg::MatView sk, linalg::MatView strld, int icode, int jcode) {
    if (icode + jcode == 0) return std::nullopt;
    std::array<double, kDof> original{};
    for (int e = 0; e < kDof; ++e) original[static_cast<std::size_t>(e)] = sk(e, e);
    for (int end = 0; end < 2; ++end) {
        int code = end == 0 ? icode : jcode;
        // Each code is read as six decimal digits, most significant first, for degrees of freedom
        // 0..5 of that end; jcode 11 releases bending about y' and z' at end J.
        int place = 100000;
        for (int d = 0; d < 6; ++d, place /= 10) {
            if (code < place) continue;
            code -= place;
            const int e = 6 * end + d;
            // Condensation keeps the diagonal non-negative; what is left of it
            // after earlier releases is round-off when the member has become a
            // mechanism in this direction.
            if (!(sk(e, e) > 1.0e-9 * original[static_cast<std::size_t>(e)])) return e;
            // strld is passed along so that the fixed-end forces go through the same condensation.
            linalg::condense(sk, e, strld);
        }
    }
    return std::nullopt;
}

std::optional<int> form(const MemberData& d, const Axes& axes, Matrices& m) {
    const auto& rot = axes.rot;
    linalg::Mat<kDof, kDof> skm;
    const linalg::MatView sk = skm.view();
    local_stiffness(sk, d.e, d.g, d.sect, axes.len);

    // Member load stresses: the fixed-end forces of the set of each element load case.
    for (int c = 0; c < 4; ++c) {
        const double* f = d.fef[static_cast<std::size_t>(c)];
        if (f == nullptr) continue;
        for (int i = 0; i < kNstr; ++i) m.strld(i, c) = f[i];
    }

    // A failed release passes its local degree of freedom (0..11) straight back, leaving m partly
    // filled.
    if (const auto failed = release_ends(sk, m.strld.view(), d.icode, d.jcode)) return failed;

    // STRMAT = SK T, triplet by triplet: local end forces per unit global displacement.
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 3; ++q)
            for (int i = 0; i < kNstr; ++i) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += sk(i, 3 * b + r) * rot[r][q];
                m.strmat(i, 3 * b + q) = sum;
            }
    // ESTIF = T' STRMAT; ELOAD = -T' STRLD.
    for (int a = 0; a < 4; ++a)
        for (int p = 0; p < 3; ++p) {
            for (int jj = 0; jj < kDof; ++jj) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += rot[r][p] * m.strmat(3 * a + r, jj);
                m.estif(3 * a + p, jj) = sum;
            }
            for (int c = 0; c < 4; ++c) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += rot[r][p] * m.strld(3 * a + r, c);
                // Fixed-end forces are the member's reactions, so the equivalent nodal loads are
                // their negatives.
                m.eload(3 * a + p, c) = -sum;
            }
        }

    // Lumped translational masses and half the member weight at each end.
    const double area = d.sect[0];
    const double mass = d.dens * axes.len * area / 2.0;
    const double w = d.wden * axes.len * area / 2.0;
    for (int t = 0; t < 3; ++t) {
        m.emass[static_cast<std::size_t>(t)] = mass;
        m.emass[static_cast<std::size_t>(t + 6)] = mass;
        for (int c = 0; c < 4; ++c) {
            // Row t (X, Y, Z) and column c (case A..D) of bmb scale half the member weight at each
            // end.
            const double load = d.bmb[static_cast<std::size_t>(4 * t + c)] * w;
            m.eload(t, c) += load;
            m.eload(t + 6, c) += load;
        }
    }
    return std::nullopt;
}

void link_translation(Matrices& m, int ndofe, int k, int d, const std::array<double, 3>& offset) {
    const int n1 = ndofe;
    const int n2 = ndofe + 1;
    // The slave moves by θ × r, with r the offset from master to slave. For d = 0 (X), f1 = −r_y
    // multiplies the ZZ rotation at n1 and f2 = r_z the YY rotation at n2, matching kRot; r = (0,
    // 2, 0) and θz = 0.01 shift the slave by −0.02 in X.
    const double f1 = -offset[static_cast<std::size_t>((d + 1) % 3)];
    const double f2 = offset[static_cast<std::size_t>((d + 2) % 3)];
    auto& es = m.estif;
    const double kk = es(k, k);
    // Rows and columns n1 and n2 copy row and column k scaled by f1 and f2, which expands K with
    // the slave translation written as u + f1·θ1 + f2·θ2; earlier links lie below ndofe and are
    // included.
    for (int i = 0; i < ndofe; ++i) {
        es(i, n1) = es(i, k) * f1;
        es(i, n2) = es(i, k) * f2;
        es(n1, i) = es(k, i) * f1;
        es(n2, i) = es(k, i) * f2;
    }
    es(n1, n1) = f1 * f1 * kk;
    es(n2, n2) = f2 * f2 * kk;
    es(n1, n2) = f1 * f2 * kk;
    es(n2, n1) = f1 * f2 * kk;
    const auto ks = static_cast<std::size_t>(k);
    // No cross terms are added: each rotation gets f² times the slave's translational mass.
    m.emass[static_cast<std::size_t>(n1)] = f1 * f1 * m.emass[ks];
    m.emass[static_cast<std::size_t>(n2)] = f2 * f2 * m.emass[ks];
    // A load at the slave end acts on the master with its moment about the master.
    for (int c = 0; c < 4; ++c) {
        m.eload(n1, c) = f1 * m.eload(k, c);
        m.eload(n2, c) = f2 * m.eload(k, c);
    }
    for (int i = 0; i < kNstr; ++i) {
        const double v = m.strmat(i, k);
        m.strmat(i, n1) = v * f1;
        m.strmat(i, n2) = v * f2;
    }
}

}  // namespace elsa::beam

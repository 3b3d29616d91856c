#include "elements/truss_formulation.h"

#include <cmath>

namespace elsa::truss {

bool form(const std::array<double, 3>& xi, const std::array<double, 3>& xj, double ti, double tj, double tref,
          const MemberType& p, const LoadMultipliers& bm, Matrices& m) {
    const double dx = xi[0] - xj[0];
    const double dy = xi[1] - xj[1];
    const double dz = xi[2] - xj[2];
    const double l2 = dz * dz + dx * dx + dy * dy;
    if (l2 == 0.0) return false;
    const double len = std::sqrt(l2);
    const double ael = p.area * p.e * len;

    // Direction cosines over the length, with the signs of the two ends:
    // V . u is the axial strain of the member.
    std::array<double, kNdofe> v{dx / l2, dy / l2, dz / l2, 0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < 3; ++k) v[k + 3] = -v[k];

    // Stiffness AE/L times the products of the direction cosines.
    for (int r = 0; r < kNdofe; ++r) {
        const double s = v[static_cast<std::size_t>(r)] * ael;
        for (int c = r; c < kNdofe; ++c) {
            m.estif(r, c) = v[static_cast<std::size_t>(c)] * s;
            m.estif(c, r) = m.estif(r, c);
        }
    }

    // Stress E/L and force AE/L times the elongation.
    for (int q = 0; q < kNdofe; ++q) {
        m.strmat(0, q) = p.e * v[static_cast<std::size_t>(q)];
        m.strmat(1, q) = m.strmat(0, q) * p.area;
    }

    // Half the member weight goes to each end.
    const double w2 = p.wt * p.area * len / 2.0;

    // Restrained force of the temperature change: a rise pushes the ends
    // apart and leaves a compressive force in the fixed-ended member.
    const double dt = 0.5 * (ti + tj) - tref;
    const double pt = -(p.area * p.alpha * p.e * dt);
    const double px = pt * dx / len;
    const double py = pt * dy / len;
    const double pz = pt * dz / len;

    for (int c = 0; c < 4; ++c) {
        const auto cs = static_cast<std::size_t>(c);
        const double bx = bm[cs];
        const double by = bm[4 + cs];
        const double bz = bm[8 + cs];
        const double bt = bm[12 + cs];
        m.strld(1, c) = bt * pt;
        m.strld(0, c) = m.strld(1, c) / p.area;
        m.eload(0, c) = bx * w2 - bt * px;
        m.eload(1, c) = by * w2 - bt * py;
        m.eload(2, c) = bz * w2 - bt * pz;
        m.eload(3, c) = bx * w2 + bt * px;
        m.eload(4, c) = by * w2 + bt * py;
        m.eload(5, c) = bt * pz + bz * w2;
    }

    m.emass.fill(p.area * p.den * len / 2.0);
    return true;
}

}  // namespace elsa::truss

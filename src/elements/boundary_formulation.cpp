/*
 * Normalizes the constraint direction, then fills the spring's stiffness, force-moment rows and
 * four load vectors. Translations and rotations are formed in two identical passes, so the
 * coupling blocks are never touched.
 */
#include "elements/boundary_formulation.h"

#include <cmath>

namespace elsa::boundary {

std::optional<Point> direction(const Point& pn, const Point& pi, const Point& pj, const Point& pk, const Point& pl,
                               bool four) {
    Point d{};
    if (four) {
        const Point a{pj[0] - pi[0], pj[1] - pi[1], pj[2] - pi[2]};
        const Point b{pl[0] - pk[0], pl[1] - pk[1], pl[2] - pk[2]};
        d = linalg::cross(a, b);
    } else {
        d = {pi[0] - pn[0], pi[1] - pn[1], pi[2] - pn[2]};
    }
    const double len = std::sqrt(d[1] * d[1] + d[2] * d[2] + d[0] * d[0]);
    // Written as a negated comparison, so a NaN length also returns nothing.
    if (!(len > 1.0e-6)) return std::nullopt;
    return Point{d[0] / len, d[1] / len, d[2] / len};
}

void form(const Spring& s, const Point& dc, const std::array<double, 4>& cmult, Matrices& m) {
    const double k = s.sprate;
    std::array<double, kNdofe> fspec{};
    // Inactive blocks are written as zeros because the caller reuses one Matrices for every card
    // of the group.
    for (int block = 0; block < 2; ++block) {
        const bool active = block == 0 ? s.kd != 0 : s.kr != 0;
        const double spec = block == 0 ? s.dspec : s.rspec;
        const int o = 3 * block;
        for (int i = 0; i < 3; ++i) {
            const double ci = dc[static_cast<std::size_t>(i)];
            for (int j = i; j < 3; ++j) {
                m.estif(o + i, o + j) = active ? k * ci * dc[static_cast<std::size_t>(j)] : 0.0;
                // Mirroring keeps both triangles filled.
                m.estif(o + j, o + i) = m.estif(o + i, o + j);
            }
            m.strmat(block, o + i) = active ? k * ci : 0.0;
            fspec[static_cast<std::size_t>(o + i)] = active ? (k * spec) * ci : 0.0;
        }
    }
    // With cmult (1,0,2,0), k 1.0E10, dspec 0.001 and dc (1,0,0), fspec[0] is 1.0E7, so eload(0,0)
    // is 1.0E7 and eload(0,2) is 2.0E7.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kNdofe; ++i)
            m.eload(i, c) = cmult[static_cast<std::size_t>(c)] * fspec[static_cast<std::size_t>(i)];
}

}  // namespace elsa::boundary

// Boundary element formulation: a one-node spring to the ground along a
// direction, on the translation of the node, on its rotation or on both, from
// plain inputs (the points that give the direction, the codes, the specified
// values and the rate) to its element matrices.
#pragma once

#include <array>
#include <optional>

#include "linalg/dense.h"

namespace elsa::boundary {

inline constexpr int kNdofe = 6;  // X, Y, Z translations and X, Y, Z rotations of node N
inline constexpr int kNstr = 2;   // spring force, spring moment

using Point = std::array<double, 3>;

// Unit vector of the constraint direction: the normal to the lines NI-NJ and
// NK-NL (right-hand rule from the first to the second) when `four` is set,
// otherwise the line from N towards NI. Nothing when its length is not above
// 1.0E-6.
std::optional<Point> direction(const Point& pn, const Point& pi, const Point& pj, const Point& pk, const Point& pl,
                               bool four);

// A spring: active on the translation (kd not 0) and on the rotation (kr not
// 0), the specified displacement and rotation, the rate.
struct Spring {
    int kd = 0, kr = 0;
    double dspec = 0.0, rspec = 0.0, sprate = 0.0;
};

struct Matrices {
    linalg::Mat<kNdofe, kNdofe> estif;
    linalg::Mat<kNdofe, 4> eload;
    std::array<double, kNdofe> emass{};
    linalg::Mat<kNstr, kNdofe> strmat;
    linalg::Mat<kNstr, 4> strld;
};

// Spring stiffness k C Cᵀ on the translations and on the rotations,
// uncoupled; force and moment k C . u; loads of the specified displacement and
// rotation k x value along C, scaled by the element load case multipliers.
// Sets the translation and rotation blocks; the coupling blocks, the masses
// and STRLD stay as they are (zero).
void form(const Spring& s, const Point& dc, const std::array<double, 4>& cmult, Matrices& m);

}  // namespace elsa::boundary

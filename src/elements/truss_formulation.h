// Truss member formulation: a two-node pin-jointed bar in global axes, from
// plain inputs (end coordinates and temperatures, member type properties,
// element load multipliers) to its element matrices.
#pragma once

#include <array>

#include "linalg/dense.h"

namespace elsa::truss {

inline constexpr int kNdofe = 6;  // X, Y, Z translations of end I, then of end J
inline constexpr int kNstr = 2;   // axial stress, axial force (tension positive)

// A member type: Young's modulus, thermal expansion coefficient, mass
// density, cross-section area, weight density.
struct MemberType {
    double e = 0.0, alpha = 0.0, den = 0.0, area = 0.0, wt = 0.0;
};

// Element load multipliers of the group, row after row (self-weight in X, Y,
// Z, then the temperature), each row for element load cases A..D.
using LoadMultipliers = std::array<double, 16>;

struct Matrices {
    linalg::Mat<kNdofe, kNdofe> estif;
    linalg::Mat<kNdofe, 4> eload;
    std::array<double, kNdofe> emass{};
    linalg::Mat<kNstr, kNdofe> strmat;
    linalg::Mat<kNstr, 4> strld;
};

// Forms the member from end I at xi (temperature ti) to end J at xj (tj),
// stress-free at tref: stiffness AE/L along the member, axial stress and force
// per unit displacement, half the weight at each end, the restrained force of
// the mean temperature change, half the mass at each end. Returns false, with
// the matrices untouched, when the ends coincide.
bool form(const std::array<double, 3>& xi, const std::array<double, 3>& xj, double ti, double tj, double tref,
          const MemberType& p, const LoadMultipliers& bm, Matrices& m);

}  // namespace elsa::truss

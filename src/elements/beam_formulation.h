// Three-dimensional beam formulation: a two-node prismatic member with axial,
// shear-flexible bending and torsional stiffness, from plain inputs (member
// axes, length, material, section, fixed-end forces, end codes, self-weight
// multipliers) to its element matrices; and the rigid link that ties an end
// translation to a master node.
#pragma once

#include <array>
#include <optional>

#include "linalg/dense.h"

namespace elsa::beam {

inline constexpr int kDof = 12;   // X, Y, Z translations and rotations of end I, then of end J
inline constexpr int kNstr = 12;  // R1, R2, R3, M1, M2, M3 at end I, then at end J
inline constexpr int kMaxDof = 24;  // rigid links add up to 12 degrees of freedom

// Section properties A1 (axial area), A2, A3 (shear areas, 0: no shear
// deformation), J1 (torsion), I2, I3 (bending inertias).
using SectionProps = std::array<double, 6>;

// Member axes: x' from I to J, y' in the plane of I, J and K, square to x', on
// the side of K, z' = x' x y'. rot[a][q] is component q of axis a.
struct Axes {
    double rot[3][3];
    double len;
};
enum class AxesFault { none, zero_length, k_on_axis };
// Axes of the member from the coordinates of I, J and K.
AxesFault member_axes(const std::array<double, 3>& pi, const std::array<double, 3>& pj,
                      const std::array<double, 3>& pk, Axes& axes);

// Local stiffness of the shear-flexible prismatic member, 12 x 12 (both triangles).
void local_stiffness(linalg::MatView sk, double e, double g, const SectionProps& s, double len);

// Static condensation of the released end forces from the local stiffness
// `sk` (12 x 12) and the member load stresses `strld` (12 x 4). The end codes
// name the released components by decimal digits (100000 axial force .. 1
// bending about z'). Returns the local degree of freedom (0..11) of a release
// that meets a component earlier releases have left without stiffness (the
// member would be a mechanism), or nothing when all went well.
std::optional<int> release_ends(linalg::MatView sk, linalg::MatView strld, int icode, int jcode);

// Everything about a member that its matrices need.
struct MemberData {
    double e = 0.0;     // Young's modulus
    double g = 0.0;     // shear modulus
    double dens = 0.0;  // mass density
    double wden = 0.0;  // weight density
    SectionProps sect{};
    std::array<const double*, 4> fef{};  // fixed-end forces of cases A..D (12 values each, local axes), or nullptr
    int icode = 0, jcode = 0;            // end codes
    std::array<double, 12> bmb{};        // self-weight multipliers: rows X, Y, Z; columns cases A..D
};

// Element matrices for up to 24 degrees of freedom: ESTIF, ELOAD, EMASS in
// global axes, STRMAT, STRLD in local axes.
struct Matrices {
    linalg::Mat<kMaxDof, kMaxDof> estif;
    linalg::Mat<kMaxDof, 4> eload;
    std::array<double, kMaxDof> emass{};
    linalg::Mat<kNstr, kMaxDof> strmat;
    linalg::Mat<kNstr, 4> strld;
};

// Forms the 12 x 12 member matrices. Returns the failed release as
// release_ends does (the matrices are then incomplete).
std::optional<int> form(const MemberData& d, const Axes& axes, Matrices& m);

// Ties translation `d` (0..2) of the end degree of freedom k to a master node
// at `offset` = slave - master: the master's rotations picked up by that
// translation become degrees of freedom ndofe and ndofe + 1 of the element
// (for X the rotations about Z and Y, for Y about X and Z, for Z about Y and
// X), with the factors -offset[(d+1)%3] and offset[(d+2)%3]. The caller puts
// their equation numbers in LEQ and raises NDOFE by 2.
void link_translation(Matrices& m, int ndofe, int k, int d, const std::array<double, 3>& offset);

}  // namespace elsa::beam

// Matrices of one pipe element: a straight tangent or a circular bend between
// nodes I and J, with the six degrees of freedom of each node.
//
// Both shapes are built by the flexibility method: the flexibility of node J
// of the member as a cantilever clamped at node I is formed in closed form,
// inverted, and carried to both nodes by equilibrium. The same cantilever
// gives the free displacements of node J under five unit member loads (uniform
// load along local x, y, z; a unit rise of temperature; the internal
// pressure), from which follow the fixed-end forces, and the force and moment
// reported at the element's stations (ends I and J, and the middle of a bend).
//
// Plain inputs in, matrices out: nothing here reads cards or writes records.
#pragma once

#include <array>

namespace elsa::piping {

inline constexpr int kDof = 12;     // node I then node J: x, y, z translations, then rotations
inline constexpr int kLoads = 5;    // member loads: uniform x, y, z; temperature; pressure
inline constexpr int kMaxStr = 18;  // six values at end I, centre (bend only), end J

// Properties of one element, in the units of the deck.
struct Props {
    double e = 0.0, nu = 0.0, alpha = 0.0;  // at the element's mean temperature
    double length = 0.0;                    // tangent: L
    double radius = 0.0, theta = 0.0;       // bend: R and central angle (radians)
    double kappa = 1.0;                     // bend: flexibility factor of the bending terms
    double area = 0.0, inertia = 0.0, wall = 0.0, od = 0.0;
    double mass = 0.0;        // mass per unit length
    double shape = 0.0;       // shear shape factor; above 99.99 shear deformation is neglected
    double pressure = 0.0;    // internal pressure P
    bool no_bend_axial = false;  // bend: neglect the axial deformation
    // Direction cosines: column c holds local axis c (x, y, z) in global
    // components, t[r + 3 c]. For a bend these are the axes at node I: x along
    // the tangent toward the bend, y toward the centre, z normal to its plane.
    std::array<double, 9> t{};
};

// What one element leaves for the group routine. Matrices are stored column by
// column: s(r, c) = s[r + 12 c], and so on with the leading dimension given.
struct Matrices {
    int nstr = 0;                       // 12 (tangent) or 18 (bend)
    std::array<double, 36> flex{};      // 6 x 6 node flexibility of J (clamped at I)
    std::array<double, 36> kjj{};       // its inverse, the node stiffness
    std::array<double, 36> h{};         // 6 x 6: forces at I that balance unit forces at J
    std::array<double, 6 * kLoads> d{};       // 6 x 5 free displacements of J per member load
    std::array<double, kDof * kDof> s{};      // 12 x 12 local stiffness
    std::array<double, kDof * kLoads> fef{};  // 12 x 5 fixed-end forces (supports on the member)
    std::array<double, kMaxStr * kLoads> sc{};   // nstr x 5 station values per unit member load, ld 18
    std::array<double, kMaxStr * kDof> sa{};     // nstr x 12 station values per unit global displacement, ld 18
    std::array<double, kDof> emass{};
    int singular_row = 0;  // row of the flexibility whose pivot vanished; 0 when inverted
};

// Section of a circular tube: ro = od/2, ri = ro - wall.
struct Section {
    double area = 0.0, inertia = 0.0;
    double shape = 0.0;  // default shear shape factor of the thick tube
    int stop_code = 0;   // 701 when the default shape factor has no denominator
};
Section tube_section(double od, double wall);

// Flexibility factor of a bend of radius r_bend in a tube of outside diameter
// od and wall thickness wall, at modulus e and internal pressure p: the thin
// tube factor 1.65 / h with h = wall R / r^2 (r the mean wall radius), lowered
// by the stiffening of the pressure, and never below 1. A nonzero stop_code
// (702 to 705) names the quantity that vanished.
struct Kappa {
    double kappa = 1.0;
    int stop_code = 0;
};
Kappa flexibility_factor(double wall, double r_bend, double od, double e, double p);

// Fills m for a straight tangent or a circular bend. Returns false when the
// node flexibility is singular (m.singular_row names the row); m is then not
// to be used.
bool tangent(const Props& p, Matrices& m);
bool bend(const Props& p, Matrices& m);

// Recomputes the station values per unit global displacement (m.sa) of a
// tangent from its local stiffness with new direction cosines.
void tangent_stations(const Props& p, Matrices& m);

// Element records in global axes for four element load cases whose member
// load intensities are q[c][0..4] (uniform load per unit length along the
// local axes, temperature rise, pressure multiplier).
struct Records {
    std::array<double, kDof * kDof> estif{};   // 12 x 12
    std::array<double, kDof * 4> eload{};      // 12 x 4: equivalent nodal loads, -FEF q, global
    std::array<double, kMaxStr * 4> strld{};   // nstr x 4, leading dimension nstr
    std::array<double, kMaxStr * kDof> strmat{};  // nstr x 12, leading dimension nstr
};
void global_records(const Props& p, const Matrices& m, const std::array<std::array<double, kLoads>, 4>& q,
                    Records& r);

}  // namespace elsa::piping

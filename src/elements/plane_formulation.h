// Formulation of the two-dimensional elements: the four-node isoparametric
// quadrilateral (a triangle when its third and fourth nodes coincide) with two
// incompatible displacement modes per direction, an orthotropic material with
// temperature-dependent properties turned by an angle, temperature and edge
// pressure loads, nodal volume shares and the stress matrices at the centroid
// and the side mid-points.
//
// Plain inputs in, element matrices out: nothing here reads the deck, the
// work array or the scratch units.
//
// The incompatible modes are formed with the Jacobian at each integration
// point, as users of this element have always had them. On rectangles and
// parallelograms the element then represents pure bending exactly and passes
// the constant-stress patch test; on a distorted quadrilateral with the modes
// on it does not reproduce a constant stress state exactly, and in
// axisymmetric analysis the modes also carry the hoop term H/r. Results are
// kept comparable with earlier runs rather than corrected.
#pragma once

#include <array>
#include <cstddef>

namespace elsa::plane {

// Analysis code IANAL.
inline constexpr int kAxisymmetric = 0;
inline constexpr int kPlaneStrain = 1;
inline constexpr int kPlaneStress = 2;

inline constexpr int kNdim = 12;    // leading dimension of the stiffness and the load vectors
inline constexpr int kLdStr = 20;   // leading dimension of the stress matrices (at most 20 rows)

// The ten properties of a material at one temperature, in card order:
// E(N), E(S), E(T), NU(NS), NU(NT), NU(ST), G(NS), ALPHA(N), ALPHA(S), ALPHA(T).
using Properties = std::array<double, 10>;

// The temperature table of one material: point p (0-based) holds its
// temperature at at(p, 0) and the ten properties at at(p, 1..10). The table
// is stored as PTAB(NTMAX, 11) column by column.
struct TemperatureTable {
    const double* ptab = nullptr;
    int ntmax = 1;
    int ntemp = 1;
    double at(int p, int k) const { return ptab[static_cast<std::size_t>(p + k * ntmax)]; }
};

// Properties at the temperature `tavg`: linear between the two table points
// around it, extrapolated from the first or last segment outside the table.
Properties properties_at(const TemperatureTable& table, double tavg);

// The material law in the element axes (strain order yy, zz, third normal, yz).
struct MaterialLaw {
    std::array<double, 16> d{};     // stress-strain matrix DPL, column by column
    std::array<double, 4> alfr{};   // thermal strain per unit temperature rise
    std::array<double, 4> sigt{};   // DPL * ALFR: stress of a fully restrained unit rise
    bool positive = true;           // the compliance was positive definite (every pivot above 0)
    double dpl(int i, int j) const { return d[static_cast<std::size_t>(i + 4 * j)]; }
};

// Compliance in the material axes, turned by `beta_deg` (degrees from the
// element y axis to the material N axis, counterclockwise towards z),
// inverted; in plane stress the third normal stress is condensed out. Elastic
// constants that do not make the compliance positive definite (a Poisson's
// ratio too large for the moduli) leave `positive` false and DPL undefined.
MaterialLaw material_law(const Properties& prop, double beta_deg, int ianal);

// Everything an element needs besides its material law. Coordinates are in
// the element plane: global Y and Z for the plane and axisymmetric element,
// the local axes of a membrane.
struct ElementInput {
    std::array<double, 4> y{}, z{};    // nodes I, J, K, L
    std::array<double, 4> tnod{};      // nodal temperatures
    double tref = 0.0;                 // stress-free temperature
    double pres = 0.0;                 // pressure on face I-J, positive towards the element
    double thick = 1.0;                // thickness (not used in axisymmetric analysis)
    int isopt = 4;                     // stress option after the card replacements: 1, 4, 8, 12, 16, 20
    int ianal = kPlaneStress;
    bool modes = true;                 // incompatible modes included (IBMODE = 0)
    bool triangle = false;             // third and fourth nodes are one node
    std::array<double, 4> tfac{};      // temperature multipliers of load cases A..D
    std::array<double, 4> pfac{};      // pressure multipliers of load cases A..D
};

// Element matrices on the eight corner degrees of freedom (y of I..L, then z
// of I..L), or on twelve global ones after a membrane transformation.
struct ElementMatrices {
    std::array<double, kNdim * kNdim> k{};       // stiffness, column by column
    std::array<double, kNdim * 4> load{};        // element load cases A..D
    std::array<double, 4> volsh{};               // volume share of each node (per radian when axisymmetric)
    std::array<double, kLdStr * kNdim> strmat{}; // stresses per unit displacement
    std::array<double, kLdStr * 4> strld{};      // stresses of load cases A..D
    int nstr = 0;

    double& kk(int i, int j) { return k[static_cast<std::size_t>(i + j * kNdim)]; }
    double kk(int i, int j) const { return k[static_cast<std::size_t>(i + j * kNdim)]; }
    double& f(int i, int c) { return load[static_cast<std::size_t>(i + c * kNdim)]; }
    double f(int i, int c) const { return load[static_cast<std::size_t>(i + c * kNdim)]; }
    double& s(int q, int i) { return strmat[static_cast<std::size_t>(q + i * kLdStr)]; }
    double s(int q, int i) const { return strmat[static_cast<std::size_t>(q + i * kLdStr)]; }
    double& sl(int q, int c) { return strld[static_cast<std::size_t>(q + c * kLdStr)]; }
    double sl(int q, int c) const { return strld[static_cast<std::size_t>(q + c * kLdStr)]; }
};

// Natural coordinates of the stress locations CEN, L-I, J-K, I-J, K-L.
inline constexpr std::array<std::array<double, 2>, 5> kStressPoints{
    {{0.0, 0.0}, {-1.0, 0.0}, {1.0, 0.0}, {0.0, -1.0}, {0.0, 1.0}}};

// Forms the element matrices on the eight corner degrees of freedom. Returns
// false, with the matrices undefined, when the Jacobian determinant is not
// positive at an integration point or a stress location (an element of zero
// area, with its nodes numbered clockwise, or folded).
bool element_matrices(const MaterialLaw& law, const ElementInput& in, ElementMatrices& out);

// A membrane element whose nodes lie anywhere in space: its local axes
// (y along I->J, z in the plane of I, J and L, towards L) and the local
// coordinates of its nodes.
struct MembraneAxes {
    std::array<double, 3> v1{}, v4{};   // local y and z directions
    std::array<double, 4> y{}, z{};     // local coordinates of I, J, K, L
};
// Returns false when I, J and L do not span a plane (two of them coincide or
// they lie on one line).
bool membrane_axes(const std::array<std::array<double, 3>, 4>& xyz, MembraneAxes& axes);

// Turns the eight local degrees of freedom of `local` into the twelve global
// translations (X of I..L, Y of I..L, Z of I..L) of `global`; stiffness,
// load vectors and stress matrices; volume shares and NSTR are copied.
void membrane_to_global(const MembraneAxes& axes, const ElementMatrices& local, ElementMatrices& global);

// Principal stresses of an in-plane state and the angle, in degrees, from
// the direction of S11 to that of S-MAX.
struct Principal {
    double smax, smin, angle;
};
Principal principal(double s11, double s22, double s12);

}  // namespace elsa::plane

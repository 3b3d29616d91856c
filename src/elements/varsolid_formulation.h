// Variable-node solid formulation: the isoparametric hexahedron with its eight
// corners, any subset of the twelve edge midside nodes and an optional centre
// node (8 to 21 nodes, three translations each), whose geometry may be
// interpolated with fewer nodes than its displacements.
//
// Plain inputs in, element matrices out: node coordinates in compressed order,
// the list of present node positions, the material constants and the load
// data. No run state, no scratch units. A geometric or material fault (an
// inverted or collapsed element, a zero modulus, a face without a normal)
// is thrown as varsolid::Fault; the group routine reports it.
//
// Natural coordinates (r, s, t) of the node positions and the six face
// centres are those of the point table below; strains and stresses are in the
// order xx, yy, zz, xy, yz, zx with engineering shear strains.
#pragma once

#include <array>

namespace elsa::varsolid {

constexpr int kMaxNodes = 21;
constexpr int kMaxDof = 3 * kMaxNodes;  // 63, also the leading dimension of the stiffness
constexpr int kCentre = 21;             // position of the centre node
constexpr int kPoints = 27;             // node positions 1..21 and face centres 22..27

struct Point {
    double r, s, t;
};
// Natural coordinates of point p = 1..27 (1..21 node positions, 22..27 the
// centres of faces 1..6).
Point point(int p);

// Gauss-Legendre rule of n = 1..4 points on [-1, 1], abscissae increasing.
double gauss_x(int n, int i);  // i = 0..n-1
double gauss_w(int n, int i);

// Corner node positions of face f = 1..6 in face order, and the midside
// positions between face corners 1-2, 2-3, 3-4, 4-1.
const std::array<int, 4>& face_corners(int f);
const std::array<int, 4>& face_midsides(int f);

// One element as the formulation sees it.
struct Geometry {
    int ndis = 8;  // displacement nodes, 8..21
    int nxyz = 8;  // coordinate nodes (the first nxyz in compressed order), 8..ndis
    // Present positions among 9..21 in increasing order; position pos[m] is
    // element node 8 + m (0-based: index 8 + m).
    std::array<int, 13> pos{};
    int npos = 0;
    // Coordinates x, y, z of the element nodes in compressed order.
    std::array<std::array<double, 3>, kMaxNodes> x{};
};

// Fault found while forming an element.
struct Fault {
    enum Kind { Jacobian, Modulus, FaceNormal, Hydrostatic, Compliance } kind;
    double r = 0, s = 0, t = 0;  // Jacobian: the point
    int index = 0;               // Modulus: the axis 1..3; FaceNormal: the face
};

// Shape functions at one point: h(k) and their natural derivatives d(a, k)
// (a = r, s, t) for the element nodes k in compressed order, the Jacobian
// jac(a, b) = dx_b / dr_a of the geometry and its determinant.
struct Shape {
    std::array<double, kMaxNodes> h{};
    std::array<std::array<double, kMaxNodes>, 3> d{};
    std::array<std::array<double, 3>, 3> jac{};
    double detj = 0.0;
};

// Evaluates the shape functions and the Jacobian at (r, s, t). Throws a
// Jacobian fault when the determinant is not above a small fraction of the
// element's own scale (the cube of half its largest extent), so that a sound
// element in small units passes and an inverted or collapsed one does not.
void shape(const Geometry& g, double r, double s, double t, Shape& sh);

// The smallest admissible Jacobian determinant of the element.
double detj_limit(const Geometry& g);

// Global derivatives dh/dx, dh/dy, dh/dz of every node (rows 0..2).
using Derivs = std::array<std::array<double, kMaxNodes>, 3>;
void global_derivatives(const Geometry& g, const Shape& sh, Derivs& gd);

// Strain-displacement matrix B(6, 3 ndis), column by column (leading dimension 6).
void bmatrix(const Geometry& g, const Derivs& gd, double* b);

// Material matrix in global axes and thermal strains per unit temperature.
struct Material {
    std::array<std::array<double, 6>, 6> d{};
    std::array<double, 6> alpha{};
};
// From prm = E11, E22, E33, V12, V13, V23, G12, G13, G23, ALPHA-1..3 along the
// material axes; `axes` holds the unit vectors F1, F2, F3 (global components,
// nine values) or is null for the global axes. Throws a Modulus fault when
// Eii is not above 1.0E-8, and a Compliance fault when the constants do not
// give a positive definite compliance (a shear modulus not above zero, or
// Poisson ratios that leave a pivot of the normal compliance at or below
// 1.0E-12 of its diagonal, as an isotropic ratio of 0.5 or more does).
Material material(const double* prm, const double* axes);

// Results of the volume integration of one element.
struct Integrals {
    std::array<double, kMaxDof * kMaxDof> k{};  // stiffness, leading dimension kMaxDof, both triangles
    double vol = 0.0;
    std::array<double, kMaxNodes> gwt{};  // weight share of each node (with weight density)
    std::array<double, kMaxDof> fth{};    // thermal load vector of a unit thermal multiplier
    std::array<double, kMaxDof> emass{};  // lumped masses
};
struct IntegrationInput {
    int ngrs = 2, ngt = 2;             // Gauss orders in r, s and in t
    bool thermal = false;              // form fth from siga and dtn
    bool gravity = false;              // form gwt
    bool mass = false;                 // form emass
    double wdens = 0.0, mdens = 0.0;   // weight and mass densities
    std::array<double, 6> siga{};      // D alpha: thermal stress per unit temperature
    std::array<double, kMaxNodes> dtn{};  // nodal temperature change above the stress-free one
};
// Stiffness K = integral of B^T D B, volume, weight shares, thermal loads and
// lumped masses by Gauss integration.
void integrate(const Geometry& g, const Material& m, const IntegrationInput& in, Integrals& out);

// Face load of one surface load set: face f = 1..6; ltype 1 = pressures
// pload[0..3] at the face corners (face order), 2 = hydrostatic with
// pload = GAMMA, free-surface point S, point N into the fluid. A positive
// pressure acts into the element. Adds the consistent nodal forces to pv
// (3 ndis values). Throws FaceNormal or Hydrostatic faults.
void pressure(const Geometry& g, int f, int ltype, const double* pload, double* pv);

}  // namespace elsa::varsolid

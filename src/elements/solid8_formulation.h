// Eight-node solid: the isoparametric hexahedron with nine incompatible
// displacement modes, as plain inputs in and element matrices out. Knows
// nothing of the deck, the work array or the scratch units; the element group
// routine (solid8.cpp) calls it for every element it forms.
//
// Node k sits at the corner (r_k, s_k, t_k) of the cube [-1, 1]^3 in the order
// (+,-,-), (+,+,-), (-,+,-), (-,-,-), then the same four at t = +1: nodes 1-4
// run anticlockwise round the face t = -1 seen from t = +1. Element degrees of
// freedom are u, v, w of node 1, then of node 2, and so on (24 in all).
//
// Inside the element the displacements are enriched by the bubble modes
// (1 - r^2)/2, (1 - s^2)/2, (1 - t^2)/2 in each of the three directions. Their
// nine parameters are condensed out of the stiffness and of the strain rows of
// the stress points, which lets a rectangular element bend without the
// spurious shear of the plain trilinear brick.
#pragma once

#include <array>

namespace elsa::solid8 {

inline constexpr int kNodes = 8;
inline constexpr int kDof = 24;      // three translations of eight nodes
inline constexpr int kParams = 33;   // plus three parameters of each of the three modes
inline constexpr int kMaxPoints = 2; // stress points per element
inline constexpr int kMaxStr = 6 * kMaxPoints;

// Natural coordinates of the corner nodes, node by node.
inline constexpr int kCorner[kNodes][3] = {{1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
                                           {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}};

// Global coordinates of the eight nodes.
struct Geometry {
    std::array<double, kNodes> x{}, y{}, z{};
};

// Shape functions and global derivatives at one natural point.
struct Shape {
    std::array<double, kNodes> n{};  // N_k
    double jac[3][3]{};              // J(i, j) = d x_j / d xi_i, xi = (r, s, t)
    double jinv[3][3]{};             // inverse: jinv(j, i) = d xi_i / d x_j
    double det = 0.0;
    // d/dx, d/dy, d/dz of the eight shape functions (0..7) and of the three
    // modes (8..10).
    std::array<std::array<double, 3>, 11> g{};
};

// Evaluates the shape at (r, s, t). Returns false, with only n, jac and det
// set, when the Jacobian there is not positive or is so small against the
// lengths of its rows that the element is collapsed at that point.
bool shape_at(const Geometry& geo, double r, double s, double t, Shape& sh);

// Gauss abscissae and weights of order 1 to 4 (the stored rounded values).
struct GaussRule {
    int n;
    const double* xi;
    const double* w;
};
GaussRule gauss(int order);

// Natural coordinates of a stress point: code 0 the centroid, 1..6 the centre
// of face 1..6 (faces r = +1, r = -1, s = +1, s = -1, t = +1, t = -1).
std::array<double, 3> point_of_code(int code);

// Matrices of one element for a unit set of material constants.
struct Element {
    std::array<double, kDof * kDof> k{};          // condensed stiffness, full, column by column
    int nstr = 6;                                  // 6 per stress point
    std::array<double, kMaxStr * kDof> strmat{};  // stresses per unit nodal displacement, (kMaxStr, 24)
    // Stresses of a restrained thermal stress SIG0 = 1 acting in the three
    // normal directions (-1 on the normal rows), in the frame of each point.
    std::array<double, kMaxStr> thermal{};
    double vol = 0.0;
    std::array<double, kNodes> wt{};   // RHO times the integral of N_k: weight carried by node k
    std::array<double, kDof> gt{};     // integral of d N_k / d x_d: nodal forces of a unit SIG0
};

// Where a formation failed: the natural point with a bad Jacobian.
struct BadPoint {
    std::array<double, 3> xi{};
    double det = 0.0;
    bool stress_point = false;
};

// Forms the element with the Gauss rule of `order` (1..4) in each direction,
// Young's modulus e, Poisson's ratio nu, weight density rho and the stress
// point codes isp1, isp2 (0..6; a second point only when isp2 is not 0).
// Returns false, with `bad` set, when the Jacobian is not positive at an
// integration or stress point (an inverted, collapsed or badly shaped element).
bool form_element(const Geometry& geo, double e, double nu, double rho, int order, int isp1, int isp2,
                  Element& out, BadPoint& bad);

// Checks the Jacobian at the points of the Gauss rule of `order`; false, with
// `bad` set, at the first point where it is not positive.
bool check_jacobian(const Geometry& geo, int order, BadPoint& bad);

// Nodal forces (24) of a pressure on face 1..6, integrated with four Gauss
// points in each of the face's two directions. A positive pressure pushes into
// the element on every face. ktype 2: hydrostatic, p = pr (yref - y) below the
// free surface y = yref and 0 above it; any other ktype: uniform pressure pr.
std::array<double, kDof> face_load(const Geometry& geo, int face, int ktype, double pr, double yref);

// Principal values of a stress point, printed as SIG-MAX, SIG-MIN, S2/ANGLE.
// At the centroid from the six components: largest, smallest, middle. At a
// face point from the in-face components S1 = X'X', S2 = Y'Y', S4 = X'Y': the
// largest, the smallest and the angle of the largest from x' in degrees.
std::array<double, 3> principal_centroid(const double* s);
std::array<double, 3> principal_face(const double* s);

}  // namespace elsa::solid8

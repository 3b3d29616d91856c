// Matrices of one thin plate/shell element: a flat triangle, or a quadrilateral
// made of four flat triangles around an internal fifth node that is condensed
// out. Each triangle superposes a constant-strain membrane triangle and a
// nine-freedom composite cubic bending triangle (three cubic sub-triangles
// around the centroid, normal slopes linear along the outer sides).
//
// Plain inputs in (coordinates, thickness, elastic matrix, expansion), matrices
// out; no run state. Corner freedoms are X, Y, Z translations and rotations in
// global axes, six per corner in corner order.
#pragma once

#include <array>

namespace elsa::shellmat {

constexpr int kMaxDof = 30;  // five nodes of six freedoms before condensation
constexpr int kNstr = 6;     // SXX, SYY, SXY, MXX, MYY, MXY in element axes

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;

// Element local axes: ex, ey in the mean plane of the corners, ez = ex x ey the
// positive normal (the corners run counterclockwise seen from its tip).
struct Axes {
    Vec3 ex{}, ey{}, ez{};
};
// `ncorn` = 3 or 4 corner positions.
Axes element_axes(const Vec3* p, int ncorn);

// Frame and side coefficients of one flat triangle with vertices a, b, c:
// unit normal n = (a - c) x (b - c), xt = ey x n (normalised), yt = n x xt;
// b(i) = y(j) - y(k), c(i) = x(k) - x(j) in the frame (xt, yt), and twice the area.
struct TriFrame {
    Vec3 xt{}, yt{}, n{};
    std::array<double, 3> b{}, c{};
    double two_area = 0.0;
};
TriFrame triangle_frame(const Vec3& pa, const Vec3& pb, const Vec3& pc, const Vec3& ey);

// Curvatures (w,xx  w,yy  2 w,xy) per unit vertex freedom of the composite
// cubic triangle, at the three points of each of its three sub-triangles.
// Freedoms per vertex: w, thx = dw/dy, thy = -dw/dx (right-hand rotations
// about the frame axes). Sub-triangle s lies on the outer side from vertex
// s+1 to s+2 (cyclic); its points are vertex s+1, vertex s+2, the centroid.
struct BendingField {
    // kappa[s][p][k][q]: component k at point p of sub-triangle s per unit freedom q (0..8).
    double kappa[3][3][3][9];
};
// `b`, `c`, `two_area` as in TriFrame.
BendingField bending_field(const std::array<double, 3>& b, const std::array<double, 3>& c, double two_area);

// Curvature at vertex `a` (0..2) per unit vertex freedom, from the closed form
// of the vertex moment matrix: the mean of the curvatures at `a` of the two
// sub-triangles that meet there. kappa[k][q].
void vertex_curvature(const std::array<double, 3>& b, const std::array<double, 3>& c, double two_area, int a,
                      double kappa[3][9]);

// Stiffness of the constant-strain membrane triangle over (u, v) of its three
// vertices (6 x 6, column by column), thickness h.
void membrane_stiffness(const std::array<double, 3>& b, const std::array<double, 3>& c, double two_area, double h,
                        const Mat3& d, double* km);
// Stiffness of the bending triangle over (w, thx, thy) of its vertices (9 x 9).
void bending_stiffness(const BendingField& f, double two_area, double h, const Mat3& d, double* kb);

// One element. form() builds the condensed stiffness; the thermal load and the
// masses, pressure vector and stress matrix use what form() kept.
class Element {
public:
    struct Input {
        int nnel = 3;                    // 3 triangle; 4 quadrilateral; 5 quadrilateral with its centre node given
        std::array<Vec3, 5> p{};         // corners, then the centre node when nnel = 5
        double h = 0.0;                  // thickness
        Mat3 d{};                        // elastic matrix in element axes
        Vec3 alpha{};                    // expansion; the third one is the shear component
    };

    // Twice the area of a sub-triangle must reach this (coordinate units squared).
    static constexpr double kMinTwoArea = 1.0e-8;

    // Forms the stiffness. Returns false, with bad_triangle() set (1-based),
    // when a sub-triangle is degenerate: twice its area below kMinTwoArea or
    // no defined frame (coincident or collinear points, a sub-triangle
    // standing square to the element plane).
    bool form(const Input& in);
    int bad_triangle() const { return bad_; }

    int ncorn() const { return ncorn_; }
    int ndofe() const { return 6 * ncorn_; }
    const Axes& axes() const { return axes_; }
    // Condensed stiffness entry (i, j), 0-based, i, j < ndofe().
    double k(int i, int j) const { return k_[static_cast<std::size_t>(i + kMaxDof * j)]; }

    // Condensed equivalent nodal loads of a uniform temperature rise dt and a
    // through-thickness gradient g (along +ez); r[0..ndofe).
    void thermal_load(double dt, double g, double* r) const;

    // Lumped masses, pressure distribution (unit pressure along +n) and the
    // stress matrix (6 x ndofe, leading dimension 6) at the stress point:
    // node 5 of a quadrilateral, corner 3 of a triangle.
    void masses(double rho, double* emass, double* pv, double* strmat) const;

    // Stresses of a fully restrained element: -(D alpha) dt and -(h^3/12)(D alpha) g.
    static void restrained_stresses(const Mat3& d, const Vec3& alpha, double h, double dt, double g, double* s6);

private:
    struct Sub {
        std::array<int, 3> node{};  // 0..4
        TriFrame f;
        std::array<Mat3, 3> rows{};  // per vertex: rows xt, yt, n in the node's freedom axes
        BendingField bend;
    };
    double& at(int i, int j) { return k_[static_cast<std::size_t>(i + kMaxDof * j)]; }
    double at(int i, int j) const { return k_[static_cast<std::size_t>(i + kMaxDof * j)]; }
    // Adds T' L T of a sub-triangle's 15 local freedoms (u, v, w, thx, thy per vertex).
    void add_local(const Sub& s, const double* l15);
    // Spreads a local 15-vector as T' f into r (30).
    void spread(const Sub& s, const double* f15, double* r) const;

    Input in_{};
    int ncorn_ = 3, nsub_ = 1, bad_ = 0;
    Axes axes_{};
    std::array<Sub, 4> sub_{};
    std::array<double, kMaxDof * kMaxDof> k_{};
    std::array<bool, 6> eliminated_{};  // freedoms 25..30 of node 5
};

}  // namespace elsa::shellmat

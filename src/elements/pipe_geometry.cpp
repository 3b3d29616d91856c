// Pipe element geometry: the axes of a tangent (its y direction given or by
// the default convention) and of a bend from its tangent intersection or its
// centre of curvature, with the checks that the bend meets both nodes.
#include <algorithm>
#include <cmath>

#include "elements/pipe_group.h"

namespace elsa::piping {

namespace {

constexpr double kPi = 3.14159265358979323846;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 scaled(const Vec3& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }

void set_axes(Geometry& g, const Vec3& x, const Vec3& y, const Vec3& z) {
    // Adding zero turns a negative zero into a plain one for the printout.
    for (int r = 0; r < 3; ++r) {
        g.t[static_cast<std::size_t>(r)] = x[static_cast<std::size_t>(r)] + 0.0;
        g.t[static_cast<std::size_t>(r + 3)] = y[static_cast<std::size_t>(r)] + 0.0;
        g.t[static_cast<std::size_t>(r + 6)] = z[static_cast<std::size_t>(r)] + 0.0;
    }
}

}  // namespace

// Axes of a tangent: x from I to J; y as given when square to x, otherwise
// the unit vector square to x in the plane of x and global Y (up in Y), or
// global Z for a vertical tangent.
Geometry tangent_axes(Job& job, const Element& el, const Vec3& pi, const Vec3& pj) {
    Geometry g;
    const Vec3 d = sub(pj, pi);
    g.len = norm(d);
    if (g.len <= 1.0e-8) {
        io::write(job.report, "(' ERROR***  ZERO LENGTH FOR ELEMENT (',I4,').',/,1X)", el.n);
        g.ok = false;
        return g;
    }
    const Vec3 x = scaled(d, 1.0 / g.len);
    Vec3 y{};
    bool given = false;
    if (dot(el.ydir, el.ydir) >= 1.0e-8) {
        y = scaled(el.ydir, 1.0 / norm(el.ydir));
        given = true;
        if (std::fabs(dot(x, y)) >= 1.0e-6) {
            io::write(job.report,
                      "(' ERROR***  USER DEFINED Y-AXIS IS NOT PERPENDICULAR',' TO THE LONGITUDINAL AXIS OF TANGENT "
                      "ELEMENT (',I4,').',/,11X,'DEFAULT CONVENTION ASSUMED.',/,1X)",
                      el.n);
            given = false;
        }
    }
    if (!given) {
        const double s = x[0] * x[0] + x[2] * x[2];
        if (s <= 1.0e-12) {
            y = {0.0, 0.0, 1.0};
        } else {
            const double r = std::sqrt(s);
            y = {-x[0] * x[1] / r, r, -x[2] * x[1] / r};
        }
    }
    set_axes(g, x, y, cross(x, y));
    return g;
}

// Axes at node I and central angle of a bend from its third point: the
// intersection of the two tangents, or (code C) the centre of curvature.
// Either way the bend must reach node J with the radius given, to within the
// wall thickness times the wall fraction.
Geometry bend_axes(Job& job, const Element& el, const Vec3& pi, const Vec3& pj, double wall) {
    Geometry g;
    g.ok = false;
    const double tol = wall * el.fraction;
    const double r = el.radius;
    if (!el.centre_form()) {
        const Vec3 toi = sub(el.p3, pi), toj = sub(pj, el.p3);
        const double a = norm(toi), b = norm(toj);
        const char* zero_dist =
            "(' ERROR***  BEND ELEMENT (',I4,') HAS ZERO DISTANCE',' BETWEEN NODE (',I4,') AND THE TANGENT "
            "INTERSECTION.',/,1X)";
        if (a <= 1.0e-8) {
            io::write(job.report, zero_dist, el.n, el.i);
            return g;
        }
        if (b <= 1.0e-8) {
            io::write(job.report, zero_dist, el.n, el.j);
            return g;
        }
        if (std::fabs(a - b) > tol) {
            io::write(job.report,
                      "(' ERROR***  TANGENT LENGTHS FOR BEND ELEMENT (',I4,') ARE NOT EQUAL TO WITHIN (',E11.4,')."
                      "',/,11X,'I-NODE TANGENT LENGTH =',E20.8,/,11X,'J-NODE TANGENT LENGTH =',E20.8,/,1X)",
                      el.n, tol, a, b);
            return g;
        }
        const Vec3 x = scaled(toi, 1.0 / a);
        Vec3 z = cross(x, toj);
        const double zn = norm(z);
        if (zn <= 1.0e-8) {
            io::write(job.report,
                      "(' ERROR***  TANGENT INTERSECTION POINT FOR ELEMENT (',I4,') IS ON THE CHORD.',/,1X)", el.n);
            return g;
        }
        z = scaled(z, 1.0 / zn);
        // The radius that fits the tangents: a = R tan(angle / 2), the angle
        // being the turn from the first tangent to the second.
        const double turn = std::atan2(zn / b, dot(x, toj) / b);
        const double fit = a / std::tan(turn / 2.0);
        if (std::fabs(r - fit) >= tol) {
            io::write(job.report,
                      "(' ERROR***  COMPUTED RADIUS TO NODE (',I4,') FOR BEND',' ELEMENT (',I4,') IS DISCREPANT FROM "
                      "THE INPUT RADUIS.',/,11X,'RADIUS INPUT    =',E20.8,/,11X,'RADIUS COMPUTED =',E20.8,/,1X)",
                      el.j, el.n, r, fit);
            return g;
        }
        set_axes(g, x, cross(z, x), z);
        g.theta = 2.0 * std::atan(a / r);
    } else {
        const Vec3 ci = sub(el.p3, pi), cj = sub(el.p3, pj);
        const double ri = norm(ci), rj = norm(cj);
        const char* zero_dist =
            "(' ERROR***  BEND ELEMENT (',I4,') HAS ZERO DISTANCE',' BETWEEN NODE (',I4,') AND THE CENTER OF "
            "CURVATURE.',/,1X)";
        if (ri <= 1.0e-8) {
            io::write(job.report, zero_dist, el.n, el.i);
            return g;
        }
        if (rj <= 1.0e-8) {
            io::write(job.report, zero_dist, el.n, el.j);
            return g;
        }
        const char* discrepant =
            "(' ERROR***  COMPUTED RADIUS TO NODE (',I4,') FOR BEND',' ELEMENT (',I4,') IS DISCREPANT FROM THE INPUT "
            "RADUIS.',/,11X,'RADIUS INPUT    =',E20.8,/,11X,'RADIUS COMPUTED =',E20.8,/,1X)";
        if (std::fabs(r - ri) >= tol) {
            io::write(job.report, discrepant, el.i, el.n, r, ri);
            return g;
        }
        if (std::fabs(r - rj) >= tol) {
            io::write(job.report, discrepant, el.j, el.n, r, rj);
            return g;
        }
        const Vec3 y = scaled(ci, 1.0 / ri);
        Vec3 z = cross(y, cj);
        const double zn = norm(z);
        const double c = norm(sub(pj, pi));
        if (zn < 1.0e-8 || c <= 1.0e-8) {
            io::write(job.report,
                      "(' ERROR***  ZERO CHORD LENGTH BETWEEN NODES (',I4,') AND (',I4,') IN BEND ELEMENT (',I4,').',"
                      "/,1X)",
                      el.i, el.j, el.n);
            return g;
        }
        z = scaled(z, 1.0 / zn);
        set_axes(g, cross(y, z), y, z);
        // The chord may exceed the diameter by the tolerance allowed on the radius.
        g.theta = 2.0 * std::asin(std::min(1.0, c / (2.0 * r)));
    }
    if (!(g.theta > 1.0e-8 && g.theta <= kPi)) {
        io::write(job.report,
                  "(' ERROR***  THE CENTRAL ANGLE (',F8.3,') FOR BEND',' ELEMENT (',I4,') IS OUT OF RANGE.',/,11X,"
                  "'THETA MUST BE GT.0 AND LT.180 DEGREES.',/,1X)",
                  g.theta * 180.0 / kPi, el.n);
        return g;
    }
    g.ok = true;
    return g;
}

// The centre of curvature lies at the radius along the local y axis at node
// I; the point at angle phi from I is centre + R (x sin phi - y cos phi).
std::vector<double> bend_arc(const Element& el, const Geometry& g, const Vec3& pi, int segments) {
    const Vec3 x{g.t[0], g.t[1], g.t[2]}, y{g.t[3], g.t[4], g.t[5]};
    const double r = el.radius;
    std::vector<double> pts;
    for (int k = 1; k < segments; ++k) {
        const double phi = g.theta * k / segments;
        const double s = std::sin(phi), c = std::cos(phi);
        for (std::size_t d = 0; d < 3; ++d) pts.push_back(pi[d] + r * y[d] + r * (x[d] * s - y[d] * c));
    }
    return pts;
}

}  // namespace elsa::piping

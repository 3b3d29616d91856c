// Generalized Jacobi method for the reduced eigenproblem A·q = λ·B·q of the
// subspace iteration: one rotation per off-diagonal pair zeroes A(j,k) and
// B(j,k) together; sweeps repeat with a shrinking threshold until the
// eigenvalue estimates settle and no pair is coupled any more.
#include <cmath>
#include <span>

#include "eigen/eigen.h"
#include "io/layout.h"

namespace elsa::eigen {

namespace {

// An n x n matrix stored column by column: element (i, j) is at i + j·n.
struct Full {
    double* p;
    int n;
    double& operator()(int i, int j) const { return p[i + static_cast<std::int64_t>(j) * n]; }
};

// The pair counts as coupled unless both the A ratio a(j,k)²/(a(j,j)a(k,k)) and the B ratio are
// below eps.
bool coupled(const Full& a, const Full& b, int j, int k, double eps) {
    const double ca = std::fabs(a(j, k) * a(j, k) / (a(j, j) * a(k, k)));
    const double cb = b(j, k) * b(j, k) / (b(j, j) * b(k, k));
    return !(ca < eps && cb < eps);
}

// The rotations update only the upper triangle; the lower one is copied from it at the end.
void symmetrize(const Full& m) {
    for (int j = 0; j < m.n; ++j)
        for (int i = j + 1; i < m.n; ++i) m(i, j) = m(j, i);
}

}  // namespace

bool jacobi(double* ap, double* bp, double* qp, double* eig, double* d, int n, double rtolj, int kprt,
            io::OutUnit* out) {
    const Full a{ap, n}, b{bp, n}, q{qp, n};
    // d holds the previous sweep's estimates, starting from the diagonal ratios, and q starts as
    // the identity.
    for (int i = 0; i < n; ++i) {
        d[i] = a(i, i) / b(i, i);
        eig[i] = d[i];
        for (int j = 0; j < n; ++j) q(i, j) = i == j ? 1.0 : 0.0;
    }
    if (n == 1) return true;

    constexpr int kMaxSweeps = 15;
    for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
        if (kprt == 1 && out) io::write(*out, "(' SWEEP NUMBER IN *JACOBI* =',I4)", sweep);
        // The threshold is 10^(-4·sweep): 1e-4 in sweep 1, 1e-8 in sweep 2.
        const double eps = std::pow(std::pow(0.01, sweep), 2);
        for (int j = 0; j < n - 1; ++j) {
            for (int k = j + 1; k < n; ++k) {
                if (!coupled(a, b, j, k, eps)) continue;
                const double p = a(k, k) * b(j, k) - b(k, k) * a(j, k);
                const double qq = a(j, j) * b(j, k) - b(j, j) * a(j, k);
                const double dd = a(j, j) * b(k, k) - a(k, k) * b(j, j);
                // The roots x1 and x2 solve the rotation's quadratic; taking the one of larger
                // magnitude keeps x away from cancellation to zero.
                double check = (dd * dd + 4.0 * p * qq) / 4.0;
                // For a definite pencil the discriminant is never negative; a
                // negative value within rounding of its terms is a double root.
                if (check < 0.0 && -check <= 1.0e-14 * (dd * dd / 4.0 + std::fabs(p * qq))) check = 0.0;
                if (check < 0.0) {
                    if (out)
                        io::write(*out, "(' ***ERROR   SOLUTION STOP IN *JACOBI*',/,12X,'CHECK = ',E20.14,/,1X)",
                                  check);
                    return false;
                }
                const double sq = std::sqrt(check);
                const double x1 = dd / 2.0 + sq;
                const double x2 = dd / 2.0 - sq;
                const double x = std::fabs(x2) > std::fabs(x1) ? x2 : x1;
                double alpha, gamma;
                // x is zero only when dd and the discriminant are both zero.
                if (x == 0.0) {
                    // A(j,k)/A(k,k) = B(j,k)/B(k,k): column j is made
                    // B-orthogonal to column k.
                    alpha = 0.0;
                    gamma = -a(j, k) / a(k, k);
                } else {
                    alpha = p / x;
                    gamma = -qq / x;
                }
                // The same rotation is applied to A and B, on the upper triangle only: rows above
                // j, columns past k, and the entries between j and k.
                for (const Full* m : {&a, &b}) {
                    const Full& s = *m;
                    auto rot = [&](double& u, double& v) {
                        const double uu = u, vv = v;
                        u = uu + gamma * vv;
                        v = vv + alpha * uu;
                    };
                    for (int i = 0; i < j; ++i) rot(s(i, j), s(i, k));
                    for (int i = k + 1; i < n; ++i) rot(s(j, i), s(k, i));
                    for (int i = j + 1; i < k; ++i) rot(s(j, i), s(i, k));
                    // The old s(k,k) is kept because the new s(j,j) needs it after s(k,k) is
                    // overwritten.
                    const double sk = s(k, k);
                    s(k, k) = sk + alpha * (2.0 * s(j, k) + alpha * s(j, j));
                    s(j, j) = s(j, j) + gamma * (2.0 * s(j, k) + gamma * sk);
                    s(j, k) = 0.0;
                }
                // Accumulates the rotation into the eigenvector columns j and k.
                for (int i = 0; i < n; ++i) {
                    const double qj = q(i, j), qk = q(i, k);
                    q(i, j) = qj + gamma * qk;
                    q(i, k) = qk + alpha * qj;
                }
            }
        }
        for (int i = 0; i < n; ++i) eig[i] = a(i, i) / b(i, i);
        if (kprt != 0 && out) {
            io::write(*out, "(' CURRENT EIGENVALUES IN *JACOBI* ARE',/,1X)");
            io::write(*out, "(' ',12E11.4)", std::span<const double>(eig, static_cast<std::size_t>(n)));
        }
        bool done = true;
        // Convergence needs every eigenvalue to change by at most rtolj relative to the previous
        // sweep, and no pair coupled at the tighter threshold rtolj².
        for (int i = 0; i < n && done; ++i) done = std::fabs(eig[i] - d[i]) <= rtolj * d[i];
        const double eps2 = rtolj * rtolj;
        for (int j = 0; j < n - 1 && done; ++j)
            for (int k = j + 1; k < n && done; ++k) done = !coupled(a, b, j, k, eps2);
        if (done) break;
        // Saved for comparison in the next sweep; after kMaxSweeps the loop ends and the matrices
        // are returned as they stand.
        for (int i = 0; i < n; ++i) d[i] = eig[i];
    }
    symmetrize(a);
    symmetrize(b);
    return true;
}

}  // namespace elsa::eigen

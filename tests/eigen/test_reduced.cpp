// The reduced eigenproblem and the Sturm check shift: generalized Jacobi
// rotations against closed forms and an independent Cholesky-based solution,
// and the clusters of converged eigenvalues against hand counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "eigen/eigen.h"

namespace {

struct Pencil {
    const char* name;
    int n;
    std::vector<double> a, b;      // full, column by column
    std::vector<double> expected;  // eigenvalues, ascending
};

// Residual of A·q = λ·B·q and B-orthonormality of the scaled vectors, on the
// original matrices.
TEST(Jacobi, ReducedPencilsGiveTheirEigenvaluesAndBOrthonormalVectors) {
    const double r2 = std::sqrt(2.0);
    const std::vector<Pencil> cases = {
        {"one", 1, {6.0}, {2.0}, {3.0}},
        {"coupled stiffness", 2, {2, 1, 1, 2}, {1, 0, 0, 1}, {1.0, 3.0}},
        // A = 3·B with coupled B: an exactly double eigenvalue whose rotation
        // check is zero; the rotation still forms (B-orthogonalization).
        {"double root with coupling", 2, {6, 3, 3, 6}, {2, 1, 1, 2}, {3.0, 3.0}},
        {"second difference", 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {2 - r2, 2.0, 2 + r2}},
        // Independent solution: Cholesky factor of B, eigenvalues of L⁻¹·A·L⁻ᵀ.
        {"full generalized",
         3,
         {4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2},
         {2, 0.3, 0, 0.3, 1, 0.1, 0, 0.1, 1.5},
         {1.2196845659400701, 2.040250783165894, 3.0071999760258485}},
    };
    for (const Pencil& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.n;
        std::vector<double> a = c.a, b = c.b, q(static_cast<std::size_t>(n * n)), eig(static_cast<std::size_t>(n)),
                            d(static_cast<std::size_t>(n));
        ASSERT_TRUE(elsa::eigen::jacobi(a.data(), b.data(), q.data(), eig.data(), d.data(), n, 1e-12, 0, nullptr));
        std::vector<double> sorted = eig;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(sorted[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)], 1e-12);
        auto at = [n](const std::vector<double>& m, int i, int j) { return m[static_cast<std::size_t>(i + j * n)]; };
        for (int i = 0; i < n; ++i) {
            const double s = 1.0 / std::sqrt(at(b, i, i));
            for (int j = 0; j < n; ++j) {
                const double sj = 1.0 / std::sqrt(at(b, j, j));
                double qbq = 0.0;
                for (int r = 0; r < n; ++r)
                    for (int t = 0; t < n; ++t) qbq += at(q, r, i) * s * at(c.b, r, t) * at(q, t, j) * sj;
                EXPECT_NEAR(qbq, i == j ? 1.0 : 0.0, 1e-12);
            }
            for (int r = 0; r < n; ++r) {
                double res = 0.0;
                for (int t = 0; t < n; ++t) res += (at(c.a, r, t) - eig[static_cast<std::size_t>(i)] * at(c.b, r, t)) * at(q, t, i);
                EXPECT_NEAR(res, 0.0, 1e-11);
            }
        }
    }
}

// A pencil that is not definite has complex eigenvalues; its rotation cannot
// be formed, and the stop prints the check value.
TEST(Jacobi, IndefinitePencilStopsWithTheRotationCheck) {
    std::vector<double> a = {1, 2, 2, 1}, b = {1, 0, 0, -1}, q(4), eig(2), d(2);
    elsa::io::OutUnit out;
    out.capture(true);
    EXPECT_FALSE(elsa::eigen::jacobi(a.data(), b.data(), q.data(), eig.data(), d.data(), 2, 1e-12, 0, &out));
    // d = -2, p·q = -4: CHECK = (4 - 16)/4 = -3 (E20.14 has no room for the leading zero).
    EXPECT_EQ(out.captured(), " ***ERROR   SOLUTION STOP IN *JACOBI*\n            CHECK = -.30000000000000E+01\n \n");
}

struct ClusterCase {
    const char* name;
    std::vector<double> ev, rt;
    int nfreq;
    std::vector<int> ncls;
    double shift;
    int nexp;
};

TEST(SturmClusters, ShiftAboveTheHighestClusterOfConvergedEigenvalues) {
    const double tol = 1e-5;
    const std::vector<ClusterCase> cases = {
        {"separated", {1, 2, 4, 9}, {0, 0, 0, 0.5}, 3, {1, 1, 1}, 1.01 * 4, 3},
        {"within one percent", {1, 1.005, 3, 9}, {0, 0, 0, 0.5}, 3, {2, 1}, 1.01 * 3, 3},
        // A converged eigenvalue beyond NFREQ within 1% joins the last cluster.
        {"extended beyond nfreq", {1, 2, 2.01, 5}, {0, 0, 0, 0}, 2, {1, 2}, 1.01 * 2.01, 3},
        // RT equal to the tolerance: not counted, but may join the last cluster.
        {"tolerance reached exactly", {1, 2, 2.01}, {0, 0, tol}, 3, {1, 2}, 1.01 * 2.01, 3},
        {"tolerance reached exactly, apart", {1, 2, 3}, {0, 0, tol}, 3, {1, 1}, 1.01 * 2, 2},
        {"none converged", {1, 2}, {1, 1}, 2, {}, 0.0, 0},
    };
    for (const ClusterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cl = elsa::eigen::sturm_clusters(c.ev.data(), c.rt.data(), c.nfreq, static_cast<int>(c.ev.size()), tol);
        EXPECT_EQ(cl.ncls, c.ncls);
        EXPECT_EQ(cl.nexp, c.nexp);
        if (c.nexp > 0) {
            EXPECT_DOUBLE_EQ(cl.shift, c.shift);
        }
    }
}

}  // namespace

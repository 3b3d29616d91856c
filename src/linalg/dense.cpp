/*
 * Dense kernels on column-major views: static condensation of one degree of freedom from a
 * symmetric matrix and its force columns, dot and cross products, y = A x and C = Aᵀ B, each
 * checking its shapes by assert only.
 */
#include "linalg/dense.h"

#include <vector>

namespace elsa::linalg {

void condense(MatView k, int e, MatView f) {
    const int n = k.rows();
    assert(k.cols() == n && f.rows() == n);
    const double p = k(e, e);
    // Column e is copied first: the updates below overwrite it.
    std::vector<double> col(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) col[static_cast<std::size_t>(i)] = k(i, e);
    for (int c = 0; c < f.cols(); ++c) {
        // f(e, c) is read before the row loop, since the pass with i == e turns it into zero.
        const double fe = f(e, c);
        for (int i = 0; i < n; ++i) f(i, c) -= col[static_cast<std::size_t>(i)] / p * fe;
    }
    // Column e is processed too: there s = k(e,e)/p = 1, which zeroes column e, and row e zeroes
    // because col[j] equals k(e, j). Example: p = 4, k(i,e) = 2, k(j,e) = 6 give s = 1.5, and
    // k(i,j) drops by 3.
    for (int j = 0; j < n; ++j) {
        const double s = col[static_cast<std::size_t>(j)] / p;  // k(e, j) / p by symmetry
        if (s == 0.0) continue;
        for (int i = 0; i < n; ++i) k(i, j) -= col[static_cast<std::size_t>(i)] * s;
    }
}

double dot(std::span<const double> a, std::span<const double> b) {
    assert(a.size() == b.size());
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void multiply(ConstMatView a, std::span<const double> x, std::span<double> y) {
    assert(static_cast<int>(x.size()) == a.cols() && static_cast<int>(y.size()) == a.rows());
    for (int i = 0; i < a.rows(); ++i) {
        double s = 0.0;
        for (int j = 0; j < a.cols(); ++j) s += a(i, j) * x[static_cast<std::size_t>(j)];
        y[static_cast<std::size_t>(i)] = s;
    }
}

void multiply_transposed(ConstMatView a, ConstMatView b, MatView c) {
    assert(a.rows() == b.rows() && c.rows() == a.cols() && c.cols() == b.cols());
    for (int j = 0; j < b.cols(); ++j)
        for (int i = 0; i < a.cols(); ++i) {
            double s = 0.0;
            for (int r = 0; r < a.rows(); ++r) s += a(r, i) * b(r, j);
            c(i, j) = s;
        }
}

}  // namespace elsa::linalg

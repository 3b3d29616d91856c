// Small dense matrices of element work: a non-owning column-major view with
// bounds checks in debug builds, a fixed-size owning matrix, static
// condensation of one degree of freedom, and vector products.
//
// Indices are 0-based: entry (r, c) of a view with leading dimension ld sits
// at data[r + c*ld], the layout of the element arrays on the scratch records.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace elsa::linalg {

template <class T>
class ColMajor {
public:
    ColMajor() = default;
    ColMajor(T* data, int rows, int cols, int ld) : p_(data), rows_(rows), cols_(cols), ld_(ld) {
        assert(rows >= 0 && cols >= 0 && ld >= rows);
    }
    ColMajor(T* data, int rows, int cols) : ColMajor(data, rows, cols, rows) {}
    // A view of non-const entries passes as a view of const ones.
    template <class U>
    ColMajor(const ColMajor<U>& o) : p_(o.data()), rows_(o.rows()), cols_(o.cols()), ld_(o.ld()) {}

    T& operator()(int r, int c) const {
        assert(r >= 0 && r < rows_ && c >= 0 && c < cols_);
        return p_[r + static_cast<std::ptrdiff_t>(c) * ld_];
    }
    // Column c as a contiguous span of `rows` entries.
    std::span<T> col(int c) const {
        assert(c >= 0 && c < cols_);
        return {p_ + static_cast<std::ptrdiff_t>(c) * ld_, static_cast<std::size_t>(rows_)};
    }
    // The leading rows x cols block.
    ColMajor block(int rows, int cols) const {
        assert(rows <= rows_ && cols <= cols_);
        return {p_, rows, cols, ld_};
    }
    T* data() const { return p_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int ld() const { return ld_; }

private:
    T* p_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    int ld_ = 0;
};

using MatView = ColMajor<double>;
using ConstMatView = ColMajor<const double>;

// An owning R x C matrix, zero when made, column by column.
template <int R, int C>
struct Mat {
    std::array<double, static_cast<std::size_t>(R) * C> a{};

    double& operator()(int r, int c) { return view()(r, c); }
    double operator()(int r, int c) const { return cview()(r, c); }
    MatView view() { return {a.data(), R, C}; }
    ConstMatView cview() const { return {a.data(), R, C}; }
    double* data() { return a.data(); }
    const double* data() const { return a.data(); }
    void fill(double v) { a.fill(v); }
};

// Static condensation of degree of freedom e from the symmetric matrix k
// (n x n) and from the columns of f (n rows), which are the forces on the
// degrees of freedom with the others held (for example fixed-end forces):
// with p = k(e, e),
//     f(i, c) -= k(i, e) / p * f(e, c),   k(i, j) -= k(i, e) * (k(j, e) / p).
// Afterwards row and column e of k and row e of f are zero: the force on e is
// released. The caller judges whether p is a usable pivot.
void condense(MatView k, int e, MatView f);

// Sum of a(i) b(i), in index order.
double dot(std::span<const double> a, std::span<const double> b);
// Cross product a x b of two 3-vectors.
std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b);
// y = A x (A rows x cols, x cols entries, y rows entries).
void multiply(ConstMatView a, std::span<const double> x, std::span<double> y);
// C = Aᵀ B (A n x p, B n x q, C p x q).
void multiply_transposed(ConstMatView a, ConstMatView b, MatView c);

}  // namespace elsa::linalg

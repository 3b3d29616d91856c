// Dense element helpers: static condensation against the flexibility
// argument done by hand, and the vector products.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "linalg/dense.h"

namespace {

using elsa::linalg::Mat;

// Two springs in series, k1 from ground to node 1 and k2 from node 1 to node
// 2, with a force on node 1 held by the fixed-end force f1. Condensing node 1
// leaves the series stiffness k1 k2 / (k1 + k2) on node 2 and carries the
// share k2 / (k1 + k2) of f1 over to node 2.
TEST(Dense, CondenseTwoSpringsInSeries) {
    struct Case {
        double k1, k2, f1;
    };
    for (const Case& c : {Case{3.0, 6.0, 9.0}, Case{1.0, 1.0, -4.0}, Case{1.0e6, 2.0, 1.0}}) {
        SCOPED_TRACE(c.k1);
        Mat<2, 2> k;
        k(0, 0) = c.k1 + c.k2, k(0, 1) = -c.k2, k(1, 0) = -c.k2, k(1, 1) = c.k2;
        Mat<2, 1> f;
        f(0, 0) = c.f1;
        elsa::linalg::condense(k.view(), 0, f.view());
        const double series = c.k1 * c.k2 / (c.k1 + c.k2);
        EXPECT_NEAR(k(1, 1), series, 1e-12 * c.k2);
        EXPECT_DOUBLE_EQ(k(0, 0), 0.0);
        EXPECT_NEAR(k(0, 1), 0.0, 1e-12 * c.k2);
        EXPECT_DOUBLE_EQ(k(1, 0), 0.0);
        EXPECT_NEAR(f(1, 0), c.f1 * c.k2 / (c.k1 + c.k2), 1e-12 * std::abs(c.f1));
        EXPECT_DOUBLE_EQ(f(0, 0), 0.0);
    }
}

// A view over part of a larger array: leading dimension, block, columns.
TEST(Dense, ViewOfALargerArray) {
    std::vector<double> a(4 * 3);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i);
    const elsa::linalg::MatView v(a.data(), 2, 3, 4);  // rows 0..1 of a 4 x 3 array
    EXPECT_EQ(v(1, 2), 9.0);
    EXPECT_EQ(v.col(1)[1], 5.0);
    EXPECT_EQ(v.block(1, 2)(0, 1), 4.0);
    const elsa::linalg::ConstMatView cv = v;
    EXPECT_EQ(cv(0, 2), 8.0);
}

TEST(Dense, VectorProducts) {
    const std::array<double, 3> x{1.0, 0.0, 0.0}, y{0.0, 1.0, 0.0};
    EXPECT_EQ(elsa::linalg::cross(x, y), (std::array<double, 3>{0.0, 0.0, 1.0}));
    EXPECT_EQ(elsa::linalg::cross({2.0, 3.0, 4.0}, {5.0, 6.0, 7.0}), (std::array<double, 3>{-3.0, 6.0, -3.0}));
    const std::array<double, 3> p{1.0, 2.0, 3.0}, q{4.0, -5.0, 6.0};
    EXPECT_EQ(elsa::linalg::dot(p, q), 12.0);

    // [1 2; 3 4; 5 6] (1, -1) = (-1, -1, -1); its transpose times itself = [35 44; 44 56].
    Mat<3, 2> m;
    m(0, 0) = 1, m(1, 0) = 3, m(2, 0) = 5, m(0, 1) = 2, m(1, 1) = 4, m(2, 1) = 6;
    std::array<double, 3> yv{};
    elsa::linalg::multiply(m.cview(), std::array<double, 2>{1.0, -1.0}, yv);
    EXPECT_EQ(yv, (std::array<double, 3>{-1.0, -1.0, -1.0}));
    Mat<2, 2> mtm;
    elsa::linalg::multiply_transposed(m.cview(), m.cview(), mtm.view());
    EXPECT_EQ(mtm(0, 0), 35.0);
    EXPECT_EQ(mtm(0, 1), 44.0);
    EXPECT_EQ(mtm(1, 0), 44.0);
    EXPECT_EQ(mtm(1, 1), 56.0);
}

}  // namespace

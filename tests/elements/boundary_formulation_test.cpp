// Boundary element formulation called directly: directions from two and
// four points, the spring k C Cᵀ, its force per unit displacement and the
// load of a specified displacement, all by hand.
#include <gtest/gtest.h>

#include <array>

#include "elements/boundary_formulation.h"

namespace {

using namespace elsa;

TEST(BoundaryFormulation, Directions) {
    const boundary::Point o{0, 0, 0};
    const struct {
        const char* name;
        boundary::Point n, i, j, k, l;
        bool four;
        boundary::Point want;
    } cases[] = {
        {"from N towards NI", {1, 1, 1}, {4, 5, 1}, o, o, o, false, {0.6, 0.8, 0.0}},
        {"normal to X then Y is Z", o, {0, 0, 0}, {2, 0, 0}, {5, 5, 5}, {5, 8, 5}, true, {0.0, 0.0, 1.0}},
        {"normal to Y then X is -Z", o, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, true, {0.0, 0.0, -1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = boundary::direction(c.n, c.i, c.j, c.k, c.l, c.four);
        ASSERT_TRUE(d.has_value());
        for (int q = 0; q < 3; ++q) EXPECT_NEAR((*d)[q], c.want[q], 1e-15);
    }
    EXPECT_FALSE(boundary::direction({1, 1, 1}, {1, 1, 1}, o, o, o, false).has_value());
    EXPECT_FALSE(boundary::direction(o, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, true).has_value());
}

// Rate 100 along (0.6, 0.8, 0) on the translation only, a specified
// displacement of 0.01; multipliers 1, 0.5, 0, 0.
TEST(BoundaryFormulation, TranslationSpring) {
    boundary::Matrices m;
    boundary::form({1, 0, 0.01, 0.2, 100.0}, {0.6, 0.8, 0.0}, {1.0, 0.5, 0.0, 0.0}, m);
    const double kt[3][3] = {{36, 48, 0}, {48, 64, 0}, {0, 0, 0}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(m.estif(r, c), r < 3 && c < 3 ? kt[r][c] : 0.0, 1e-12) << r << "," << c;
    // Spring force k C . u; no moment without KR.
    EXPECT_NEAR(m.strmat(0, 0), 60.0, 1e-12);
    EXPECT_NEAR(m.strmat(0, 1), 80.0, 1e-12);
    for (int q = 0; q < 6; ++q) EXPECT_EQ(m.strmat(1, q), 0.0);
    // Load k x 0.01 = 1 along C, times the multiplier of each case.
    EXPECT_NEAR(m.eload(0, 0), 0.6, 1e-12);
    EXPECT_NEAR(m.eload(1, 1), 0.4, 1e-12);
    EXPECT_EQ(m.eload(2, 0), 0.0);
    EXPECT_EQ(m.eload(3, 0), 0.0);  // the rotation is not held
}

TEST(BoundaryFormulation, RotationSpring) {
    boundary::Matrices m;
    boundary::form({0, 1, 0.01, 0.2, 50.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0, 0.0}, m);
    EXPECT_EQ(m.estif(2, 2), 0.0);
    EXPECT_NEAR(m.estif(5, 5), 50.0, 1e-12);
    EXPECT_NEAR(m.strmat(1, 5), 50.0, 1e-12);
    EXPECT_NEAR(m.eload(5, 0), 10.0, 1e-12);  // 50 x 0.2
}

}  // namespace

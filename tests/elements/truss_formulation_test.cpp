// Truss formulation called directly: a 3-4-5 member against the bar
// stiffness AE/L, the axial stress E/L and force AE/L per unit elongation,
// half the weight and mass at each end, and the restrained thermal force.
#include <gtest/gtest.h>

#include <array>

#include "elements/truss_formulation.h"

namespace {

using namespace elsa;

// I at the origin, J at (3, 4, 0): L = 5, direction c = (0.6, 0.8, 0).
// E 200, ALPHA 0.001, DEN 3, AREA 2, WT 5: AE/L = 80.
// Case A: self-weight along -Z; case B: the temperature (30 at both ends,
// stress-free at 10, a rise of 20).
struct Member {
    truss::MemberType p{200.0, 0.001, 3.0, 2.0, 5.0};
    truss::LoadMultipliers bm{0, 0, 0, 0, 0, 0, 0, 0, -1.0, 0, 0, 0, 0, 1.0, 0, 0};
    truss::Matrices m;
    bool ok = truss::form({0, 0, 0}, {3, 4, 0}, 30.0, 30.0, 10.0, p, bm, m);
};

TEST(TrussFormulation, StiffnessIsAEOverLAlongTheMember) {
    const Member t;
    ASSERT_TRUE(t.ok);
    const double c[3] = {0.6, 0.8, 0.0};
    for (int r = 0; r < 6; ++r)
        for (int s = 0; s < 6; ++s) {
            const double sign = (r < 3) == (s < 3) ? 1.0 : -1.0;
            EXPECT_NEAR(t.m.estif(r, s), sign * 80.0 * c[r % 3] * c[s % 3], 1e-12) << r << "," << s;
        }
}

TEST(TrussFormulation, StressAndForcePerUnitElongation) {
    const Member t;
    // End J moved 1 along the member, end I moved 1 across it: elongation 1.
    const std::array<double, 6> u{-0.8, 0.6, 0.0, 0.6, 0.8, 0.0};
    double stress = 0.0, force = 0.0;
    for (int q = 0; q < 6; ++q) {
        stress += t.m.strmat(0, q) * u[static_cast<std::size_t>(q)];
        force += t.m.strmat(1, q) * u[static_cast<std::size_t>(q)];
    }
    EXPECT_NEAR(stress, 40.0, 1e-12);  // E / L
    EXPECT_NEAR(force, 80.0, 1e-12);   // AE / L
}

TEST(TrussFormulation, WeightMassAndTemperature) {
    const Member t;
    // Half the weight WT A L = 50 at each end, downwards under case A.
    const struct {
        int row, col;
        double want;
    } loads[] = {{2, 0, -25.0}, {5, 0, -25.0}, {0, 0, 0.0},
                 // A rise of 20 restrained: force -A ALPHA E dt = -8 along the member,
                 // pushing I away from J and J away from I.
                 {0, 1, -4.8}, {1, 1, -6.4}, {2, 1, 0.0}, {3, 1, 4.8}, {4, 1, 6.4}, {5, 1, 0.0},
                 {0, 2, 0.0}, {4, 3, 0.0}};
    for (const auto& l : loads) EXPECT_NEAR(t.m.eload(l.row, l.col), l.want, 1e-12) << l.row << "," << l.col;
    EXPECT_NEAR(t.m.strld(1, 1), -8.0, 1e-12);  // restrained force
    EXPECT_NEAR(t.m.strld(0, 1), -4.0, 1e-12);  // its stress
    EXPECT_EQ(t.m.strld(0, 0), 0.0);            // self-weight leaves no axial stress
    for (double m : t.m.emass) EXPECT_NEAR(m, 15.0, 1e-12);  // DEN A L / 2
}

TEST(TrussFormulation, CoincidentEndsAreRefused) {
    truss::Matrices m;
    EXPECT_FALSE(truss::form({1, 2, 3}, {1, 2, 3}, 0, 0, 0, {1, 0, 0, 1, 0}, {}, m));
}

}  // namespace

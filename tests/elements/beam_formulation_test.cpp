// Beam formulation called directly, against the textbook stiffness of a
// prismatic member (with and without shear deformation), the propped
// cantilever for an end release, the member axes, the transformation to
// global axes and the rigid-link kinematics u = u_M + θ x r.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "elements/beam_formulation.h"

namespace {

using namespace elsa;

// E 1000, G 400, A 2, J 3, I2 5, I3 7, L 2.
constexpr double kE = 1000, kG = 400, kL = 2;

struct Entry {
    int r, c;
    double want;
};

TEST(BeamFormulation, LocalStiffnessTextbook) {
    // Without shear areas: EA/L, GJ/L, 12EI/L^3, 6EI/L^2, 4EI/L, 2EI/L.
    // With A2 = 52.5 the shear parameter 12 E I3 / (G A2 L^2) is 1 in the
    // x'-y' plane: 12EI/(L^3 2), 6EI/(L^2 2), 5EI/(2L), EI/(2L).
    const struct {
        const char* name;
        beam::SectionProps s;
        std::initializer_list<Entry> entries;
    } cases[] = {
        {"no shear deformation",
         {2, 0, 0, 3, 5, 7},
         {{0, 0, 1000}, {3, 3, 600}, {1, 1, 10500}, {2, 2, 7500}, {5, 5, 14000}, {4, 4, 10000}, {1, 5, 10500},
          {2, 4, -7500}, {5, 11, 7000}, {4, 10, 5000}, {0, 6, -1000}, {3, 9, -600}, {1, 7, -10500}, {7, 11, -10500},
          {11, 5, 7000}, {6, 6, 1000}, {11, 11, 14000}, {1, 2, 0}}},
        {"shear parameter 1 in the x'-y' plane",
         {2, 52.5, 0, 3, 5, 7},
         {{1, 1, 5250}, {1, 5, 5250}, {5, 5, 8750}, {5, 11, 1750}, {7, 7, 5250}, {2, 2, 7500}, {4, 4, 10000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linalg::Mat<12, 12> sk;
        beam::local_stiffness(sk.view(), kE, kG, c.s, kL);
        for (const Entry& e : c.entries) EXPECT_NEAR(sk(e.r, e.c), e.want, 1e-9) << e.r << "," << e.c;
    }
}

// A pin at end J for bending about z' turns the fixed-ended member under a
// uniform load w = 12 (end shears wL/2 = 12, end moments ±wL²/12 = ±4) into a
// propped cantilever: shears 5wL/8 = 15 and 3wL/8 = 9, moment wL²/8 = 6 at I,
// none at J; the tip stiffness becomes 3EI/L^3.
TEST(BeamFormulation, ReleaseGivesAProppedCantilever) {
    linalg::Mat<12, 12> sk;
    beam::local_stiffness(sk.view(), kE, kG, {2, 0, 0, 3, 5, 7}, kL);
    linalg::Mat<12, 4> strld;
    strld(1, 0) = 12, strld(5, 0) = 4, strld(7, 0) = 12, strld(11, 0) = -4;
    EXPECT_FALSE(beam::release_ends(sk.view(), strld.view(), 0, 1).has_value());
    EXPECT_NEAR(strld(1, 0), 15.0, 1e-12);
    EXPECT_NEAR(strld(5, 0), 6.0, 1e-12);
    EXPECT_NEAR(strld(7, 0), 9.0, 1e-12);
    EXPECT_NEAR(strld(11, 0), 0.0, 1e-12);
    EXPECT_NEAR(sk(7, 7), 3 * kE * 7 / (kL * kL * kL), 1e-9);
    EXPECT_NEAR(sk(5, 5), 3 * kE * 7 / kL, 1e-9);
    EXPECT_NEAR(sk(11, 11), 0.0, 1e-9);
}

TEST(BeamFormulation, TorsionReleasedAtBothEndsIsAMechanism) {
    linalg::Mat<12, 12> sk;
    beam::local_stiffness(sk.view(), kE, kG, {2, 0, 0, 3, 5, 7}, kL);
    linalg::Mat<12, 4> strld;
    const auto failed = beam::release_ends(sk.view(), strld.view(), 100, 100);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, 9);  // torsion of end J
}

TEST(BeamFormulation, MemberAxes) {
    beam::Axes a{};
    ASSERT_EQ(beam::member_axes({0, 0, 0}, {0, 0, 2}, {1, 0, 5}, a), beam::AxesFault::none);
    const double want[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};  // x' = Z, y' towards K, z' = x' x y'
    for (int i = 0; i < 3; ++i)
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(a.rot[i][q], want[i][q], 1e-15) << i << "," << q;
    EXPECT_EQ(a.len, 2.0);
    EXPECT_EQ(beam::member_axes({1, 1, 1}, {1, 1, 1}, {2, 1, 1}, a), beam::AxesFault::zero_length);
    EXPECT_EQ(beam::member_axes({0, 0, 0}, {0, 0, 2}, {0, 0, 5}, a), beam::AxesFault::k_on_axis);
}

// A member along global Y with K on the X axis: x' = Y, y' = X, z' = -Z. The
// global stiffness shows each local term on its global degree of freedom.
TEST(BeamFormulation, GlobalStiffnessOfAMemberAlongY) {
    beam::Axes a{};
    ASSERT_EQ(beam::member_axes({0, 0, 0}, {0, 2, 0}, {1, 0, 0}, a), beam::AxesFault::none);
    beam::MemberData d;
    d.e = kE, d.g = kG, d.dens = 0.5, d.wden = 3.0;
    d.sect = {2, 0, 0, 3, 5, 7};
    d.bmb = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0};  // case A: weight along -Z
    beam::Matrices m;
    ASSERT_FALSE(beam::form(d, a, m).has_value());
    const Entry entries[] = {
        {1, 1, 1000},    // Y: axial
        {0, 0, 10500},   // X: shear along y', bending about z' (I3)
        {2, 2, 7500},    // Z: shear along z' (I2)
        {4, 4, 600},     // rotation about Y: torsion
        {3, 3, 10000},   // rotation about X = about y' (I2)
        {5, 5, 14000},   // rotation about Z = about -z' (I3)
        {0, 5, -10500},  // shear along y' against rotation about -z'
        {1, 7, -1000},
    };
    for (const Entry& e : entries) EXPECT_NEAR(m.estif(e.r, e.c), e.want, 1e-9) << e.r << "," << e.c;
    // Half the mass and half the weight DEN A L / 2, WDEN A L / 2 at each end.
    EXPECT_NEAR(m.emass[0], 1.0, 1e-15);
    EXPECT_NEAR(m.emass[8], 1.0, 1e-15);
    EXPECT_EQ(m.emass[3], 0.0);
    EXPECT_NEAR(m.eload(2, 0), -6.0, 1e-15);
    EXPECT_NEAR(m.eload(8, 0), -6.0, 1e-15);
    // Local end forces per unit global displacement: Y at J stretches the
    // member, end forces -EA/L at I and EA/L at J along x'.
    EXPECT_NEAR(m.strmat(0, 7), -1000.0, 1e-9);
    EXPECT_NEAR(m.strmat(6, 7), 1000.0, 1e-9);
}

// Slave X translation tied to a master at offset r = slave - master =
// (0, 2, 3): u_x = u_Mx + (θ x r)_x = u_Mx + 3 θ_Y - 2 θ_Z. The rotations
// about Z and Y become element degrees of freedom 12 and 13 with the factors
// -2 and 3, so the stiffness kk on X spreads as kk f_a f_b.
TEST(BeamFormulation, RigidLinkKinematics) {
    beam::Matrices m;
    const double kk = 5.0;
    m.estif(0, 0) = kk;
    m.estif(0, 6) = m.estif(6, 0) = -kk;
    m.estif(6, 6) = kk;
    m.emass[0] = 2.0;
    m.eload(0, 1) = 7.0;
    m.strmat(0, 0) = 1.5;
    beam::link_translation(m, 12, 0, 0, {0.0, 2.0, 3.0});
    const Entry entries[] = {{12, 12, 4 * kk}, {13, 13, 9 * kk}, {12, 13, -6 * kk}, {13, 12, -6 * kk},
                             {0, 12, -2 * kk},  {0, 13, 3 * kk},  {6, 12, 2 * kk},   {13, 6, -3 * kk}};
    for (const Entry& e : entries) EXPECT_DOUBLE_EQ(m.estif(e.r, e.c), e.want) << e.r << "," << e.c;
    EXPECT_DOUBLE_EQ(m.emass[12], 8.0);
    EXPECT_DOUBLE_EQ(m.emass[13], 18.0);
    EXPECT_DOUBLE_EQ(m.eload(12, 1), -14.0);  // the load's moment about the master
    EXPECT_DOUBLE_EQ(m.eload(13, 1), 21.0);
    EXPECT_DOUBLE_EQ(m.strmat(0, 12), -3.0);
    EXPECT_DOUBLE_EQ(m.strmat(0, 13), 4.5);
}

}  // namespace

// Plate/shell group records: the element load vectors of the four element
// load cases from accelerations, pressure and temperature with their
// multipliers, the restrained thermal stresses, the equation numbers, the
// printed tables, and the data-check records.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

// Material 1: mass density 2, alpha (1.0E-3, 1.0E-3, 0), C(XX) = C(YY) = 1600,
// C(XY) = 400, G(XY) = 600 (E 1500, nu 0.25), so D alpha = (2, 2, 0).
// Multipliers: case A 0.5 g in X and -1 g in Z; case B pressure x 2; case C
// thermal x 1; case D nothing.
const std::string kGroup =
    "         1       0.5       9.9        2.     0.001     0.001        0.\n"
    "     1600.      400.        0.     1600.        0.      600.\n"
    "                  2.\n"
    "                            1.\n"
    "       0.5\n"
    "\n"
    "       -1.\n";

// Triangle (0, 0, 0), (2, 0, 0), (0, 3, 0): area 3, normal +Z; h 0.1,
// p 5, dt 10, g 4.
const std::string kTriangle = "    1    1    2    3                        0.1        5.       10.        4.\n";

void three_nodes(ElementModel& m) {
    m.nodes({{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 3, 0, 0}});
    m.number_all_dofs();
}

TEST(Shell, TriangleLoadsAndThermalStresses) {
    ElementModel model;
    three_nodes(model);
    model.deck(kGroup + kTriangle);
    model.group({6, 1, 1});
    Job& job = model.job;
    EXPECT_EQ(job.eq.mhband, 18);

    io::ScratchUnit& u2 = job.unit(2);
    u2.rewind();
    const Unit2Record r = read_unit2(u2);
    ASSERT_EQ(r.ndofe, 18);
    for (int q = 0; q < 18; ++q) EXPECT_EQ(r.leq[static_cast<std::size_t>(q)], q + 1);
    // Masses rho h A / 3 = 0.2 at each translation, none at the rotations.
    for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE("corner " + std::to_string(n + 1) + ", freedom " + std::to_string(k + 1));
            const std::size_t i = static_cast<std::size_t>(6 * n + k);
            EXPECT_NEAR(r.mass[i], k < 3 ? 0.2 : 0.0, 1e-14);
            // Case A: 0.5 x mass in X, -1 x mass in Z.
            EXPECT_NEAR(r.load[i], k == 0 ? 0.1 : k == 2 ? -0.2 : 0.0, 1e-14);
            // Case B: 2 x p x A/3 along +Z.
            EXPECT_NEAR(r.load[18 + i], k == 2 ? 10.0 : 0.0, 1e-12);
            EXPECT_EQ(r.load[54 + i], 0.0);  // case D
        }
    // Case C: self-equilibrated thermal forces (a free element takes no load
    // from a temperature): they sum to zero in each direction.
    for (int k = 0; k < 3; ++k) {
        double sum = 0.0;
        for (int n = 0; n < 3; ++n) sum += r.load[36 + static_cast<std::size_t>(6 * n + k)];
        EXPECT_NEAR(sum, 0.0, 1e-12);
    }
    EXPECT_NE(r.load[36], 0.0);

    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();  // group control record
    const StressRecord s = read_stress(u1);
    ASSERT_EQ(s.nstr, 6);
    ASSERT_EQ(s.ndofe, 18);
    // Case C: -(D alpha) dt = (-20, -20, 0); -(h^3/12)(D alpha) g = -(1/12000)(2)(4).
    expect_values(std::span<const double>(s.strld).subspan(12, 6), {-20, -20, 0, -8.0 / 12000, -8.0 / 12000, 0},
                  1e-13, "thermal stresses");
    for (int c : {0, 1, 3})
        expect_values(std::span<const double>(s.strld).subspan(static_cast<std::size_t>(6 * c), 6), {0, 0, 0, 0, 0, 0},
                      0.0, "case " + std::to_string(c + 1));

    const std::string& rep = model.report();
    for (const char* line : {
             "        1   2.000E+00   1.000E-03   1.000E-03   0.000E+00   1.600E+03   4.000E+02   0.000E+00   1.600E+03"
             "   0.000E+00   6.000E+02",
             "      1             0.000       0.000          0.500          0.000         -1.000",
             "      2             2.000       0.000          0.000          0.000          0.000",
             "      3             0.000       1.000          0.000          0.000          0.000",
             "      4             0.000       0.000          0.000          0.000          0.000",
             "       1       1       2       3       0       0         0     0.1000       5.0        10.00       4.000"})
        EXPECT_NE(rep.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << rep;
}

// A blank node L makes a triangle even when node O is given: O is printed
// but takes no part, so the element records equal those of the plain triangle.
TEST(Shell, TriangleIgnoresNodeO) {
    std::string with_o = kTriangle;
    with_o.replace(20, 10, "    0    4");
    Unit2Record rec[2];
    for (int v = 0; v < 2; ++v) {
        ElementModel model;
        model.nodes({{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 3, 0, 0}, {5, 5, 5, 0}});
        model.number_all_dofs();
        model.deck(kGroup + (v == 0 ? kTriangle : with_o));
        model.group({6, 1, 1});
        io::ScratchUnit& u2 = model.job.unit(2);
        u2.rewind();
        rec[v] = read_unit2(u2);
        if (v == 1) {
            const std::string line =
                "\n       1       1       2       3       0       4         0     0.1000       5.0        10.00       4.000\n";
            EXPECT_NE(model.report().find(line), std::string::npos) << model.report();
        }
    }
    EXPECT_EQ(rec[1].ndofe, 18);
    EXPECT_EQ(rec[1].leq, rec[0].leq);
    EXPECT_EQ(rec[1].k, rec[0].k);
    EXPECT_EQ(rec[1].load, rec[0].load);
    EXPECT_EQ(rec[1].mass, rec[0].mass);
}

// The material table needs LFREE + 12 NUMMAT words; the group prints
// nothing before that check.
TEST(Shell, MaterialTableMustFitTheWorkArray) {
    for (const int spare : {0, -1}) {
        SCOPED_TRACE(spare);
        ElementModel model;
        three_nodes(model);
        model.deck(kGroup + kTriangle);
        model.job.mtot = model.job.model.lfree + 12 + spare;
        if (spare == 0) {
            model.group({6, 1, 1});
            EXPECT_EQ(model.report().find(" T H I N   P L A T E / S H E L L   E L E M E N T S\n"), 0u)
                << model.report();
            continue;
        }
        try {
            model.group({6, 1, 1});
            ADD_FAILURE() << "no stop";
        } catch (const RunStop&) {
        }
        EXPECT_NE(model.report().find(" STORAGE EXCEEDED BY     1\n"), std::string::npos) << model.report();
        EXPECT_EQ(model.report().find("T H I N"), std::string::npos) << model.report();
    }
}

TEST(Shell, DataCheckRecords) {
    ElementModel model;
    model.nodes({{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 3, 0, 0}, {0, 3, 0, 0}, {1, 1, 0, 0}});
    model.number_all_dofs();
    model.job.ctl.modex = 1;
    // A quadrilateral with its centre node 5 and material 1 punched.
    model.deck(kGroup + "    1    1    2    3    4    5    1    0       0.1        5.       10.        4.\n");
    model.group({6, 1, 1});
    Job& job = model.job;
    EXPECT_EQ(job.eq.mhband, 24);
    io::ScratchUnit& u8 = job.unit(8);
    u8.rewind();
    std::array<double, 12> mat{};
    u8.read({std::span<double>(mat)});
    expect_values(mat, {0.5, 9.9, 2, 0.001, 0.001, 0, 1600, 400, 0, 1600, 0, 600}, 0.0, "material table");
    std::array<double, 20> cf{};
    u8.read({std::span<double>(cf)});
    expect_values(cf, {0, 0, 0.5, 0, -1, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0, "multipliers");
    std::array<int, 7> ints{};
    std::array<double, 4> reals{};
    u8.read({std::span<int>(ints), std::span<double>(reals)});
    EXPECT_EQ(ints, (std::array<int, 7>{1, 1, 2, 3, 4, 5, 1}));
    expect_values(reals, {0.1, 5, 10, 4}, 0.0, "element values");

    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();
    const StressRecord s = read_check_record(u1);
    EXPECT_EQ(s.ndofe, 24);
    EXPECT_EQ(s.nstr, 6);
    for (int q = 0; q < 24; ++q) EXPECT_EQ(s.leq[static_cast<std::size_t>(q)], q + 1);
}

}  // namespace
}  // namespace elsa::elem_test

// Beam group, formation phase: element matrices against the textbook beam
// stiffness (with and without shear deformation), orientation by node K, end
// releases by static condensation, rigid links to a master node, generation,
// the data-check records and the deck checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "element_model.h"
#include "support.h"

namespace elsa::elem_test {
namespace {

// Nodes with all six degrees of freedom numbered: 6(n-1)+1 .. 6n.
void six_dof_nodes(ElementModel& model, std::initializer_list<NodePoint> pts) {
    model.nodes(pts);
    model.number_all_dofs();
}

std::string card(std::initializer_list<int> ten, int icode = 0, int jcode = 0, int kg = 0) {
    std::string s;
    char buf[32];
    std::vector<int> f(ten);
    f.resize(10, 0);
    for (int v : f) {
        std::snprintf(buf, sizeof buf, "%5d", v);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "%6d%6d%8d\n", icode, jcode, kg);
    return s + buf;
}

// Material 1: E 1000, Poisson 0.25 (G 400), mass density 3, weight density 5.
// Section 1: A1 2, no shear areas, J1 3, I2 4, I3 5. Section 2: the same with
// A2 37.5, which makes the shear parameter 12 E I3 / (G A2 L^2) = 1 for L = 2.
const std::string kProps =
    "    1     1000.      0.25        3.        5.\n"
    "    1        2.        0.        0.        3.        4.        5.\n"
    "    2        2.      37.5        0.        3.        4.        5.\n";

bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Classic 12 x 12 stiffness of a prismatic member along +X (local = global),
// with the shear parameters phi_y (bending in the x-y plane, about z) and
// phi_z (bending in x-z, about y): Przemieniecki's form.
std::array<std::array<double, 12>, 12> textbook(double e, double g, double a, double j, double iy, double iz,
                                                double l, double phi_y, double phi_z) {
    std::array<std::array<double, 12>, 12> k{};
    const double l2 = l * l, l3 = l2 * l;
    const double cz = e * iz / ((1 + phi_y) * l3);  // x-y plane
    const double cy = e * iy / ((1 + phi_z) * l3);  // x-z plane
    auto set = [&](int r, int c, double v) {
        k[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = v;
        k[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)] = v;
    };
    set(1, 1, e * a / l);
    set(7, 7, e * a / l);
    set(1, 7, -e * a / l);
    set(4, 4, g * j / l);
    set(10, 10, g * j / l);
    set(4, 10, -g * j / l);
    // x-y plane: v1, rz1, v2, rz2 = 2, 6, 8, 12.
    set(2, 2, 12 * cz);
    set(8, 8, 12 * cz);
    set(2, 8, -12 * cz);
    set(2, 6, 6 * l * cz);
    set(2, 12, 6 * l * cz);
    set(6, 8, -6 * l * cz);
    set(8, 12, -6 * l * cz);
    set(6, 6, (4 + phi_y) * l2 * cz);
    set(12, 12, (4 + phi_y) * l2 * cz);
    set(6, 12, (2 - phi_y) * l2 * cz);
    // x-z plane: w1, ry1, w2, ry2 = 3, 5, 9, 11 (ry = -dw/dx).
    set(3, 3, 12 * cy);
    set(9, 9, 12 * cy);
    set(3, 9, -12 * cy);
    set(3, 5, -6 * l * cy);
    set(3, 11, -6 * l * cy);
    set(5, 9, 6 * l * cy);
    set(9, 11, 6 * l * cy);
    set(5, 5, (4 + phi_z) * l2 * cy);
    set(11, 11, (4 + phi_z) * l2 * cy);
    set(5, 11, (2 - phi_z) * l2 * cy);
    return k;
}

TEST(Beam, CantileverAlongXMatchesTheTextbookStiffness) {
    const struct {
        const char* name;
        int sec;
        double phi_y;
    } cases[] = {{"no shear deformation", 1, 0.0}, {"shear parameter 1 halves the shear stiffness", 2, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        six_dof_nodes(model, {{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 1, 0, 0}});
        model.deck(kProps + "\n\n\n" + card({1, 1, 2, 3, 1, c.sec}));
        model.group({2, 1, 2, 0, 1});
        io::ScratchUnit& u2 = model.job.unit(2);
        u2.rewind();
        const Unit2Record r = read_unit2(u2);
        ASSERT_EQ(r.ndofe, 12);
        EXPECT_EQ(r.leq, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        const auto k = textbook(1000, 400, 2, 3, 4, 5, 2, c.phi_y, 0.0);
        for (int i = 1; i <= 12; ++i)
            for (int j = i; j <= 12; ++j)
                EXPECT_NEAR(r.kij(i, j), k[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)], 1e-9)
                    << "K(" << i << "," << j << ")";
        // 12 E I3 / L^3 = 7500 without shear deformation.
        EXPECT_NEAR(r.kij(2, 2), c.phi_y == 0.0 ? 7500.0 : 3750.0, 1e-9);
        EXPECT_EQ(model.job.eq.mhband, 12);
    }
}

TEST(Beam, OrientationSelfWeightAndMasses) {
    // Member along +Y of length 3 with K on +Z: x' = Y, y' = Z, z' = x' x y' = X.
    // So bending about z' (I3) is bending in the Y-Z plane and couples the Z
    // translation with the X rotation; I2 acts in the X-Y plane.
    ElementModel model;
    six_dof_nodes(model, {{0, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}});
    // Self-weight along -Z in case A, along +X in case C (twice).
    model.deck(kProps + "        0.        0.        2.        0.\n\n       -1.\n" + card({1, 1, 2, 3, 1, 1}));
    model.group({2, 1, 2, 0, 1});
    io::ScratchUnit& u2 = model.job.unit(2);
    u2.rewind();
    const Unit2Record r = read_unit2(u2);
    const double e = 1000, l = 3;
    EXPECT_NEAR(r.kij(2, 2), e * 2 / l, 1e-9);                     // axial along Y
    EXPECT_NEAR(r.kij(3, 3), 12 * e * 5 / (l * l * l), 1e-9);      // shear along y' = Z, I3
    EXPECT_NEAR(r.kij(3, 4), 6 * e * 5 / (l * l), 1e-9);          // Z with rotation about z' = X
    EXPECT_NEAR(r.kij(1, 1), 12 * e * 4 / (l * l * l), 1e-9);      // shear along z' = X, I2
    EXPECT_NEAR(r.kij(1, 6), -6 * e * 4 / (l * l), 1e-9);         // X with rotation about y' = Z
    EXPECT_NEAR(r.kij(5, 5), 400.0 * 3 / l, 1e-9);                // torsion about Y
    EXPECT_NEAR(r.kij(1, 2), 0.0, 1e-9);
    // Half weight 5 * 2 * 3 / 2 = 15 at each end; half mass 3 * 2 * 3 / 2 = 9.
    const std::vector<double> zero(12, 0.0);
    std::vector<double> a(12, 0.0), c3(12, 0.0);
    a[2] = a[8] = -15;
    c3[0] = c3[6] = 30;
    EXPECT_EQ(std::vector<double>(r.load.begin(), r.load.begin() + 12), a);
    EXPECT_EQ(std::vector<double>(r.load.begin() + 12, r.load.begin() + 24), zero);
    EXPECT_EQ(std::vector<double>(r.load.begin() + 24, r.load.begin() + 36), c3);
    EXPECT_EQ(r.mass, (std::vector<double>{9, 9, 9, 0, 0, 0, 9, 9, 9, 0, 0, 0}));
}

TEST(Beam, ReleaseCondensesStiffnessAndFixedEndForces) {
    // Fixed-fixed end forces of a uniform load w = 3 down over L = 2 (forces on
    // the member from its supports): wL/2 = 3 up at each end, wL^2/12 = 1.
    // Releasing the moment about z' at J gives the propped cantilever: shears
    // 5wL/8 and 3wL/8, moment wL^2/8 at I, and the stiffness 3 E I / L^3.
    ElementModel model;
    six_dof_nodes(model, {{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 1, 0, 0}});
    model.deck(kProps + "\n\n\n" +
               "    1        0.        3.        0.        0.        0.        1.\n"
               "             0.        3.        0.        0.        0.       -1.\n" +
               card({1, 1, 2, 3, 1, 1, 0, 1}, 0, 1));
    model.group({2, 1, 2, 1, 1});
    Job& job = model.job;
    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();
    const StressRecord s = read_stress(u1);
    ASSERT_EQ(s.nstr, 12);
    // Case A has no set; case B carries the condensed forces.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.strld[static_cast<std::size_t>(i)], 0.0);
    const double* b = s.strld.data() + 12;
    EXPECT_NEAR(b[1], 3.75, 1e-12);
    EXPECT_NEAR(b[5], 1.5, 1e-12);
    EXPECT_NEAR(b[7], 2.25, 1e-12);
    EXPECT_NEAR(b[11], 0.0, 1e-12);

    io::ScratchUnit& u2 = job.unit(2);
    u2.rewind();
    const Unit2Record r = read_unit2(u2);
    const double ei = 1000.0 * 5;
    EXPECT_NEAR(r.kij(2, 2), 3 * ei / 8, 1e-9);
    EXPECT_NEAR(r.kij(2, 6), 3 * ei / 4, 1e-9);
    EXPECT_NEAR(r.kij(6, 6), 3 * ei / 2, 1e-9);
    for (int i = 1; i <= 12; ++i) EXPECT_NEAR(r.kij(i, 12), 0.0, 1e-9) << i;
    // The other plane keeps its fixed-fixed stiffness.
    EXPECT_NEAR(r.kij(3, 3), 12 * 1000.0 * 4 / 8, 1e-9);
    // Equivalent loads are the reversed end forces of case B.
    EXPECT_NEAR(r.load[12 + 1], -3.75, 1e-12);
    EXPECT_NEAR(r.load[12 + 5], -1.5, 1e-12);
    EXPECT_NEAR(r.load[12 + 7], -2.25, 1e-12);
    EXPECT_NEAR(r.load[12 + 11], 0.0, 1e-12);
}

TEST(Beam, RigidLinkTiesAnEndToItsMasterNode) {
    // Nodes 1 (0,0,0), 2 (4,0,0) and master node 3 at (4,-1,2); node 4 is K.
    // Node 2's X translation and all its rotations follow node 3.
    for (const int modex : {0, 1}) {
        SCOPED_TRACE(modex == 0 ? "execution" : "data check");
        ElementModel model;
        six_dof_nodes(model, {{0, 0, 0, 0}, {4, 0, 0, 0}, {4, -1, 2, 0}, {0, 1, 0, 0}});
        model.ideq(2, 1) = -3;
        for (int d = 4; d <= 6; ++d) model.ideq(2, d) = -3;
        model.job.ctl.modex = modex;
        model.deck(kProps + "\n\n       -1.\n" + card({1, 1, 2, 4, 1, 1}));
        model.group({2, 1, 2, 0, 1});
        Job& job = model.job;
        // X of node 2 becomes X of node 3 (13) with ZZ (18) and YY (17) of node 3;
        // its rotations become those of node 3 (16, 17, 18).
        const std::vector<int> leq{1, 2, 3, 4, 5, 6, 13, 8, 9, 16, 17, 18, 18, 17};
        EXPECT_EQ(job.eq.mhband, 18);
        io::ScratchUnit& u1 = job.unit(1);
        u1.rewind();
        u1.skip();
        if (modex == 1) {
            const StressRecord got = read_check_record(u1);
            EXPECT_EQ(got.ndofe, 14);
            EXPECT_EQ(got.leq, leq);
            continue;
        }
        io::ScratchUnit& u2 = job.unit(2);
        u2.rewind();
        const Unit2Record r = read_unit2(u2);
        ASSERT_EQ(r.ndofe, 14);
        EXPECT_EQ(r.leq, leq);
        // Slave X = master X - dy * ZZ + dz * YY with the offset (0, 1, -2) from
        // master to slave: factors -1 and -2.
        const double f1 = -1.0, f2 = -2.0;
        const double kxx = r.kij(7, 7);
        EXPECT_NEAR(kxx, 1000.0 * 2 / 4, 1e-9);
        EXPECT_NEAR(r.kij(13, 13), f1 * f1 * kxx, 1e-9);
        EXPECT_NEAR(r.kij(14, 14), f2 * f2 * kxx, 1e-9);
        EXPECT_NEAR(r.kij(13, 14), f1 * f2 * kxx, 1e-9);
        EXPECT_NEAR(r.kij(1, 13), f1 * r.kij(1, 7), 1e-9);
        EXPECT_NEAR(r.kij(1, 14), f2 * r.kij(1, 7), 1e-9);
        EXPECT_NEAR(r.mass[12], f1 * f1 * r.mass[6], 1e-12);
        EXPECT_NEAR(r.mass[13], f2 * f2 * r.mass[6], 1e-12);
        // Self-weight along -Z (case A) has no X part at the slave, so nothing
        // moves to the master rotations; case C is empty.
        EXPECT_NEAR(r.load[8], -20.0, 1e-12);
        EXPECT_EQ(r.load[12], 0.0);
        const StressRecord s = read_stress(u1);
        ASSERT_EQ(s.ndofe, 14);
        for (int i = 0; i < 12; ++i) {
            const auto k = static_cast<std::size_t>(i);
            EXPECT_NEAR(s.strmat[k + 12 * 12], f1 * s.strmat[k + 12 * 6], 1e-9);
            EXPECT_NEAR(s.strmat[k + 12 * 13], f2 * s.strmat[k + 12 * 6], 1e-9);
        }
    }
}

TEST(Beam, GenerationAndConnectivityLines) {
    // Cards for elements 1 (I 1, J 2, KG 1) and 4 generate 2 and 3 with the
    // nodes (2, 3) and (3, 4) and the values of element 1.
    ElementModel model;
    six_dof_nodes(model, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {0, 1, 0, 0}});
    model.job.qel.capture(true);
    model.job.ctl.modex = 1;
    model.deck(kProps + "\n\n\n" + card({1, 1, 2, 6, 1, 2, 0, 0, 0, 0}, 0, 11, 0) + card({4, 4, 5, 6, 1, 1}));
    model.group({2, 4, 2, 0, 1});
    const std::string& rep = model.report();
    for (const char* line : {"      1      1      2      6          1         2    0    0    0    0     0    11",
                             "      2      2      3      6          1         2    0    0    0    0     0    11",
                             "      3      3      4      6          1         2    0    0    0    0     0    11",
                             "      4      4      5      6          1         1    0    0    0    0     0     0"})
        EXPECT_TRUE(has_line(rep, line)) << rep;
    EXPECT_EQ(model.job.qel.captured(),
              "      1      1      2\n      2      2      3\n      3      3      4\n      4      4      5\n");

    // Data-check records: materials (E, G, mass density), sections, the
    // multipliers, then one record per element.
    io::ScratchUnit& u8 = model.job.unit(8);
    u8.rewind();
    std::array<double, 3> mat{};
    u8.read({std::span<double>(mat)});
    expect_values(mat, {1000, 400, 3}, 0.0, "materials");
    std::array<double, 12> sect{};
    u8.read({std::span<double>(sect)});
    expect_values(sect, {2, 0, 0, 3, 4, 5, 2, 37.5, 0, 3, 4, 5}, 0.0, "sections");
    u8.skip();
    std::array<int, 12> el{};
    u8.read({std::span<int>(el)});
    EXPECT_EQ(el, (std::array<int, 12>{1, 1, 2, 6, 1, 2, 0, 0, 0, 0, 0, 11}));
    u8.read({std::span<int>(el)});
    EXPECT_EQ(el, (std::array<int, 12>{2, 2, 3, 6, 1, 2, 0, 0, 0, 0, 0, 11}));
}

struct StopCase {
    const char* name;
    std::array<int, 14> kgroup;
    std::string deck;
    const char* line;  // the report line that names the fault
    int status;
};

TEST(Beam, FaultyDataStopsTheRunWithItsMessage) {
    const std::string ok = kProps + "\n\n\n";
    const StopCase cases[] = {
        {"zero inertia", {2, 1, 1, 0, 1}, "    1     1000.\n    1        2.        0.        0.        3.        4.\n",
         " SECTION PROPERTIES OTHER THAN SHEAR AREAS MAY NOT BE SPECIFIED AS ZERO. EXECUTION TERMINATED.", kExitStopped},
        {"card below the next element", {2, 3, 2, 0, 1}, ok + card({1, 1, 2, 6, 1, 1}) + card({1, 2, 3, 6, 1, 1}),
         " ELEMENT CARD ERROR, ELEMENT NUMBER=     1", kExitStopped},
        {"zero length", {2, 1, 2, 0, 1}, ok + card({1, 2, 2, 6, 1, 1}),
         " ELEMENT    1 HAS ZERO LENGTH. EXECUTION TERMINATED.", kExitStopped},
        {"K on the member axis", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 3, 1, 1}),
         " BEAM NO     1     K NODE ON BEAM X-AXIS......EXECUTION TERMINATED", kExitStopped},
        {"K equal to I", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 1, 1, 1}),
         " BEAM NO     1     K NODE ON BEAM X-AXIS......EXECUTION TERMINATED", kExitStopped},
        {"material above NMAT", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 6, 2, 1}),
         " *** ERROR.  BEAM ELEMENT 1: MATERIAL 2 IS OUTSIDE 1 TO 1", kExitDeck},
        {"section blank", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 6, 1, 0}),
         " *** ERROR.  BEAM ELEMENT 1: SECTION 0 IS OUTSIDE 1 TO 2", kExitDeck},
        {"load set above NFEF", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 6, 1, 1, 0, 0, 1}),
         " *** ERROR.  BEAM ELEMENT 1: FIXED END FORCE SET 1 OF LOAD CASE C IS OUTSIDE 0 TO 0", kExitDeck},
        {"node K blank", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 0, 1, 1}),
         " *** ERROR.  BEAM ELEMENT 1: NODE K = 0 IS OUTSIDE 1 TO 6", kExitDeck},
        {"generated node above NNODE", {2, 3, 2, 0, 1}, ok + card({1, 5, 6, 1, 1, 1}) + card({3, 1, 2, 6, 1, 1}),
         " *** ERROR.  BEAM ELEMENT 2 (GENERATED): NODE J = 7 IS OUTSIDE 1 TO 6", kExitDeck},
        {"first card above element 1", {2, 2, 2, 0, 1}, ok + card({2, 1, 2, 6, 1, 1}),
         " *** ERROR.  BEAM ELEMENT CARDS: THE FIRST CARD IS FOR ELEMENT 2; ELEMENTS BEFORE IT CANNOT BE GENERATED",
         kExitDeck},
        {"element number above NUMEL", {2, 2, 2, 0, 1}, ok + card({1, 1, 2, 6, 1, 1}) + card({3, 2, 3, 6, 1, 1}),
         " *** ERROR.  BEAM ELEMENT CARD FOR ELEMENT 3: ELEMENT NUMBER IS ABOVE NUMBER OF BEAMS = 2", kExitDeck},
        {"axial force released at both ends", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 6, 1, 1}, 100000, 100000),
         " *** ERROR.  BEAM ELEMENT 1: THE END CODES 100000 AND 100000 LEAVE NO STIFFNESS TO RELEASE IN THE AXIAL "
         "FORCE OF END J; THE MEMBER WOULD BE A MECHANISM",
         kExitDeck},
        {"pinned ends with the shear released too", {2, 1, 2, 0, 1}, ok + card({1, 1, 2, 6, 1, 1}, 1, 10001),
         " *** ERROR.  BEAM ELEMENT 1: THE END CODES 1 AND 10001 LEAVE NO STIFFNESS TO RELEASE IN THE BENDING ABOUT "
         "Z' OF END J; THE MEMBER WOULD BE A MECHANISM",
         kExitDeck},
        {"master node above NNODE", {2, 1, 2, 0, 1}, ok + card({1, 1, 3, 6, 1, 1}),
         " *** ERROR.  BEAM ELEMENT 1: NODE 3 IS TIED IN Y TO MASTER NODE 9, WHICH IS ABOVE NNODE = 6", kExitDeck},
        {"material number out of range", {2, 1, 1, 0, 1}, "    2     1000.\n",
         " *** ERROR.  BEAM MATERIAL CARD: MATERIAL NUMBER 2 IS OUTSIDE 1 TO 1", kExitDeck},
        {"beams without a section", {2, 1, 0, 0, 1}, "",
         " *** ERROR.  BEAM GROUP: 1 BEAMS NEED AT LEAST ONE MATERIAL AND ONE SECTION", kExitDeck},
        {"negative count", {2, -1, 1, 0, 1}, "", " *** ERROR.  BEAM GROUP: NUMBER OF BEAMS = -1 IS NEGATIVE", kExitDeck},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        six_dof_nodes(model, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {0, 1, 0, 0}});
        model.ideq(3, 2) = -9;
        model.deck(c.deck);
        try {
            model.group(c.kgroup);
            ADD_FAILURE() << "no stop\n" << model.report();
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.status, c.status);
        }
        EXPECT_TRUE(has_line(model.report(), c.line)) << model.report();
    }
}

// A cantilever (E I = 4000, L = 10) whose tip node 3 is rigidly tied to node 2
// three units further along X; only the beam's self-weight loads it. The half
// weight at the tip, W/2 = 0.5, acts at the tip whatever node carries it:
// tip deflection (W/2) L^3 / (3 E I) and support moment (W/2) L. Had the
// tip load been moved to the master without its moment about the master, the
// master would carry an extra moment 1.5 and the support moment would be 3.5.
TEST(Beam, SelfWeightAtALinkedEndKeepsItsMomentAboutTheMaster) {
    test::TempDir dir;
    const auto r = test::run_elsa(dir,
                                  "LINKED TIP UNDER SELF-WEIGHT\n"
                                  "    4    1    1    0    0    0    0    0    0\n"
                                  "    1    1    1    1    1    1    1        0.        0.        0.\n"
                                  "    2    0    0    1    1    1    0       13.        0.        0.\n"
                                  "    3    2    2    1    1    1    2       10.        0.        0.\n"
                                  "    4    1    1    1    1    1    1        0.        1.        0.\n"
                                  "    2    1    1    0    1\n"
                                  "    1     1000.      0.25        0.       0.1\n"
                                  "    1        1.        0.        0.        2.        3.        4.\n"
                                  "\n       -1.\n\n"
                                  "    1    1    3    4    1    1    0    0    0    0     0     0       1\n"
                                  "\n"
                                  "        1.\n");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto d = test::displacements(r.report);
    // Tip: v = -0.5 * 1000 / 12000, rotation -0.5 * 100 / 8000; the master
    // follows: v2 = v3 + rz * 3.
    const double v3 = -0.5 * 1000.0 / 12000.0, rz = -0.5 * 100.0 / 8000.0;
    EXPECT_NEAR(d.at({2, 1}).v[1], v3 + 3 * rz, 1e-6);
    EXPECT_NEAR(d.at({2, 1}).v[5], rz, 1e-7);
    EXPECT_TRUE(has_line(r.report, "    1   1  0.000E+00   5.000E-01   0.000E+00   0.000E+00   0.000E+00   5.000E+00"))
        << r.report;
}

}  // namespace
}  // namespace elsa::elem_test

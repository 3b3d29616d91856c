// Two-dimensional element group: the analysis headings and the replaced
// control values, element generation, the stress option rules, gravity loads
// and lumped masses by hand, the data-check records, the stress phase with
// its unit 10 records, and the deck checks that stop the run.
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "element_model.h"
#include "support.h"

namespace elsa::elem_test {
namespace {

using elsa::test::card;

// Material m with NTEMP points (temperature, E) of an isotropic material
// (nu 0.25), weight density 2, mass density 3.
std::string material(int m, const std::vector<std::array<double, 2>>& points, double beta = 0.0) {
    std::string s = card("%5d%5d%10.3f%10.3f%10.3f", m, static_cast<int>(points.size()), 2.0, 3.0, beta);
    for (const auto& p : points)
        s += card("%10.2f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.1f", p[0], p[1], p[1], p[1], 0.25, 0.25, 0.25,
                  p[1] / 2.5) +
             card("%10.3E%10.3E%10.3E", 1e-5, 1e-5, 1e-5);
    return s;
}
const std::string kNoMultipliers = "\n\n\n\n";
std::string element(int n, int i, int j, int k, int l, int mat = 1, int isopt = 0, int kg = 0, double thick = 0.5,
                    double tref = 0.0, double pres = 0.0) {
    return card("%5d%5d%5d%5d%5d%5d%10.3f%10.3f%5d%5d%10.4f", n, i, j, k, l, mat, tref, pres, isopt, kg, thick);
}

// A 2 x 1 rectangle in the Y-Z plane: nodes 1 (0,0), 2 (2,0), 3 (2,1), 4 (0,1),
// and four more nodes along Y at 4, 6, 8 for generated elements.
void rectangle_nodes(ElementModel& model) {
    model.nodes({{0, 0, 0, 0}, {0, 2, 0, 0}, {0, 2, 1, 0}, {0, 0, 1, 0}, {0, 4, 0, 0}, {0, 4, 1, 0}, {0, 6, 0, 0},
                 {0, 6, 1, 0}, {0, 8, 0, 0}, {0, 8, 1, 0}});
}

TEST(Plane, AnalysisHeadingsAndReplacedControlValues) {
    const struct {
        std::array<int, 14> kgroup;
        const char* lines;
        const char* thickness;  // end of the element line: the card's 0.5, or 1 in plane strain
    } cases[] = {
        {{4, 1, 0, 0, 0, 0}, " AXISYMMETRIC ANALYSIS\n\n\n NUMBER OF ELEMENTS   =     1\n NUMBER OF MATERIALS  =     1\n",
         "      0.5000\n"},
        {{4, 1, 1, 1, 1, 0}, " PLANE STRAIN ANALYSIS\n\n\n", "      1.0000\n"},
        {{4, 1, 1, 1, 2, 3}, " PLANE STRESS ANALYSIS\n INCOMPATIBLE MODES SUPPRESSED\n\n\n", "      0.5000\n"},
        // A membrane group is plane stress whatever its analysis code.
        {{3, 1, 1, 1, 0, 0}, " PLANE STRESS ANALYSIS\n MEMBRANE ELEMENTS\n\n\n", "      0.5000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kgroup[0] * 10 + c.kgroup[4]);
        ElementModel model;
        rectangle_nodes(model);
        model.deck(material(1, {{0, 1000}}) + kNoMultipliers + element(1, 1, 2, 3, 4));
        model.group(c.kgroup);
        EXPECT_EQ(model.report().find(c.lines), 0u) << model.report();
        const std::string line = std::string("\n       1     1     2     3     4     1         0.000  0.000E+00        4     1") +
                                 c.thickness;
        EXPECT_NE(model.report().find(line), std::string::npos) << model.report();
        EXPECT_NE(model.report().find(" MAXIMUM TEMPERATURES  \n PER MATERIAL         =     1\n"), std::string::npos);
        EXPECT_EQ(model.job.kgroup[2], 1);
        EXPECT_EQ(model.job.kgroup[3], 1);
        if (c.kgroup[0] == 3) {
            EXPECT_EQ(model.job.kgroup[4], 2);
        }
    }
}

// Cards for elements 1 and 4 with KG 2 on the second: elements 2 and 3 take
// the nodes of element 1 plus 2 and 4, and the material, temperature,
// pressure, stress option and thickness of the card of element 4. The
// stress option rules: blank gives 4, 2 gives 1, 20 on a card with K = L 16.
TEST(Plane, GenerationAndStressOptions) {
    ElementModel model;
    rectangle_nodes(model);
    model.job.ctl.modex = 1;  // data check: the element records on unit 8
    model.deck(material(1, {{0, 1000}}) + material(2, {{0, 500}}) + kNoMultipliers + element(1, 1, 2, 3, 4) +
               element(4, 7, 9, 10, 8, 2, 8, 2, 0.25, 5.0, 7.0) + element(5, 1, 2, 3, 3, 1, 20) +
               element(6, 1, 2, 3, 4, 1, 2));
    model.group({4, 6, 2, 1, 2, 0});
    const std::vector<std::string> want = {
        "       1     1     2     3     4     1         0.000  0.000E+00        4     1      0.5000",
        "       2     3     4     5     6     2         5.000  0.700E+01        8     2      0.2500",
        "       3     5     6     7     8     2         5.000  0.700E+01        8     2      0.2500",
        "       4     7     9    10     8     2         5.000  0.700E+01        8     2      0.2500",
        "       5     1     2     3     3     1         0.000  0.000E+00       16     1      0.5000",
        "       6     1     2     3     4     1         0.000  0.000E+00        1     1      0.5000",
    };
    const auto lines = lines_of(model.report());
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find("NUMBER     I     J") == std::string::npos) ++first;
    ASSERT_LT(first + 2 + want.size(), lines.size() + 1) << model.report();
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(lines[first + 2 + k], want[k]);

    // Unit 8: per material (m, NTEMP, WDEN, BETA) and its table; the twenty
    // multipliers; per element its values.
    io::ScratchUnit& u8 = model.job.unit(8);
    u8.rewind();
    for (int m = 1; m <= 2; ++m) {
        int mm = 0, nt = 0;
        double wden = 0, beta = 0;
        u8.read({mm, nt, wden, beta});
        EXPECT_EQ(mm, m);
        EXPECT_EQ(nt, 1);
        EXPECT_EQ(wden, 2.0);
        std::array<double, 11> tab{};
        u8.read({std::span<double>(tab)});
        EXPECT_EQ(tab[1], m == 1 ? 1000.0 : 500.0);
    }
    std::array<double, 20> mult{};
    u8.read({std::span<double>(mult)});
    for (int n = 1; n <= 6; ++n) {
        int num = 0, i = 0, j = 0, k = 0, l = 0, mat = 0, isopt = 0;
        double tref = 0, pres = 0, thick = 0;
        u8.read({num, i, j, k, l, mat, tref, pres, isopt, thick});
        EXPECT_EQ(num, n);
        if (n == 3) {
            EXPECT_EQ((std::array<int, 4>{i, j, k, l}), (std::array<int, 4>{5, 6, 7, 8}));
            EXPECT_EQ(mat, 2);
            EXPECT_EQ(pres, 7.0);
            EXPECT_EQ(isopt, 8);
            EXPECT_EQ(thick, 0.25);
        }
    }
    // The short records carry NSTR = ISOPT.
    io::ScratchUnit& u1 = model.job.unit(1);
    u1.rewind();
    u1.skip();
    const int nstr[6] = {4, 8, 8, 8, 16, 1};
    for (int n : nstr) {
        const StressRecord r = read_check_record(u1);
        EXPECT_EQ(r.ndofe, 8);
        EXPECT_EQ(r.nstr, n);
    }
}

// Gravity and lumped masses from the volume shares. The 2 x 1 rectangle of
// thickness 0.5 has a quarter of its volume, 0.25, at each node; weight
// density 2 and mass density 3 give 0.5 per unit gravity multiplier and a
// mass of 0.75 on every degree of freedom. Type 4 ignores X-gravity; the
// membrane (type 3) takes all three directions.
TEST(Plane, GravityLoadsAndMasses) {
    for (int type : {4, 3}) {
        SCOPED_TRACE(type);
        ElementModel model;
        rectangle_nodes(model);
        // Case A: GXF 1; case B: GYF -2; case C: GZF 3; case D: nothing.
        model.deck(material(1, {{0, 1000}}) + card("%10s%10s%10.1f", "", "", 1.0) +
                   card("%10s%10s%10s%10.1f", "", "", "", -2.0) + card("%10s%10s%10s%10s%10.1f", "", "", "", "", 3.0) +
                   "\n" + element(1, 1, 2, 3, 4));
        model.group({type, 1, 1, 1, 2, 0});
        io::ScratchUnit& u2 = model.job.unit(2);
        u2.rewind();
        const Unit2Record r = read_unit2(u2);
        const int ndofe = type == 4 ? 8 : 12;
        ASSERT_EQ(r.ndofe, ndofe);
        // Equations: node n has 3n-2, 3n-1, 3n for X, Y, Z.
        const std::vector<int> leq4 = {2, 5, 8, 11, 3, 6, 9, 12};
        const std::vector<int> leq3 = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
        EXPECT_EQ(r.leq, type == 4 ? leq4 : leq3);
        for (int i = 0; i < ndofe; ++i) {
            const int dir = type == 4 ? 1 + i / 4 : i / 4;  // 0 X, 1 Y, 2 Z
            const auto col = [&](int c) { return r.load[static_cast<std::size_t>(c * ndofe + i)]; };
            EXPECT_NEAR(col(0), dir == 0 ? 0.5 : 0.0, 1e-14) << i;
            EXPECT_NEAR(col(1), dir == 1 ? -1.0 : 0.0, 1e-14) << i;
            EXPECT_NEAR(col(2), dir == 2 ? 1.5 : 0.0, 1e-14) << i;
            EXPECT_EQ(col(3), 0.0) << i;
            EXPECT_NEAR(r.mass[static_cast<std::size_t>(i)], 0.75, 1e-14) << i;
        }
    }
}

// The tables need LFREE + 4 NUMMAT + 11 NTMAX NUMMAT + 480 words (495 for
// one material at one temperature). The analysis heading comes before the
// check, the group summary after it.
TEST(Plane, TablesMustFitTheWorkArray) {
    for (const int spare : {0, -1}) {
        SCOPED_TRACE(spare);
        ElementModel model;
        rectangle_nodes(model);
        model.deck(material(1, {{0, 1000}}) + kNoMultipliers + element(1, 1, 2, 3, 4));
        model.job.mtot = model.job.model.lfree + 495 + spare;
        if (spare == 0) {
            model.group({4, 1, 1, 1, 2, 0});
            EXPECT_NE(model.report().find(" NUMBER OF ELEMENTS   =     1\n"), std::string::npos) << model.report();
            continue;
        }
        try {
            model.group({4, 1, 1, 1, 2, 0});
            ADD_FAILURE() << "no stop";
        } catch (const RunStop&) {
        }
        EXPECT_EQ(model.report().find(" PLANE STRESS ANALYSIS\n"), 0u) << model.report();
        EXPECT_NE(model.report().find(" STORAGE EXCEEDED BY     1\n"), std::string::npos) << model.report();
        EXPECT_EQ(model.report().find("NUMBER OF ELEMENTS"), std::string::npos) << model.report();
    }
}

// Deck faults that would read outside the tables or divide by zero stop the
// run with a message naming the element or card and the field.
TEST(Plane, DeckChecksStopTheRun) {
    const std::string mat1 = material(1, {{0, 1000}});
    const struct {
        const char* name;
        std::array<int, 14> kgroup;
        std::string deck;
        const char* message;
        bool data_check = false;  // node numbers are checked in a data check too
    } cases[] = {
        {"node out of range", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 11),
         "PLANE ELEMENT 1: NODE L = 11 IS OUTSIDE 1 TO 10"},
        {"generated node out of range", {4, 4, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 4) +
                                                              element(4, 7, 9, 10, 8, 1, 0, 4),
         "PLANE ELEMENT 3 (GENERATED): NODE K = 11 IS OUTSIDE 1 TO 10", true},
        {"material out of range", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 4, 2),
         "PLANE ELEMENT 1: MATERIAL 2 IS OUTSIDE 1 TO 1"},
        {"material card number", {4, 1, 1, 1, 2}, material(3, {{0, 1000}}),
         "PLANE ELEMENT MATERIAL CARD 1: MATERIAL NUMBER 3 IS OUTSIDE 1 TO 1"},
        {"too many temperatures", {4, 1, 1, 1, 2}, material(1, {{0, 1000}, {100, 900}}),
         "PLANE ELEMENT MATERIAL CARD 1: NUMBER OF TEMPERATURES 2 IS OUTSIDE 1 TO 1"},
        {"temperatures not ascending", {4, 1, 1, 2, 2}, material(1, {{100, 1000}, {100, 900}}),
         "PLANE ELEMENT MATERIAL 1: TEMPERATURE 1.0000E+02 OF POINT 2 IS NOT ABOVE THAT OF POINT 1"},
        {"zero modulus", {4, 1, 1, 1, 2}, material(1, {{0, 0}}) + kNoMultipliers + element(1, 1, 2, 3, 4),
         "PLANE ELEMENT 1: MATERIAL 1 AT TEMPERATURE 0.0000E+00 HAS E(N) = 0.0000E+00, NOT POSITIVE"},
        {"unstable material", {4, 1, 1, 1, 1},
         card("%5d%5d", 1, 1) + card("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.1f", 0.0, 1000.0, 1000.0, 1000.0,
                                     0.6, 0.6, 0.6, 400.0) +
             "\n" + kNoMultipliers + element(1, 1, 2, 3, 4),
         "PLANE ELEMENT 1: MATERIAL 1 AT TEMPERATURE 0.0000E+00 IS NOT STABLE"},
        {"clockwise", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 4, 3, 2),
         "PLANE ELEMENT 1: ZERO OR NEGATIVE AREA; THE NODES I, J, K, L MUST RUN COUNTERCLOCKWISE"},
        {"zero area", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 5, 7),
         "PLANE ELEMENT 1: ZERO OR NEGATIVE AREA"},
        {"zero thickness", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 4, 1, 0, 0, 0.0),
         "PLANE ELEMENT CARD FOR ELEMENT 1: THICKNESS 0.0000E+00 IS NOT POSITIVE"},
        {"stress option", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 4, 1, 6),
         "PLANE ELEMENT CARD FOR ELEMENT 1: STRESS OPTION 6 IS NOT 1, 4, 8, 12, 16 OR 20"},
        {"stress option above 20", {4, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 4, 1, 24),
         "PLANE ELEMENT CARD FOR ELEMENT 1: STRESS OPTION 24 IS NOT 1, 4, 8, 12, 16 OR 20"},
        {"analysis code", {4, 1, 1, 1, 3}, "", "PLANE ELEMENT GROUP: ANALYSIS CODE 3 IS NOT 0"},
        {"no elements", {4, 0, 1, 1, 2}, "", "PLANE ELEMENT GROUP: NUMBER OF ELEMENTS 0 MUST BE 1 OR MORE"},
        {"first card not element 1", {4, 3, 1, 1, 2}, mat1 + kNoMultipliers + element(3, 1, 2, 3, 4),
         "PLANE ELEMENT CARD FOR ELEMENT 3: THE FIRST ELEMENT CARD MUST BE FOR ELEMENT 1"},
        {"negative radius", {4, 1, 1, 1, 0}, mat1 + kNoMultipliers + element(1, 1, 2, 3, 4),
         "PLANE ELEMENT 1: NODE 1 HAS THE NEGATIVE RADIUS Y = -1.0000E+00 IN AXISYMMETRIC ANALYSIS"},
        {"membrane on a line", {3, 1, 1, 1, 2}, mat1 + kNoMultipliers + element(1, 1, 2, 5, 7),
         "MEMBRANE ELEMENT 1: NODES I, J AND L DO NOT SPAN A PLANE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        rectangle_nodes(model);
        if (std::string(c.name) == "negative radius") model.job.work.real(model.job.model.lyc)[0] = -1.0;
        if (c.data_check) model.job.ctl.modex = 1;
        model.deck(c.deck);
        try {
            model.group(c.kgroup);
            ADD_FAILURE() << "no stop";
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.status, kExitDeck);
        }
        EXPECT_NE(model.report().find(std::string(" *** ERROR.  ") + c.message), std::string::npos)
            << model.report();
    }
}

// Stress phase with N10SV = 1: element 1 (the 2 x 1 rectangle, plane stress,
// E 1000, nu 0.25, so G 400) in pure shear u_y = g z / 2, u_z = g y / 2 with
// g = 0.01 l in load case l: S12 = 4 l at the centroid and along the side
// L-I, no normal stresses, so S-MAX = 4 l, S-MIN = -4 l at 45 degrees
// (28.648 x pi / 2 = 45.0002). Element 2 has stress option 1: only its NSTR
// record, no printout.
TEST(Plane, StressPhasePureShear) {
    ElementModel model;
    rectangle_nodes(model);
    Job& job = model.job;
    model.deck(material(1, {{0, 1000}}) + kNoMultipliers + element(1, 1, 2, 3, 4, 1, 8) +
               element(2, 1, 2, 3, 4, 1, 1));
    model.group({4, 2, 1, 1, 2, 0});

    const int nlcase = 2;
    const std::int64_t lelm = job.model.lfree;
    const std::int64_t lu = lelm + 4 * nlcase;
    job.work.clear(lelm, 4 * nlcase + job.eq.neqn * nlcase);
    double* u = job.work.real(lu);
    const double y[4] = {0, 2, 2, 0}, z[4] = {0, 0, 1, 1};
    for (int l = 1; l <= nlcase; ++l)
        for (int n = 0; n < 4; ++n) {
            u[(l - 1) * job.eq.neqn + 3 * n + 1] = 0.005 * l * z[n];
            u[(l - 1) * job.eq.neqn + 3 * n + 2] = 0.005 * l * y[n];
        }
    job.stress.elmult = job.work.real(lelm);
    job.stress.u = u;
    job.stress.lcas1 = 1;
    job.stress.lcas2 = nlcase;
    job.ctl.n10sv = 1;
    job.unit(1).rewind();
    job.unit(1).skip();
    job.unit(10).rewind();
    job.report.clear_captured();
    elgrup_stress(job, 4);

    io::ScratchUnit& u10 = job.unit(10);
    u10.rewind();
    int nstr = 0;
    u10.read({nstr});
    EXPECT_EQ(nstr, 8);
    for (int l = 1; l <= nlcase; ++l)
        for (int loc = 0; loc < 2; ++loc) {
            int n = 0, lc = 0;
            std::array<double, 7> v{};
            u10.read({n, lc, std::span<double>(v)});
            EXPECT_EQ(n, 1);
            EXPECT_EQ(lc, l);
            expect_values(v, {0, 0, 0, 4.0 * l, 4.0 * l, -4.0 * l, 45.0002}, 1e-4, "location " + std::to_string(loc));
        }
    u10.read({nstr});
    EXPECT_EQ(nstr, 1);
    EXPECT_EQ(u10.next_length(), -1);

    const auto lines = lines_of(model.report());
    ASSERT_EQ(lines.size(), 17u) << model.report();
    EXPECT_EQ(lines[0], " T W O - D I M E N S I O N A L   F I N I T E   E L E M E N T S");
    EXPECT_EQ(lines[4], "        2.  MID-SIDE STRESSES ARE NORMAL AND PARALLEL TO ELEMENT EDGES.");
    EXPECT_EQ(lines[7], " ELEMENT (    1)");
    EXPECT_EQ(lines[9], "  LOAD  LOC            S11            S22            S33            S12          S-MAX          S-MIN"
                        "     ANGLE");
    EXPECT_EQ(lines[11].substr(0, 11), "     1  CEN");
    EXPECT_EQ(lines[11].substr(56), "    0.40000E+01    0.40000E+01   -0.40000E+01     45.00");
    EXPECT_EQ(lines[12].substr(0, 11), "     1  L-I");
    EXPECT_EQ(lines[13], " ");
    EXPECT_EQ(lines[15].substr(56), "    0.80000E+01    0.80000E+01   -0.80000E+01     45.00");
    EXPECT_EQ(lines[16], " ");
}

}  // namespace
}  // namespace elsa::elem_test

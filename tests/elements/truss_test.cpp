// Truss group, formation phase: member matrices, loads and masses against hand
// calculation, member generation, the data-check records and the deck checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

// Type 1: E 100, ALPHA 0.001, DEN 3, AREA 2, WT 5. Case A: self-weight along -Z;
// case B: temperature. Nodes at 30 degrees, members stress-free at 10.
const char* const kTwoBars = kTwoBarGroup;

// Node 2 lies 4 along +X from node 1; node 3 lies at (2, 3, 6), 7 from node 1.
void two_bar_nodes(ElementModel& model) {
    model.nodes({{0, 0, 0, 30}, {4, 0, 0, 30}, {2, 3, 6, 30}});
}


// Splits the text into lines and compares whole lines, so a wanted line must match exactly,
// leading spaces included; text inside a longer line is no match.
bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Truss, MemberMatricesLoadsAndMassesByHand) {
    ElementModel model;
    two_bar_nodes(model);
    model.deck(kTwoBars);
    model.group({1, 2, 1});
    Job& job = model.job;
    // Member 2 joins node 1 (equations 1-3) and node 3 (equations 7-9), so the half band is 9 - 1
    // + 1 = 9; member 1 alone would give 6.
    EXPECT_EQ(job.eq.mhband, 9);

    io::ScratchUnit& u2 = job.unit(2);
    u2.rewind();
    const double tol = 1e-12;

    // Member 1 along +X, L = 4: AE/L = 50 in the X terms only. Half weight
    // 5 * 2 * 4 / 2 = 20 down at each end for case A. Free expansion force
    // A alpha E dT = 2 * 0.001 * 100 * 20 = 4 pushes the ends apart for case B.
    // Lumped mass 2 * 3 * 4 / 2 = 12.
    Unit2Record r = read_unit2(u2);
    // 51 words = 21 stiffness terms + 24 load terms + 6 masses.
    EXPECT_EQ(r.nwords, 51);
    EXPECT_EQ(r.ndofe, 6);
    EXPECT_EQ(r.leq, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // K is the upper triangle taken row by row, 6 + 5 + 4 + 3 + 2 + 1 = 21 terms, so the second 50
    // at position 16 is the (4,4) term.
    expect_values(r.k, {50, 0, 0, -50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0}, tol, "member 1 K");
    // Loads are six values per load case, for cases A to D in turn: A puts -20 on the Z equations
    // of both ends, B puts -4 on I's X and +4 on J's X, and C and D stay zero.
    expect_values(r.load, {0, 0, -20, 0, 0, -20, -4, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tol,
                  "member 1 loads");
    expect_values(r.mass, {12, 12, 12, 12, 12, 12}, tol, "member 1 masses");

    // Member 2 from (0,0,0) to (2,3,6): L = 7, direction cosines (2,3,6)/7,
    // K = AE/L c c^T = (200/7)(1/49) [products of 2, 3, 6]. Half weight 35,
    // expansion force 4 along c, mass 21.
    r = read_unit2(u2);
    EXPECT_EQ(r.leq, (std::vector<int>{1, 2, 3, 7, 8, 9}));
    // k = (AE/L) / L^2 = (200/7) / 49 = 200/343, so each term is k times a product of the
    // direction numbers 2, 3, 6, for example 2 x 6 = 12.
    const double k = 200.0 / 343.0;
    expect_values(r.k,
                  {4 * k, 6 * k, 12 * k, -4 * k, -6 * k, -12 * k,  //
                   9 * k, 18 * k, -6 * k, -9 * k, -18 * k,         //
                   36 * k, -12 * k, -18 * k, -36 * k,              //
                   4 * k, 6 * k, 12 * k,                           //
                   9 * k, 18 * k,                                  //
                   36 * k},
                  tol, "member 2 K");
    expect_values(r.load,
                  {0, 0, -35, 0, 0, -35,                                                     //
                   -8.0 / 7, -12.0 / 7, -24.0 / 7, 8.0 / 7, 12.0 / 7, 24.0 / 7,              //
                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                  tol, "member 2 loads");
    expect_values(r.mass, {21, 21, 21, 21, 21, 21}, tol, "member 2 masses");
    // A length of -1 means no further record, so exactly one record per member was written.
    EXPECT_EQ(u2.next_length(), -1);

    // Stress records follow the group control record on unit 1. Stress is
    // E/L times the elongation, force A E/L; the restrained temperature case
    // is compressive: force -4, stress -2.
    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    // Steps over the group control record that comes first on unit 1.
    u1.skip();
    StressRecord s = read_stress(u1);
    EXPECT_EQ(s.ndofe, 6);
    EXPECT_EQ(s.nstr, 2);
    EXPECT_EQ(s.leq, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    expect_values(s.strmat, {-25, -50, 0, 0, 0, 0, 25, 50, 0, 0, 0, 0}, tol, "member 1 STRMAT");
    // STRLD holds a stress and force pair per load case: case B gives -ALPHA E dT = -0.001 x 100 x
    // 20 = -2 and, times A = 2, a force of -4.
    expect_values(s.strld, {0, 0, -2, -4, 0, 0, 0, 0}, tol, "member 1 STRLD");
    s = read_stress(u1);
    // The stress term is (E/L) times the direction cosine, (100/7)(2/7) = 2e; the force term is
    // twice that because A = 2.
    const double e = 100.0 / 49.0;
    expect_values(s.strmat, {-2 * e, -4 * e, -3 * e, -6 * e, -6 * e, -12 * e, 2 * e, 4 * e, 3 * e, 6 * e, 6 * e, 12 * e},
                  tol, "member 2 STRMAT");
    // The restrained thermal stress does not depend on length, so both members share it.
    expect_values(s.strld, {0, 0, -2, -4, 0, 0, 0, 0}, tol, "member 2 STRLD");
    EXPECT_EQ(u1.next_length(), -1);

    const std::string& rep = model.report();
    EXPECT_TRUE(has_line(rep, " NUMBER OF TRUSS MEMBERS=    2")) << rep;
    EXPECT_TRUE(has_line(rep, "    1  0.1000000E+03  0.1000000E-02  0.3000000E+01  0.2000000E+01  0.5000000E+01"))
        << rep;
    EXPECT_TRUE(has_line(rep, " Z-DIR  -0.100000E+01   0.000000E+00   0.000000E+00   0.000000E+00")) << rep;
    EXPECT_TRUE(has_line(rep, "  TEMP   0.000000E+00   0.100000E+01   0.000000E+00   0.000000E+00")) << rep;
    // The columns are member, I, J, type, reference temperature and band; the band is 3 (J - I) +
    // 3 = 6.
    EXPECT_TRUE(has_line(rep, "     1     1     2     1     10.00      6")) << rep;
    EXPECT_TRUE(has_line(rep, "     2     1     3     1     10.00      9")) << rep;
}

// With MODEX = 1 the input is checked and stored but no matrices are formed.
TEST(Truss, DataCheckWritesTheInputInsteadOfMatrices) {
    ElementModel model;
    two_bar_nodes(model);
    model.deck(kTwoBars);
    model.job.ctl.modex = 1;
    model.group({1, 2, 1});
    Job& job = model.job;

    // The band is still computed while unit 2 stays empty, since in this mode no stiffness records
    // are written.
    EXPECT_EQ(job.eq.mhband, 9);
    EXPECT_EQ(job.unit(2).data_end(), 0);

    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();
    for (const std::array<int, 6>& want : {std::array<int, 6>{1, 2, 3, 4, 5, 6}, std::array<int, 6>{1, 2, 3, 7, 8, 9}}) {
        // Each check record is eight integers: NDOFE, NSTR and the six equation numbers.
        EXPECT_EQ(u1.next_length(), static_cast<std::int64_t>(8 * sizeof(int)));
        const StressRecord r = read_check_record(u1);
        EXPECT_EQ(r.ndofe, 6);
        EXPECT_EQ(r.nstr, 2);
        EXPECT_EQ(r.leq, std::vector<int>(want.begin(), want.end()));
    }
    EXPECT_EQ(u1.next_length(), -1);

    // Unit 8 keeps, in order, the five properties of each type, the sixteen load multipliers and
    // one record per member.
    io::ScratchUnit& u8 = job.unit(8);
    u8.rewind();
    std::array<double, 5> props{};
    u8.read({std::span<double>(props)});
    expect_values(props, {100, 0.001, 3, 2, 5}, 0.0, "type table");
    std::array<double, 16> bm{};
    u8.read({std::span<double>(bm)});
    // The multipliers form rows X, Y, Z and TEMP with one column per case A to D, so -1 is Z under
    // A and 1 is TEMP under B, matching the printed rows.
    expect_values(bm, {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0}, 0.0, "multipliers");
    for (int m = 1; m <= 2; ++m) {
        int mm = 0, i = 0, j = 0, mt = 0;
        double tref = 0;
        u8.read({mm, i, j, mt, tref});
        EXPECT_EQ(mm, m);
        EXPECT_EQ(i, 1);
        EXPECT_EQ(j, m + 1);
        EXPECT_EQ(mt, 1);
        EXPECT_EQ(tref, 10.0);
    }
    EXPECT_EQ(u8.next_length(), -1);
    EXPECT_TRUE(has_line(model.report(), "     2     1     3     1     10.00      9")) << model.report();
}

// Six nodes one apart along X; type 1 has AE = 100, type 2 AE = 200, so the
// axial stiffness of a member tells which type it was formed with.
const char* const kTwoTypes =
    "    1     100.0                           1.0\n"
    "    2     200.0                           1.0\n"
    "\n\n\n\n";

// Every node is at temperature 0 and one unit apart along X, so a member's length is J - I.
void six_nodes(ElementModel& model) {
    model.nodes({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}});
}

struct Generated {
    int i, j, mt;
    double tref;
};

struct GenerationCase {
    const char* name;
    int numel;
    const char* cards;
    std::vector<Generated> members;
};

const GenerationCase kGeneration[] = {
    {"members 2 to 4 between cards 1 and 5, KG blank",
     5,
     "    1    1    2    1       7.5\n"
     "    5    5    6    2\n",
     {{1, 2, 1, 7.5}, {2, 3, 1, 7.5}, {3, 4, 1, 7.5}, {4, 5, 1, 7.5}, {5, 6, 2, 0.0}}},
    {"node increment KG = 2",
     3,
     "    1    1    2    1              2\n"
     "    3    5    6    2\n",
     {{1, 2, 1, 0.0}, {3, 4, 1, 0.0}, {5, 6, 2, 0.0}}},
    {"a card below the next member number generates one member and is ignored",
     3,
     "    1    1    2    1\n"
     "    1    3    5    2\n"
     "    3    4    5    2\n",
     {{1, 2, 1, 0.0}, {2, 3, 1, 0.0}, {4, 5, 2, 0.0}}},
};

TEST(Truss, MemberGeneration) {
    for (const GenerationCase& c : kGeneration) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        six_nodes(model);
        model.deck(std::string(kTwoTypes) + c.cards);
        // The second and third values are NUMEL and NUMTYP.
        model.group({1, c.numel, 2});

        // Printed member lines, in order.
        std::vector<std::string> printed;
        bool table = false;
        for (const std::string& line : lines_of(model.report())) {
            // Member lines follow the table heading; the empty lines between them are skipped.
            if (line == "     N     I     J  TYPE      TEMP   BAND ") table = true;
            else if (table && !line.empty()) printed.push_back(line);
        }
        ASSERT_EQ(printed.size(), c.members.size()) << model.report();

        io::ScratchUnit& u1 = model.job.unit(1);
        io::ScratchUnit& u2 = model.job.unit(2);
        u1.rewind();
        u1.skip();
        u2.rewind();
        for (std::size_t k = 0; k < c.members.size(); ++k) {
            const Generated& g = c.members[k];
            int m = 0, i = 0, j = 0, mt = 0, band = 0;
            double tref = 0;
            ASSERT_EQ(std::sscanf(printed[k].c_str(), "%d %d %d %d %lf %d", &m, &i, &j, &mt, &tref, &band), 6);
            EXPECT_EQ(m, static_cast<int>(k) + 1);
            EXPECT_EQ(i, g.i);
            EXPECT_EQ(j, g.j);
            EXPECT_EQ(mt, g.mt);
            EXPECT_DOUBLE_EQ(tref, g.tref);
            // The band grows with the node gap: 3 (J - I) + 3.
            EXPECT_EQ(band, 3 * (g.j - g.i) + 3);

            const StressRecord s = read_stress(u1);
            EXPECT_EQ(s.leq, (std::vector<int>{3 * g.i - 2, 3 * g.i - 1, 3 * g.i, 3 * g.j - 2, 3 * g.j - 1, 3 * g.j}));
            const Unit2Record r = read_unit2(u2);
            // Along X the first stiffness term is AE/L, where AE is 100 times the type number and
            // L is J - I; this shows which type each member used.
            EXPECT_NEAR(r.k[0], 100.0 * g.mt / (g.j - g.i), 1e-12) << "member " << k + 1;
        }
        EXPECT_EQ(u2.next_length(), -1);
    }
}

TEST(Truss, TypeTablesMustFitTheWorkArray) {
    // Two types need LFREE + 10 words by the storage rule: at that capacity
    // the group is read; one word less stops with an excess of 1.
    for (const int spare : {0, -1}) {
        SCOPED_TRACE(spare);
        ElementModel model;
        six_nodes(model);
        model.deck(std::string(kTwoTypes) + "    1    1    2    1\n");
        // Two types of five properties each need ten words past LFREE, so a spare of 0 fits
        // exactly and -1 falls short by one word.
        model.job.mtot = model.job.model.lfree + 10 + spare;
        if (spare == 0) {
            model.group({1, 1, 2});
            EXPECT_TRUE(has_line(model.report(), "     1     1     2     1      0.00      6")) << model.report();
            continue;
        }
        try {
            model.group({1, 1, 2});
            ADD_FAILURE() << "no stop";
        } catch (const RunStop& stop) {
            // A storage stop uses kExitStopped, not the deck error status.
            EXPECT_EQ(stop.status, kExitStopped);
        }
        EXPECT_TRUE(has_line(model.report(), " STORAGE EXCEEDED BY     1")) << model.report();
    }
}

struct DeckErrorCase {
    const char* name;
    int numel, numtyp;
    std::string deck;
    const char* message;
};

TEST(Truss, DeckErrorsStopBeforeTheTablesAreOverrun) {
    const std::string types(kTwoTypes);
    const DeckErrorCase cases[] = {
        {"type number above NUMTYP", 1, 2,
         "    1     100.0                           1.0\n    3     200.0                           1.0\n",
         "TRUSS MEMBER TYPE CARD: TYPE NUMBER 3 IS OUTSIDE 1 TO 2"},
        {"type number blank", 1, 2, "    1     100.0                           1.0\n          200.0\n",
         "TRUSS MEMBER TYPE CARD: TYPE NUMBER 0 IS OUTSIDE 1 TO 2"},
        {"member type above NUMTYP", 1, 2, types + "    1    1    2    3\n",
         "TRUSS MEMBER 1: MEMBER TYPE 3 IS OUTSIDE 1 TO 2"},
        {"member type blank", 1, 2, types + "    1    1    2\n", "TRUSS MEMBER 1: MEMBER TYPE 0 IS OUTSIDE 1 TO 2"},
        {"node J above NNODE", 1, 2, types + "    1    1    7    1\n", "TRUSS MEMBER 1: NODE J = 7 IS OUTSIDE 1 TO 6"},
        {"node I blank", 1, 2, types + "    1         2    1\n", "TRUSS MEMBER 1: NODE I = 0 IS OUTSIDE 1 TO 6"},
        {"generated node above NNODE", 3, 2, types + "    1    5    6    1\n    3    1    2    1\n",
         "TRUSS MEMBER 2 (GENERATED): NODE J = 7 IS OUTSIDE 1 TO 6"},
        {"first card above member 1", 2, 2, types + "    2    1    2    1\n",
         "TRUSS MEMBER CARDS: THE FIRST CARD IS FOR MEMBER 2; MEMBERS BEFORE IT CANNOT BE GENERATED"},
        {"member number above NUMEL", 3, 2, types + "    1    1    2    1\n    4    4    5    1\n",
         "TRUSS MEMBER CARD FOR MEMBER 4: MEMBER NUMBER IS ABOVE NUMEL = 3"},
        {"zero length", 1, 2, types + "    1    2    2    1\n", "TRUSS MEMBER 1 HAS ZERO LENGTH: NODES 2 AND 2 COINCIDE"},
        {"members without types", 1, 0, "\n\n\n\n    1    1    2    1\n",
         "TRUSS GROUP: NUMEL = 1 BUT NUMTYP = 0; MEMBERS NEED A MEMBER TYPE"},
        {"negative member count", -1, 2, types, "TRUSS GROUP: NUMEL = -1 IS NEGATIVE"},
        {"negative type count", 0, -2, "\n\n\n\n", "TRUSS GROUP: NUMTYP = -2 IS NEGATIVE"},
    };
    for (const DeckErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        six_nodes(model);
        model.deck(c.deck);
        try {
            // Each deck ends before the tables it would overrun are filled, so every case must
            // stop with kExitDeck and print its own message.
            model.group({1, c.numel, c.numtyp});
            ADD_FAILURE() << "no stop\n" << model.report();
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.status, kExitDeck);
        }
        // Every message is printed after the fixed error prefix on a line of its own.
        EXPECT_TRUE(has_line(model.report(), std::string(" *** ERROR.  ") + c.message)) << model.report();
    }
}

}  // namespace
}  // namespace elsa::elem_test

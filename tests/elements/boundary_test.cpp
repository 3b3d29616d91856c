// Boundary element group: spring matrices and loads against hand calculation,
// the constraint direction from two or four nodes, series generation, the
// data-check records, the stress phase and the deck checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "element_model.h"

namespace elsa::elem_test {
namespace {


void expect_array(std::span<const double> got, std::span<const double> want, double tol, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << what << ", value " << k + 1;
}

bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines of the element table: after its heading, the lines as wide as the
// element line (1 + 2 x 7 + 2 + 4 x 9 + 2 x 7 + 12 + 2 x 15 + 13 columns).
std::vector<std::string> element_lines(const std::string& report) {
    std::vector<std::string> out;
    bool table = false;
    for (const std::string& line : lines_of(report)) {
        if (line.starts_with("  NUMBER    (N)")) table = true;
        else if (table && line.size() == 122) out.push_back(line);
    }
    return out;
}

// Nodes used by most tests: 1 (0,0,0), 2 (0,0,2), 3 (3,4,0), 4 (1,0,0),
// 5 (0,1,0), 6 (1,1,0). Every node has six equations, 6n-5 .. 6n.
void six_nodes(ElementModel& model) {
    model.nodes({{0, 0, 0, 0}, {0, 0, 2, 0}, {3, 4, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}});
    model.number_all_dofs();
}

// N at (0,0,0), NI at (0,0,2): a spring along +Z on the translation only, with
// the default rate, imposing 0.5 in element load case A.
TEST(Boundary, AxialSpringAlongZWithTheDefaultRate) {
    ElementModel model;
    six_nodes(model);
    model.deck("        1.\n"
               "    1    2    0    0    0    1    0    0       0.5\n");
    model.group({7, 1});
    Job& job = model.job;
    EXPECT_EQ(job.eq.mhband, 6);

    io::ScratchUnit& u2 = job.unit(2);
    u2.rewind();
    const Unit2Record r = read_unit2(u2);
    EXPECT_EQ(r.nwords, 51);
    EXPECT_EQ(r.ndofe, 6);
    EXPECT_EQ(r.leq, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Upper triangle by rows: ESTIF(3,3) follows the 6 + 5 entries of rows 1 and 2.
    std::array<double, 21> k{};
    k[11] = 1.0e10;
    expect_array(r.k, k, 0.0, "K");
    std::array<double, 24> load{};
    load[2] = 5.0e9;
    expect_array(r.load, load, 0.0, "loads");
    expect_values(r.mass, {0, 0, 0, 0, 0, 0}, 0.0, "masses");
    EXPECT_EQ(u2.next_length(), -1);

    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();
    const StressRecord s = read_stress(u1);
    EXPECT_EQ(s.ndofe, 6);
    EXPECT_EQ(s.nstr, 2);
    EXPECT_EQ(s.leq, r.leq);
    expect_values(s.strmat, {0, 0, 0, 0, 1.0e10, 0, 0, 0, 0, 0, 0, 0}, 0.0, "STRMAT");
    expect_values(s.strld, {0, 0, 0, 0, 0, 0, 0, 0}, 0.0, "STRLD");
    EXPECT_EQ(u1.next_length(), -1);

    // The report, field by field from the layouts.
    const std::string& rep = model.report();
    const auto lines = lines_of(rep);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::string>{" B O U N D A R Y   E L E M E N T S", "", "",
                                              " ELEMENT TYPE       =     7", " NUMBER OF ELEMENTS =     1", "", "",
                                              " "}))
        << rep;
    EXPECT_TRUE(has_line(rep, std::string(8, ' ') + "CASE(A)" + std::string(8, ' ') + "CASE(B)" +
                                  std::string(8, ' ') + "CASE(C)" + std::string(8, ' ') + "CASE(D)"))
        << rep;
    EXPECT_TRUE(has_line(rep, "         1.0000         0.0000         0.0000         0.0000")) << rep;
    const std::string line = std::string(" ") + "      1" + "      1" + "  " + "        2" + "        0" +
                             "        0" + "        0" + "      1" + "      0" + "           0" + "     0.5000E+00" +
                             "     0.0000E+00" + "   0.1000E+11";
    EXPECT_EQ(element_lines(rep), std::vector<std::string>{line}) << rep;
}

// Rate 500 along (3,4,0)/5 on the translation and the rotation, DSPEC 0.02,
// RSPEC -0.01, multipliers A 1, B -2, C 0.5, D 0.
TEST(Boundary, TranslationAndRotationSpringsAlongASkewDirection) {
    ElementModel model;
    six_nodes(model);
    model.deck("        1.       -2.       0.5\n"
               "    1    3    0    0    0    1    1    0      0.02     -0.01      500.\n");
    model.group({7, 1});

    io::ScratchUnit& u2 = model.job.unit(2);
    u2.rewind();
    const Unit2Record r = read_unit2(u2);
    // k C C^T = 500 [0.36 0.48 0; 0.48 0.64 0; 0 0 0] in each block, blocks uncoupled.
    const double tol = 1e-9;
    expect_values(r.k,
                  {180, 240, 0, 0, 0, 0,  //
                   320, 0, 0, 0, 0,       //
                   0, 0, 0, 0,            //
                   180, 240, 0,           //
                   320, 0,                //
                   0},
                  tol, "K");
    // k DSPEC C = (6, 8, 0), k RSPEC C = (-3, -4, 0), times each multiplier.
    expect_values(r.load,
                  {6, 8, 0, -3, -4, 0,        //
                   -12, -16, 0, 6, 8, 0,      //
                   3, 4, 0, -1.5, -2, 0,      //
                   0, 0, 0, 0, 0, 0},
                  tol, "loads");

    io::ScratchUnit& u1 = model.job.unit(1);
    u1.rewind();
    u1.skip();
    const StressRecord s = read_stress(u1);
    // Force row k C on the translations, moment row k C on the rotations.
    expect_values(s.strmat, {300, 0, 400, 0, 0, 0, 0, 300, 0, 400, 0, 0}, tol, "STRMAT");
    expect_values(s.strld, {0, 0, 0, 0, 0, 0, 0, 0}, 0.0, "STRLD");
}

// Each code combination in turn in one group: a block a card switches off
// must not keep the previous card's entries. The last element sits on a
// node whose equation numbers are set by hand, one of them a master-node
// reference, to show LEQ is IDEQ as it stands and sets the band.
TEST(Boundary, TranslationAndRotationCodes) {
    ElementModel model;
    six_nodes(model);
    const std::vector<int> node6{31, 0, -2, 33, 34, 36};
    for (int d = 1; d <= 6; ++d) model.ideq(6, d) = node6[static_cast<std::size_t>(d - 1)];
    model.deck("        1.\n"
               "    1    3    0    0    0    1    1    0      0.02      0.04      500.\n"
               "    1    3    0    0    0    0    1    0      0.02      0.04      500.\n"
               "    1    3    0    0    0    1    0    0      0.02      0.04      500.\n"
               "    6    3    0    0    0    0    0    0      0.02      0.04      500.\n");
    model.group({7, 4});
    EXPECT_EQ(model.job.eq.mhband, 36 - (-2) + 1);

    struct Want {
        bool kd, kr;
    };
    const Want want[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    const std::array<double, 3> t{180, 240, 320};  // K11, K12, K22 of a block
    io::ScratchUnit& u2 = model.job.unit(2);
    io::ScratchUnit& u1 = model.job.unit(1);
    u2.rewind();
    u1.rewind();
    u1.skip();
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE("element " + std::to_string(e + 1));
        const Want& w = want[e];
        const double a = w.kd ? 1.0 : 0.0;
        const double b = w.kr ? 1.0 : 0.0;
        const Unit2Record r = read_unit2(u2);
        expect_values(r.k,
                      {a * t[0], a * t[1], 0, 0, 0, 0, a * t[2], 0, 0, 0, 0, 0, 0, 0, 0,  //
                       b * t[0], b * t[1], 0, b * t[2], 0, 0},
                      1e-9, "K");
        // k DSPEC C = (6, 8, 0), k RSPEC C = (12, 16, 0) in case A only.
        std::array<double, 24> load{};
        load[0] = 6 * a;
        load[1] = 8 * a;
        load[3] = 12 * b;
        load[4] = 16 * b;
        expect_array(r.load, load, 1e-9, "loads");
        const StressRecord s = read_stress(u1);
        expect_values(s.strmat, {300 * a, 0, 400 * a, 0, 0, 0, 0, 300 * b, 0, 400 * b, 0, 0}, 1e-9, "STRMAT");
        if (e == 3) {
            EXPECT_EQ(s.leq, node6);
        }
    }
}

struct DirectionCase {
    const char* name;
    int n, ni, nj, nk, nl;
    std::array<double, 3> c;
};

TEST(Boundary, ConstraintDirection) {
    const DirectionCase cases[] = {
        {"from N towards NI", 1, 3, 0, 0, 0, {0.6, 0.8, 0}},
        {"from NI's side back to N", 3, 1, 0, 0, 0, {-0.6, -0.8, 0}},
        {"NI-NJ along +X, NK-NL along +Y", 2, 1, 4, 1, 5, {0, 0, 1}},
        {"NK and NL exchanged", 2, 1, 4, 5, 1, {0, 0, -1}},
        {"(3,4,0) x (0,0,2) = (8,-6,0)", 6, 1, 3, 1, 2, {0.8, -0.6, 0}},
    };
    std::string deck = "\n";
    for (const DirectionCase& c : cases) {
        char card[96];
        std::snprintf(card, sizeof card, "%5d%5d%5d%5d%5d%5d%5d%5d%10s%10s%10s\n", c.n, c.ni, c.nj, c.nk, c.nl, 1, 0, 0,
                      "", "", "10.");
        deck += card;
    }
    ElementModel model;
    six_nodes(model);
    model.deck(deck);
    model.group({7, static_cast<int>(std::size(cases))});
    io::ScratchUnit& u1 = model.job.unit(1);
    u1.rewind();
    u1.skip();
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StressRecord s = read_stress(u1);
        EXPECT_NEAR(s.strmat[0], 10 * c.c[0], 1e-12);
        EXPECT_NEAR(s.strmat[2], 10 * c.c[1], 1e-12);
        EXPECT_NEAR(s.strmat[4], 10 * c.c[2], 1e-12);
        EXPECT_EQ(s.leq[0], 6 * c.n - 5);
    }
}

struct Formed {
    int n, ni, kn_shown;
    bool from_new_card;  // carries the values of card B rather than card A
};

struct GenerationCase {
    const char* name;
    int numel;
    std::string cards;
    std::vector<Formed> elements;
    long cards_read;  // element cards consumed from the deck
};

// Card A: N 10, NI 20, codes 1 1, DSPEC 0.1, RSPEC 0.2, rate 7, KN 2.
// Card B: N 5, NI 6, codes 1 0, rate 3.
const std::string kCardA = "   10   20    0    0    0    1    1    2       0.1       0.2        7.\n";
const std::string kCardB = "    5    6    0    0    0    1    0    0                            3.\n";

const GenerationCase kGeneration[] = {
    {"N and NI advance by 2 up to the ending card's N; the next card is a new element",
     5,
     // The ending card's other fields are not used.
     kCardA + "   16   99    4    5    6    0    0    3       9.9       9.9       99.\n" + kCardB,
     {{10, 20, 2, false}, {12, 22, 3, false}, {14, 24, 3, false}, {16, 26, 3, false}, {5, 6, 0, true}},
     3},
    {"steps that miss the ending node pass it by one step",
     3,
     std::string("   10   20    0    0    0    1    1    4       0.1       0.2        7.\n") +
         "   16\n",
     {{10, 20, 4, false}, {14, 24, 0, false}, {18, 28, 0, false}},
     2},
    {"an ending node below the card's node still gives one element",
     2,
     kCardA + "    5\n",
     {{10, 20, 2, false}, {12, 22, 0, false}},
     2},
    {"NUMEL reached by a card with KN set: no ending card is read",
     1,
     kCardA + "   16\n",
     {{10, 20, 2, false}},
     1},
    {"NUMEL reached inside a series",
     2,
     kCardA + "   16\n",
     {{10, 20, 2, false}, {12, 22, 0, false}},
     2},
};

TEST(Boundary, SeriesGeneration) {
    for (const GenerationCase& c : kGeneration) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        // Thirty nodes on a parabola, node n at (n, n^2 / 10, 0): the direction
        // from N to NI differs for every pair of nodes, so a generated element
        // shows whether it kept the matrices of its card.
        model.nodes({{1, 0.1, 0, 0}, {2, 0.4, 0, 0}, {3, 0.9, 0, 0}, {4, 1.6, 0, 0}, {5, 2.5, 0, 0},
                     {6, 3.6, 0, 0}, {7, 4.9, 0, 0}, {8, 6.4, 0, 0}, {9, 8.1, 0, 0}, {10, 10.0, 0, 0},
                     {11, 12.1, 0, 0}, {12, 14.4, 0, 0}, {13, 16.9, 0, 0}, {14, 19.6, 0, 0}, {15, 22.5, 0, 0},
                     {16, 25.6, 0, 0}, {17, 28.9, 0, 0}, {18, 32.4, 0, 0}, {19, 36.1, 0, 0}, {20, 40.0, 0, 0},
                     {21, 44.1, 0, 0}, {22, 48.4, 0, 0}, {23, 52.9, 0, 0}, {24, 57.6, 0, 0}, {25, 62.5, 0, 0},
                     {26, 67.6, 0, 0}, {27, 72.9, 0, 0}, {28, 78.4, 0, 0}, {29, 84.1, 0, 0}, {30, 90.0, 0, 0}});
        model.deck("\n" + c.cards + "   99   99\n");
        model.group({7, c.numel});
        EXPECT_EQ(model.job.deck.line_number(), 1 + c.cards_read);

        struct CardValues {
            int n, ni, kd, kr;
            double dspec, rspec, rate;
        };
        const CardValues card_a{10, 20, 1, 1, 0.1, 0.2, 7.0};
        const CardValues card_b{5, 6, 1, 0, 0.0, 0.0, 3.0};

        const auto printed = element_lines(model.report());
        ASSERT_EQ(printed.size(), c.elements.size()) << model.report();
        io::ScratchUnit& u1 = model.job.unit(1);
        u1.rewind();
        u1.skip();
        for (std::size_t k = 0; k < c.elements.size(); ++k) {
            SCOPED_TRACE("element " + std::to_string(k + 1));
            const Formed& f = c.elements[k];
            const CardValues& v = f.from_new_card ? card_b : card_a;
            int e = 0, n = 0, ni = 0, nj = 0, nk = 0, nl = 0, kd = 0, kr = 0, kn = 0;
            double dspec = 0, rspec = 0, rate = 0;
            ASSERT_EQ(std::sscanf(printed[k].c_str(), "%d %d %d %d %d %d %d %d %d %lf %lf %lf", &e, &n, &ni, &nj, &nk,
                                  &nl, &kd, &kr, &kn, &dspec, &rspec, &rate),
                      12)
                << printed[k];
            EXPECT_EQ(e, static_cast<int>(k) + 1);
            EXPECT_EQ(n, f.n);
            EXPECT_EQ(ni, f.ni);
            EXPECT_EQ(kn, f.kn_shown);
            EXPECT_EQ(nj + nk + nl, 0);
            EXPECT_EQ(kd, v.kd);
            EXPECT_EQ(kr, v.kr);
            EXPECT_DOUBLE_EQ(dspec, v.dspec);
            EXPECT_DOUBLE_EQ(rspec, v.rspec);
            EXPECT_DOUBLE_EQ(rate, v.rate);

            // The stress record: the element's own node, the card's direction.
            const StressRecord s = read_stress(u1);
            EXPECT_EQ(s.leq, (std::vector<int>{3 * f.n - 2, 3 * f.n - 1, 3 * f.n, 0, 0, 0}));
            const double dx = v.ni - v.n;
            const double dy = (v.ni * v.ni - v.n * v.n) / 10.0;
            const double len = std::sqrt(dx * dx + dy * dy);
            EXPECT_NEAR(s.strmat[0], v.rate * dx / len, 1e-12);
            EXPECT_NEAR(s.strmat[2], v.rate * dy / len, 1e-12);
        }
        EXPECT_EQ(u1.next_length(), -1);
    }
}

TEST(Boundary, DataCheckWritesTheCardsInsteadOfMatrices) {
    ElementModel model;
    six_nodes(model);
    model.job.ctl.modex = 1;
    // The second card has NI = N, which would have no direction; a data check
    // does not compute it. The third card ends the second card's series.
    model.deck("        1.        2.        3.        4.\n"
               "    1    3    0    0    0    1    0    0      0.25\n"
               "    2    2    0    0    0    0    1    2                 0.5       40.\n"
               "    4\n");
    model.group({7, 3});
    Job& job = model.job;
    EXPECT_EQ(job.eq.mhband, 6);
    EXPECT_EQ(job.unit(2).data_end(), 0);

    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();
    for (int n : {1, 2, 4}) {
        EXPECT_EQ(u1.next_length(), static_cast<std::int64_t>(8 * sizeof(int)));
        const StressRecord r = read_check_record(u1);
        EXPECT_EQ(r.ndofe, 6);
        EXPECT_EQ(r.nstr, 2);
        EXPECT_EQ(r.leq[0], 6 * n - 5);
    }
    EXPECT_EQ(u1.next_length(), -1);

    io::ScratchUnit& u8 = job.unit(8);
    u8.rewind();
    EXPECT_EQ(u8.next_length(), static_cast<std::int64_t>(4 * sizeof(double)));
    std::array<double, 4> cmult{};
    u8.read({std::span<double>(cmult)});
    expect_values(cmult, {1, 2, 3, 4}, 0.0, "multipliers");
    struct Rec {
        std::array<int, 8> ints;
        std::array<double, 3> reals;
    };
    const Rec want[] = {{{1, 1, 3, 0, 0, 0, 1, 0}, {0.25, 0, 1e10}},
                        {{2, 2, 2, 0, 0, 0, 0, 1}, {0, 0.5, 40}},
                        {{3, 4, 4, 0, 0, 0, 0, 1}, {0, 0.5, 40}}};
    for (const Rec& w : want) {
        EXPECT_EQ(u8.next_length(), static_cast<std::int64_t>(8 * sizeof(int) + 3 * sizeof(double)));
        Rec got{};
        u8.read({std::span<int>(got.ints), std::span<double>(got.reals)});
        EXPECT_EQ(got.ints, w.ints);
        EXPECT_EQ(got.reals, w.reals);
    }
    EXPECT_EQ(u8.next_length(), -1);
    EXPECT_EQ(element_lines(model.report()).size(), 3u) << model.report();
}

// Stress phase of two springs on node 3 (equations 13..18) for load cases 1
// and 2 with N10SV = 1: force and moment are k C . u and k C . r; the
// specified values do not enter, whatever the element load multipliers.
TEST(Boundary, StressPhasePrintsForceAndMoment) {
    ElementModel model;
    six_nodes(model);
    Job& job = model.job;
    model.deck("        1.        1.        1.        1.\n"
               "    3    1    0    0    0    1    1    0        5.        5.      100.\n"
               "    3    2    0    0    0    0    1    0        5.        5.       10.\n");
    model.group({7, 2});

    // Displacements of node 3: case l gives u = l (1, 2, 3), r = l (0.1, 0, -0.2).
    // Element 1, C = (-0.6, -0.8, 0), k 100: force 100 (-0.6 - 1.6) l = -220 l,
    // moment 100 (-0.06) l = -6 l.
    // Element 2, C = (-3, -4, 2) / sqrt(29), k 10, KD 0: no force, moment
    // 10 (-0.3 - 0.4) l / sqrt(29) = -7 l / sqrt(29).
    const int nlcase = 2;
    const std::int64_t lelm = job.model.lfree;
    const std::int64_t lu = lelm + 4 * nlcase;
    job.work.clear(lelm, 4 * nlcase + job.eq.neqn * nlcase);
    double* elmult = job.work.real(lelm);
    for (int i = 0; i < 4 * nlcase; ++i) elmult[i] = 3.0;
    double* u = job.work.real(lu);
    const double base[6] = {1, 2, 3, 0.1, 0, -0.2};
    for (int l = 1; l <= nlcase; ++l)
        for (int d = 0; d < 6; ++d) u[(l - 1) * job.eq.neqn + 12 + d] = l * base[d];
    job.stress.elmult = elmult;
    job.stress.u = u;
    job.stress.lcas1 = 1;
    job.stress.lcas2 = nlcase;
    job.ctl.n10sv = 1;

    job.unit(1).rewind();
    job.unit(1).skip();
    job.unit(10).rewind();
    job.report.clear_captured();
    elgrup_stress(job, 7);

    const double s29 = std::sqrt(29.0);
    struct Row {
        int e, l;
        double force, moment;
    };
    const Row rows[] = {{1, 1, -220, -6}, {1, 2, -440, -12}, {2, 1, 0, -7 / s29}, {2, 2, 0, -14 / s29}};
    io::ScratchUnit& u10 = job.unit(10);
    u10.rewind();
    for (const Row& w : rows) {
        int e = 0, l = 0;
        double f = 0, m = 0;
        u10.read({e, l, f, m});
        EXPECT_EQ(e, w.e);
        EXPECT_EQ(l, w.l);
        EXPECT_NEAR(f, w.force, 1e-11);
        EXPECT_NEAR(m, w.moment, 1e-11);
    }
    EXPECT_EQ(u10.next_length(), -1);

    // Heading, then per element two empty lines and one line per load case;
    // 7 / sqrt(29) = 1.299867 and 14 / sqrt(29) = 2.599734.
    const std::string sp = " ";
    auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    const std::string want = sp + "B O U N D A R Y   E L E M E N T   F O R C E S / M O M E N T S\n" +  //
                             "\n" +                                                                   //
                             " ELEMENT" + blanks(3) + "LOAD" + blanks(14) + "FORCE" + blanks(9) + "MOMENT\n" +
                             "  NUMBER" + blanks(3) + "CASE\n" +  //
                             "\n" +                               //
                             " \n" +                              //
                             "\n\n" +                             //
                             "       1      1" + blanks(4) + "   -0.22000E+03" + "   -0.60000E+01\n" +
                             "       1      2" + blanks(4) + "   -0.44000E+03" + "   -0.12000E+02\n" +
                             "\n\n" +  //
                             "       2      1" + blanks(4) + "    0.00000E+00" + "   -0.12999E+01\n" +
                             "       2      2" + blanks(4) + "    0.00000E+00" + "   -0.25997E+01\n";
    EXPECT_EQ(model.report(), want);
}

struct ErrorCase {
    const char* name;
    int numel;
    std::string cards;
    const char* message;
};

TEST(Boundary, NodeNumbersAndCountsAreCheckedInBothModes) {
    const ErrorCase cases[] = {
        {"no elements", 0, "", "BOUNDARY ELEMENT GROUP: NUMEL = 0 MUST BE 1 OR MORE"},
        {"negative count", -2, "", "BOUNDARY ELEMENT GROUP: NUMEL = -2 MUST BE 1 OR MORE"},
        {"N blank", 1, "\n         3\n", "BOUNDARY ELEMENT 1: NODE N = 0 IS OUTSIDE 1 TO 6"},
        {"N above NNODE", 1, "\n    7    3\n", "BOUNDARY ELEMENT 1: NODE N = 7 IS OUTSIDE 1 TO 6"},
        {"NI blank", 1, "\n    1\n", "BOUNDARY ELEMENT 1: NODE NI = 0 IS OUTSIDE 1 TO 6"},
        {"NJ negative", 1, "\n    1    4   -1    1    5\n", "BOUNDARY ELEMENT 1: NODE NJ = -1 IS OUTSIDE 0 TO 6"},
        {"NK blank with NJ set", 2, "\n    1    3\n    1    4    1         5\n",
         "BOUNDARY ELEMENT 2: NODE NK = 0 IS OUTSIDE 1 TO 6 (NJ IS NOT 0)"},
        {"NL above NNODE with NJ set", 1, "\n    1    4    1    1    7\n",
         "BOUNDARY ELEMENT 1: NODE NL = 7 IS OUTSIDE 1 TO 6 (NJ IS NOT 0)"},
        {"generated N leaves the nodes", 4, "\n    4    1    0    0    0    1    0    2\n    9\n",
         "BOUNDARY ELEMENT 3 (GENERATED): NODE N = 8 IS OUTSIDE 1 TO 6"},
        {"generated NI leaves the nodes", 4, "\n    1    5    0    0    0    1    0    1\n    3\n",
         "BOUNDARY ELEMENT 3 (GENERATED): NODE NI = 7 IS OUTSIDE 1 TO 6"},
    };
    for (int modex : {0, 1}) {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (modex ? ", data check" : ""));
            ElementModel model;
            six_nodes(model);
            model.job.ctl.modex = modex;
            model.deck(c.cards);
            try {
                model.group({7, c.numel});
                ADD_FAILURE() << "no stop\n" << model.report();
            } catch (const RunStop& stop) {
                EXPECT_EQ(stop.status, kExitDeck);
            }
            EXPECT_TRUE(has_line(model.report(), std::string(" *** ERROR.  ") + c.message)) << model.report();
        }
    }
}

// A direction of length 1.0E-6 or less stops the run in execution mode, with
// the stop of the other data errors the analysis itself reports (status 0).
TEST(Boundary, ZeroLengthDirectionStopsOnlyInExecution) {
    const struct {
        const char* name;
        const char* card;
    } cases[] = {
        {"NI = N", "    3    3\n"},
        {"parallel lines", "    3    1    4    5    6\n"},
        {"nodes 1.0E-6 apart", "    1    2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int modex : {0, 1}) {
            ElementModel model;
            six_nodes(model);
            model.job.work.real(model.job.model.lzc)[1] = 1.0e-6;  // node 2 just off node 1
            model.job.ctl.modex = modex;
            model.deck(std::string("\n") + c.card);
            if (modex == 1) {
                model.group({7, 1});
                EXPECT_EQ(element_lines(model.report()).size(), 1u) << model.report();
                continue;
            }
            try {
                model.group({7, 1});
                ADD_FAILURE() << "no stop\n" << model.report();
            } catch (const RunStop& stop) {
                EXPECT_EQ(stop.status, kExitStopped);
            }
            const std::string& rep = model.report();
            EXPECT_NE(rep.find("\n *** ERROR   ZERO ELEMENT LENGTH\n \n"), std::string::npos) << rep;
            EXPECT_TRUE(element_lines(rep).empty()) << rep;
        }
    }
}

}  // namespace
}  // namespace elsa::elem_test

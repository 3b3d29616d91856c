// --renumber: equations numbered for a small band. The results must not
// depend on the equation order; the band shrinks on a badly numbered deck;
// the console hints at the option only where it helps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using elsa::test::card;
using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

// Five nodes on the X axis at x = 0, 2, 4, 1, 3 (node 1 held, the others
// free in X only), joined by four bars of unit length, EA = 1000, in line
// order 1-4-2-5-3; 10 units of force pull node 3 (x = 4). Each bar carries
// 10, so the node at x = k moves 0.01 k. Node order: bar 2-5 joins
// equations 1 and 4 (half band 4); along the line the band is 2.
std::string chain_deck() {
    std::string d = "CHAIN OF FOUR BARS NUMBERED ACROSS ITS LENGTH\n";
    d += card("%5d%5d%5d%5d%5d%5d%5d%5d%5d", 5, 1, 1, 0, 0, 0, 0, 0, 0);
    const double x[5] = {0.0, 2.0, 4.0, 1.0, 3.0};
    for (int n = 1; n <= 5; ++n) {
        const int c = n == 1 ? 1 : 0;
        d += card(" %4d %4d%5d%5d%5d%5d%5d%10.1f%10.1f%10.1f", n, c, 1, 1, 1, 1, 1, x[n - 1], 0.0, 0.0);
    }
    d += card("%5d%5d%5d", 1, 4, 1);
    d += card("%5d%10.3E%10.3E%10.3E%10.3E%10.3E", 1, 1000.0, 0.0, 0.0, 1.0, 0.0);
    for (int k = 0; k < 4; ++k) d += card("%10.1f%10.1f%10.1f%10.1f", 0.0, 0.0, 0.0, 0.0);
    const int bars[4][2] = {{1, 4}, {4, 2}, {2, 5}, {5, 3}};
    for (int m = 0; m < 4; ++m) d += card("%5d%5d%5d%5d%10.1f%5d", m + 1, bars[m][0], bars[m][1], 1, 0.0, 0);
    d += card("%5d%5d%10.3f", 3, 1, 10.0);
    d += "\n";
    d += card("%10.1f", 0.0);
    return d;
}

int bandwidth(const std::string& report) {
    for (const std::string& l : lines_of(report))
        if (l.rfind("  BANDWIDTH", 0) == 0) return std::atoi(l.substr(l.find('=') + 1).c_str());
    return -1;
}

TEST(Renumber, BadlyNumberedChainGetsTheSmallBandAndTheSameDisplacements) {
    TempDir plain_dir, ren_dir;
    const auto plain = run_elsa(plain_dir, chain_deck());
    const auto ren = run_elsa(ren_dir, chain_deck(), "--renumber");
    ASSERT_EQ(plain.status, 0) << plain.console;
    ASSERT_EQ(ren.status, 0) << ren.console;
    EXPECT_EQ(bandwidth(plain.report), 4);
    EXPECT_EQ(bandwidth(ren.report), 2);
    // The hint without the option names both bands; with it the console
    // tells what was done.
    EXPECT_NE(plain.console.find("half bandwidth is 4 in node order; --renumber would make it 2"), std::string::npos)
        << plain.console;
    EXPECT_NE(ren.console.find("half bandwidth 4 in node order, 2 renumbered"), std::string::npos) << ren.console;
    // Equation numbers printed are those used: along the line from x = 1
    // (node 1 is held and has none): nodes 4, 2, 5, 3.
    EXPECT_NE(ren.report.find("    4    1    0    0    0    0    0\n    5    3    0"), std::string::npos) << ren.report;
    EXPECT_NE(ren.report.find("    2    2    0    0    0    0    0\n    3    4    0"), std::string::npos);
    for (const auto* r : {&plain, &ren}) {
        const auto t = displacements(r->report);
        const double at[5] = {0.0, 0.0, 0.04, 0.01, 0.03};  // 0.01 x
        EXPECT_NEAR(t.at({2, 1}).v[0], 0.02, 1e-9);
        for (int n = 3; n <= 5; ++n) EXPECT_NEAR(t.at({n, 1}).v[0], at[n - 1], 1e-9);
        EXPECT_EQ(t.at({1, 1}).v[0], 0.0);
    }
}

// A deck numbered along its length: no hint, and --renumber keeps the node
// order (the report is the one without the option).
TEST(Renumber, WellNumberedDeckGetsNoHintAndKeepsItsOrder) {
    const std::string deck = read_file(std::string(ELSA_SOURCE_DIR) + "/examples/truss_bridge.dat");
    TempDir plain_dir, ren_dir;
    const auto plain = run_elsa(plain_dir, deck);
    const auto ren = run_elsa(ren_dir, deck, "--renumber");
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(ren.status, 0);
    EXPECT_EQ(plain.console.find("--renumber"), std::string::npos) << plain.console;
    EXPECT_NE(ren.console.find("no smaller one found; equations in node order"), std::string::npos);
    auto strip_times = [](const std::string& r) {
        std::string out;
        for (const std::string& l : lines_of(r))
            if (l.find("=") == std::string::npos || l.find('.') == std::string::npos) out += l + "\n";
        return out;
    };
    EXPECT_EQ(strip_times(plain.report), strip_times(ren.report));
}

// Numbers of a report from its equation parameters on, line by line.
std::vector<std::vector<std::string>> result_lines(const std::string& report) {
    std::vector<std::vector<std::string>> out;
    bool on = false;
    for (const std::string& l : lines_of(report)) {
        if (l.find("E Q U A T I O N   P A R A M E T E R S") != std::string::npos) on = true;
        // Equation counts, bands, time logs (the "=" lines and the eigen
        // solvers' "TIME FOR" lines) and the subspace iteration's error
        // bounds depend on the order or the run by nature.
        if (!on || l.find("BANDWIDTH") != std::string::npos || l.find("...") != std::string::npos ||
            l.find(" =") != std::string::npos || l.find("TIME FOR ") != std::string::npos)
            continue;
        std::istringstream in(l);
        std::vector<std::string> t;
        for (std::string w; in >> w;) t.push_back(w);
        out.push_back(t);
    }
    return out;
}

// Every example deck (every element type; static, modes, forced response
// with a spectrum restart, step-by-step) in the order reverse Cuthill-McKee
// gives, taken even where it does not shrink the band: the same printed
// results as in node order, up to round-off in values that are zero in
// exact arithmetic. Mode shapes of repeated frequencies and principal stress
// angles of a zero shear may change sign, so those decks compare magnitudes.
TEST(Renumber, ExampleDecksGiveTheSameResultsInAnyEquationOrder) {
    struct Case {
        const char* deck;
        bool magnitudes;
        double tolerance;  // relative to the largest number of the line
    };
    // The modes of the mast come in pairs of equal frequency: within a pair
    // the vectors agree to the convergence tolerance of the eigen solution.
    const Case cases[] = {
        {"three_bar_truss", false, 1e-9},  {"truss_bridge", false, 1e-9},     {"portal_frame", false, 1e-9},
        {"braced_panel", false, 1e-9},     {"boundary_springs", false, 1e-9}, {"pipe_header", false, 1e-9},
        {"square_plate", false, 1e-9},     {"solid_cantilever", false, 1e-9}, {"brick_cantilever", false, 1e-9},
        {"thick_cylinder", true, 1e-9},    {"mast_modes", true, 1e-6},        {"mast_earthquake", true, 1e-6},
        {"chain_shock", false, 1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        const std::string deck = read_file(std::string(ELSA_SOURCE_DIR) + "/examples/" + c.deck + ".dat");
        TempDir plain_dir, ren_dir;
        const auto plain = run_elsa(plain_dir, deck);
        setenv("ELSA_RENUMBER_ALWAYS", "1", 1);
        const auto ren = run_elsa(ren_dir, deck, "--renumber");
        unsetenv("ELSA_RENUMBER_ALWAYS");
        ASSERT_EQ(plain.status, 0);
        ASSERT_EQ(ren.status, 0) << ren.console;
        ASSERT_NE(ren.console.find("renumbered"), std::string::npos) << ren.console;
        const auto a = result_lines(plain.report), b = result_lines(ren.report);
        ASSERT_EQ(a.size(), b.size());
        int mismatches = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            bool same = a[i].size() == b[i].size();
            double scale = 0.0;
            for (const std::string& w : a[i]) scale = std::max(scale, std::abs(std::atof(w.c_str())));
            for (std::size_t k = 0; same && k < a[i].size(); ++k) {
                if (a[i][k] == b[i][k]) continue;
                char* end = nullptr;
                double u = std::strtod(a[i][k].c_str(), &end);
                if (*end != '\0') {
                    same = false;
                    break;
                }
                double v = std::strtod(b[i][k].c_str(), &end);
                if (*end != '\0') {
                    same = false;
                    break;
                }
                if (c.magnitudes) {
                    u = std::abs(u);
                    v = std::abs(v);
                }
                same = std::abs(u - v) <= c.tolerance * scale + 1e-12;
            }
            if (!same && ++mismatches <= 3) {
                std::string x, y;
                for (const std::string& w : a[i]) x += " " + w;
                for (const std::string& w : b[i]) y += " " + w;
                ADD_FAILURE() << "differs:\n" << x << "\n" << y;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace

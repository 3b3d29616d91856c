// Forced response and spectrum decks end to end through the real binary, on
// a two-mass truss chain whose modes are known in closed form: K = 1000
// [[2, -1], [-1, 1]], unit masses, omega^2 = 1000 (3 -+ sqrt 5) / 2.
#include <gtest/gtest.h>

#include <cmath>

#include "../eigen/decks.h"
#include "modal_model.h"
#include "support.h"

namespace {

using elsa::test::chain;
using elsa::test::history_rows;
using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

struct Modes {
    double lambda[2], phi[2][2];  // phi[mode][mass]
};

Modes closed_form() {
    Modes m{};
    for (int j = 0; j < 2; ++j) {
        const double l = (3.0 + (j == 0 ? -1.0 : 1.0) * std::sqrt(5.0)) / 2.0;
        m.lambda[j] = 1000.0 * l;
        const double n = std::sqrt(1.0 + (2.0 - l) * (2.0 - l));
        m.phi[j][0] = 1.0 / n;
        m.phi[j][1] = (2.0 - l) / n;
    }
    return m;
}

// Forced response cards: a step of 1000 on mass 2 (node 3, X), 1601 steps
// of 0.0002, output every 100 steps; both displacements and both member forces.
const std::string kForced =
    "    1    0    1 1601  100    0.0002\n"
    "    3    1    1    1    1000.0\n"
    "\n"
    "       0.0\n"
    "    2       1.0STEP\n"
    "   0.0   1.0  10.0   1.0\n"
    "    1\n"
    "    2    1\n"
    "    3    1\n"
    "\n"
    "    1\n"
    "    1    2\n"
    "    2    2\n"
    "\n";

const std::string kSpectrum =
    "       1.0                        0      0.05\n"
    " LINEAR\n"
    "    2\n"
    "       0.0       0.1\n"
    "       1.0       1.1\n";

std::string restart(int ndyn) { return "RESTART\n" + elsa::test::fmt("%5d%5d%5d%5d%5d\n", 3, 1, 1, 2, ndyn); }

TEST(DynamicsDecks, ForcedResponseOfTheChainMatchesTheModalSolution) {
    TempDir dir;
    const auto r = run_elsa(dir, chain(2, 2, 0, "", 0, 2) + kForced);
    ASSERT_EQ(r.status, 0) << r.report;
    const Modes m = closed_form();
    const auto disp = history_rows(r.report, 1), force = history_rows(r.report, 2);
    ASSERT_EQ(disp.size(), 16u);
    ASSERT_EQ(force.size(), 16u);
    double peak = 0.0, tpeak = 0.0;
    for (std::size_t k = 0; k < disp.size(); ++k) {
        const double t = 0.02 * static_cast<double>(k + 1);
        double u[2] = {};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                u[i] += m.phi[j][i] * m.phi[j][1] * 1000.0 / m.lambda[j] * (1.0 - std::cos(std::sqrt(m.lambda[j]) * t));
        SCOPED_TRACE(t);
        EXPECT_NEAR(disp[k][0], t, 1e-9);
        EXPECT_NEAR(disp[k][1], u[0], 3e-3);
        EXPECT_NEAR(disp[k][2], u[1], 3e-3);
        EXPECT_NEAR(force[k][1], 1000.0 * u[0], 3.0);
        EXPECT_NEAR(force[k][2], 1000.0 * (u[1] - u[0]), 3.0);
        if (std::abs(u[1]) > peak) {
            peak = std::abs(u[1]);
            tpeak = t;
        }
    }
    // The maxima line of mass 2 names the same output time as the closed form.
    const auto lines = lines_of(r.report);
    bool seen = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !seen; ++i)
        if (lines[i].find(" MAXIMUM      ") == 0 && lines[i + 1].find(" TIME    ") == 0) {
            EXPECT_NEAR(std::stod(lines[i + 1].substr(26, 12)), tpeak, 1e-9) << lines[i + 1];
            seen = true;
        }
    EXPECT_TRUE(seen);
}

// An arrival time on a step boundary that TARR / DELT misses by a rounding
// error (0.086 / 0.002 = 42.99999...) starts the load on that step, not one
// step early. One mass on k = 1000 under a step force of 1000 arriving at
// t0 = 0.086: u = 1 - cos(sqrt(1000) (t - t0)) after t0 and 0 before; a load
// one step early would be off by up to sqrt(1000) x 0.002 = 0.063.
TEST(DynamicsDecks, ArrivalOnAStepBoundaryStartsOnThatStep) {
    const std::string forced =
        "    1    0    1  101    1     0.002\n"
        "    2    1    1    1    1000.0\n"
        "\n"
        "     0.086\n"
        "    2       1.0STEP\n"
        "   0.0   1.0  10.0   1.0\n"
        "    1\n"
        "    2    1\n"
        "\n"
        "    1\n"
        "\n";
    TempDir dir;
    const auto r = run_elsa(dir, chain(1, 1, 0, "", 0, 2) + forced);
    ASSERT_EQ(r.status, 0) << r.report;
    const auto disp = history_rows(r.report, 1);
    ASSERT_EQ(disp.size(), 100u);
    const double t0 = 0.086, w = std::sqrt(1000.0);
    for (std::size_t k = 0; k < disp.size(); ++k) {
        const double t = 0.002 * static_cast<double>(k + 1);
        SCOPED_TRACE(t);
        EXPECT_NEAR(disp[k][0], t, 1e-9);
        if (t < t0 - 1e-9)
            EXPECT_EQ(disp[k][1], 0.0);
        else
            EXPECT_NEAR(disp[k][1], 1.0 - std::cos(w * (t - t0)), 0.01);
    }
}

TEST(DynamicsDecks, RestartsGiveTheAnswersOfFullRuns) {
    TempDir a, b;
    // Forced response, its restart, then a spectrum restart on the same modes.
    const auto chained = run_elsa(a, chain(2, 2, 0, "", 0, 2) + kForced + restart(-2) + kForced + restart(-3) + kSpectrum);
    ASSERT_EQ(chained.status, 0) << chained.report;
    const auto full = run_elsa(b, chain(2, 2, 0, "", 0, 3) + kSpectrum);
    ASSERT_EQ(full.status, 0) << full.report;
    EXPECT_EQ(history_rows(chained.report, 1), history_rows(chained.report, 3));
    EXPECT_EQ(history_rows(chained.report, 2), history_rows(chained.report, 4));
    auto after = [](const std::string& s, const std::string& mark) { return s.substr(s.rfind(mark)); };
    const std::string mark = " MODAL PARTICIPATION FACTORS";
    const std::string end = " M O D A L   C O M B O";
    std::string x = after(chained.report, mark), y = after(full.report, mark);
    EXPECT_EQ(x.substr(0, x.find(end)), y.substr(0, y.find(end)));
}

TEST(DynamicsDecks, SpectrumOfTheChainAgainstIndependentValues) {
    // CQC with 5 per cent, displacement spectrum S(T) = 0.1 + T; values from a
    // separate evaluation of the closed-form modes: periods 0.321489,
    // 0.122798; participation 1.376382, 0.324920; rho 0.008855715.
    TempDir dir;
    const auto r = run_elsa(dir, chain(2, 2, 0, "", 0, 3) + kSpectrum);
    ASSERT_EQ(r.status, 0) << r.report;
    const Modes m = closed_form();
    const double rho = 0.008855714762;
    const double s[2] = {0.1 + 0.32148867, 0.1 + 0.12279792};
    const double g[2] = {1.37638192, 0.3249196962};
    double u[2];
    for (int i = 0; i < 2; ++i) {
        const double a = m.phi[0][i] * g[0] * s[0], b = m.phi[1][i] * g[1] * s[1];
        u[i] = std::sqrt(a * a + b * b + 2.0 * rho * a * b);
    }
    std::vector<double> combined;
    int node = 0;
    for (const auto& line : lines_of(r.report)) {
        if (line.size() < 29 || (line.find("E+") == std::string::npos && line.find("E-") == std::string::npos)) continue;
        if (line.substr(0, 7) != "       ") node = std::atoi(line.substr(0, 7).c_str());
        if ((node == 2 || node == 3) && std::atoi(line.substr(7, 8).c_str()) == 3)
            combined.push_back(std::stod(line.substr(15, 14)));
    }
    ASSERT_EQ(combined.size(), 2u) << r.report;
    EXPECT_NEAR(combined[0], u[1], 1e-5 * u[1]);  // node 3 prints first
    EXPECT_NEAR(combined[1], u[0], 1e-5 * u[0]);
    // The report gives the participation factors first, then the spectrum
    // table the modal amplitudes are read from.
    const std::size_t factors = r.report.find(" MODAL PARTICIPATION FACTORS\n");
    const std::size_t table = r.report.find(" SPECTRUM TABLE ( LINEAR");
    ASSERT_NE(factors, std::string::npos);
    ASSERT_NE(table, std::string::npos);
    EXPECT_LT(factors, table);
    EXPECT_LT(r.report.find(" COMBINATION REQUESTED BASED ON DAMPING RATIO"), factors);
}

TEST(DynamicsDecks, DataCheckReadsAndEchoesEveryCard) {
    // A data check reads the forced response and spectrum cards, prints them
    // and solves nothing; the next problem is still read in step.
    TempDir dir;
    const auto r = run_elsa(dir, chain(2, 2, 0, "", 0, 2, 1) + kForced + chain(2, 2, 0, "", 0, 3, 1) + kSpectrum);
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_NE(r.report.find("OUTPUT REQUESTS FOR ELEMENT GROUP =  1"), std::string::npos);
    EXPECT_NE(r.report.find(" SPECTRUM TABLE ( LINEAR"), std::string::npos);
    EXPECT_EQ(r.report.find("D I S P L A C E M E N T   T I M E"), std::string::npos);
    EXPECT_EQ(r.report.find("MODAL PARTICIPATION FACTORS"), std::string::npos);
}

}  // namespace

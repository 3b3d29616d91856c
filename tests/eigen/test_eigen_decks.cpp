// Natural frequencies and mode shapes end to end through the real binary:
// a fixed-free spring–mass chain against its closed form, a cantilever of
// beams with lumped masses against an independent calculation, both solvers
// and any number of equation blocks, the Sturm check finding a mode that the
// iteration missed on purpose, and the stops of bad models and bad input.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "run/job.h"
#include "eigen/decks.h"
#include "support.h"

namespace {

using elsa::test::displacements;
using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;
using elsa::test::chain;
using elsa::test::chain_lambda;
using elsa::test::control;
using elsa::test::fmt;

// ne beams of length 1 along X (EI = 10 in both planes, EA = 1000), clamped
// at node 1, unit masses in X, Y and Z at the other nodes, no element mass.
std::string cantilever(int ne, int nfreq, int neqbin, const std::string& eigen_card) {
    const int nn = ne + 2;
    std::string d = "CANTILEVER WITH LUMPED MASSES\n" + control(nn, nfreq, 1, 0, 0, neqbin);
    for (int i = 1; i <= ne + 1; ++i) {
        const int c = i == 1 ? 1 : 0;
        d += fmt("%5d%5d%5d%5d%5d%5d%5d%10.1f        0.        0.    0\n", i, c, c, c, c, c, c, i - 1.0);
    }
    d += fmt("%5d    1    1    1    1    1    1        0.        1.        0.    0\n", nn);
    d += fmt("    2%5d    1    0    1\n", ne);
    d += "    1     1000.       0.3        0.        0.\n";
    d += "    1        1.        0.        0.      0.02      0.01      0.01\n";
    for (int r = 0; r < 3; ++r) d += "        0.        0.        0.        0.\n";
    d += fmt("    1    1    2%5d    1    1    0    0    0    0     0     0       1\n", nn);
    d += fmt("%5d%5d%5d%5d    1    1    0    0    0    0     0     0       1\n", ne, ne, ne + 1, nn);
    for (int i = 2; i <= ne + 1; ++i) d += fmt("%5d    0        1.        1.        1.\n", i);
    d += "\n        0.\n" + eigen_card + "\n";
    return d;
}

// The eigenvalues printed after "WE SOLVED FOR THE FOLLOWING EIGENVALUES".
std::vector<double> eigenvalues(const std::string& report) {
    std::vector<double> v;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("WE SOLVED FOR THE FOLLOWING EIGENVALUES") == std::string::npos) ++i;
    // The list ends at the first line that holds no number.
    for (++i; i < lines.size(); ++i) {
        std::size_t pos = 0;
        const std::string& s = lines[i];
        const std::size_t before = v.size();
        while (pos < s.size()) {
            std::size_t used = 0;
            try {
                v.push_back(std::stod(s.substr(pos), &used));
            } catch (...) {
                break;
            }
            pos += used;
        }
        if (v.size() == before) break;
    }
    return v;
}

// Rows of the frequency table: mode, ω, f, T (and the tolerance).
std::vector<std::vector<double>> frequency_table(const std::string& report) {
    std::vector<std::vector<double>> t;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != " PRINT OF FREQUENCIES") ++i;
    for (i += 5; i < lines.size() && lines[i].size() > 10 && lines[i][0] == ' ' && std::isdigit(lines[i][4]); ++i) {
        std::vector<double> row;
        row.push_back(std::stoi(lines[i].substr(0, 5)));
        for (std::size_t p = 11; p + 10 <= lines[i].size(); p += 12) row.push_back(std::stod(lines[i].substr(p, 10)));
        t.push_back(row);
    }
    return t;
}

bool has(const std::string& report, const std::string& text) { return report.find(text) != std::string::npos; }

struct ChainCase {
    const char* name;
    int neqbin, nad;
    bool subspace;
};

// Eigenvalues, frequency table and mass-normalized mode shapes of a 12-mass
// chain, φj(i) = 2/√(2n+1) sin((2j−1)π i/(2n+1)) up to its sign.
TEST(EigenDecks, SpringMassChainMatchesClosedFormWithBothSolvers) {
    const int n = 12, nfreq = 4;
    const ChainCase cases[] = {{"determinant search", 0, 0, false},
                               {"subspace, 3 blocks", 5, 0, true},
                               {"subspace, blocks of 2", 2, 0, true},
                               {"subspace, 6 vectors, blocks of 3", 3, 6, true}};
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A tight convergence tolerance, so that the highest requested mode
        // shape is also exact to the printed digits.
        const auto r = run_elsa(dir, chain(n, nfreq, c.neqbin, "                 1.0E-10", c.nad));
        ASSERT_EQ(r.status, 0) << r.report;
        EXPECT_EQ(has(r.report, " SUBSPACE ITERATION SOLUTION IS CARRIED OUT"), c.subspace);
        EXPECT_EQ(has(r.report, " DETERMINANT SEARCH SOLUTION IS CARRIED OUT"), !c.subspace);
        EXPECT_EQ(has(r.report, " WE FOUND THE LOWEST   4 EIGENVALUES"), c.subspace);
        const auto ev = eigenvalues(r.report);
        ASSERT_EQ(ev.size(), 4u) << ::testing::PrintToString(ev);
        const auto table = frequency_table(r.report);
        ASSERT_EQ(table.size(), 4u);
        const auto modes = displacements(r.report);
        for (int j = 1; j <= nfreq; ++j) {
            const double lam = chain_lambda(n, j);
            EXPECT_NEAR(ev[static_cast<std::size_t>(j - 1)], lam, 1e-8 * lam);
            const auto& row = table[static_cast<std::size_t>(j - 1)];
            ASSERT_EQ(row.size(), c.subspace ? 5u : 4u);
            const double omega = std::sqrt(lam);
            EXPECT_NEAR(row[1], omega, 1e-3 * omega);
            EXPECT_NEAR(row[2], omega / (2 * std::numbers::pi), 1e-3 * omega / (2 * std::numbers::pi));
            EXPECT_NEAR(row[3], 2 * std::numbers::pi / omega, 1e-3 * 2 * std::numbers::pi / omega);
            if (c.subspace) {
                EXPECT_LE(row[4], 1e-10);
            }
            const double sign = modes.at({n + 1, j}).v[0] > 0 ? 1.0 : -1.0;
            double mass_norm = 0.0;
            for (int i = 1; i <= n + 1; ++i) {
                const double phi = modes.at({i, j}).v[0];
                mass_norm += phi * phi;
                const double exact = 2.0 / std::sqrt(2.0 * n + 1) * std::sin((2 * j - 1) * std::numbers::pi * (i - 1) / (2 * n + 1));
                const double exact_signed = exact * (std::sin((2 * j - 1) * std::numbers::pi * n / (2 * n + 1)) > 0 ? 1 : -1);
                EXPECT_NEAR(sign * phi, exact_signed, 2e-5) << "node " << i << " mode " << j;
            }
            EXPECT_NEAR(mass_norm, 1.0, 1e-4);
        }
    }
}

// Bending in two equal planes gives every bending eigenvalue twice; all of
// them are found, by both solvers and for any blocking. Reference: an
// independent two-node-per-element beam model (rotations condensed) and the
// axial chain, solved by a dense symmetric eigensolver.
TEST(EigenDecks, CantileverWithRepeatedEigenvaluesMatchesIndependentModel) {
    const std::vector<double> ref = {0.02383346088548, 0.02383346088548, 0.9508761587102, 0.9508761587102,
                                     7.553702269941,   7.553702269941,   29.2801148432,   29.2801148432,
                                     34.0538006322};
    for (const int neqbin : {0, 13, 7, 3}) {
        SCOPED_TRACE(neqbin);
        TempDir dir;
        const auto r = run_elsa(dir, cantilever(8, 9, neqbin, "                 1.0E-10"));
        ASSERT_EQ(r.status, 0) << r.report;
        const auto ev = eigenvalues(r.report);
        ASSERT_EQ(ev.size(), ref.size());
        for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(ev[i], ref[i], 2e-8 * ref[i]) << i;
        EXPECT_EQ(has(r.report, " WE FOUND THE LOWEST   9 EIGENVALUES"), neqbin != 0);
    }
}

// The only starting vector (NAD = 1) is the vector of ones, which is exactly
// the stiff mode of node 2 and has no part of its soft mode (springs along
// the two diagonals, EA/L = 1000/√2 and 10/√2); the check at 1.01 × 707.1
// counts two eigenvalues below the shift where one was found.
TEST(EigenDecks, SturmCheckReportsAModeTheIterationMissed) {
    const std::string deck =
        "MODE ORTHOGONAL TO THE STARTING VECTOR\n" + control(5, 1, 1, 0, 1, 2) +
        "    1    1    1    1    1    1    1       -1.       -1.        0.    0\n"
        "    2    0    0    1    1    1    1        0.        0.        0.    0\n"
        "    3    1    1    1    1    1    1        1.       -1.        0.    0\n"
        "    4    0    1    1    1    1    1        0.        5.        0.    0\n"
        "    5    1    1    1    1    1    1        1.        5.        0.    0\n"
        "    1    3    3\n"
        "    1     1000.        0.        0.        1.        0.\n"
        "    2       10.        0.        0.        1.        0.\n"
        "    3     1.0E6        0.        0.        1.        0.\n"
        "        0.        0.        0.        0.\n        0.        0.        0.        0.\n"
        "        0.        0.        0.        0.\n        0.        0.        0.        0.\n"
        "    1    1    2    1        0.    0\n"
        "    2    3    2    2        0.    0\n"
        "    3    4    5    3        0.    0\n"
        "    2    0        1.        1.\n"
        "    4    0        1.\n\n        0.\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, deck);
    ASSERT_EQ(r.status, 0) << r.report;
    const auto ev = eigenvalues(r.report);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NEAR(ev[0], 1000.0 / std::sqrt(2.0), 1e-6);
    EXPECT_TRUE(has(r.report, " THERE ARE   1 EIGENVALUES MISSING \n")) << r.report;
}

struct StopCase {
    const char* name;
    std::string deck;
    int status;
    std::string text;
};

TEST(EigenDecks, BadModelsAndBadInputStopWithTheirMessages) {
    auto free_chain = [](int neqbin) {
        std::string d = chain(5, 2, neqbin, "");
        d.replace(d.find("\n    1    1    1"), 11, "\n    1    0");  // node 1 free in X
        return d;
    };
    auto massless = [] {
        std::string d = chain(5, 2, 2, "");
        for (int i = 2; i <= 6; ++i) d.erase(d.find(fmt("%5d    0        1.\n", i)), 21);
        return d;
    };
    const std::vector<StopCase> cases = {
        {"rigid body, subspace", free_chain(2), elsa::kExitStopped,
         " ***ERROR   SOLUTION STOP IN *SSPCEB* \n            RIGID BODY MODE(S) FOUND.\n"},
        {"rigid body, determinant search", free_chain(0), elsa::kExitStopped,
         " ***ERROR   SOLUTION TERMINATED IN *SECNTD*\n            RIGID BODY MODE(S) FOUND.\n"},
        {"no mass", massless(), elsa::kExitStopped,
         " ***ERROR   SOLUTION TERMINATED.\n            NUMBER OF NON-ZERO MASSES REQUIRED     =    4\n"
         "            NUMBER OF EXISTING MASSES IN THE MODEL =    0\n"},
        {"more frequencies than masses", chain(5, 6, 0, ""), elsa::kExitStopped,
         "            NUMBER OF NON-ZERO MASSES REQUIRED     =    6\n"
         "            NUMBER OF EXISTING MASSES IN THE MODEL =    5\n"},
        {"no frequency requested", chain(5, 0, 0, ""), 2,
         "NUMBER OF FREQUENCIES NFREQ =0 ON THE CONTROL CARD: AT LEAST ONE IS REQUIRED"},
        {"fewer vectors than frequencies", chain(5, 3, 2, "", 2), 2,
         "NUMBER OF SUBSPACE ITERATION VECTORS NAD =2 IS BELOW THE NUMBER OF FREQUENCIES NFREQ =3"},
        {"negative cut-off", chain(5, 2, 0, "                            -5."), 2, "CUT-OFF FREQUENCY FCUT = -5"},
        {"starting vectors without TAPE10", chain(5, 2, 2, "                                       2"), 2,
         "NVTAP =2 STARTING VECTORS ARE TO BE READ FROM TAPE10, BUT TAPE10 HOLDS NO VECTORS"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(has(r.report, c.text)) << r.report;
        EXPECT_TRUE(has(r.console, "Stop - Program terminated."));
        EXPECT_FALSE(has(r.report, " PRINT OF FREQUENCIES"));
    }
}

// A blank eigen card prints the defaults; data-check mode stops after the
// control information.
TEST(EigenDecks, BlankCardDefaultsAndDataCheck) {
    TempDir dir;
    const auto r = run_elsa(dir, chain(5, 2, 0, "", 0, 1, 1));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_TRUE(has(r.report,
                    "     FLAG FOR ADDITIONAL PRINTING  =    0\n       EQ.0, SUPPRESS\n       EQ.1, PRINT\n\n"
                    "     STURM SEQUENCE CHECK FLAG (*) =    0\n       EQ.0, PERFORM CHECK\n       EQ.1, PASS\n\n"
                    "     MAXIMUM ITERATION CYCLES (*)  =   16\n\n     CONVERGENCE TOLERANCE (*)     =    0.1000E-04\n\n"
                    "     CUT-OFF FREQUENCY (CPS)       =    0.1000E+09\n"))
        << r.report;
    EXPECT_FALSE(has(r.report, "SOLUTION IS SOUGHT"));
    EXPECT_TRUE(has(r.report, "O V E R A L L   T I M E   L O G"));
}

// A cut-off between the 2nd and 3rd frequency: subspace iteration keeps the
// first converged eigenvalue at or above it as the last one (three of the four
// requested); the determinant search stops its secant steps once the shift
// passes the cut-off and delivers the roots below it (two).
TEST(EigenDecks, CutOffFrequencyLowersTheCount) {
    const int n = 12;
    const double f2 = std::sqrt(chain_lambda(n, 2)) / (2 * std::numbers::pi);
    const double f3 = std::sqrt(chain_lambda(n, 3)) / (2 * std::numbers::pi);
    struct Case {
        int neqbin;
        std::size_t kept;
    };
    for (const Case c : {Case{5, 3}, Case{0, 2}}) {
        SCOPED_TRACE(c.neqbin);
        TempDir dir;
        const auto r = run_elsa(dir, chain(n, 4, c.neqbin, fmt("%25s%10.4f", "", 0.5 * (f2 + f3))));
        ASSERT_EQ(r.status, 0) << r.report;
        const auto ev = eigenvalues(r.report);
        ASSERT_EQ(ev.size(), c.kept);
        for (std::size_t j = 0; j < c.kept; ++j)
            EXPECT_NEAR(ev[j], chain_lambda(n, static_cast<int>(j) + 1), 1e-6 * chain_lambda(n, static_cast<int>(j) + 1));
        EXPECT_EQ(frequency_table(r.report).size(), c.kept);
        EXPECT_EQ(displacements(r.report).count({n + 1, static_cast<int>(c.kept)}), 1u);
        EXPECT_EQ(displacements(r.report).count({n + 1, static_cast<int>(c.kept) + 1}), 0u);
    }
}

// A later problem restarts on the modes of the first: NDYN = -1 solves the
// eigenproblem again on the saved blocks; NDYN = -2 takes the modes back and
// reaches the forced response, whose cards this deck does not have.
TEST(EigenDecks, RestartsUseTheModesAndBlocksOfTheFirstProblem) {
    TempDir dir;
    const std::string first = chain(5, 2, 0, "");
    const auto r = run_elsa(dir, first + "RESTART\n" + control(6, 2, -1, 0, 0, 0) + "\n" + "RESTART\n" +
                                     control(6, 2, -2, 0, 0, 0));
    EXPECT_EQ(r.status, 2);
    const auto lines = lines_of(r.report);
    int solved = 0;
    for (const auto& s : lines) solved += s == " WE SOLVED FOR THE FOLLOWING EIGENVALUES" ? 1 : 0;
    EXPECT_EQ(solved, 2);
    EXPECT_NEAR(eigenvalues(r.report)[0], chain_lambda(5, 1), 1e-8 * chain_lambda(5, 1));
    EXPECT_TRUE(has(r.report, "THE INPUT DECK ENDS AFTER LINE")) << r.report;
}

}  // namespace

namespace {

// The example deck: a 10 m steel mast of five beams, EI = 2.1E4 in both
// planes, 0.5 t at the intermediate nodes and a 2 t head mass, by subspace
// iteration in three blocks. Reference: the independent beam model with the
// rotations condensed and the masses scaled out, as for the cantilever.
TEST(EigenDecks, MastExampleMatchesIndependentBeamModel) {
    TempDir dir;
    const auto r = run_elsa(dir, elsa::test::read_file(std::string(ELSA_SOURCE_DIR) + "/examples/mast_modes.dat"));
    ASSERT_EQ(r.status, 0) << r.report;
    const std::vector<double> ref = {26.60342717645, 26.60342717645, 2259.225788824, 2259.225788824};
    const auto ev = eigenvalues(r.report);
    ASSERT_EQ(ev.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(ev[i], ref[i], 1e-9 * ref[i]) << i;
    EXPECT_TRUE(has(r.report, " WE FOUND THE LOWEST   4 EIGENVALUES"));
    // φᵀ·M·φ = 1 with the masses of the deck, from the printed translations.
    const auto modes = displacements(r.report);
    const double mass[7] = {0, 0, 0.5, 0.5, 0.5, 0.5, 2.0};
    for (int j = 1; j <= 4; ++j) {
        double norm = 0.0;
        for (int node = 2; node <= 6; ++node)
            for (int k = 0; k < 3; ++k) norm += mass[node] * std::pow(modes.at({node, j}).v[k], 2);
        EXPECT_NEAR(norm, 1.0, 1e-4) << "mode " << j;
    }
}

}  // namespace

namespace {

int count(const std::string& report, const std::string& text) {
    int n = 0;
    for (std::size_t p = report.find(text); p != std::string::npos; p = report.find(text, p + 1)) ++n;
    return n;
}

// Three cycles without convergence: the full printout switches on after the
// first cycle's reduced problem (its timing lines, then everything of cycles
// 2 and 3), the approximations are accepted and the Sturm check is passed.
TEST(EigenDecks, UnconvergedIterationPrintsItsLastCyclesAndSkipsTheCheck) {
    TempDir dir;
    const auto r = run_elsa(dir, chain(12, 4, 5, "    0    0    3   1.0E-30"));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_EQ(count(r.report, " ITERATION NUMBER (*SSPCEB*) ="), 3);
    EXPECT_EQ(count(r.report, " TIME USED IN ITERN STEP"), 3);
    EXPECT_EQ(count(r.report, " MATRIX AR\n"), 4);  // before and after Jacobi in cycles 2 and 3
    EXPECT_EQ(count(r.report, " SWEEP NUMBER IN *JACOBI* =   1\n"), 2);
    EXPECT_EQ(count(r.report, " PRINT OF VECTOR IEQ"), 0);
    EXPECT_TRUE(has(r.report, " WE ACCEPT THE CURRENT EIGENVALUE APPROXIMATIONS    \n"));
    EXPECT_FALSE(has(r.report, "CHECK APPLIED AT SHIFT"));
    EXPECT_EQ(frequency_table(r.report).size(), 4u);
}

// The Sturm check overwrites the stiffness blocks with the factors of the
// shifted matrix, so a later NDYN = -1 has nothing to solve and says so.
// Six masses of 1 on their own springs to node 1 (only X free): the
// eigenvalues are the spring constants, three of them nearly equal
// (omega = 100, 100.001, 100.002, then 150, 200, 250). The determinant search
// finds none of the cluster; the problem is solved by subspace iteration
// instead, with a note, and the three lowest come out.
TEST(EigenDecks, DeterminantSearchThatDeliversNothingFallsBackToSubspaceIteration) {
    const double k[6] = {10000.0, 10000.2, 10000.4, 22500.0, 40000.0, 62500.0};
    std::string d = "NEARLY EQUAL FREQUENCIES\n" + control(7, 3, 1, 0, 0, 0);
    d += "    1    1    1    1    1    1    1       0.0        0.        0.    0\n";
    for (int i = 2; i <= 7; ++i) d += fmt("%5d    0    1    1    1    1    1       1.0        0.        0.    0\n", i);
    d += "    1    6    6\n";
    for (int i = 0; i < 6; ++i) d += fmt("%5d%10.1f        0.        0.        1.        0.\n", i + 1, k[i]);
    for (int r = 0; r < 4; ++r) d += "        0.        0.        0.        0.\n";
    for (int i = 1; i <= 6; ++i) d += fmt("%5d    1%5d%5d        0.    0\n", i, i + 1, i);
    for (int i = 2; i <= 7; ++i) d += fmt("%5d    0        1.\n", i);
    d += "\n        0.\n\n";
    TempDir dir;
    const auto r = run_elsa(dir, d);
    ASSERT_EQ(r.status, 0) << r.report;
    const std::string note = "*** NOTE.  THE DETERMINANT SEARCH COMPUTED NO EIGENVALUES (NEARLY EQUAL ROOTS CAN DEFEAT "
                             "IT); SUBSPACE ITERATION SOLUTION IS CARRIED OUT INSTEAD";
    EXPECT_TRUE(has(r.report, "\n " + note + "\n"));
    EXPECT_NE(r.console.find(note), std::string::npos) << r.console;
    EXPECT_FALSE(has(r.report, "NO EIGENVALUES COMPUTED"));
    const auto ev = eigenvalues(r.report);
    ASSERT_EQ(ev.size(), 3u) << r.report;
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(ev[j], k[j], 1e-9 * k[j]) << j;
    EXPECT_TRUE(has(r.report, " PRINT OF EIGENVECTORS"));
}

// NDYN = -1 needs the blocks a preceding modal problem left; the refusal says
// why they are not there. Passing the Sturm check (KSTURM = 1) keeps them.
TEST(EigenDecks, RestartAfterTheSturmCheckIsRefused) {
    const std::string restart = "RESTART\n" + control(6, 2, -1, 0, 0, 0) + "\n";
    const struct {
        const char* name;
        std::string first;
        const char* reason;  // nullptr: the restart solves
    } cases[] = {
        {"after the Sturm check", chain(5, 2, 2, ""),
         "THE STURM SEQUENCE CHECK OF THE PRECEDING SUBSPACE ITERATION FACTORED K - SHIFT * M OVER THEM (KSTURM = 1 "
         "ON THE EIGENVALUE CARD PASSES THE CHECK AND KEEPS THEM)"},
        {"after a data check", chain(5, 2, 2, "", 0, 1, 1),
         "THE PRECEDING PROBLEM WAS A DATA CHECK (MODEX = 1), WHICH ASSEMBLES NONE"},
        {"first problem of the run", "", "NO PROBLEM OF THIS RUN CAME BEFORE IT"},
        {"after a subspace iteration without the check", chain(5, 2, 2, "    0    1"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.first + restart);
        if (c.reason == nullptr) {
            EXPECT_EQ(r.status, 0) << r.report;
            EXPECT_NEAR(eigenvalues(r.report).back(), chain_lambda(5, 2), 1e-6 * chain_lambda(5, 2));
            continue;
        }
        EXPECT_EQ(r.status, 2);
        const std::string line = std::string("RESTART WITH NDYN = -1 NEEDS THE STIFFNESS AND MASS BLOCKS THAT A "
                                             "PRECEDING MODAL, FORCED RESPONSE OR SPECTRUM PROBLEM OF THE SAME RUN "
                                             "ASSEMBLED; ") + c.reason;
        EXPECT_TRUE(has(r.report, line)) << r.report.substr(r.report.size() > 800 ? r.report.size() - 800 : 0);
        EXPECT_NE(r.console.find(line), std::string::npos) << r.console;
    }
}

}  // namespace

namespace {

// One frequency of a double pair asked for: the partner is the second
// iteration vector, close to convergence or not; the Sturm count of two below
// the shift is accounted for by it, so nothing is reported missing.
TEST(EigenDecks, PartnerOfARepeatedEigenvalueIsNotReportedMissing) {
    TempDir dir;
    const auto r = run_elsa(dir, cantilever(8, 1, 7, ""));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_TRUE(has(r.report, " WE FOUND THE LOWEST   2 EIGENVALUES\n")) << r.report;
    EXPECT_FALSE(has(r.report, "MISSING"));
    EXPECT_NEAR(eigenvalues(r.report).at(0), 0.02383346088548, 1e-6 * 0.0238);
}

}  // namespace

namespace {

// One equation: λ = k/m = 1000 with φ = 1/√m and a physical error bound of 0.
TEST(EigenDecks, OneEquationGivesTheRatioOfStiffnessToMass) {
    TempDir dir;
    const auto r = run_elsa(dir, chain(1, 1, 0, ""));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_EQ(eigenvalues(r.report), std::vector<double>{1000.0});
    EXPECT_TRUE(has(r.report, " THE FOLLOWING ARE PHYSICAL ERROR BOUNDS ON THE EIGENPAIRS  \n   0.000000000000E+00\n"));
    EXPECT_NEAR(std::abs(displacements(r.report).at({2, 1}).v[0]), 1.0, 1e-6);
}

}  // namespace

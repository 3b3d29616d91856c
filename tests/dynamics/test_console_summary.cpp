// The console summary that ends a modal or time-history problem: the
// frequencies found, and the peak of the requested displacements.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support.h"

namespace {

using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

// Two masses of 10 on two springs of 1000 in a chain: the circular
// frequencies squared are 100 (3 -+ sqrt 5) / 2, so f = 0.983632 and
// 2.575181 cycles per second.
const char* const kTwoMasses = R"(TWO MASSES ON TWO SPRINGS
    3    1    1    2    1    0    0    0    0
    1    1    1    1    1    1    1        0.        0.        0.
    2    0    1    1    1    1    1        1.        0.        0.
    3    0    1    1    1    1    1        2.        0.        0.
    1    2    1
    1     1000.        0.        0.        1.        0.




    1    1    2    1        0.    0
    2    2    3    1        0.    0
    2    0       10.
    3    0       10.

        0.
    0    0    0 1.0E-10
)";

TEST(ConsoleSummary, ModesFoundWithTheirFrequencies) {
    TempDir dir;
    const auto r = run_elsa(dir, kTwoMasses);
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    EXPECT_NE(r.console.find("MODES FOUND    2:  FREQUENCIES (CYCLES/SEC)  9.8363E-01  2.5752E+00\n"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(r.report.find("MODES FOUND"), std::string::npos);
}

// The peak on the console is the largest of the maxima the report lists for
// the displacement requests, with its node, component and time.
TEST(ConsoleSummary, PeakRequestedDisplacementOfAHistory) {
    for (const char* name : {"chain_shock.dat", "mast_earthquake.dat"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const auto r = run_elsa(dir, read_file(std::string(ELSA_SOURCE_DIR) + "/examples/" + name));
        ASSERT_EQ(r.status, 0) << r.console;
        std::smatch m;
        const std::regex peak(R"(PEAK REQUESTED DISPLACEMENT +(\S+) AT NODE +(\d+), COMPONENT +(\d+), TIME +(\S+))");
        ASSERT_TRUE(std::regex_search(r.console, m, peak)) << r.console;
        const double value = std::stod(m[1]), time = std::stod(m[4]);
        const int node = std::stoi(m[2]), comp = std::stoi(m[3]);

        // The maxima rows of the displacement requests: node, component, maximum, time, plot symbol.
        const std::regex row(R"(^ +(\d+) +(\d+) +(\S+E\S+) +(\S+E\S+) +(\d+|NA)$)");
        bool in_disp = false;
        double best = -1.0, best_time = 0.0;
        int best_node = 0, best_comp = 0;
        for (const std::string& l : lines_of(r.report)) {
            if (l.find("DISPLACEMENT       MAXIMUM") != std::string::npos) in_disp = true;
            if (l.find("STRESS       MAXIMUM") != std::string::npos) in_disp = false;
            std::smatch f;
            if (!in_disp || !std::regex_match(l, f, row)) continue;
            if (std::stod(f[3]) > best) {
                best = std::stod(f[3]);
                best_node = std::stoi(f[1]);
                best_comp = std::stoi(f[2]);
                best_time = std::stod(f[4]);
            }
        }
        ASSERT_GT(best, 0.0);
        EXPECT_NEAR(value, best, 5e-5 * best);
        EXPECT_EQ(node, best_node);
        EXPECT_EQ(comp, best_comp);
        EXPECT_NEAR(time, best_time, 5e-5 * best_time);
        EXPECT_EQ(r.report.find("PEAK REQUESTED"), std::string::npos);
    }
}

}  // namespace

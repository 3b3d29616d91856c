// The dynamic example deck runs to its end: a forced response under a ground
// pulse, then a spectrum analysis on the same modes by restart.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;

TEST(DynamicsExamples, MastEarthquakeRunsBothAnalyses) {
    TempDir dir;
    const auto r = run_elsa(dir, read_file(std::string(ELSA_SOURCE_DIR) + "/examples/mast_earthquake.dat"));
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.report.find("T I M E   H I S T O R Y"), std::string::npos);
    EXPECT_NE(r.report.find("SPECTRUM TABLE ("), std::string::npos);
    EXPECT_EQ(r.report.find("ERROR"), std::string::npos);
}

}  // namespace

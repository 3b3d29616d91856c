// Response spectrum analysis on structures with closed-form modes:
// participation factors, modal maxima, SRSS and CQC combinations of
// displacements and spring forces against an independent evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "modal_model.h"

namespace {

using elsa::test::lines_of;
using elsa::test::ModalModel;
using elsa::test::run_on_modes;
using elsa::test::two_dof;


// Spectrum 0.1 at 1 s rising linearly to 2.1 at 20 s.
const std::string kTable = " LINEAR TABLE\n    2\n       1.0       0.1\n      20.0       2.1\n";

std::string deck(const std::string& control, const std::string& table = kTable, int nnode = 2, int nfreq = 2) {
    char ctl[64];
    std::snprintf(ctl, sizeof ctl, "%5d%5d%5d%5d%5d\n", nnode, 1, 1, nfreq, -3);
    return "SPECTRUM\n" + std::string(ctl) + control + table;
}

// Combined displacement (last vector) of node n from the nodal printout,
// and the combined spring forces of the stress printout.
double combined_x(const std::string& report, int node, int nv = 3) {
    int current = 0;
    for (const auto& s : lines_of(report)) {
        if (s.size() < 29 || (s.find("E+") == std::string::npos && s.find("E-") == std::string::npos)) continue;
        if (s.substr(0, 7) != "       ") current = std::atoi(s.substr(0, 7).c_str());
        if (current == node && std::atoi(s.substr(7, 8).c_str()) == nv) return std::stod(s.substr(15, 14));
    }
    return NAN;
}

std::vector<double> spring_forces(const std::string& report) {
    std::vector<double> f;
    const auto lines = lines_of(report);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("     BDRY-F     BDRY-M") == 0) f.push_back(std::stod(lines[i + 1].substr(0, 11)));
    return f;
}

TEST(Spectrum, TwoModesAgainstIndependentValues) {
    struct Case {
        const char* name;
        std::string control;
        double u1, u2, f2;
    };
    // Values from a separate evaluation of the closed-form modes, periods
    // 6.2831853 / omega, the table line and the combination rules.
    const std::vector<Case> cases = {
        {"SRSS, displacement spectrum", "       1.0                        0\n", 0.778587, 1.24869, 0.509272},
        {"CQC, 5 per cent", "       1.0                        0      0.05\n", 0.779564, 1.24808, 0.507775},
        {"SRSS, acceleration spectrum", "       1.0                        1\n", 2.0178, 3.26424, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_on_modes(two_dof(), deck(c.control));
        ASSERT_EQ(r.status, 0) << r.report;
        EXPECT_NEAR(combined_x(r.report, 1), c.u1, 2e-5 * c.u1) << r.report;
        EXPECT_NEAR(combined_x(r.report, 2), c.u2, 2e-5 * c.u2);
        if (!std::isnan(c.f2)) {
            const auto f = spring_forces(r.report);
            ASSERT_EQ(f.size(), 2u);
            EXPECT_NEAR(f[0], c.u1, 1e-4);  // the spring to the ground carries k u1
            EXPECT_NEAR(f[1], c.f2, 1e-4);
        }
    }
}

TEST(Spectrum, ParticipationFactorsByHand) {
    // Gamma_j = sum of the mode's X components times the unit masses:
    // 0.525731 + 0.850651 and 0.850651 - 0.525731.
    const auto r = run_on_modes(two_dof(), deck("       1.0\n"));
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.report.find("    1    0.1376E+01    0.0000E+00    0.0000E+00"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("    2    0.3249E+00    0.0000E+00    0.0000E+00"), std::string::npos);
}

TEST(Spectrum, OneModeCqcEqualsSrss) {
    ModalModel m;
    m.nnode = 1;
    m.ideq = {1, 0, 0, 0, 0, 0};
    m.mass = {2.0};
    m.omega = {2.0 * M_PI};
    m.phi = {1.0 / std::sqrt(2.0)};
    m.elements = {{{1}, {8.0 * M_PI * M_PI, 0.0}, 2}};
    // Period 0.99999999 on the line 0.1 + (T - 1) 2 / 19: value 0.1 within
    // 1e-9; u = phi * (m phi) * S = S.
    const auto srss = run_on_modes(m, deck("       1.0\n", kTable, 1, 1));
    const auto cqc = run_on_modes(m, deck("       1.0                        0      0.02\n", kTable, 1, 1));
    ASSERT_EQ(srss.status, 0);
    ASSERT_EQ(cqc.status, 0);
    EXPECT_NEAR(combined_x(srss.report, 1, 2), 0.1, 1e-5);
    EXPECT_EQ(combined_x(srss.report, 1, 2), combined_x(cqc.report, 1, 2));
    EXPECT_EQ(spring_forces(srss.report), spring_forces(cqc.report));
}

TEST(Spectrum, TableEdges) {
    struct Case {
        const char* name;
        std::string table;
        int status;
        double u2;  // combined X of node 2, SRSS
        const char* message;
    };
    // Periods 10.1664 and 3.8832. A one-point table is constant; a period
    // below the first table period extends the first segment.
    const std::vector<Case> cases = {
        {"one point", " ONE\n    1\n       5.0       1.0\n", 0, 1.0 * std::hypot(0.850651 * 1.376382, 0.525731 * 0.324920),
         "SPECTRUM TABLE"},
        {"below the first period", " SHORT\n    2\n       5.0       1.0\n      15.0       2.0\n", 0,
         std::hypot(0.850651 * 1.376382 * (1.0 + 0.516641), 0.525731 * 0.324920 * (1.0 - 0.111678)),
         "LIES BELOW THE FIRST SPECTRUM PERIOD"},
        {"too many points", " LONG\n   91\n", 2, NAN, "MUST BE 1 TO 90"},
        {"periods not ascending", " BAD\n    2\n       5.0       1.0\n       5.0       2.0\n", 2, NAN, "PERIODS MUST ASCEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_on_modes(two_dof(), deck("       1.0\n", c.table));
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.report.find(c.message), std::string::npos) << r.report;
        if (!std::isnan(c.u2)) {
            EXPECT_NEAR(combined_x(r.report, 2), c.u2, 2e-5 * c.u2);
        }
    }
}

TEST(Spectrum, PipeStationLines) {
    // A pipe group asking for stations: a tangent record (12 components)
    // writes its ends I and J, a bend (18) its centre C and end J; each line
    // carries the group's two label numbers. One mode, stresses k phi Gamma S
    // with S = 0.1, phi Gamma = 1: component c of every record is 0.1 c.
    ModalModel m;
    m.nnode = 1;
    m.ideq = {1, 0, 0, 0, 0, 0};
    m.mass = {2.0};
    m.omega = {2.0 * M_PI};
    m.phi = {1.0 / std::sqrt(2.0)};
    m.element_type = 12;
    m.kgroup13 = 1;
    m.kgroup14 = 42;
    std::vector<double> tangent(12), bend(18);
    for (int c = 0; c < 18; ++c) {
        if (c < 12) tangent[static_cast<std::size_t>(c)] = c + 1.0;
        bend[static_cast<std::size_t>(c)] = c + 1.0;
    }
    m.elements = {{{1}, tangent, 12}, {{1}, bend, 18}};
    const auto r = run_on_modes(m, deck("       1.0\n", kTable, 1, 1));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_EQ(r.stations,
              "     1     0.100E+00 0.200E+00 0.300E+00 0.400E+00 0.500E+00 0.600E+00I 1     42\n"
              "     1     0.700E+00 0.800E+00 0.900E+00 0.100E+01 0.110E+01 0.120E+01J 1     42\n"
              "     2     0.700E+00 0.800E+00 0.900E+00 0.100E+01 0.110E+01 0.120E+01C 1     42\n"
              "     2     0.130E+01 0.140E+01 0.150E+01 0.160E+01 0.170E+01 0.180E+01J 1     42\n");
    // A tangent is labelled at I and J, a bend at I and C, then again headed at J.
    EXPECT_NE(r.report.find("     MZ(I)      PX(J)"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("     MZ(I)      PX(C)"), std::string::npos);
    EXPECT_NE(r.report.find("\n     PX(J)      VY(J)      VZ(J)      TX(J)      MY(J)      MZ(J)"), std::string::npos);
}

}  // namespace

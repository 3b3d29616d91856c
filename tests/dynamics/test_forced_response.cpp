// Forced response by mode superposition on structures with closed-form modes:
// histories, maxima and their times against the exact modal solutions, the
// report forms, restarts and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "run/job.h"
#include "modal_model.h"

namespace {

using elsa::test::history_rows;
using elsa::test::lines_of;
using elsa::test::ModalModel;
using elsa::test::run_on_modes;
using elsa::test::two_dof;

// One mass of 2 on a spring of 8 pi^2 along X: omega = 2 pi, period 1,
// static deflection under a unit force 1 / (8 pi^2).
ModalModel one_dof() {
    ModalModel m;
    m.nnode = 1;
    // Only the first of the six freedoms of the node has an equation, so a request for freedom 2
    // names a freedom without one.
    m.ideq = {1, 0, 0, 0, 0, 0};
    m.mass = {2.0};
    m.omega = {2.0 * M_PI};
    // Unit modal mass: 2 × (1 / sqrt 2)^2 = 1.
    m.phi = {1.0 / std::sqrt(2.0)};
    // The third field is the count of stress components in the record, two here, which bounds the
    // component numbers a stress request may name.
    m.elements = {{{1}, {8.0 * M_PI * M_PI, 0.0}, 2}};  // spring force and a zero moment
    return m;
}


// Two points holding the value 1 from t = 0 to t = 100, far past the 1 s responses run here, so it
// acts as a unit step.
constexpr const char* kStep = "    2       1.0STEP\n   0.0   1.0 100.0   1.0\n";
// Value 0 at t = 0 rising to 10 at t = 10, so f(t) = t over any response shorter than 10 s.
constexpr const char* kRamp = "    2       1.0RAMP\n   0.0   0.0  10.0  10.0\n";

// A restart deck of one forced response problem on the model in hand.
std::string deck(int nnode, int ngroup, int nfreq, const std::string& control, const std::string& loads,
                 const std::string& arrivals, const std::string& functions, const std::string& disp,
                 const std::string& stress) {
    char ctl[64];
    // Five integer fields of five columns: node count, group count, 1, mode count and -2; the
    // spectrum decks put -3 in the last field.
    std::snprintf(ctl, sizeof ctl, "%5d%5d%5d%5d%5d\n", nnode, ngroup, 1, nfreq, -2);
    // The sections are joined in a fixed order: control line, nodal loads, arrival times, time
    // functions, displacement requests, stress requests.
    return "FORCED RESPONSE\n" + std::string(ctl) + control + loads + arrivals + functions + disp + stress;
}

TEST(ForcedResponse, OneDofAgainstClosedForm) {
    // omega^2 = k / m = 8 pi^2 / 2, so omega = 2 pi and the period is 1 s.
    const double k = 8.0 * M_PI * M_PI, w = 2.0 * M_PI;
    const double xi = 0.05, wd = w * std::sqrt(1.0 - xi * xi);
    struct Case {
        const char* name;
        std::string control, loads, functions;
        std::function<double(double)> u;  // displacement at time t
    };
    // Node 1, freedom 1, function 1, arrival 1, magnitude 10; the blank line closes the load list.
    const std::string force10 = "    1    1    1    1     10.0\n\n";
    // No nodal loads, then a ground line naming function 1 in its first field; with the second
    // control field set to 1, a unit acceleration acts as -m = -2 on the mass, hence the -2 / k
    // below.
    const std::string ground = "\n    1    0    0\n";
    // A step of 0.002 with output every 10 steps gives rows every 0.02 s; the damped case adds the
    // ratio 0.05 in the last field.
    const std::vector<Case> cases = {
        {"step", "    1    0    1  501   10     0.002\n", force10, kStep,
         [&](double t) { return 10.0 / k * (1.0 - std::cos(w * t)); }},
        {"ramp", "    1    0    1  501   10     0.002\n", force10, kRamp,
         [&](double t) { return 10.0 / k * (t - std::sin(w * t) / w); }},
        {"damped step", "    1    0    1  501   10     0.002      0.05\n", force10, kStep,
         [&](double t) {
             return 10.0 / k *
                    (1.0 - std::exp(-xi * w * t) * (std::cos(wd * t) + xi / std::sqrt(1.0 - xi * xi) * std::sin(wd * t)));
         }},
        {"ground step", "    1    1    1  501   10     0.002\n", ground, kStep,
         [&](double t) { return -2.0 / k * (1.0 - std::cos(w * t)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_on_modes(one_dof(), deck(1, 1, 1, c.control, c.loads, "       0.0\n", c.functions,
                                                    "    1\n    1    1\n\n", "    1\n    1    1\n\n"));
        ASSERT_EQ(r.status, 0) << r.report;
        // Section 1 is the displacement history of node 1 in X and section 2 the spring force
        // history; each row holds the time and then the value.
        const auto disp = history_rows(r.report, 1), force = history_rows(r.report, 2);
        // 50 rows, one per 0.02 s from 0.02 to 1.0, with no row at t = 0.
        ASSERT_EQ(disp.size(), 50u);
        ASSERT_EQ(force.size(), 50u);
        // Tolerances are 0.2 per cent of the static deflection 10 / k ≈ 0.1267.
        const double scale = 10.0 / k;
        for (std::size_t i = 0; i < disp.size(); ++i) {
            const double t = 0.02 * static_cast<double>(i + 1);
            EXPECT_NEAR(disp[i][0], t, 1e-9);
            EXPECT_NEAR(disp[i][1], c.u(t), 2e-3 * scale) << "t = " << t;
            EXPECT_NEAR(force[i][0], t, 1e-9);  // stresses on the output interval as well
            // The spring record carries k, so the force history is k times the displacement.
            EXPECT_NEAR(force[i][1], k * c.u(t), 2e-3 * scale * k) << "t = " << t;
        }
    }
}

TEST(ForcedResponse, MaximaAndTheirTimes) {
    // Undamped step: the peak 2 F / k comes at half the period.
    const double k = 8.0 * M_PI * M_PI;
    // Output every 25 steps gives a 0.05 s interval; displacement form 3 asks for the maxima
    // lines.
    const auto r = run_on_modes(one_dof(), deck(1, 1, 1, "    1    0    1  501   25     0.002\n",
                                                "    1    1    1    1     10.0\n\n", "       0.0\n", kStep,
                                                "    3\n    1    1\n\n", "    1\n    1    1\n\n"));
    ASSERT_EQ(r.status, 0) << r.report;
    const auto lines = lines_of(r.report);
    bool found = false;
    for (const auto& s : lines)
        if (s.size() == 60 && s.substr(58) == "NA" && s.find("       1              1") == 0) {
            found = true;
            // 20 / k = 20 / 78.957 ≈ 0.2533, twice the static deflection.
            EXPECT_NEAR(std::stod(s.substr(23, 14)), 20.0 / k, 1e-4);
            EXPECT_NEAR(std::stod(s.substr(37, 14)), 0.5, 1e-9);
        }
    EXPECT_TRUE(found) << r.report;
    // The table form: the maxima lines; the plotting file has the rows and the times only.
    const auto t = run_on_modes(one_dof(), deck(1, 1, 1, "    1    0    1  501   25     0.002\n",
                                                "    1    1    1    1     10.0\n\n", "       0.0\n", kStep,
                                                "    1\n    1    1\n\n", "    1\n\n"));
    EXPECT_NE(t.report.find(" MAXIMUM         2.533E-01\n"), std::string::npos);
    EXPECT_NE(t.report.find(" TIME            5.000E-01\n"), std::string::npos);
    // The plotting file writes the peak row as time and value and repeats the TIME line, but has
    // no MAXIMUM label.
    EXPECT_NE(t.qel.find("     0.50000     2.533E-01\n"), std::string::npos) << t.qel;
    EXPECT_NE(t.qel.find(" TIME            5.000E-01\n"), std::string::npos);
    EXPECT_EQ(t.qel.find("MAXIMUM"), std::string::npos);
}

TEST(ForcedResponse, TwoDofStepAndGroundAgainstModalSums) {
    // Exact modal sums at t = 2, 5 and 10 (independent evaluation of
    // sum_j phi_ij g_j / omega_j^2 (1 - cos omega_j t)).
    struct Case {
        const char* name;
        std::string control, loads;
        double u[3][2];
    };
    // 1001 at a step of 0.01 with output every 100 steps gives rows at 1, 2, ..., 10 s; the ground
    // rows are minus the mass-2 case's node 2 value and minus its node sum, e.g. 0.4453121151 +
    // 1.4827587925 = 1.9280709076.
    const std::vector<Case> cases = {
        {"unit step on mass 2", "    1    0    1 1001  100      0.01\n", "    2    1    1    1       1.0\n\n",
         {{0.4453121151, 1.4827587925}, {2.1293010265, 3.9166269063}, {-0.3167476150, 0.2095943010}}},
        {"unit ground acceleration", "    1    1    1 1001  100      0.01\n", "\n    1    0    0\n",
         {{-1.4827587925, -1.9280709076}, {-3.9166269063, -6.0459279328}, {-0.2095943010, 0.1071533140}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_on_modes(two_dof(), deck(2, 1, 2, c.control, c.loads, "       0.0\n", kStep,
                                                     "    1\n    1    1\n    2    1\n\n", "    1\n    1    1\n    2    1\n\n"));
        ASSERT_EQ(r.status, 0) << r.report;
        const auto disp = history_rows(r.report, 1), force = history_rows(r.report, 2);
        ASSERT_EQ(disp.size(), 10u);
        const int at[3] = {1, 4, 9};  // rows of t = 2, 5, 10
        for (int i = 0; i < 3; ++i) {
            const auto& d = disp[static_cast<std::size_t>(at[i])];
            const auto& f = force[static_cast<std::size_t>(at[i])];
            // Columns follow the request order: column 1 is node 1, column 2 node 2.
            EXPECT_NEAR(d[1], c.u[i][0], 2e-3);
            EXPECT_NEAR(d[2], c.u[i][1], 2e-3);
            EXPECT_NEAR(f[1], c.u[i][0], 2e-3);                // spring to the ground
            EXPECT_NEAR(f[2], c.u[i][1] - c.u[i][0], 2e-3);    // spring between the masses
        }
    }
}

TEST(ForcedResponse, DelayedStepByArrivalTimeOrByEqualAbscissae) {
    // A step that starts a quarter period late, once through arrival 2 at
    // 0.25 and once through a function with two points at t = 0.25 (the
    // zero-length interval is passed over). The function route takes the
    // jump one step later than the arrival route: half a step off the exact
    // start each way, hence the looser bound.
    const double k = 8.0 * M_PI * M_PI, w = 2.0 * M_PI;
    struct Case {
        const char* name;
        std::string control, loads, arrivals, functions;
        double tol;
    };
    // The arrival route uses arrival 2, given as 0.25 on the arrivals line, with the plain step;
    // the other route keeps arrival 1 and puts the jump in a four-point function.
    const std::vector<Case> cases = {
        {"arrival", "    1    0    2  501   10     0.002\n", "    1    1    1    2     10.0\n\n", "       0.0      0.25\n",
         kStep, 2e-3},
        {"equal abscissae", "    1    0    1  501   10     0.002\n", "    1    1    1    1     10.0\n\n", "       0.0\n",
         "    4       1.0LATE STEP\n   0.0   0.0  0.25   0.0  0.25   1.0  10.0   1.0\n", 1e-2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_on_modes(one_dof(), deck(1, 1, 1, c.control, c.loads, c.arrivals, c.functions,
                                                    "    1\n    1    1\n\n", "    1\n\n"));
        ASSERT_EQ(r.status, 0) << r.report;
        const auto disp = history_rows(r.report, 1);
        ASSERT_EQ(disp.size(), 50u);
        for (const auto& row : disp) {
            const double t = row[0];
            // Exact response of the step shifted by 0.25 s: zero up to the start, then 10 / k (1 -
            // cos w (t - 0.25)).
            const double u = t <= 0.25 ? 0.0 : 10.0 / k * (1.0 - std::cos(w * (t - 0.25)));
            EXPECT_NEAR(row[1], u, c.tol * 10.0 / k) << "t = " << t;
        }
    }
}

TEST(ForcedResponse, NoOutputTimeWhenTheResponseIsShorterThanThePrintInterval) {
    // A 5 in place of 501 ends the response before the first 0.02 s output time, so no row is
    // written and the maximum and its time stay zero.
    const auto r = run_on_modes(one_dof(), deck(1, 1, 1, "    1    0    1    5   10     0.002\n",
                                                "    1    1    1    1     10.0\n\n", "       0.0\n", kStep,
                                                "    1\n    1    1\n\n", "    1\n\n"));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_TRUE(history_rows(r.report, 1).empty());
    EXPECT_NE(r.report.find(" MAXIMUM         0.000E+00\n TIME            0.000E+00\n"), std::string::npos) << r.report;
}

TEST(ForcedResponse, PrinterPlotColumns) {
    // The same request twice: every point is shared ("*"); +max plots in the
    // last column, zero on the axis.
    const auto r = run_on_modes(one_dof(), deck(1, 1, 1, "    1    0    1  501   25     0.002\n",
                                                "    1    1    1    1     10.0\n\n", "       0.0\n", kStep,
                                                "    2    1\n    1    1    1\n\n", "    1\n\n"));
    ASSERT_EQ(r.status, 0) << r.report;
    const auto lines = lines_of(r.report);
    int plotted = 0, blanks = 0;
    for (const auto& s : lines) {
        // Plot lines are 116 or 128 characters; columns 15 to 115 form the 101-character plot
        // band.
        if (s.size() != 116 && s.size() != 128) continue;
        const std::string row = s.substr(15, 101);
        // A band of all X is a border line.
        if (row == std::string(101, 'X')) continue;
        // X and blanks only: an axis line with no point on it.
        if (row.find_first_not_of("X ") == std::string::npos) {
            ++blanks;
            continue;
        }
        ++plotted;
        // Two identical curves never plot apart, so neither 1 nor 2 appears.
        EXPECT_EQ(row.find_first_of("12"), std::string::npos) << s;
        // At t = 0.5 the response is at its maximum 20 / k, which lands in the last column, 100.
        if (s.size() == 128 && s.substr(0, 11) == "     0.5000") {
            EXPECT_EQ(row[100], '*');
        }
        // At t = 1.0, 10 / k (1 - cos 2 pi) = 0, which lands on the middle column, 50.
        if (s.size() == 128 && s.substr(0, 11) == "     1.0000") {
            EXPECT_EQ(row[50], '*');
        }
    }
    // 20 plotted times: one per 0.05 s over 1 s.
    EXPECT_EQ(plotted, 20);
    EXPECT_EQ(blanks, 20);  // spacing 1: one axis line before each plotted time
}

TEST(ForcedResponse, RestartsRepeatAndLeaveTheModesForASpectrum) {
    const std::string one = deck(1, 1, 1, "    1    0    1  501   25     0.002\n", "    1    1    1    1     10.0\n\n",
                                 "       0.0\n", kStep, "    1\n    1    1\n\n", "    1\n    1    1\n\n");
    // Control line ending in -3 and a table constant at 1.0 from period 0.1 to 2.0, which covers
    // the 1 s period.
    const std::string spectrum = "SPECTRUM\n    1    1    1    1   -3\n       1.0\n TABLE\n    2\n       0.1       1.0\n       2.0       1.0\n";
    const auto r = run_on_modes(one_dof(), one + one + spectrum);
    ASSERT_EQ(r.status, 0) << r.report;
    // Each forced run writes a displacement and a force history, so section 3 is the second run's
    // displacement history.
    const auto a = history_rows(r.report, 1), b = history_rows(r.report, 3);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    // Spectrum value 1.0 with participation m phi = sqrt 2: u = phi * sqrt 2 = 1.
    EXPECT_NE(r.report.find("R.M.S. MODAL COMBINATION"), std::string::npos);
    EXPECT_NE(r.report.find("0.1414E+01"), std::string::npos) << r.report;
}

TEST(ForcedResponse, BadInputStopsWithAMessage) {
    const std::string load = "    1    1    1    1     10.0\n\n";
    // Displacement and stress request sections joined into one string, so the calls below leave
    // the stress argument empty.
    const std::string req = "    1\n    1    1\n\n    1\n\n";
    struct Case {
        const char* name;
        std::string control, loads, arrivals, functions, requests;
        int status;
        const char* message;
    };
    // A valid control line; each case breaks one input against it.
    const std::string ctl = "    1    0    1  501   25     0.002\n";
    const std::vector<Case> cases = {
        {"NPRINT 0", "    1    0    1  501    0     0.002\n", load, "       0.0\n", kStep, req, 2, "NPRINT"},
        {"DELT 0", "    1    0    1  501   25\n", load, "       0.0\n", kStep, req, 2, "DELT MUST BE POSITIVE"},
        {"function out of range", ctl, "    1    1    2    1     10.0\n\n", "       0.0\n", kStep, req, 2,
         "TIME FUNCTION 2 IS NOT 1 TO 1"},
        {"arrival out of range", ctl, "    1    1    1    3     10.0\n\n", "       0.0\n", kStep, req, 2,
         "ARRIVAL TIME 3 IS NOT 1 TO 1"},
        {"node out of range", ctl, "    4    1    1    1     10.0\n\n", "       0.0\n", kStep, req, 2, "NODE NUMBER IS TOO LARGE"},
        {"dof out of range", ctl, "    1    7    1    1     10.0\n\n", "       0.0\n", kStep, req, 2, "NOT 1 TO 6"},
        {"ground function out of range", "    1    1    1  501   25     0.002\n", "\n    2    0    0\n", "       0.0\n",
         kStep, req, 2, "GROUND ACCELERATION: TIME FUNCTION 2"},
        {"no dynamic load", ctl, "\n", "       0.0\n", kStep, req, 2, "THERE IS NO DYNAMIC LOAD"},
        {"points out of order", ctl, load, "       0.0\n", "    3\n   0.0   1.0   2.0   1.0   1.0   1.0\n", req, elsa::kExitStopped,
         "*** ERROR   TIME POINTS OUT OF ORDER."},
        {"function too short", ctl, load, "       0.0\n", "    2\n   0.0   1.0   0.5   1.0\n", req, 2,
         "TIME FUNCTION 1 DOES NOT COVER THE RESPONSE"},
        {"request node too large", ctl, load, "       0.0\n", kStep, "    1\n    5    1\n\n    1\n\n", 2,
         "NODE 5 IS TOO LARGE"},
        {"stress request beyond the group", ctl, load, "       0.0\n", kStep, "    1\n\n    1\n    2    1\n\n", 2,
         "ELEMENT 2 OF GROUP 1 IS OUT OF ORDER OR BEYOND"},
        {"stress component beyond the record", ctl, load, "       0.0\n", kStep, "    1\n\n    1\n    1    3\n\n", 2,
         "COMPONENT 3 IS NOT 1 TO 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_on_modes(one_dof(), deck(1, 1, 1, c.control, c.loads, c.arrivals, c.functions, c.requests, ""));
        EXPECT_EQ(r.status, c.status);
        // On failure only the last 1500 characters of the report are shown, or the whole report if
        // shorter.
        EXPECT_NE(r.report.find(c.message), std::string::npos) << r.report.substr(r.report.size() > 1500 ? r.report.size() - 1500 : 0);
    }
    // A zero frequency cannot be integrated.
    ModalModel m = one_dof();
    // omega = 0 with every other input valid isolates the zero-frequency check.
    m.omega = {0.0};
    const auto r = run_on_modes(m, deck(1, 1, 1, "    1    0    1  501   25     0.002\n", "    1    1    1    1     10.0\n\n",
                                        "       0.0\n", kStep, req, ""));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.report.find("MODE 1 HAS A ZERO FREQUENCY"), std::string::npos);
}

TEST(ForcedResponse, DroppedDisplacementRequestsLeaveStressesOnTheOutputInterval) {
    // The only displacement request names a degree of freedom without an
    // equation: no displacement section, and the stress history still runs
    // at 0.05, 0.10, ...
    const auto r = run_on_modes(one_dof(), deck(1, 1, 1, "    1    0    1  501   25     0.002\n",
                                                "    1    1    1    1     10.0\n\n", "       0.0\n", kStep,
                                                "    1\n    1    2\n\n", "    1\n    1    1\n\n"));
    ASSERT_EQ(r.status, 0) << r.report;
    EXPECT_EQ(r.report.find("D I S P L A C E M E N T   T I M E"), std::string::npos);
    // With no displacement section, the force history becomes section 1.
    const auto force = history_rows(r.report, 1);
    ASSERT_EQ(force.size(), 20u);
    EXPECT_NEAR(force[9][0], 0.5, 1e-9);
    // Row 9 is t = 0.5, where the force peaks at k × 20 / k = 20.
    EXPECT_NEAR(force[9][1], 20.0, 0.02);
}

}  // namespace

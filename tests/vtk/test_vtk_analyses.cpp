// The viewer files of the pipe group and of the dynamic analyses, read back
// with VTK's own reader: pipe bends as polylines on their arcs with the
// forces and moments of the report, the combined spectrum response, the
// displacement histories of the forced response and of the step-by-step
// integration against the report's history tables, one problem with every
// element type, and every example deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/job.h"
#include "dynamics/modal_model.h"
#include "support.h"
#include "vtk/vtk_reader.h"

namespace {

using elsa::test::displacements;
using elsa::test::history_rows;
using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;
using elsa::test::vtk::Dataset;
using elsa::test::vtk::example;
using elsa::test::vtk::expect_printed;
using elsa::test::vtk::expect_report_displacements;
using elsa::test::vtk::read_back;

using Point = std::array<double, 3>;

double distance(const Point& a, const Point& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Pipe forces and moments of the report: (element, load case) -> the values
// of END-I, then CENTER (bends only), then END-J.
std::map<std::pair<int, int>, std::vector<double>> pipe_forces(const std::string& report) {
    std::map<std::pair<int, int>, std::vector<double>> f;
    std::vector<double>* cur = nullptr;
    for (const std::string& l : lines_of(report)) {
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string t; in >> t;) w.push_back(t);
        std::size_t first = 0;
        if (w.size() == 10 && (w[1] == "TANGENT" || w[1] == "BEND") && w[3] == "END-I") {
            cur = &f[{std::stoi(w[0]), std::stoi(w[2])}];
            first = 4;
        } else if (cur != nullptr && w.size() == 7 && (w[0] == "CENTER" || w[0] == "END-J")) {
            first = 1;
        } else {
            if (!w.empty()) cur = nullptr;
            continue;
        }
        for (std::size_t k = first; k < w.size(); ++k) cur->push_back(std::stod(w[k]));
    }
    return f;
}

// A pipe of two tangents joined by a bend from node 2 to node 3 that turns by
// 2 atan(1/2) = 53.13 degrees out of the line of the first tangent (along X)
// toward (0.6, 0.48, 0.64): radius 10, tangent intersection (15, 0, 0) at 5
// from both ends, centre of curvature (10, 6, 8); two load cases.
const char* const kSkewBend =
    "PIPE WITH A SKEW BEND\n"
    "    4    1    2    0    0    0    0    0    0\n"
    "    1    1    1    1    1    1    1        0.        0.        0.\n"
    "    2    0    0    0    0    0    0       10.        0.        0.\n"
    "    3    0    0    0    0    0    0       18.       2.4       3.2\n"
    "    4    1    1    1    1    1    1       24.       7.2       9.6\n"
    "   12    3    1    1    1    0    0    0    0    0    0    0    0    0\n"
    "    1    1CARBON STEEL\n"
    "       70.    2.79E7       0.3   6.07E-6\n"
    "    1     8.625     0.322                 3.0          8 IN. SCH 40\n"
    "\n\n\n\n\n"
    "   1     1    2    1    1       70.        0.\n"
    "   2B    2    3    1    1       70.        0.\n"
    "       10.            15.        0.        0.\n"
    "   3     3    4    1    1       70.        0.\n"
    "    2    1        0.     -100.\n"
    "    3    2        0.        0.       50.       10.\n"
    "\n\n\n";

// Bends are polylines from node I through points on the arc (at the radius
// from the centre, splitting the central angle evenly, one segment per 7.5
// degrees) to node J; the inner points carry the displacements of the two
// nodes interpolated along the arc; the forces and moments are those of the
// report, the tangents have none at a centre.
TEST(VtkPipe, BendsArePolylinesOnTheirArcsWithTheReportsForces) {
    NEED_VTK();
    struct Case {
        const char* name;
        std::string deck;
        int nlcase, nnode, bend;  // bend: its element number (its cell is the one before)
        Point centre;
        double radius, angle;
        int segments;
    };
    const Case cases[] = {
        {"centre of curvature given (example)", example("pipe_header.dat"), 4, 8, 5, {185, 0, 15}, 15,
         std::numbers::pi / 2, 12},
        {"tangent intersection given, skew plane", kSkewBend, 2, 4, 2, {10, 6, 8}, 10, 2 * std::atan(0.5), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck, "--vtk");
        ASSERT_EQ(r.status, 0) << r.console << r.report;
        const auto sets = read_back(dir / "report.pvd");
        ASSERT_EQ(sets.size(), static_cast<std::size_t>(c.nlcase));
        expect_report_displacements(sets, r.report, 1, 0, c.nlcase);
        const auto forces = pipe_forces(r.report);
        for (const Dataset& s : sets) {
            SCOPED_TRACE(s.file);
            const std::size_t nn = static_cast<std::size_t>(c.nnode);
            ASSERT_EQ(s.points.size(), nn + static_cast<std::size_t>(c.segments - 1));
            const auto& bend = s.cells.at(static_cast<std::size_t>(c.bend - 1));
            ASSERT_EQ(bend.size(), static_cast<std::size_t>(c.segments + 2));
            EXPECT_EQ(bend[0], 4);  // a polyline
            for (std::size_t k = 0; k < s.cells.size(); ++k) {
                if (k != static_cast<std::size_t>(c.bend - 1)) {
                    EXPECT_EQ(s.cells[k][0], 3) << k;  // tangents: lines
                }
            }
            const std::vector<long> ids(bend.begin() + 1, bend.end());
            for (std::size_t k = 1; k + 1 < ids.size(); ++k) EXPECT_EQ(ids[k], static_cast<long>(nn + k - 1));
            // Every point of the polyline at the radius, every chord the same.
            const double chord = 2 * c.radius * std::sin(c.angle / (2 * c.segments));
            for (std::size_t k = 0; k < ids.size(); ++k) {
                const Point& p = s.points[static_cast<std::size_t>(ids[k])];
                EXPECT_NEAR(distance(p, c.centre), c.radius, 1e-9 * c.radius) << k;
                if (k > 0) {
                    EXPECT_NEAR(distance(p, s.points[static_cast<std::size_t>(ids[k - 1])]), chord, 1e-9 * chord) << k;
                }
            }
            // Inner points: the nodal vectors interpolated between I and J.
            const auto& u = s.at("DISPLACEMENT").values;
            const auto& rot = s.at("ROTATION").values;
            const std::size_t i = static_cast<std::size_t>(ids.front()), j = static_cast<std::size_t>(ids.back());
            for (std::size_t k = 1; k + 1 < ids.size(); ++k) {
                const double f = static_cast<double>(k) / c.segments;
                const std::size_t p = static_cast<std::size_t>(ids[k]);
                for (std::size_t d = 0; d < 3; ++d) {
                    EXPECT_NEAR(u[3 * p + d], (1 - f) * u[3 * i + d] + f * u[3 * j + d], 1e-12 * (1 + std::fabs(u[3 * j + d])));
                    EXPECT_NEAR(rot[3 * p + d], (1 - f) * rot[3 * i + d] + f * rot[3 * j + d], 1e-12);
                }
            }
            // Forces and moments, named after the report's columns and stations.
            const int lc = static_cast<int>(s.at("LOAD_CASE").values.at(0));
            const char* const comps[6] = {"AXIAL_FORCE", "Y-AXIS_SHEAR", "Z-AXIS_SHEAR",
                                          "TORSIONAL_MOMENT", "Y-AXIS_MOMENT", "Z-AXIS_MOMENT"};
            for (std::size_t cell = 0; cell < s.cells.size(); ++cell) {
                const int e = static_cast<int>(cell) + 1;
                const auto it = forces.find({e, lc});
                ASSERT_NE(it, forces.end()) << e;
                const bool is_bend = e == c.bend;
                ASSERT_EQ(it->second.size(), is_bend ? 18u : 12u);
                std::vector<std::string> stations = {"END-I", "CENTER", "END-J"};
                for (std::size_t st = 0, v = 0; st < 3; ++st) {
                    for (std::size_t q = 0; q < 6; ++q) {
                        const std::string name = std::string("PIPE_") + comps[q] + "_" + stations[st];
                        const double got = s.at(name).values.at(cell);
                        if (st == 1 && !is_bend) {
                            EXPECT_TRUE(std::isnan(got)) << name << " element " << e;
                            continue;
                        }
                        EXPECT_NEAR(got, it->second[v++], 0.0051) << name << " element " << e;
                    }
                }
            }
        }
    }
}

// A bend whose radius does not fit its nodes turns the run into a data check;
// its cell is then the chord from node I to node J, with no arc points.
TEST(VtkPipe, ABendInErrorIsItsChord) {
    NEED_VTK();
    TempDir dir;
    const auto r = run_elsa(dir, replaced(example("pipe_header.dat"), "       15.    C      185.", "       14.    C      185."),
                            "--vtk");
    ASSERT_EQ(r.status, elsa::kExitDataCheck) << r.console;
    ASSERT_NE(r.report.find("IS DISCREPANT FROM THE INPUT RADUIS"), std::string::npos);
    const auto sets = read_back(dir / "report.pvd");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].file, "report_p1.vtu");
    EXPECT_EQ(sets[0].points.size(), 8u);
    EXPECT_EQ(sets[0].cells.at(4), (std::vector<long>{3, 4, 5}));
}

// The spectrum file holds the combined displacements, the last of the
// vectors the report prints for every node, and the combined element forces
// of the report's stress printout (E11.4), named after its labels: the mast
// example (its second problem runs on the modes of the first) and the pipe
// header example (tangents and a bend) turned into a spectrum analysis.
TEST(VtkDynamics, SpectrumFileHoldsTheCombinedDisplacementsAndStresses) {
    NEED_VTK();
    std::string pipe = example("pipe_header.dat");
    pipe = replaced(pipe, "    8    1    4    0    0", "    8    1    1    3    3");
    pipe = pipe.substr(0, pipe.find("\n\n        1.\n") + 1) +
           "\n        0.\n    0    0    0 1.0E-10\n       1.0       1.0       1.0    1      0.05\n"
           " DESIGN SPECTRUM\n    2\n       0.0     100.0\n      10.0     100.0\n";
    struct Case {
        const char* name;
        std::string deck;
        int problem, nfreq, nnode;
        std::size_t step;  // of the spectrum file in the run's collection
        int printout;      // the nodal printout of the combination (the mode shapes come first)
        std::string prefix;
        std::map<std::string, std::string> comps, points;
        int headings;  // element headings of the stress printout
    };
    const Case cases[] = {
        {"beams", example("mast_earthquake.dat"), 2, 4, 7, 4, 2, "BEAM_",
         {{"P1(", "AXIAL_R1"}, {"V2(", "SHEAR_R2"}, {"V3(", "SHEAR_R3"}, {"T1(", "TORSION_M1"}, {"M2(", "BENDING_M2"},
          {"M3(", "BENDING_M3"}},
         {{"I) ", "_END_I"}, {"J) ", "_END_J"}}, 5},
        {"pipe", pipe, 1, 3, 8, 3, 2, "PIPE_",
         {{"PX(", "AXIAL_FORCE"}, {"VY(", "Y-AXIS_SHEAR"}, {"VZ(", "Z-AXIS_SHEAR"}, {"TX(", "TORSIONAL_MOMENT"},
          {"MY(", "Y-AXIS_MOMENT"}, {"MZ(", "Z-AXIS_MOMENT"}},
         {{"I) ", "_END-I"}, {"C) ", "_CENTER"}, {"J) ", "_END-J"}}, 8},  // the bend's 18 in two headings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck, "--vtk");
        ASSERT_EQ(r.status, 0) << r.console;
        const auto sets = read_back(dir / "report.pvd");
        ASSERT_EQ(sets.size(), c.step + 1);
        const Dataset& s = sets[c.step];
        EXPECT_EQ(s.file, "report_p" + std::to_string(c.problem) + "_spectrum.vtu");
        EXPECT_EQ(s.at("MODES_COMBINED").values, (std::vector<double>{static_cast<double>(c.nfreq)}));
        const auto table = displacements(r.report, c.printout);
        ASSERT_EQ(table.size(), static_cast<std::size_t>(c.nnode * (c.nfreq + 1)));
        for (const auto& [key, d] : table) {
            const auto [node, v] = key;
            if (v != c.nfreq + 1) continue;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t at = 3 * static_cast<std::size_t>(node - 1) + k;
                expect_printed(s.at("DISPLACEMENT").values.at(at), d.v[k], "node " + std::to_string(node));
                expect_printed(s.at("ROTATION").values.at(at), d.v[k + 3], "node " + std::to_string(node));
            }
        }
        const auto lines = lines_of(r.report);
        int headings = 0;
        for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
            const auto at = lines[i].find("/ / /   ELEMENT NUMBER (");
            if (at == std::string::npos) continue;
            const std::size_t e = std::stoul(lines[i].substr(at + 24, 4));
            ++headings;
            const std::string& labels = lines[i + 2];
            for (std::size_t q = 0; 11 * q + 11 <= labels.size(); ++q) {
                const std::string name = c.prefix + c.comps.at(labels.substr(11 * q + 5, 3)) +
                                         c.points.at(labels.substr(11 * q + 8, 3));
                const double printed = std::stod(lines[i + 3].substr(1 + 11 * q, 11));
                EXPECT_NEAR(s.at(name).values.at(e - 1), printed, 5.1e-4 * printed + 1e-300) << name << " " << e;
            }
        }
        EXPECT_EQ(headings, c.headings);
    }
}

// Displacement histories: one file per output time, in a collection of their
// own whose step values are the times; every value of the report's history
// table (four digits) is in the files, and the times are those of the table.
TEST(VtkDynamics, HistoriesMatchTheReportsTables) {
    NEED_VTK();
    struct Case {
        const char* name;
        std::string deck;
        int problem;                       // of the history (and of its table)
        std::size_t outputs;
        double dt;                         // output interval
        std::vector<std::array<int, 2>> requests;  // node, component of the table's columns
        std::vector<std::string> main;     // the files of the run's collection
    };
    // The examples with a history table in place of the printer plot; a
    // restart of the step-by-step integration under twice the load.
    const std::string chain = replaced(example("chain_shock.dat"), "\n    2    0\n    3    1\n", "\n    1    0\n    3    1\n");
    const std::string restart = "RESTART\n    5    1    1    0   -4    0    0    0    0\n" +
                                replaced(chain.substr(chain.find("    5    1    1    0      100.")), "      100.", "      200.");
    const Case cases[] = {
        {"forced response (mode superposition)",
         replaced(example("mast_earthquake.dat"), "\n    2    0\n    6    1\n", "\n    1    0\n    6    1\n"), 1, 120,
         50 * 0.0005, {{6, 1}, {4, 1}},
         {"report_p1_mode1.vtu", "report_p1_mode2.vtu", "report_p1_mode3.vtu", "report_p1_mode4.vtu",
          "report_p2_spectrum.vtu"}},
        {"step-by-step integration", chain, 1, 50, 4 * 0.002, {{3, 1}, {5, 1}}, {"report_p1.vtu"}},
        {"step-by-step restart", chain + restart, 2, 50, 4 * 0.002, {{3, 1}, {5, 1}}, {"report_p1.vtu", "report_p2.vtu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, c.deck, "--vtk");
        ASSERT_EQ(r.status, 0) << r.console;
        std::vector<std::string> main;
        for (const Dataset& s : read_back(dir / "report.pvd")) main.push_back(s.file);
        EXPECT_EQ(main, c.main);
        const std::string stem = "report_p" + std::to_string(c.problem) + "_history";
        EXPECT_NE(r.console.find(stem + ".pvd, THE DISPLACEMENT HISTORY IN " + std::to_string(c.outputs) + " FILES"),
                  std::string::npos)
            << r.console;
        const auto sets = read_back(dir / (stem + ".pvd"));
        ASSERT_EQ(sets.size(), c.outputs);
        const auto rows = history_rows(r.report, c.problem);
        ASSERT_EQ(rows.size(), c.outputs);
        for (std::size_t k = 0; k < c.outputs; ++k) {
            const Dataset& s = sets[k];
            SCOPED_TRACE(s.file);
            EXPECT_EQ(s.file, stem + std::to_string(k + 1) + ".vtu");
            EXPECT_NEAR(s.timestep, static_cast<double>(k + 1) * c.dt, 1e-12);
            EXPECT_EQ(s.at("TIME").values.at(0), s.timestep);
            EXPECT_EQ(s.at("OUTPUT_TIME").values.at(0), static_cast<double>(k + 1));
            EXPECT_NEAR(rows[k][0], s.timestep, 5.1e-6);
            ASSERT_EQ(rows[k].size(), c.requests.size() + 1);
            for (std::size_t q = 0; q < c.requests.size(); ++q) {
                const auto [node, comp] = c.requests[q];
                const double got = s.at("DISPLACEMENT").values.at(3 * static_cast<std::size_t>(node - 1) +
                                                                   static_cast<std::size_t>(comp - 1));
                EXPECT_NEAR(got, rows[k][q + 1], 5.01e-4 * std::fabs(rows[k][q + 1]) + 1e-300)
                    << "node " << node << " component " << comp;
            }
        }
    }
}

// One problem with every element type: the braced panel (membrane
// quadrilateral and triangle, beam, truss, spring) and, apart from it, a
// plane-strain quadrilateral in the Y-Z plane, a unit brick, a shell
// quadrilateral, an eight-node solid of the variable-node group (unit cube)
// and a pipe of two tangents and a bend.
std::string every_element_type_deck() {
    const std::string bp = example("braced_panel.dat");
    const auto lines = lines_of(bp);
    std::string nodes, groups;
    for (std::size_t i = 2; i < 9; ++i) nodes += lines[i] + "\n";
    for (std::size_t i = 9; i < lines.size() && lines[i].rfind("    5    2       20.", 0) != 0; ++i)
        groups += lines[i] + "\n";
    return "EVERY ELEMENT TYPE IN ONE PROBLEM\n"
           "   35    9    1    0    0    0    0    0    0\n" +
           nodes +
           "    8    1    1    1    1    1    1        0.        1.       10.\n"
           "    9    1    1    1    1    1    1        0.        2.       10.\n"
           "   10    1    0    0    1    1    1        0.        2.       11.\n"
           "   11    1    0    0    1    1    1        0.        1.       11.\n"
           "   12    0    0    0    1    1    1       21.        0.        0.\n"
           "   13    0    0    0    1    1    1       21.        1.        0.\n"
           "   14    1    1    1    1    1    1       20.        1.        0.\n"
           "   15    1    1    1    1    1    1       20.        0.        0.\n"
           "   16    0    0    0    1    1    1       21.        0.        1.\n"
           "   17    0    0    0    1    1    1       21.        1.        1.\n"
           "   18    1    1    1    1    1    1       20.        1.        1.\n"
           "   19    1    1    1    1    1    1       20.        0.        1.\n"
           "   20    1    1    1    1    1    1       30.        0.        0.\n"
           "   21    1    1    1    1    1    1       31.        0.        0.\n"
           "   22    0    0    0    0    0    1       31.        1.        0.\n"
           "   23    0    0    0    0    0    1       30.        1.        0.\n"
           "   24    0    0    0    1    1    1       41.        1.        1.\n"
           "   25    1    1    1    1    1    1       40.        1.        1.\n"
           "   26    1    1    1    1    1    1       40.        0.        1.\n"
           "   27    0    0    0    1    1    1       41.        0.        1.\n"
           "   28    0    0    0    1    1    1       41.        1.        0.\n"
           "   29    1    1    1    1    1    1       40.        1.        0.\n"
           "   30    1    1    1    1    1    1       40.        0.        0.\n"
           "   31    0    0    0    1    1    1       41.        0.        0.\n"
           "   32    1    1    1    1    1    1       50.        0.        0.\n"
           "   33    0    0    0    0    0    0       60.        0.        0.\n"
           "   34    0    0    0    0    0    0       68.       2.4       3.2\n"
           "   35    1    1    1    1    1    1       74.       7.2       9.6\n" +
           groups +
           // type 4
           "    4    1    1    1    0    0\n"
           "    1    1    0.0000    0.0000    0.0000\n"
           "       0.0   2.0E+05   2.0E+05   2.0E+05      0.30      0.30      0.30   7.7E+04\n"
           "\n        0.        0.\n\n\n\n"
           "    1    8    9   10   11    1     0.000     0.000   20    0    0.0000\n"
           // type 5
           "    5    1    1    0\n"
           "    1   24000.0       0.3       0.0       0.0\n"
           "\n\n\n\n\n\n"
           "    1   12   13   14   15   16   17   18   19    2    1    1 0 0 0 003      0.00\n"
           // type 6
           "    6    1    1\n"
           "         1        0.        0.        0.        0.        0.        0.\n"
           "    12000.     3600.        0.    12000.        0.     4200.\n"
           "\n\n\n\n\n"
           "    1   20   21   22   23    0    1    0       0.1        0.\n"
           // type 8, corners 1-4 on the face z = 1
           "    8    1    1    0    0    0    8    0    2    2\n"
           "    1    1    0.0000    0.0000ISOTROPIC\n"
           "       0.0    1000.0    1000.0    1000.0       0.0       0.0       0.0\n"
           "     500.0     500.0     500.0\n"
           "\n\n\n\n\n"
           "    1    8    0    1    0    0       0.0    0    0    0    0 0 0 0 0\n"
           "   24   25   26   27   28   29   30   31\n"
           // type 12: the skew bend of the pipe test, shifted
           "   12    3    1    1    1    0    0    0    0    0    0    0    0    0\n"
           "    1    1CARBON STEEL\n"
           "       70.    2.79E7       0.3   6.07E-6\n"
           "    1     8.625     0.322                 3.0          8 IN. SCH 40\n"
           "\n\n\n\n\n"
           "   1    32   33    1    1       70.        0.\n"
           "   2B   33   34    1    1       70.        0.\n"
           "       10.            65.        0.        0.\n"
           "   3    34   35    1    1       70.        0.\n"
           // loads
           "    6    1        0.      -10.\n"
           "   10    1        0.        1.\n"
           "   17    1        0.        0.       -1.\n"
           "   22    1        0.        0.    -0.001\n"
           "   24    1        0.        0.       -1.\n"
           "   34    1        0.     -100.\n"
           "\n\n";
}

TEST(VtkExport, OneProblemWithEveryElementType) {
    NEED_VTK();
    TempDir dir;
    const auto r = run_elsa(dir, every_element_type_deck(), "--vtk");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto sets = read_back(dir / "report.pvd");
    ASSERT_EQ(sets.size(), 1u);
    const Dataset& s = sets[0];
    // 35 nodes and the 7 inner points of the bend (53.13 degrees).
    ASSERT_EQ(s.points.size(), 42u);
    const std::vector<std::vector<long>> cells = {
        {9, 0, 1, 2, 3}, {5, 3, 2, 4}, {3, 1, 5}, {3, 4, 5}, {1, 5},       // braced panel
        {9, 7, 8, 9, 10},                                                  // type 4
        {12, 11, 12, 13, 14, 15, 16, 17, 18},                              // type 5
        {9, 19, 20, 21, 22},                                               // type 6
        {12, 27, 28, 29, 30, 23, 24, 25, 26},                              // type 8: corners 5-8, then 1-4
        {3, 31, 32}, {4, 32, 35, 36, 37, 38, 39, 40, 41, 33}, {3, 33, 34}  // type 12
    };
    EXPECT_EQ(s.cells, cells);
    EXPECT_EQ(s.at("ELEMENT_TYPE").values, (std::vector<double>{3, 3, 2, 1, 7, 4, 5, 6, 8, 12, 12, 12}));
    EXPECT_EQ(s.at("GROUP").values, (std::vector<double>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
    EXPECT_EQ(s.at("ELEMENT").values, (std::vector<double>{1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}));
    // VTK's measure: the two unit cubes; the panel (12 + 4) and the two unit
    // quadrilaterals; no cell turned inside out.
    EXPECT_NEAR(s.volume, 2.0, 1e-12);
    EXPECT_NEAR(s.area, 18.0, 1e-12);
    EXPECT_GT(s.smallest, 0.9);
    expect_report_displacements(sets, r.report, 1, 0, 1);
    // Every type's stresses on its own cells.
    const std::pair<const char*, std::size_t> stress_of[] = {
        {"2-D_S11_CEN", 0},          {"BEAM_AXIAL_R1_END_I", 2},  {"TRUSS_FORCE", 3},
        {"BOUNDARY_FORCE", 4},       {"2-D_S22_CEN", 5},          {"BRICK_SIG-XX_POINT_1", 6},
        {"SHELL_MXX", 7},            {"SOLID_SIG-XX_POINT_1", 8}, {"PIPE_AXIAL_FORCE_END-I", 9},
        {"PIPE_Y-AXIS_MOMENT_CENTER", 10}};
    for (const auto& [name, cell] : stress_of) {
        SCOPED_TRACE(name);
        const auto& v = s.at(name).values;
        ASSERT_EQ(v.size(), cells.size());
        EXPECT_FALSE(std::isnan(v[cell]));
        EXPECT_NE(v[cell], 0.0);
    }
}

// Every example deck exports cleanly: every file written is listed in a
// collection, every collection loads through the reader, and every file
// holds the whole model.
TEST(VtkExport, EveryExampleDeckLoadsBack) {
    NEED_VTK();
    std::vector<std::filesystem::path> decks;
    for (const auto& e : std::filesystem::directory_iterator(std::string(ELSA_SOURCE_DIR) + "/examples"))
        if (e.path().extension() == ".dat") decks.push_back(e.path());
    std::sort(decks.begin(), decks.end());
    ASSERT_GE(decks.size(), 13u);
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.filename().string());
        TempDir dir;
        const auto r = run_elsa(dir, read_file(deck), "--vtk");
        ASSERT_EQ(r.status, 0) << r.console;
        std::set<std::string> written, listed;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() == ".vtu") written.insert(e.path().filename().string());
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().extension() != ".pvd") continue;
            for (const Dataset& s : read_back(e.path())) {
                listed.insert(s.file);
                EXPECT_FALSE(s.points.empty()) << s.file;
                EXPECT_FALSE(s.cells.empty()) << s.file;
                EXPECT_EQ(s.at("ELEMENT").values.size(), s.cells.size()) << s.file;
            }
        }
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(listed, written);
    }
}

// A viewer file that cannot be written (a folder of its name is in the way)
// ends the run with status 2 and names the file in the report and on the
// console; a history stops writing at that file.
TEST(VtkExport, AFileThatCannotBeWrittenEndsTheRun) {
    struct Case {
        const char* deck;
        const char* blocked;
        const char* not_written;
    };
    const Case cases[] = {{"braced_panel.dat", "report_p1_lc1.vtu", "report.pvd"},
                          {"chain_shock.dat", "report_p1_history3.vtu", "report_p1_history4.vtu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        TempDir dir;
        std::filesystem::create_directory(dir / c.blocked);
        const auto r = run_elsa(dir, example(c.deck), "--vtk");
        EXPECT_EQ(r.status, 2);
        const std::string message = std::string("the viewer file ") + c.blocked + " cannot be written";
        EXPECT_NE(r.report.find(message), std::string::npos) << r.report;
        EXPECT_NE(r.console.find(message), std::string::npos) << r.console;
        EXPECT_FALSE(std::filesystem::exists(dir / c.not_written));
    }
}

}  // namespace

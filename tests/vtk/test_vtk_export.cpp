// The viewer files of `elsa --vtk` read back with VTK's own Python reader (the
// reader the ParaView viewer uses; tests/vtk/read_vtu.py): node coordinates,
// cell types and connectivity from the deck, displacements against the report
// and against hand values, stresses against statics, a deck with every element
// type, a deck with two problems, a data check; and a run without the option
// leaves the folder and the report as they are.
#include <gtest/gtest.h>

#include <cctype>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "vtk/vtk_reader.h"

namespace {

using elsa::test::lines_of;
using elsa::test::read_file;
using elsa::test::run_elsa;
using elsa::test::TempDir;
using elsa::test::vtk::Dataset;
using elsa::test::vtk::expect_printed;
using elsa::test::vtk::expect_report_displacements;
using elsa::test::vtk::read_back;
using elsa::test::vtk::vtk_python;

using elsa::test::vtk::example;

// The braced panel holds one element of every type: a membrane quadrilateral
// 1-2-3-4 and a triangle 4-3-5 (type 3), a beam 2-6 (type 2), a truss 5-6
// (type 1) and a spring of rate 1.0E4 at node 6 along -Y (type 7).
TEST(VtkExport, EveryElementTypeWithItsCellsAndResults) {
    NEED_VTK();
    TempDir dir;
    const auto r = run_elsa(dir, example("braced_panel.dat"), "--vtk");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto sets = read_back(dir / "report.pvd");
    ASSERT_EQ(sets.size(), 2u);

    const std::vector<std::array<double, 3>> xyz = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0},
                                                    {2, 5, 0}, {8, 0, 0}, {8, -1, 0}};
    const std::vector<std::vector<long>> cells = {{9, 0, 1, 2, 3}, {5, 3, 2, 4}, {3, 1, 5}, {3, 4, 5}, {1, 5}};
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const Dataset& s = sets[k];
        SCOPED_TRACE(s.file);
        EXPECT_EQ(s.file, "report_p1_lc" + std::to_string(k + 1) + ".vtu");
        EXPECT_EQ(s.timestep, static_cast<double>(k + 1));
        EXPECT_EQ(s.points, xyz);
        EXPECT_EQ(s.cells, cells);
        EXPECT_EQ(s.at("ELEMENT_TYPE").values, (std::vector<double>{3, 3, 2, 1, 7}));
        EXPECT_EQ(s.at("GROUP").values, (std::vector<double>{1, 1, 2, 3, 4}));
        EXPECT_EQ(s.at("ELEMENT").values, (std::vector<double>{1, 2, 1, 1, 1}));
        EXPECT_EQ(s.at("LOAD_CASE").values, (std::vector<double>{static_cast<double>(k + 1)}));
        EXPECT_EQ(s.at("PROBLEM").values, (std::vector<double>{1}));

        // Stresses sit on the cells of their own type only; the triangle has
        // the centroid stresses only (stress option 4).
        const auto& s11_li = s.at("2-D_S11_L-I").values;
        ASSERT_EQ(s11_li.size(), 5u);
        EXPECT_FALSE(std::isnan(s11_li[0]));
        for (std::size_t c = 1; c < 5; ++c) EXPECT_TRUE(std::isnan(s11_li[c])) << c;
        EXPECT_FALSE(std::isnan(s.at("2-D_S11_CEN").values[1]));
        EXPECT_FALSE(std::isnan(s.at("TRUSS_FORCE").values[3]));
        EXPECT_FALSE(std::isnan(s.at("BOUNDARY_FORCE").values[4]));
        EXPECT_FALSE(std::isnan(s.at("BEAM_AXIAL_R1_END_I").values[2]));
        EXPECT_EQ(s.at("BEAM_BENDING_M3_END_J").values.size(), 5u);
    }
    expect_report_displacements(sets, r.report, 1, 0, 2);

    // Node 6 from the report: (-0.32476E-04, -0.52265E-03) in load case 1.
    const auto& u1 = sets[0].at("DISPLACEMENT").values;
    expect_printed(u1[15], -0.32476e-4, "node 6 X");
    expect_printed(u1[16], -0.52265e-3, "node 6 Y");

    // Statics at node 6, to the full precision of the files: the spring
    // carries 1.0E4 times the drop of the node; it and the brace (from node 5
    // at (2, 5), direction (-6, 5) / sqrt(61)) carry the load of 10 in case 1
    // and nothing in Y in case 2; the beam's axial force balances the
    // brace's X component.
    const double load_y[2] = {-10.0, 0.0};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k + 1);
        const Dataset& s = sets[k];
        const double uy6 = s.at("DISPLACEMENT").values[16];
        const double spring = s.at("BOUNDARY_FORCE").values[4];
        const double brace = s.at("TRUSS_FORCE").values[3];
        const double axial_j = s.at("BEAM_AXIAL_R1_END_J").values[2];
        EXPECT_NEAR(spring, -1.0e4 * uy6, 1e-10 * std::fabs(spring));
        EXPECT_NEAR(spring + brace * 5.0 / std::sqrt(61.0) + load_y[k], 0.0, 1e-10);
        EXPECT_NEAR(std::fabs(axial_j), std::fabs(brace) * 6.0 / std::sqrt(61.0), 1e-10);
        // The truss stress is its force over the area 1.0E-3.
        EXPECT_NEAR(s.at("TRUSS_STRESS").values[3], brace / 1.0e-3, 1e-9 * std::fabs(brace / 1.0e-3));
    }
}

// The example decks of the other element types and of the modal analysis: the
// cells as VTK measures them fill the body of the deck (a node order the
// viewer does not expect turns a cell inside out or folds it), and the
// displacements or mode shapes are those of the report.
TEST(VtkExport, ExampleDecksOfSolidsShellsAndModes) {
    NEED_VTK();
    struct Case {
        const char* deck;
        std::size_t steps;
        int cell_type;       // of the first cell
        std::size_t ncells;
        double volume, area;  // of the body: from the deck's dimensions
    };
    const Case cases[] = {
        {"brick_cantilever.dat", 1, 12, 4, 4.0 * 1.0 * 1.0, 0.0},      // 4 x 1 x 1 prism of eight-node bricks
        {"solid_cantilever.dat", 2, 25, 8, 16.0 * 2.0 * 2.0, 0.0},     // 16 x 2 x 2 prism of twenty-node solids
        {"square_plate.dat", 1, 9, 64, 0.0, 1.0 * 1.0},                // unit square of shell quadrilaterals
        {"mast_modes.dat", 4, 3, 5, 0.0, 0.0},                         // beams, four modes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        TempDir dir;
        const auto r = run_elsa(dir, example(c.deck), "--vtk");
        ASSERT_EQ(r.status, 0) << r.console;
        const auto sets = read_back(dir / "report.pvd");
        ASSERT_EQ(sets.size(), c.steps);
        for (const Dataset& s : sets) {
            ASSERT_EQ(s.cells.size(), c.ncells);
            EXPECT_EQ(s.cells[0][0], c.cell_type);
            EXPECT_NEAR(s.volume, c.volume, 1e-9 * (1 + c.volume));
            EXPECT_NEAR(s.area, c.area, 1e-9 * (1 + c.area));
            if (c.volume > 0 || c.area > 0) {
                EXPECT_GT(s.smallest, 0.0);
            }
        }
        expect_report_displacements(sets, r.report, 1, 0, static_cast<int>(c.steps));

        // Modes carry their frequency and period as the report prints them
        // (" MODE   CIRCULAR FREQUENCY   FREQUENCY   PERIOD", E10.4), and the
        // period is the inverse of the frequency to the last digits.
        const auto lines = lines_of(r.report);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("PRINT OF FREQUENCIES") == std::string::npos) continue;
            for (std::size_t k = 0; k < sets.size(); ++k) {
                const std::string& l = lines[i + 5 + k];
                ASSERT_GE(l.size(), 47u) << l;
                const double f = sets[k].at("FREQUENCY").values.at(0), t = sets[k].at("PERIOD").values.at(0);
                EXPECT_EQ(sets[k].at("MODE").values.at(0), static_cast<double>(k + 1));
                EXPECT_NEAR(f, std::stod(l.substr(23, 10)), 5.1e-4 * f) << l;
                EXPECT_NEAR(t, std::stod(l.substr(35, 10)), 5.1e-4 * t) << l;
                EXPECT_NEAR(f * t, 1.0, 1e-14);
            }
        }
    }
}

std::string without_trailing_blank_lines(std::string deck) {
    while (deck.size() >= 2 && deck[deck.size() - 1] == '\n' && deck[deck.size() - 2] == '\n') deck.pop_back();
    return deck;
}

// Two problems: the three-bar truss (four load cases) and the braced panel
// (two): six steps in one collection, in order, each file with its problem.
TEST(VtkExport, TwoProblemsMakeOneCollection) {
    NEED_VTK();
    TempDir dir;
    const auto r = run_elsa(
        dir, without_trailing_blank_lines(example("three_bar_truss.dat")) + example("braced_panel.dat"), "--vtk");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto sets = read_back(dir / "report.pvd");
    ASSERT_EQ(sets.size(), 6u);
    const char* files[] = {"report_p1_lc1.vtu", "report_p1_lc2.vtu", "report_p1_lc3.vtu",
                           "report_p1_lc4.vtu", "report_p2_lc1.vtu", "report_p2_lc2.vtu"};
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(files[k]);
        EXPECT_EQ(sets[k].file, files[k]);
        EXPECT_EQ(sets[k].timestep, static_cast<double>(k + 1));
        EXPECT_EQ(sets[k].at("PROBLEM").values, (std::vector<double>{k < 4 ? 1.0 : 2.0}));
        EXPECT_EQ(sets[k].points.size(), k < 4 ? 3u : 7u);
    }
    EXPECT_EQ(sets[0].cells, (std::vector<std::vector<long>>{{3, 0, 1}, {3, 0, 2}, {3, 1, 2}}));
    expect_report_displacements(sets, r.report, 1, 0, 4);
    expect_report_displacements(sets, r.report, 2, 4, 2);

    // Load case 1 of the truss: 10 down at node 3 (4, 3) over supports 8
    // apart. Joint equilibrium gives member 1-2 the tension 20/3 and members
    // 1-3, 2-3 the compression 25/3; with EA = 2.0E5 node 2 moves
    // N L / EA = (20/3) 8 / 2.0E5 = 1/3750 along X, kept to the last digits.
    const auto& u = sets[0].at("DISPLACEMENT").values;
    EXPECT_NEAR(u[3], 1.0 / 3750.0, 1e-12 / 3750.0);
    const auto& n = sets[0].at("TRUSS_FORCE").values;
    ASSERT_EQ(n.size(), 3u);
    const double want[3] = {20.0 / 3.0, -25.0 / 3.0, -25.0 / 3.0};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], want[k], 1e-11) << k;
}

// A data check has no results: one file with the model alone.
TEST(VtkExport, DataCheckWritesTheModelAlone) {
    NEED_VTK();
    TempDir dir;
    std::string deck = example("braced_panel.dat");
    const std::string control = "    7    4    2    0    0    0    0    0    0\n";
    deck.replace(deck.find(control), control.size(), "    7    4    2    0    0    1    0    0    0\n");
    const auto r = run_elsa(dir, deck, "--vtk");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto sets = read_back(dir / "report.pvd");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].file, "report_p1.vtu");
    EXPECT_EQ(sets[0].points.size(), 7u);
    EXPECT_EQ(sets[0].cells.size(), 5u);
    EXPECT_TRUE(sets[0].at("DISPLACEMENT").values.empty());
    EXPECT_EQ(sets[0].at("ELEMENT_TYPE").values, (std::vector<double>{3, 3, 2, 1, 7}));
}

std::set<std::string> folder(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
}

// The report without the time logs (the only lines that differ from run to
// run: a time after "=" or after a dotted leader).
bool is_time_line(const std::string& l) {
    // ends in [-]d.ddd, after blanks, after "=" or "..."
    auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(l[i])) != 0; };
    const std::size_t n = l.size();
    if (n < 6 || !digit(n - 1) || !digit(n - 2) || !digit(n - 3) || l[n - 4] != '.' || !digit(n - 5)) return false;
    std::size_t i = n - 5;
    while (i > 0 && digit(i - 1)) --i;
    if (i > 0 && l[i - 1] == '-') --i;
    while (i > 0 && l[i - 1] == ' ') --i;
    return (i >= 1 && l[i - 1] == '=') || (i >= 3 && l.compare(i - 3, 3, "...") == 0);
}

std::string without_times(const std::string& report) {
    std::string out;
    for (const std::string& l : lines_of(report))
        if (!is_time_line(l)) out += l + "\n";
    return out;
}

// report.pvd, report_pN.vtu, report_pN_lcN.vtu, report_pN_modeN.vtu,
// report_pN_spectrum.vtu, report_pN_historyN.vtu or report_pN_history.pvd.
bool is_viewer_file(const std::string& f) {
    std::size_t i = 0;
    auto take = [&](std::string_view s) {
        if (f.compare(i, s.size(), s) != 0) return false;
        i += s.size();
        return true;
    };
    auto number = [&] {
        const std::size_t from = i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
        return i > from;
    };
    auto rest_is = [&](std::string_view s) { return f.compare(i, std::string::npos, s) == 0; };
    if (!take("report")) return false;
    if (rest_is(".pvd")) return true;
    if (!take("_p") || !number()) return false;
    if (rest_is(".vtu") || rest_is("_history.pvd") || rest_is("_spectrum.vtu")) return true;
    if (!(take("_lc") || take("_mode") || take("_history")) || !number()) return false;
    return rest_is(".vtu");
}

// Without the option the folder gets no viewer file; with it, the report and
// the plotting file stay the same and the viewer files are the only new ones,
// for the static, pipe, modal, forced response, spectrum and step-by-step
// examples alike.
TEST(VtkExport, TheOptionAddsFilesAndChangesNothingElse) {
    struct Case {
        const char* deck;
        std::set<std::string> extra;  // empty: any viewer file names
    };
    const Case cases[] = {{"braced_panel.dat", {"report.pvd", "report_p1_lc1.vtu", "report_p1_lc2.vtu"}},
                          {"pipe_header.dat", {}},
                          {"mast_earthquake.dat", {}},
                          {"chain_shock.dat", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        TempDir plain, with;
        const std::string deck = example(c.deck);
        const auto a = run_elsa(plain, deck);
        const auto b = run_elsa(with, deck, "--vtk");
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(without_times(a.report), without_times(b.report));
        EXPECT_EQ(read_file(plain / "qelout.txt"), read_file(with / "qelout.txt"));
        EXPECT_EQ(folder(plain), (std::set<std::string>{"console.txt", "deck.dat", "qelout.txt", "report.out"}));
        std::set<std::string> extra;
        for (const std::string& f : folder(with))
            if (!folder(plain).count(f)) extra.insert(f);
        if (!c.extra.empty()) {
            EXPECT_EQ(extra, c.extra);
        }
        EXPECT_FALSE(extra.empty());
        for (const std::string& f : extra) EXPECT_TRUE(is_viewer_file(f)) << f;
    }
}

TEST(VtkExport, HelpNamesTheOptionAndUnknownOptionsAreRefused) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    const Case cases[] = {{"--help", 0, "--vtk"}, {"--vtx deck.dat report.out", 1, "unknown option --vtx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        const std::string out = (dir / "out.txt").string();
        std::string cmd = "'";
        cmd += ELSA_BINARY;
        cmd += "' ";
        cmd += c.args;
        cmd += " > '" + out + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(rc), c.status);
        EXPECT_NE(read_file(out).find(c.says), std::string::npos) << read_file(out);
    }
}

}  // namespace

/*
 * Runs VTK's own Python reader on the viewer files and turns its text output into `Dataset`
 * records, plus checks them against the report's printout. `vtk_python` probes once for an
 * interpreter that can import VTK. `read_back` runs `read_vtu.py` through the shell into a text
 * file beside the collection, then parses keyword-led records. A `file` record starts a new
 * dataset, and the `points`, `cells`, `size` and `array` records that follow fill the latest one.
 * `expect_report_displacements` matches each node and load case of the report's table against
 * those datasets through `expect_printed`'s tolerance.
 */
#include "vtk/vtk_reader.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support.h"

namespace elsa::test::vtk {

std::string example(const std::string& name) { return read_file(std::string(ELSA_SOURCE_DIR) + "/examples/" + name); }

// The python interpreter that can import VTK's module: the system one (where
// the Debian package installs it) or the first on PATH; empty when neither.
const std::string& vtk_python() {
    // The static lambda runs the probe once per process, and later calls return the cached result.
    static const std::string found = [] {
        for (const char* py : {"/usr/bin/python3", "python3"}) {
            const std::string cmd = std::string(py) + " -c 'import vtkmodules.vtkIOXML' > /dev/null 2>&1";
            // `system` returns 0 only when the import succeeded; the probe's output is discarded.
            if (std::system(cmd.c_str()) == 0) return std::string(py);
        }
        return std::string();
    }();
    return found;
}

// Reads the collection `pvd` through the independent reader.
std::vector<Dataset> read_back(const std::filesystem::path& pvd) {
    // The text file sits beside the collection and is overwritten on each call.
    const std::string out = (pvd.parent_path() / "read_back.txt").string();
    const std::string cmd = vtk_python() + " '" + std::string(ELSA_SOURCE_DIR) + "/tests/vtk/read_vtu.py' '" +
                            pvd.string() + "' > '" + out + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    // A failing reader is reported, but whatever text it wrote is still parsed.
    EXPECT_EQ(rc, 0) << read_file(out);
    std::vector<Dataset> sets;
    std::istringstream in(read_file(out));
    std::string word;
    while (in >> word) {
        if (word == "file") {
            // The other keywords all write into `sets.back()`, so the reader's output must give a
            // `file` record before them.
            sets.emplace_back();
            in >> sets.back().file >> sets.back().timestep;
        } else if (word == "points") {
            std::size_t n = 0;
            in >> n;
            sets.back().points.resize(n);
            for (auto& p : sets.back().points) in >> p[0] >> p[1] >> p[2];
        } else if (word == "cells") {
            std::size_t n = 0;
            in >> n;
            std::string line;
            // Consumes the rest of the `cells` line, so each following line holds exactly one
            // cell.
            std::getline(in, line);
            for (std::size_t k = 0; k < n; ++k) {
                std::getline(in, line);
                std::istringstream ls(line);
                std::vector<long> c;
                long v = 0;
                while (ls >> v) c.push_back(v);
                sets.back().cells.push_back(c);
            }
        } else if (word == "size") {
            in >> sets.back().volume >> sets.back().area >> sets.back().smallest;
        } else if (word == "array") {
            Array a;
            std::string name;
            std::size_t tuples = 0;
            in >> a.where >> name >> a.components >> tuples;
            a.values.resize(tuples * static_cast<std::size_t>(a.components));
            for (double& v : a.values) {
                std::string t;
                in >> t;
                // Reading through a string and `stod` accepts the text "nan", which `>>` into a
                // double would fail on.
                v = std::stod(t);  // "nan" included
            }
            sets.back().arrays[name] = a;
        }
    }
    return sets;
}

// Printed to five significant digits (E14.5 and alike).
void expect_printed(double got, double printed, const std::string& what) {
    // The relative tolerance is 5.1e-5: a printed 1.2345E-03 allows about 6.3e-8. The 1e-15 term
    // keeps a printed zero from needing an exact match.
    EXPECT_NEAR(got, printed, 5.1e-5 * std::fabs(printed) + 1e-15) << what;
}

// Every displacement and rotation in the files against the report's printout.
void expect_report_displacements(const std::vector<Dataset>& sets, const std::string& report, int problem,
                                 std::size_t first, int nlcase) {
    const auto table = displacements(report, problem);
    ASSERT_FALSE(table.empty());
    for (const auto& [key, d] : table) {
        const auto [node, lc] = key;
        ASSERT_LE(first + static_cast<std::size_t>(lc), sets.size());
        ASSERT_LE(lc, nlcase);
        // Load cases are 1-based, so with `first` 0, case 2 maps to `sets[1]`.
        const Dataset& s = sets[first + static_cast<std::size_t>(lc) - 1];
        const auto& u = s.at("DISPLACEMENT").values;
        const auto& r = s.at("ROTATION").values;
        ASSERT_EQ(u.size(), 3 * s.points.size());
        ASSERT_EQ(r.size(), 3 * s.points.size());
        for (int c = 0; c < 3; ++c) {
            // Nodes are 1-based with three components per point, so node 6's Y component is index
            // 16.
            const std::size_t k = 3 * static_cast<std::size_t>(node - 1) + static_cast<std::size_t>(c);
            expect_printed(u[k], d.v[c], s.file + " node " + std::to_string(node) + " translation " + std::to_string(c));
            // Each printed row keeps translations in `v[0..2]` and rotations in `v[3..5]`.
            expect_printed(r[k], d.v[c + 3], s.file + " node " + std::to_string(node) + " rotation " + std::to_string(c));
        }
    }
}

}  // namespace elsa::test::vtk

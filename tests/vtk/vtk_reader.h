// The viewer files read back with VTK's own Python reader (the reader the
// ParaView viewer uses; tests/vtk/read_vtu.py), for the tests of `elsa --vtk`.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace elsa::test::vtk {

// The python interpreter that can import VTK's module: the system one (where
// the Debian package installs it) or the first on PATH; empty when neither.
const std::string& vtk_python();

#define NEED_VTK()                                                                                       \
    if (::elsa::test::vtk::vtk_python().empty())                                                         \
    GTEST_SKIP() << "VTK's Python module is not installed (Debian package python3-vtk9, see scripts/setup)"

struct Array {
    std::string where;  // point, cell or field
    int components = 0;
    std::vector<double> values;
};

struct Dataset {
    std::string file;
    double timestep = 0;
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<long>> cells;  // type, then the point ids
    std::map<std::string, Array> arrays;   // names with '_' for ' '
    double volume = 0, area = 0, smallest = 0;  // VTK's measure of the cells
    const Array& at(const std::string& name) const {
        static const Array none;
        const auto it = arrays.find(name);
        return it == arrays.end() ? none : it->second;
    }
};

// Reads the collection `pvd` and every file it lists through the independent reader.
std::vector<Dataset> read_back(const std::filesystem::path& pvd);

// A deck of examples/.
std::string example(const std::string& name);

// Printed to five significant digits (E14.5 and alike).
void expect_printed(double got, double printed, const std::string& what);

// Every displacement and rotation of the report's nodal printout number
// `problem` (its vectors 1..nlcase) against the files sets[first ...].
void expect_report_displacements(const std::vector<Dataset>& sets, const std::string& report, int problem,
                                 std::size_t first, int nlcase);

}  // namespace elsa::test::vtk

// A small writer of the XML unstructured-grid files (.vtu) and collection
// files (.pvd) that the ParaView viewer reads. Every data array is written in
// the inline binary encoding: a 32-bit byte count followed by the raw
// little-endian values, the whole base64 encoded. Doubles therefore keep every
// bit, and missing values may be NaN.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace elsa::vtk {

// VTK cell type codes used by the element types.
inline constexpr int kVertex = 1;
inline constexpr int kLine = 3;
inline constexpr int kPolyLine = 4;
inline constexpr int kTriangle = 5;
inline constexpr int kQuad = 9;
inline constexpr int kHexahedron = 12;
inline constexpr int kQuadraticHexahedron = 25;

// A named array of doubles with `components` values per tuple.
struct RealArray {
    std::string name;
    int components = 1;
    std::vector<double> values;
};

// A named array of 32-bit integers, one value per tuple.
struct IntArray {
    std::string name;
    std::vector<std::int32_t> values;
};

// An unstructured grid: points, cells (0-based point indices), point, cell
// and field data. Cell k uses connectivity[offsets[k-1] .. offsets[k]-1]
// (offsets holds the end of every cell, as the file format wants it).
struct Grid {
    std::vector<double> points;  // x, y, z of every point
    std::vector<std::int64_t> connectivity;
    std::vector<std::int64_t> offsets;
    std::vector<std::uint8_t> types;
    std::vector<RealArray> point_reals;
    std::vector<IntArray> cell_ints;
    std::vector<RealArray> cell_reals;
    std::vector<RealArray> field_reals;
    std::vector<IntArray> field_ints;

    std::size_t npoints() const { return points.size() / 3; }
    std::size_t ncells() const { return types.size(); }
    void add_cell(int type, const std::vector<std::int64_t>& point_ids);
};

// Base64 encoding of a byte string (standard alphabet, '=' padding).
std::string base64(std::string_view bytes);

// Writes `grid` as a .vtu document.
void write_vtu(std::ostream& os, const Grid& grid);

// One entry of a collection: the step value and the file name (relative to
// the collection file).
struct CollectionEntry {
    double timestep = 0.0;
    std::string file;
};

// Writes a .pvd collection document listing `entries` in order.
void write_pvd(std::ostream& os, const std::vector<CollectionEntry>& entries);

// XML attribute value with the five reserved characters escaped.
std::string xml_escape(std::string_view s);

}  // namespace elsa::vtk

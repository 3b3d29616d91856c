/*
 * Writes grids and collections as the XML text that ParaView reads. write_vtu emits field data,
 * then point data, cell data, points and cells; each array goes through data_array, which names
 * its type from the element type and appends encoded(): a UInt32 byte count and the raw bytes,
 * base64 encoded as one block. write_pvd lists collection entries with step values in their
 * shortest round-trip form. Grid::add_cell builds the connectivity and end offsets that the Cells
 * section needs.
 */
#include "vtk/vtu.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <type_traits>

namespace elsa::vtk {

// Values are copied as they lie in memory under a LittleEndian header, so a big-endian build stops
// here.
static_assert(std::endian::native == std::endian::little, "the files declare little-endian data");

namespace {

template <class T>
const char* type_name() {
    // Any other type falls to UInt8, which is what the cell types array uses.
    if constexpr (std::is_same_v<T, double>) return "Float64";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "Int64";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "Int32";
    else return "UInt8";
}

// Header (byte count as UInt32) and data, encoded together.
template <class T>
std::string encoded(const std::vector<T>& v) {
    // The count must fit in 32 bits, matching header_type UInt32. Example: two doubles give 16, a
    // 20-byte block and 28 base64 characters.
    const std::uint32_t nbytes = static_cast<std::uint32_t>(v.size() * sizeof(T));
    std::string raw(sizeof nbytes + nbytes, '\0');
    std::memcpy(raw.data(), &nbytes, sizeof nbytes);
    // An empty array encodes the four-byte header alone.
    if (nbytes != 0) std::memcpy(raw.data() + sizeof nbytes, v.data(), nbytes);
    return base64(raw);
}

template <class T>
void data_array(std::ostream& os, std::string_view name, int components, const std::vector<T>& v) {
    os << "        <DataArray type=\"" << type_name<T>() << '"';
    // The Points array passes an empty name and gets no Name attribute.
    if (!name.empty()) os << " Name=\"" << xml_escape(name) << '"';
    if (components > 1) os << " NumberOfComponents=\"" << components << '"';
    os << " format=\"binary\">\n          " << encoded(v) << "\n        </DataArray>\n";
}

// A step value with the shortest text that reads back to the same double.
std::string number(double x) {
    // 32 characters hold the shortest form of any double; step values 1, 2 and 3 print as 1, 2 and
    // 3.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

}  // namespace

void Grid::add_cell(int type, const std::vector<std::int64_t>& point_ids) {
    connectivity.insert(connectivity.end(), point_ids.begin(), point_ids.end());
    // Offsets are running ends: cells of 2 and 3 points give {2, 5}.
    offsets.push_back(static_cast<std::int64_t>(connectivity.size()));
    // The VTK cell codes fit in one byte.
    types.push_back(static_cast<std::uint8_t>(type));
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes make a 24-bit word, read out as four 6-bit alphabet indices from the top.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t w = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                                (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                                std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(w >> s) & 63u]);
    }
    const std::size_t rest = bytes.size() - i;
    // A tail of one byte gives two characters and '==', a tail of two bytes three characters and
    // '='.
    if (rest > 0) {
        std::uint32_t w = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (rest == 2) w |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        out.push_back(kAlphabet[(w >> 18) & 63u]);
        out.push_back(kAlphabet[(w >> 12) & 63u]);
        out.push_back(rest == 2 ? kAlphabet[(w >> 6) & 63u] : '=');
        out.push_back('=');
    }
    return out;
}

std::string xml_escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

void write_vtu(std::ostream& os, const Grid& g) {
    os << "<?xml version=\"1.0\"?>\n"
          "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt32\">\n"
          "  <UnstructuredGrid>\n";
    // The FieldData section appears only when some field array exists; its arrays state
    // NumberOfTuples, reals before integers.
    if (!g.field_reals.empty() || !g.field_ints.empty()) {
        os << "    <FieldData>\n";
        for (const RealArray& a : g.field_reals) {
            os << "        <DataArray type=\"Float64\" Name=\"" << xml_escape(a.name) << "\" NumberOfTuples=\""
               << a.values.size() << "\" format=\"binary\">\n          " << encoded(a.values)
               << "\n        </DataArray>\n";
        }
        for (const IntArray& a : g.field_ints) {
            os << "        <DataArray type=\"Int32\" Name=\"" << xml_escape(a.name) << "\" NumberOfTuples=\""
               << a.values.size() << "\" format=\"binary\">\n          " << encoded(a.values)
               << "\n        </DataArray>\n";
        }
        os << "    </FieldData>\n";
    }
    // NumberOfPoints and NumberOfCells come from the point list and the types array.
    os << "    <Piece NumberOfPoints=\"" << g.npoints() << "\" NumberOfCells=\"" << g.ncells() << "\">\n";
    os << "      <PointData>\n";
    for (const RealArray& a : g.point_reals) data_array(os, a.name, a.components, a.values);
    os << "      </PointData>\n      <CellData>\n";
    for (const IntArray& a : g.cell_ints) data_array(os, a.name, 1, a.values);
    for (const RealArray& a : g.cell_reals) data_array(os, a.name, a.components, a.values);
    os << "      </CellData>\n      <Points>\n";
    data_array(os, "", 3, g.points);
    os << "      </Points>\n      <Cells>\n";
    data_array(os, "connectivity", 1, g.connectivity);
    data_array(os, "offsets", 1, g.offsets);
    data_array(os, "types", 1, g.types);
    os << "      </Cells>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
}

void write_pvd(std::ostream& os, const std::vector<CollectionEntry>& entries) {
    os << "<?xml version=\"1.0\"?>\n"
          "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
          "  <Collection>\n";
    for (const CollectionEntry& e : entries)
        os << "    <DataSet timestep=\"" << number(e.timestep) << "\" group=\"\" part=\"0\" file=\""
           << xml_escape(e.file) << "\"/>\n";
    os << "  </Collection>\n</VTKFile>\n";
}

}  // namespace elsa::vtk

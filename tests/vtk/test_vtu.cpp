// The viewer file writer: the base64 encoding against the published test
// vectors, the encoded arrays against an independent encoding (python's
// struct and base64 modules), the escaping of attribute values and the
// layout of the collection file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "vtk/vtu.h"

namespace {

using namespace elsa::vtk;

TEST(VtuWriter, Base64MatchesTheStandardTestVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(base64(in), out);
    }
}

TEST(VtuWriter, ArraysCarryByteCountAndRawLittleEndianValues) {
    // Expected texts from python: base64.b64encode(struct.pack('<I', n) + struct.pack(...)).
    Grid g;
    g.field_ints.push_back({"ONE", {1}});
    g.field_reals.push_back({"TWO", 1, {1.0, -0.1}});
    std::ostringstream os;
    write_vtu(os, g);
    const std::string s = os.str();
    EXPECT_NE(s.find("Name=\"ONE\" NumberOfTuples=\"1\" format=\"binary\">\n          BAAAAAEAAAA=\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("Name=\"TWO\" NumberOfTuples=\"2\" format=\"binary\">\n          EAAAAAAAAAAAAPA/mpmZmZmZub8=\n"),
              std::string::npos)
        << s;
    // An empty grid still has its three cell arrays, each with a zero byte count.
    EXPECT_NE(s.find("<Piece NumberOfPoints=\"0\" NumberOfCells=\"0\">"), std::string::npos);
    EXPECT_NE(s.find("Name=\"connectivity\" format=\"binary\">\n          AAAAAA==\n"), std::string::npos) << s;
}

TEST(VtuWriter, CellsEndAtTheirOffsets) {
    Grid g;
    g.add_cell(kLine, {0, 1});
    g.add_cell(kQuad, {1, 2, 3, 4});
    g.add_cell(kVertex, {4});
    EXPECT_EQ(g.offsets, (std::vector<std::int64_t>{2, 6, 7}));
    EXPECT_EQ(g.types, (std::vector<std::uint8_t>{3, 9, 1}));
    EXPECT_EQ(g.connectivity, (std::vector<std::int64_t>{0, 1, 1, 2, 3, 4, 4}));
}

TEST(VtuWriter, AttributesAreEscapedAndStepsListedInOrder) {
    EXPECT_EQ(xml_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    std::ostringstream os;
    write_pvd(os, {{1.0, "x_p1_lc1.vtu"}, {2.5, "a&b.vtu"}});
    EXPECT_EQ(os.str(),
              "<?xml version=\"1.0\"?>\n"
              "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
              "  <Collection>\n"
              "    <DataSet timestep=\"1\" group=\"\" part=\"0\" file=\"x_p1_lc1.vtu\"/>\n"
              "    <DataSet timestep=\"2.5\" group=\"\" part=\"0\" file=\"a&amp;b.vtu\"/>\n"
              "  </Collection>\n"
              "</VTKFile>\n");
}

}  // namespace

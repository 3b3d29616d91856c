// Eight-to-twenty-one-node solid group, formation phase: element generation,
// the element records against hand values of unit cubes, properties
// interpolated in temperature, re-use of a stiffness, the records of a
// dynamic analysis, the element echo, and the stops of faulty tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A row of unit cubes along X: plane i (x = i) holds nodes 4i+1..4i+4 at
// (y, z) = (0,0), (1,0), (0,1), (1,1); plane temperatures as given.
void row_of_cubes(ElementModel& model, const std::vector<double>& plane_t) {
    std::vector<NodePoint> pts;
    for (std::size_t i = 0; i < plane_t.size(); ++i)
        for (int k = 0; k < 4; ++k)
            pts.push_back({static_cast<double>(i), static_cast<double>(k % 2), static_cast<double>(k / 2), plane_t[i]});
    Job& job = model.job;
    const int n = static_cast<int>(pts.size());
    job.ctl.nnode = n;
    job.model.lxc = ModelLayout::lideq + 6 * n;
    job.model.lyc = job.model.lxc + n;
    job.model.lzc = job.model.lyc + n;
    job.model.ltc = job.model.lzc + n;
    job.model.lfree = job.model.ltc + n;
    job.work.clear(1, job.model.lfree);
    for (int k = 0; k < n; ++k) {
        const NodePoint& p = pts[static_cast<std::size_t>(k)];
        job.work.real(job.model.lxc)[k] = p.x;
        job.work.real(job.model.lyc)[k] = p.y;
        job.work.real(job.model.lzc)[k] = p.z;
        job.work.real(job.model.ltc)[k] = p.t;
        for (int d = 0; d < 3; ++d) model.ideq(k + 1, d + 1) = 3 * k + d + 1;
    }
    job.eq.neqn = 3 * n;
}

// Corner nodes of cube e (0-based) by card position: r along X, s along Y, t along Z.
std::string cube_nodes(int e) {
    const int b = 4 * e;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d%5d%5d%5d\n", b + 8, b + 4, b + 3, b + 7, b + 6, b + 2, b + 1,
                  b + 5);
    return buf;
}

// One material, two temperature points: at 0, E = 1000, G = 500; at 100,
// E = 2000, G = 1000; Poisson's ratios 0. Weight density 10.
const std::string kMaterial =
    "    1    2      10.0       0.0TWO POINTS\n"
    "       0.0    1000.0    1000.0    1000.0       0.0       0.0       0.0\n"
    "     500.0     500.0     500.0\n"
    "     100.0    2000.0    2000.0    2000.0       0.0       0.0       0.0\n"
    "    1000.0    1000.0    1000.0\n";

// Four cubes from the cards of elements 1 and 4 (node increment 4), stress
// output set "22 0 5" (the centre of face 1 alone), gravity -Z in case A.
// Plane temperatures 0, 0, 50, 50, 50: mean element temperatures 0, 25, 50, 50.
TEST(Solid21Group, GenerationRecordsAndTemperatureByHand) {
    ElementModel model;
    row_of_cubes(model, {0, 0, 50, 50, 50});
    model.deck(kMaterial + "   22    0    5\n\n\n      -1.0\n\n\n" +
               "    1    8    0    1    0    1       0.0    4    0    0    0\n" + cube_nodes(0) +
               "    4    8    0    1    0    1       0.0    4    0    0    0\n" + cube_nodes(3));
    model.group({8, 4, 1, 2, 0, 0, 8, 1, 0, 0});
    Job& job = model.job;
    ASSERT_EQ(job.ctl.modex, 0) << model.report();

    // K(1,1) of a unit cube, node at (1,1,1), h = xyz: integral of
    // E (yz)^2 + G ((xz)^2 + (xy)^2) = (E + 2G)/9 = 2000/9 at 0 degrees;
    // with nu = 0 every property scales alike: x1.25 at 25, x1.5 at 50.
    const double scale[4] = {1.0, 1.25, 1.5, 1.5};
    io::ScratchUnit& u2 = job.unit(2);
    u2.rewind();
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE("element " + std::to_string(e + 1));
        const Unit2Record r = read_unit2(u2);
        ASSERT_EQ(r.ndofe, 24);
        const int nodes[8] = {8, 4, 3, 7, 6, 2, 1, 5};
        for (int k = 0; k < 8; ++k)
            for (int d = 0; d < 3; ++d)
                EXPECT_EQ(r.leq[static_cast<std::size_t>(3 * k + d)], 3 * (nodes[k] + 4 * e - 1) + d + 1);
        EXPECT_NEAR(r.kij(1, 1), scale[e] * 2000.0 / 9, 1e-9);
        // Weight 10 x 1 shared equally by the eight corners of a cube, case A only.
        for (int k = 0; k < 24; ++k) {
            EXPECT_NEAR(r.load[static_cast<std::size_t>(k)], k % 3 == 2 ? -1.25 : 0.0, 1e-12);
            for (int c = 1; c < 4; ++c) EXPECT_EQ(r.load[static_cast<std::size_t>(24 * c + k)], 0.0);
            EXPECT_EQ(r.mass[static_cast<std::size_t>(k)], 0.0);
        }
    }
    // Stress record: six stresses at the centre of face 1, (1, 1/2, 1/2) in
    // the cube; per unit X displacement of node 1 (h = xyz), sigma_xx =
    // E yz = E/4, sigma_xy = G xz = G/2, sigma_zx = G xy = G/2.
    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    u1.skip();  // the group control record
    for (int e = 0; e < 4; ++e) {
        const StressRecord s = read_stress(u1);
        ASSERT_EQ(s.nstr, 6);
        const double want[6] = {250, 0, 0, 250, 0, 250};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(s.strmat[static_cast<std::size_t>(i)], scale[e] * want[i], 1e-9);
    }
    // The echo of the first card and of the generated element 2.
    const std::string pad(84, ' ');
    EXPECT_TRUE(has_line(model.report(), "       1      8      8      1      0       1       0.0     4      2      2       "
                                         "0       0     0     0     0"))
        << model.report();
    EXPECT_TRUE(has_line(model.report(), pad + "     8     4     3     7     6     2     1     5"));
    EXPECT_TRUE(has_line(model.report(), pad + "    12     8     7    11    10     6     5     9"));
}

// A stiffness taken from the element before (KREUSE = 1) ignores the
// element's own temperature; on the first element there is nothing to take.
TEST(Solid21Group, ReusedStiffness) {
    for (int first : {0, 1}) {
        SCOPED_TRACE(first ? "KREUSE on the first element" : "KREUSE on the second element");
        ElementModel model;
        row_of_cubes(model, {0, 0, 100});
        model.deck(kMaterial + "\n\n\n\n\n" + "    1    8    0    1    0    0       0.0    0    0    0    " +
                   std::to_string(first) + "\n" + cube_nodes(0) +
                   "    2    8    0    1    0    0       0.0    0    0    0    1\n" + cube_nodes(1));
        model.group({8, 2, 1, 2, 0, 0, 8, 0, 0, 0});
        io::ScratchUnit& u2 = model.job.unit(2);
        u2.rewind();
        const Unit2Record r1 = read_unit2(u2);
        const Unit2Record r2 = read_unit2(u2);
        EXPECT_NEAR(r1.kij(1, 1), 2000.0 / 9, 1e-9);
        EXPECT_NEAR(r2.kij(1, 1), 2000.0 / 9, 1e-9);  // not the 1.5 x of its own 50 degrees
        EXPECT_EQ(has_line(model.report(),
                           " WARNING***   ELEMENT (    1) HAS NO PREVIOUS ELEMENT OF ITS NODES TO RE-USE; ITS MATRICES ARE "
                           "FORMED."),
                  first == 1);
    }
}

// In a dynamic analysis every element has the centre and the six face
// centres (NSTR = 42), lumped masses and no loads. A weight density of 386.4
// with no mass density gives a mass density of 1: each of the 24 masses of a
// unit cube is 1/8.
TEST(Solid21Group, DynamicAnalysisRecords) {
    ElementModel model;
    row_of_cubes(model, {0, 0});
    model.job.ctl.ndyn = 1;
    model.deck("    1    1     386.4\n"
               "       0.0    1000.0    1000.0    1000.0       0.0       0.0       0.0\n"
               "     500.0     500.0     500.0\n"
               "\n\n      -1.0\n       1.0\n       1.0\n"
               "    1    8    0    1    0    0       0.0\n" +
               cube_nodes(0));
    model.group({8, 1, 1, 0, 0, 0, 8, 0, 0, 0});
    io::ScratchUnit& u2 = model.job.unit(2);
    u2.rewind();
    const Unit2Record r = read_unit2(u2);
    for (int k = 0; k < 24; ++k) EXPECT_NEAR(r.mass[static_cast<std::size_t>(k)], 0.125, 1e-12);
    for (double v : r.load) EXPECT_EQ(v, 0.0);
    io::ScratchUnit& u1 = model.job.unit(1);
    u1.rewind();
    u1.skip();
    EXPECT_EQ(read_stress(u1).nstr, 42);
}

// Faulty tables and element data stop the run with their message.
TEST(Solid21Group, FaultyTablesStop) {
    struct Case {
        const char* name;
        std::array<int, 14> kgroup;
        std::vector<double> planes;
        std::string deck;
        std::string line;
    };
    const std::string one_point =
        "    1    1      10.0\n       0.0    1000.0    1000.0    1000.0       0.0       0.0       0.0\n"
        "     500.0     500.0     500.0\n";
    const std::string card1 = "    1    8    0    1    0    0       0.0    0    0    0    0\n" + cube_nodes(0);
    const Case cases[] = {
        {"mean temperature above the table", {8, 1, 1, 2, 0, 0, 8}, {150, 150}, kMaterial + "\n\n\n\n\n" + card1,
         " ERROR***   AVERAGE TEMPERATURE (    150.00) FOR ELEMENT (    1) OUT OF RANGE FOR MATERIAL (  1)."},
        {"more temperature points than MAXTP", {8, 1, 1, 1, 0, 0, 8}, {0, 0}, kMaterial,
         " ERROR***   NUMBER OF TEMPERATURE CARDS EXCEEDS USER MAXIMUM (   1)."},
        {"temperatures not ascending", {8, 1, 1, 2, 0, 0, 8}, {0, 0},
         "    1    2\n\n\n\n\n", " ERROR***   TEMPERATURES MUST BE INPUT IN ASCENDING ORDER."},
        {"axis set with NI = NJ", {8, 1, 1, 0, 1, 0, 8}, {0, 0}, one_point + "    1    1    1    2\n",
         " ERROR***   VECTOR IJ HAS ZERO LENGTH."},
        {"axis set with a node beyond NNODE", {8, 1, 1, 0, 1, 0, 8}, {0, 0}, one_point + "    1    1    2    9\n",
         " ERROR***   UNDEFINED NODE NUMBER =     9"},
        {"axis set with NK = NI", {8, 1, 1, 0, 1, 0, 8}, {0, 0}, one_point + "    1    1    5    1\n",
         " ERROR***   VECTOR IK HAS ZERO LENGTH."},
        {"axis set with NK on the line IJ", {8, 1, 1, 0, 1, 0, 8}, {0, 0, 0}, one_point + "    1    1    5    9\n",
         " ERROR***   IJ AND IK VECTORS ARE PARALLEL."},
        {"load sets out of order", {8, 1, 1, 0, 0, 1, 8}, {0, 0}, one_point + "    2    1    1\n",
         " ERROR***   SET NUMBERS MUST BE IN ASCENDING ORDER"},
        {"load type 3", {8, 1, 1, 0, 0, 1, 8}, {0, 0}, one_point + "    1    1    3\n",
         " ERROR***   INVALID LOAD TYPE."},
        {"generated element beyond the nodes", {8, 3, 1, 0, 0, 0, 8}, {0, 0, 0}, one_point + "\n\n\n\n\n" +
         "    1    8    0    1    0    0       0.0    8    0    0    0\n" + cube_nodes(0) +
         "    3    8    0    1    0    0       0.0    0    0    0    0\n" + cube_nodes(1),
         " ERROR***   THE  1-TH ELEMENT NODE (   16) IS ILLEGAL."},
        {"negative increment down to node 0", {8, 3, 1, 0, 0, 0, 8}, {0, 0, 0}, one_point + "\n\n\n\n\n" +
         "    1    8    0    1    0    0       0.0   -1    0    0    0\n" + cube_nodes(0) +
         "    3    8    0    1    0    0       0.0    0    0    0    0\n" + cube_nodes(1),
         " ERROR***   THE  7-TH ELEMENT NODE (    0) IS ILLEGAL."},
        {"element out of sequence", {8, 3, 1, 0, 0, 0, 8}, {0, 0, 0}, one_point + "\n\n\n\n\n" + card1 +
         "    1    8    0    1    0    0       0.0    0    0    0    0\n" + cube_nodes(0),
         " ERROR***   ELEMENT NUMBER (    1) IS OUT OF SEQUENCE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        row_of_cubes(model, c.planes);
        model.deck(c.deck);
        try {
            model.group(c.kgroup);
            ADD_FAILURE() << "no stop";
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.status, kExitStopped);
        }
        EXPECT_TRUE(has_line(model.report(), c.line)) << model.report();
    }
}

// A material card out of order is echoed with the number it carries before
// the run stops on it.
TEST(Solid21Group, MaterialOutOfOrderIsEchoedBeforeTheStop) {
    ElementModel model;
    row_of_cubes(model, {0, 0});
    model.deck("    2    1      10.0\n       0.0    1000.0    1000.0    1000.0       0.0       0.0       0.0\n"
               "     500.0     500.0     500.0\n");
    try {
        model.group({8, 1, 1, 0, 0, 0, 8});
        ADD_FAILURE() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.status, kExitStopped);
    }
    const auto lines = lines_of(model.report());
    const auto at = std::find(lines.begin(), lines.end(), " MATERIAL NUMBER   = (  2)");
    ASSERT_NE(at, lines.end()) << model.report();
    EXPECT_NE(std::find(at, lines.end(), " ERROR***   MATERIAL CARDS OUT OF ORDER."), lines.end()) << model.report();
}

}  // namespace
}  // namespace elsa::elem_test

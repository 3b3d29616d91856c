// Nodal point input: generation, carried codes, master-node codes, cylindrical
// input and the IDEQ record on unit 8.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/model.h"
#include "run/job.h"
#include "support.h"

namespace {

using elsa::Job;

// One nodal point card in its columns.
std::string node_card(int n, std::vector<int> codes, const std::string& x, const std::string& y, const std::string& z,
                      int ninc = 0, const std::string& t = "", char coord = ' ', char option = ' ') {
    auto r = [](const std::string& s, std::size_t w) { return std::string(w - std::min(w, s.size()), ' ') + s; };
    std::string c(1, coord);
    c += r(std::to_string(n), 4);
    c += option;
    c += r(std::to_string(codes[0]), 4);
    for (int k = 1; k < 6; ++k) c += r(std::to_string(codes[static_cast<std::size_t>(k)]), 5);
    c += r(x, 10) + r(y, 10) + r(z, 10) + r(std::to_string(ninc), 5) + r(t, 10);
    return c + "\n";
}

struct NodeRun {
    elsa::test::TempDir dir;
    Job job{100000};
    int nnode;
    int neqn = 0;

    NodeRun(int nn, const std::string& deck, int modex = 0) : nnode(nn) {
        job.units.open_all(dir.str());
        job.report.capture(true);
        job.qel.capture(true);
        job.console.capture(true);
        job.deck = elsa::io::InUnit::from_text(deck);
        job.ctl.nnode = nn;
        job.ctl.modex = modex;
        neqn = elsa::nodinp(job, ideq(), x(), y(), z(), t(), nn);
    }
    int* ideq() { return job.work.ints(1); }
    double* x() { return job.work.real(1 + 6 * nnode); }
    double* y() { return x() + nnode; }
    double* z() { return y() + nnode; }
    double* t() { return z() + nnode; }
    int eq(int n, int dof) { return ideq()[(dof - 1) * nnode + n - 1]; }
};

TEST(Nodes, GenerationInterpolatesCoordinatesAndTemperatures) {
    NodeRun r(11, node_card(1, {0, 0, 1, 1, 1, 1}, "0.", "1.", "2.", 0, "10.") +
                      node_card(11, {1, 1, 1, 1, 1, 1}, "20.", "1.", "-8.", 1, "110."));
    for (int n = 1; n <= 11; ++n) {
        EXPECT_DOUBLE_EQ(r.x()[n - 1], 2.0 * (n - 1)) << n;
        EXPECT_DOUBLE_EQ(r.y()[n - 1], 1.0);
        EXPECT_NEAR(r.z()[n - 1], 2.0 - (n - 1), 1e-12);
        EXPECT_NEAR(r.t()[n - 1], 10.0 * n, 1e-12);
    }
    // nodes 1 to 10 take node 1's codes (X and Y free); node 11 is fixed
    EXPECT_EQ(r.neqn, 20);
    EXPECT_EQ(r.eq(10, 1), 19);
    EXPECT_EQ(r.eq(10, 2), 20);
    EXPECT_EQ(r.eq(11, 1), 0);
}

TEST(Nodes, IncrementThatDoesNotDivideTheSpan) {
    // nodes 1 and 11 with NINC 3: NUM = 3, so nodes 4 and 7 at thirds of the span
    NodeRun r(11, node_card(1, {1, 1, 1, 1, 1, 1}, "0.", "0.", "0.") +
                      node_card(11, {1, 1, 1, 1, 1, 1}, "30.", "0.", "0.", 3));
    EXPECT_DOUBLE_EQ(r.x()[3], 10.0);
    EXPECT_DOUBLE_EQ(r.x()[6], 20.0);
    EXPECT_EQ(r.x()[9], 0.0);  // node 10 is not reached
    // The gap is a warning on the console; the report keeps its node tables only.
    EXPECT_NE(r.job.console.captured().find("NODAL POINT(S) GIVEN BY NO CARD AND NO GENERATION, THE FIRST IS NODE     2"),
              std::string::npos);
    EXPECT_EQ(r.job.report.captured().find("WARNING"), std::string::npos);
}

TEST(Nodes, DescendingCardGeneratesNothing) {
    // node 1 after node 3 with NINC 1: NUM = -2, no node between them
    NodeRun r(4, node_card(3, {1, 1, 1, 1, 1, 1}, "3.", "0.", "0.") +
                     node_card(1, {1, 1, 1, 1, 1, 1}, "1.", "0.", "0.", 1) +
                     node_card(4, {1, 1, 1, 1, 1, 1}, "4.", "0.", "0."));
    EXPECT_EQ(r.x()[1], 0.0);
    EXPECT_DOUBLE_EQ(r.x()[2], 3.0);
}

TEST(Nodes, NegativeCodesCarryForwardAndOneDoesNot) {
    NodeRun r(3, node_card(1, {-1, 1, 0, 1, 1, 1}, "0.", "0.", "0.") +
                     node_card(2, {0, 0, 0, 1, 1, 1}, "1.", "0.", "0.") +
                     node_card(3, {0, 0, 0, 1, 1, 1}, "2.", "0.", "0."));
    // X: -1 carried to node 2 and from there to node 3; Y: 1 is not carried
    EXPECT_EQ(r.eq(1, 1), 0);
    EXPECT_EQ(r.eq(2, 1), 0);
    EXPECT_EQ(r.eq(3, 1), 0);
    EXPECT_EQ(r.eq(2, 2), 2);
    EXPECT_EQ(r.neqn, 5);  // Z of nodes 1-3, Y of nodes 2 and 3
}

TEST(Nodes, MasterNodeCodesMoveWithGeneration) {
    NodeRun r(7, node_card(1, {5, 1, 1, 1, 1, 1}, "0.", "0.", "0.") +
                     node_card(7, {1, 1, 1, 1, 1, 1}, "6.", "0.", "0.", 2));
    EXPECT_EQ(r.eq(1, 1), -5);
    EXPECT_EQ(r.eq(3, 1), -7);
    EXPECT_EQ(r.eq(5, 1), -9);
    EXPECT_EQ(r.eq(3, 2), 0);
    EXPECT_EQ(r.neqn, 18);  // only the six free directions of each of nodes 2, 4 and 6, which no card gives
}

TEST(Nodes, CylindricalInput) {
    NodeRun r(2, node_card(1, {1, 1, 1, 1, 1, 1}, "10.", "3.", "90.", 0, "", 'C') +
                     node_card(2, {1, 1, 1, 1, 1, 1}, "10.", "4.", "0.", 0, "", 'C'));
    EXPECT_NEAR(r.x()[0], 10.0, 1e-12);
    EXPECT_NEAR(r.z()[0], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(r.y()[0], 3.0);
    EXPECT_NEAR(r.x()[1], 0.0, 1e-12);
    EXPECT_NEAR(r.z()[1], 10.0, 1e-12);
}

TEST(Nodes, SingleNodeAndIdeqRecordOnUnit8) {
    NodeRun r(1, node_card(1, {0, 0, 0, 1, 0, 1}, "0.", "0.", "0."));
    EXPECT_EQ(r.neqn, 4);
    auto& u8 = r.job.unit(8);
    u8.rewind();
    int ideq[6] = {};
    u8.read({std::span<int>(ideq, 6)});
    EXPECT_EQ(std::vector<int>(ideq, ideq + 6), (std::vector<int>{1, 2, 3, 0, 4, 0}));
}

TEST(Nodes, PrintOptionCSuppressesTablesAndCoordinateLines) {
    NodeRun r(2, node_card(1, {0, 0, 0, 0, 0, 0}, "0.", "0.", "0.", 0, "", ' ', 'C') +
                     node_card(2, {0, 0, 0, 0, 0, 0}, "1.", "0.", "0."));
    EXPECT_EQ(r.job.report.captured().find("GENERATED NODAL DATA"), std::string::npos);
    EXPECT_EQ(r.job.report.captured().find("EQUATION NUMBERS"), std::string::npos);
    EXPECT_TRUE(r.job.qel.captured().empty());
}

TEST(Nodes, DataCheckWritesTheNodeRecords) {
    NodeRun r(2, node_card(1, {0, 1, 0, 0, 0, 0}, "1.", "2.", "3.", 0, "4.") +
                     node_card(2, {1, 0, 0, 0, 0, 0}, "5.", "6.", "7.", 0, "8."), 1);
    auto& u8 = r.job.unit(8);
    u8.rewind();
    int by_node[12] = {};
    u8.read({std::span<int>(by_node, 12)});
    // node by node: node 1 X, Y, ..., then node 2
    EXPECT_EQ(by_node[0], 1);
    EXPECT_EQ(by_node[1], 0);
    EXPECT_EQ(by_node[6], 0);
    EXPECT_EQ(by_node[7], 6);
    double xs[2], ys[2], zs[2], ts[2];
    u8.read({std::span<double>(xs, 2)});
    u8.read({std::span<double>(ys, 2)});
    u8.read({std::span<double>(zs, 2)});
    u8.read({std::span<double>(ts, 2)});
    EXPECT_EQ(xs[1], 5.0);
    EXPECT_EQ(ts[0], 4.0);
    EXPECT_FALSE(u8.try_read({xs[0]}));  // end of data marked
    auto& u2 = r.job.unit(2);
    u2.rewind();
    int col[12] = {};
    u2.read({std::span<int>(col, 12)});
    EXPECT_EQ(col[1], 0);  // column by column: X of node 2, then Y of node 1 and 2
    EXPECT_EQ(col[3], 6);
}

// Through the program: a node that no card reaches is warned about on the
// console; the report holds only the tables of the nodal input.
TEST(Nodes, NodeGivenByNoCardIsWarnedOnTheConsoleOnly) {
    std::string deck = elsa::test::read_file(std::string(ELSA_SOURCE_DIR) + "/examples/three_bar_truss.dat");
    // Node 2's card is dropped; the run is a data check (MODEX = 1), so the
    // node left at the origin is never solved for.
    const std::size_t node2 = deck.find("\n    2    0    1    1");
    ASSERT_NE(node2, std::string::npos);
    deck.erase(node2, deck.find('\n', node2 + 1) - node2);
    deck.replace(deck.find('\n') + 1, 30, "    3    1    4    0    0    1");
    elsa::test::TempDir dir;
    const auto r = elsa::test::run_elsa(dir, deck);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("** WARNING.     1 NODAL POINT(S) GIVEN BY NO CARD AND NO GENERATION, THE FIRST IS NODE     2"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(r.report.find("WARNING"), std::string::npos);
    EXPECT_EQ(r.report.find("GIVEN BY NO CARD"), std::string::npos);
}

}  // namespace

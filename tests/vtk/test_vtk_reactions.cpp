// The support reactions in the viewer files (`--vtk --reactions`), read back
// with VTK's own reader.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"
#include "vtk/vtk_reader.h"

namespace {

using elsa::test::run_elsa;
using elsa::test::TempDir;
using elsa::test::vtk::Dataset;
using elsa::test::vtk::example;
using elsa::test::vtk::read_back;

// Braced panel: case 1 is 10 down, case 2 is 20 along X (its nodal loads).
// The reactions balance them, and the spring of rate 1.0E4 at node 6 along
// -Y pushes the node up by 1.0E4 times its drop.
TEST(VtkReactions, ReactionPointDataBalanceTheLoads) {
    NEED_VTK();
    TempDir dir;
    const auto r = run_elsa(dir, example("braced_panel.dat"), "--vtk --reactions");
    ASSERT_EQ(r.status, 0) << r.console << r.report;
    const auto sets = read_back(dir / "report.pvd");
    ASSERT_EQ(sets.size(), 2u);
    const double load[2][2] = {{0.0, -10.0}, {20.0, 0.0}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k + 1);
        const Dataset& s = sets[k];
        const auto& f = s.at("REACTION").values;
        ASSERT_EQ(f.size(), 3 * s.points.size());
        ASSERT_EQ(s.at("REACTION_MOMENT").values.size(), 3 * s.points.size());
        double sx = 0.0, sy = 0.0;
        for (std::size_t p = 0; p < s.points.size(); ++p) {
            sx += f[3 * p];
            sy += f[3 * p + 1];
        }
        EXPECT_NEAR(sx + load[k][0], 0.0, 1e-9);
        EXPECT_NEAR(sy + load[k][1], 0.0, 1e-9);
        const double uy6 = s.at("DISPLACEMENT").values[16];
        EXPECT_NEAR(f[16], -1.0e4 * uy6, 1e-9 * std::fabs(f[16]) + 1e-12);
        EXPECT_NE(f[16], 0.0);
    }

    TempDir plain;
    ASSERT_EQ(run_elsa(plain, example("braced_panel.dat"), "--vtk").status, 0);
    EXPECT_TRUE(read_back(plain / "report.pvd")[0].at("REACTION").values.empty());
}

}  // namespace

// The results collector of the viewer files on its own: a long history is
// thinned to at most kMaxHistoryFiles files with a note, and a history
// without output times still gets its (empty) collection.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"
#include "vtk/results.h"

namespace {

using elsa::test::read_file;
using elsa::test::TempDir;
namespace vtk = elsa::vtk;

// One node with its X translation on equation 1, one vertex cell.
vtk::Results one_node(const TempDir& dir) {
    vtk::Results r;
    r.enable((dir / "run").string());
    r.begin_problem();
    const std::array<double, 1> x{1.0}, y{2.0}, z{3.0};
    r.set_nodes(x, y, z);
    r.begin_group(7, vtk::kVertex, {});
    r.add_cell(1, std::array{1});
    return r;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(VtkResults, LongHistoriesAreThinnedWithANote) {
    struct Case {
        int nouts;
        int files, stride;
    };
    // stride = ceil(nouts / 1000); the files hold output times stride, 2 stride, ...
    const Case cases[] = {{1000, 1000, 1}, {1001, 500, 2}, {2500, 833, 3}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nouts);
        TempDir dir;
        vtk::Results r = one_node(dir);
        const std::array<int, 6> ideq{1, 0, 0, 0, 0, 0};
        r.begin_history(ideq, c.nouts);
        for (int k = 1; k <= c.nouts; ++k) r.add_history(0.5 * k, std::array{static_cast<double>(k)});
        std::string error;
        const std::vector<std::string> lines = r.write(error);
        ASSERT_TRUE(error.empty()) << error;
        const std::string pvd = read_file(dir / "run_p1_history.pvd");
        EXPECT_EQ(count(pvd, "<DataSet "), static_cast<std::size_t>(c.files));
        std::size_t vtu = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("run_p1_history", 0) == 0 && e.path().extension() == ".vtu") ++vtu;
        EXPECT_EQ(vtu, static_cast<std::size_t>(c.files));
        if (c.files > 0) {
            const std::string last = "run_p1_history" + std::to_string(c.files * c.stride) + ".vtu";
            EXPECT_NE(pvd.find("timestep=\"" + std::to_string(c.files * c.stride / 2) +
                               (c.files * c.stride % 2 ? ".5" : "") + "\" group=\"\" part=\"0\" file=\"" + last + "\""),
                      std::string::npos)
                << pvd;
        }
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        EXPECT_EQ(all.find("*** NOTE") != std::string::npos, c.stride > 1) << all;
        if (c.stride > 1) {
            EXPECT_NE(all.find("ONE OUTPUT TIME IN " + std::to_string(c.stride) + ", " + std::to_string(c.files) +
                               " OF THE " + std::to_string(c.nouts)),
                      std::string::npos)
                << all;
        }
    }
}

}  // namespace

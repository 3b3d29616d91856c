// A small in-memory model for element tests: a job with a modest work array,
// scratch units in a private temporary folder, nodal points laid out in the
// work array as the model input leaves them, and a captured report.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/framework.h"
#include "elements/registry.h"
#include "run/job.h"

namespace elsa::elem_test {

struct NodePoint {
    double x, y, z, t;
};

class ElementModel {
public:
    ElementModel() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "elsa_elem_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        dir_ = buf.data();
        job.units.open_all(dir_);
        job.report.capture(true);
        job.console.capture(true);
    }
    ~ElementModel() {
        job.units.close_all(true);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ElementModel(const ElementModel&) = delete;
    ElementModel& operator=(const ElementModel&) = delete;

    // Lays out IDEQ, XC, YC, ZC, TC as the run driver does and numbers the
    // three translations of node n as equations 3n-2, 3n-1, 3n (no rotations).
    void nodes(std::initializer_list<NodePoint> pts) {
        const int n = static_cast<int>(pts.size());
        job.ctl.nnode = n;
        job.model.lxc = ModelLayout::lideq + 6 * n;
        job.model.lyc = job.model.lxc + n;
        job.model.lzc = job.model.lyc + n;
        job.model.ltc = job.model.lzc + n;
        job.model.lfree = job.model.ltc + n;
        job.work.clear(1, job.model.lfree);
        int k = 0;
        for (const NodePoint& p : pts) {
            job.work.real(job.model.lxc)[k] = p.x;
            job.work.real(job.model.lyc)[k] = p.y;
            job.work.real(job.model.lzc)[k] = p.z;
            job.work.real(job.model.ltc)[k] = p.t;
            for (int d = 0; d < 3; ++d) ideq(k + 1, d + 1) = 3 * k + d + 1;
            ++k;
        }
        job.eq.neqn = 3 * n;
    }
    // Numbers all six degrees of freedom of every node: 6(n-1)+1 .. 6n.
    void number_all_dofs() {
        for (int n = 1; n <= job.ctl.nnode; ++n)
            for (int d = 1; d <= 6; ++d) ideq(n, d) = 6 * (n - 1) + d;
        job.eq.neqn = 6 * job.ctl.nnode;
    }
    int& ideq(int node, int dof) { return job.work.ints(ModelLayout::lideq)[(dof - 1) * job.ctl.nnode + node - 1]; }

    void deck(std::string_view text) { job.deck = io::InUnit::from_text(text); }

    // One element group as the run driver reads it: the control record goes to
    // unit 1, then the group's routine runs.
    void group(std::array<int, 14> kgroup) {
        job.kgroup = kgroup;
        job.unit(1).write({std::span<const int>(job.kgroup)});
        elgrup(job, job.kgroup[0]);
    }

    const std::string& report() const { return job.report.captured(); }

    Job job{2000000};

private:
    std::string dir_;
};

// Lines of a captured text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        out.emplace_back(text, p, e - p);
        p = e + 1;
    }
    return out;
}

// One element record of unit 2 (execution mode): sizes, equation numbers, the
// upper triangle of the stiffness by rows, the four load vectors, the masses.
struct Unit2Record {
    int nwords = 0, ndofe = 0;
    std::vector<int> leq;
    std::vector<double> k, load, mass;
    // Stiffness entry (i, j), 1-based, from the upper triangle.
    double kij(int i, int j) const {
        if (i > j) std::swap(i, j);
        int p = 0;
        for (int r = 1; r < i; ++r) p += ndofe - r + 1;
        return k[static_cast<std::size_t>(p + j - i)];
    }
};

inline Unit2Record read_unit2(io::ScratchUnit& u) {
    Unit2Record r;
    u.read({r.nwords, r.ndofe});
    u.backspace();
    const auto n = static_cast<std::size_t>(r.ndofe);
    r.leq.resize(n);
    r.k.resize(n * (n + 1) / 2);
    r.load.resize(4 * n);
    r.mass.resize(n);
    u.read({r.nwords, r.ndofe, std::span<int>(r.leq), std::span<double>(r.k), std::span<double>(r.load),
            std::span<double>(r.mass)});
    return r;
}

// One element stress record of unit 1: STRMAT (NSTR, NDOFE) and STRLD (NSTR, 4)
// column by column.
struct StressRecord {
    int ndofe = 0, nstr = 0;
    std::vector<int> leq;
    std::vector<double> strmat, strld;
};

inline StressRecord read_stress(io::ScratchUnit& u) {
    StressRecord s;
    u.read({s.ndofe, s.nstr});
    u.backspace();
    const auto n = static_cast<std::size_t>(s.ndofe);
    const auto m = static_cast<std::size_t>(s.nstr);
    s.leq.resize(n);
    s.strmat.resize(m * n);
    s.strld.resize(m * 4);
    u.read({s.ndofe, s.nstr, std::span<int>(s.leq), std::span<double>(s.strmat), std::span<double>(s.strld)});
    return s;
}

// The short record a data check leaves on unit 1 for each element: NDOFE,
// NSTR and the equation numbers, no matrices.
inline StressRecord read_check_record(io::ScratchUnit& u) {
    StressRecord s;
    u.read({s.ndofe, s.nstr});
    u.backspace();
    s.leq.resize(static_cast<std::size_t>(s.ndofe));
    u.read({s.ndofe, s.nstr, std::span<int>(s.leq)});
    return s;
}

inline void expect_values(std::span<const double> got, std::initializer_list<double> want, double tol,
                          const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    std::size_t k = 0;
    for (double w : want) {
        EXPECT_NEAR(got[k], w, tol) << what << ", value " << k + 1;
        ++k;
    }
}

// A truss group of two members from node 1 to nodes 2 and 3, one member type
// (E 100, ALPHA 0.001, DEN 3, AREA 2, WT 5), stress-free at 10. Element load
// case A: self-weight along -Z; case B: temperature.
inline const char* const kTwoBarGroup =
    "    1     100.0     0.001       3.0       2.0       5.0\n"
    "\n"
    "\n"
    "      -1.0\n"
    "                 1.0\n"
    "    1    1    2    1      10.0\n"
    "    2    1    3    1      10.0\n";

}  // namespace elsa::elem_test

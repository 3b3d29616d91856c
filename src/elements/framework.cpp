// Services shared by all element types: the store operation of the element
// records (ELSTOR and the stress record), the nodal view, the range check,
// the group tables, the stress phase visitor and the stress recovery driver
// of a static analysis (STRREC).
#include "elements/framework.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string>

#include "elements/registry.h"

namespace elsa {

namespace {

void check_sizes(int ndofe, int nstr) {
    if (ndofe < 0 || ndofe > kMaxDof || nstr < 0 || nstr > kMaxStr)
        throw std::logic_error("element record with " + std::to_string(ndofe) + " degrees of freedom and " +
                               std::to_string(nstr) + " stress components exceeds the element buffer");
}

// Keeps what the support reactions need of an element (`--reactions`): the
// rows of its stiffness and loads at its degrees of freedom without an
// equation (every row of a boundary spring, which is a support itself), and
// adds the resultant of its element loads to the applied loads.
void keep_for_reactions(Job& job, const ElementOutput& out) {
    ReactionState& rs = job.reactions;
    const int ndofe = static_cast<int>(out.leq.size());
    if (static_cast<int>(out.at.size()) != ndofe)
        throw std::logic_error("element without the nodes of its degrees of freedom: no support reactions");
    const bool support = job.kgroup[0] == 7;
    ReactionElement kept;
    kept.support = support;
    for (int q = 0; q < ndofe; ++q) {
        const NodeDof a = out.at[static_cast<std::size_t>(q)];
        const double* r = rs.xyz.data() + 3 * static_cast<std::size_t>(a.node - 1);
        if (support) {
            rs.spring[static_cast<std::size_t>(a.node - 1)] = 1;
        } else {
            for (int c = 0; c < 4; ++c)
                add_about_origin(rs.element_loads[static_cast<std::size_t>(c)], r, a.dof, out.eload(q, c));
        }
        if (!support && out.leq[static_cast<std::size_t>(q)] > 0) continue;
        kept.at.push_back(a);
        for (int j = 0; j < ndofe; ++j) kept.k.push_back(out.estif(std::min(q, j), std::max(q, j)));
        for (int c = 0; c < 4; ++c) kept.load.push_back(out.eload(q, c));
    }
    if (kept.at.empty()) return;
    kept.leq.assign(out.leq.begin(), out.leq.end());
    rs.elements.push_back(std::move(kept));
}

}  // namespace

int element_band(std::span<const int> leq) {
    int largest = 0;
    int smallest = 100000;
    for (const int e : leq) {
        if (e == 0) continue;
        largest = std::max(largest, e);
        smallest = std::min(smallest, e);
    }
    return largest - smallest + 1;
}

int store_element(Job& job, const ElementOutput& out) {
    const int ndofe = static_cast<int>(out.leq.size());
    check_sizes(ndofe, out.nstr);
    const int mbande = element_band(out.leq);
    if (mbande > job.eq.mhband) job.eq.mhband = mbande;
    if (job.order.collecting) {
        job.order.eqs.insert(job.order.eqs.end(), out.leq.begin(), out.leq.end());
        job.order.first.push_back(static_cast<int>(job.order.eqs.size()));
    }

    if (job.data_check()) {
        // No matrices in a data check; stress recovery still finds one record per element.
        StressRecord::write_short(job.unit(io::kUnitStress), out.nstr, out.leq);
        return mbande;
    }
    if (job.reactions.active) keep_for_reactions(job, out);
    ElementRecord::write(job.unit(io::kUnitElements), out.leq, out.estif, out.eload, out.emass);
    StressRecord::write(job.unit(io::kUnitStress), out.leq, out.strmat.block(out.nstr, ndofe),
                        out.strld.block(out.nstr, 4), out.tail);
    return mbande;
}

NodalView::NodalView(Job& job)
    : nnode_(job.ctl.nnode),
      ideq_(job.work.ints(ModelLayout::lideq)),
      x_(job.work.real(job.model.lxc)),
      y_(job.work.real(job.model.lyc)),
      z_(job.work.real(job.model.lzc)),
      t_(job.work.real(job.model.ltc)) {}

void NodalView::check(int n) const {
    assert(n >= 1 && n <= nnode_);
    (void)n;
}

void check_range(Job& job, const std::string& who, std::string_view field, int value, int lo, int hi,
                 std::string_view note) {
    if (value >= lo && value <= hi) return;
    std::string f(field);
    const std::size_t p = f.find("{}");
    if (p != std::string::npos) f.replace(p, 2, std::to_string(value));
    deck_error(job, who + ": " + f + " IS OUTSIDE " + std::to_string(lo) + " TO " + std::to_string(hi) +
                        std::string(note));
}

void GroupTables::check_and_clear() {
    check_storage(job_, lay_.next());
    job_.work.clear(job_.model.lfree, lay_.next() - job_.model.lfree);
}

void visit_stresses(Job& job, int numel, const ElementVisitor& element, const StressVisitor& visit) {
    const double* elmult = job.stress.elmult;
    const double* u = job.stress.u;
    const int neqrow = job.eq.neqn;
    StressRecord rec;
    std::array<double, kMaxStr> sigma{};
    for (int m = 1; m <= numel; ++m) {
        rec.read(job.unit(io::kUnitStress));
        if (element) element(m, rec);
        for (int lcase = job.stress.lcas1; lcase <= job.stress.lcas2; ++lcase) {
            job.stress.lcase = lcase;
            const std::span<const double, 4> mult(elmult + 4 * static_cast<std::ptrdiff_t>(lcase - 1), 4);
            const double* disp = u + static_cast<std::ptrdiff_t>(neqrow) * (lcase - job.stress.lcas1);
            const std::span<double> s(sigma.data(), static_cast<std::size_t>(rec.nstr));
            element_stresses(rec, mult, disp, s);
            visit(m, lcase, s);
        }
    }
}

void print_stress_table(Job& job, std::string_view heading, std::string_view line_layout, int nstr) {
    io::write(job.report, heading);
    visit_stresses(
        job, job.kgroup[1], [&](int, const StressRecord&) { io::write(job.report, "(/)"); },
        [&](int m, int lcase, std::span<const double> sigma) {
            const std::span<const double> printed = sigma.first(static_cast<std::size_t>(nstr));
            io::write(job.report, line_layout, m, lcase, printed);
            job.vtk.add_stresses(m, lcase, printed);
            if (job.ctl.n10sv == 1) job.unit(io::kUnitTape10).write({m, lcase, printed});
        });
}

void strrec(Job& job, double* elmult, double* dblk, double* u, int neqblk, int nlb, int nlcase, int neqn,
            int nblks) {
    // The displacement output has just read IDEQ; the multipliers follow it.
    job.unit(io::kUnitModel).read({std::span<double>(elmult, 4 * static_cast<std::size_t>(nlcase))});

    const int nstb = (nlcase - 1) / nlb + 1;
    io::ScratchUnit& u10 = job.unit(io::kUnitTape10);
    if (job.ctl.n10sv == 1) u10.write({job.ctl.ngroup, nstb});
    const std::size_t blk_words = static_cast<std::size_t>(neqblk) * static_cast<std::size_t>(nlcase);
    StressPhase& sp = job.stress;
    sp.elmult = elmult;
    sp.u = u;
    sp.lcas2 = 0;
    for (int batch = 0; batch < nstb; ++batch) {
        sp.lcas1 = sp.lcas2 + 1;
        sp.lcas2 = std::min(sp.lcas1 + nlb - 1, nlcase);
        if (job.ctl.n10sv == 1) u10.write({sp.lcas1, sp.lcas2});

        // The solver left one record per block, last block first; only the
        // first record (the last block) may be partly filled.
        io::ScratchUnit& u2 = job.unit(io::kUnitElements);
        u2.rewind();
        std::int64_t offset = static_cast<std::int64_t>(nblks - 1) * neqblk;
        for (int k = 0; k < nblks; ++k) {
            u2.read({std::span<double>(dblk, blk_words)});
            const int rows = k == 0 ? static_cast<int>(neqn - offset) : neqblk;
            for (int l = sp.lcas1; l <= sp.lcas2; ++l) {
                const double* from = dblk + static_cast<std::ptrdiff_t>(neqblk) * (l - 1);
                double* to = u + static_cast<std::ptrdiff_t>(neqn) * (l - sp.lcas1) + offset;
                std::copy(from, from + rows, to);
            }
            offset -= neqblk;
        }

        // Every group again in deck order, each routine in its stress phase.
        io::ScratchUnit& u1 = job.unit(io::kUnitStress);
        u1.rewind();
        for (int g = 0; g < job.ctl.ngroup; ++g) {
            u1.read({std::span<int>(job.kgroup)});
            if (job.ctl.n10sv == 1) u10.write({std::span<const int>(job.kgroup)});
            job.vtk.stress_group(g + 1);
            elgrup_stress(job, job.kgroup[0]);
        }
    }
}

}  // namespace elsa

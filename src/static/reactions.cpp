// Support reactions. At a held degree of freedom (fixed, or tied to a master
// node) the reaction is the sum of the element nodal forces there, element
// stiffness times element displacements less the element loads, less the
// nodal load given there (a load on a support goes straight into it); a
// boundary spring is a support of its own, whose force on the structure,
// its element load less its stiffness times the displacements, is a
// reaction at the free degrees of freedom of its node.
#include "static/reactions.h"

#include <cstddef>

#include "io/layout.h"

namespace elsa {

namespace {

constexpr const char* kHeading =
    "(/,/,' S U P P O R T   R E A C T I O N S   (L O A D   C A S E',I5,')',/,/,3X,'NODE',8X,"
    "2(12X,'X-',12X,'Y-',12X,'Z-'),/,' NUMBER',8X,3(9X,'FORCE'),3(8X,'MOMENT'),/,1X)";
constexpr const char* kLine = "(' ',I6,8X,6E14.5)";
constexpr const char* kBalance =
    "(/,' EQUILIBRIUM ABOUT THE ORIGIN',/,'  APPLIED LOADS',6E14.5,/,'  REACTIONS    ',6E14.5,/,"
    "'  UNBALANCE    ',6E14.5)";

}  // namespace

LoadCaseReactions reactions_of(const ReactionState& rs, int lcase, std::span<const double> u) {
    const std::size_t nn = static_cast<std::size_t>(rs.nnode);
    const std::size_t l = static_cast<std::size_t>(lcase - 1);
    std::vector<double> r(6 * nn, 0.0);
    const double* mult = rs.elmult.data() + 4 * l;

    for (const ReactionElement& e : rs.elements) {
        const std::size_t nd = e.leq.size();
        for (std::size_t row = 0; row < e.at.size(); ++row) {
            const NodeDof a = e.at[row];
            const bool held = rs.eq(a.node, a.dof) <= 0;
            // Only the springs reach a free degree of freedom here, and at a
            // held one the support takes whatever they leave.
            if (e.support == held) continue;
            double f = 0.0;
            for (std::size_t j = 0; j < nd; ++j)
                if (e.leq[j] > 0) f += e.k[row * nd + j] * u[static_cast<std::size_t>(e.leq[j] - 1)];
            for (std::size_t c = 0; c < 4; ++c) f -= mult[c] * e.load[4 * row + c];
            r[6 * static_cast<std::size_t>(a.node - 1) + static_cast<std::size_t>(a.dof - 1)] += e.support ? -f : f;
        }
    }

    LoadCaseReactions out;
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t k = 0; k < 6; ++k) out.applied[k] += mult[c] * rs.element_loads[c][k];
    for (std::size_t n = 0; n < nn; ++n) {
        const int node = static_cast<int>(n + 1);
        const double* p = rs.nodal.data() + 6 * (n * static_cast<std::size_t>(rs.nlcase) + l);
        const double* x = rs.xyz.data() + 3 * n;
        bool listed = rs.spring[n] != 0;
        for (int d = 1; d <= 6; ++d) {
            const std::size_t k = static_cast<std::size_t>(d - 1);
            add_about_origin(out.applied, x, d, p[k]);
            if (rs.eq(node, d) > 0) continue;
            listed = true;
            r[6 * n + k] -= p[k];
        }
        if (!listed) continue;
        out.nodes.push_back(node);
        for (int d = 1; d <= 6; ++d) {
            const double v = r[6 * n + static_cast<std::size_t>(d - 1)];
            out.values.push_back(v);
            add_about_origin(out.reactions, x, d, v);
        }
    }
    return out;
}

void print_reactions(Job& job) {
    const ReactionState& rs = job.reactions;
    const std::size_t neqn = static_cast<std::size_t>(job.eq.neqn);
    const std::size_t neqblk = static_cast<std::size_t>(job.eq.neqblk);
    const std::size_t nl = static_cast<std::size_t>(job.ctl.nlcase);

    // The displacements leave the solver on unit 2 one block per record, the
    // last block first.
    std::vector<double> u(neqn * nl, 0.0);
    std::vector<double> block(neqblk * nl);
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    u2.rewind();
    for (std::size_t b = static_cast<std::size_t>(job.eq.nblks); b-- > 0;) {
        u2.read({std::span<double>(block)});
        for (std::size_t i = 0; i < neqblk && b * neqblk + i < neqn; ++i)
            for (std::size_t c = 0; c < nl; ++c) u[c * neqn + b * neqblk + i] = block[c * neqblk + i];
    }
    u2.rewind();

    for (std::size_t c = 0; c < nl; ++c) {
        const int lcase = static_cast<int>(c + 1);
        const LoadCaseReactions r = reactions_of(rs, lcase, std::span<const double>(u.data() + c * neqn, neqn));
        io::write(job.report, kHeading, lcase);
        for (std::size_t i = 0; i < r.nodes.size(); ++i) {
            const std::span<const double> v(r.values.data() + 6 * i, 6);
            io::write(job.report, kLine, r.nodes[i], v);
            job.vtk.add_reaction(lcase, r.nodes[i], v);
        }
        std::array<double, 6> unbalance{};
        for (std::size_t k = 0; k < 6; ++k) unbalance[k] = r.applied[k] + r.reactions[k];
        io::write(job.report, kBalance, std::span<const double>(r.applied), std::span<const double>(r.reactions),
                  std::span<const double>(unbalance));
    }
}

}  // namespace elsa

/*
 * Sends dynamic results to the VTK viewer, and each function returns at once when the viewer is
 * off. viewer_begin_history opens a history from the equation numbers on the model unit.
 * viewer_forced_response opens that history, then superposes the stored mode shapes weighted by
 * the modal displacements at each output time. viewer_spectrum_stresses hands one element's
 * combined stresses to the viewer, converted first when its element type supplies a converter.
 */
#include "dynamics/viewer.h"

#include <vector>

#include "dynamics/history.h"
#include "elements/registry.h"

namespace elsa {

void viewer_begin_history(Job& job, int nouts) {
    if (!job.vtk.enabled()) return;
    // Six equation numbers per node, read as the single leading record of the model unit.
    std::vector<int> ideq(static_cast<std::size_t>(job.ctl.nnode) * 6);
    io::ScratchUnit& u8 = job.unit(io::kUnitModel);
    u8.rewind();
    u8.read({std::span<int>(ideq)});
    // Rewound again so that the next reader of the model unit starts at its first record.
    u8.rewind();
    job.vtk.begin_history(ideq, nouts);
}

void viewer_forced_response(Job& job, int nouts, double out_delt) {
    if (!job.vtk.enabled()) return;
    viewer_begin_history(job, nouts);
    if (nouts < 1) return;
    const std::size_t nfreq = static_cast<std::size_t>(job.ctl.nfreq), neqn = static_cast<std::size_t>(job.eq.neqn);
    // Each stored mode spans every row of every block, surplus rows included: neqn = 10, neqblk =
    // 4, nblks = 3 gives neqtot = 12, so mode 1 starts at offset 12 and only its first 10 values
    // are summed.
    const std::size_t neqtot = static_cast<std::size_t>(job.eq.neqblk) * static_cast<std::size_t>(job.eq.nblks);
    const std::vector<double> phi = read_all_modes(job);
    std::vector<double> qmod(nfreq * static_cast<std::size_t>(nouts));
    io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
    u4.rewind();
    u4.read({std::span<double>(qmod)});
    std::vector<double> u(neqn);
    for (int k = 0; k < nouts; ++k) {
        std::fill(u.begin(), u.end(), 0.0);
        for (std::size_t j = 0; j < nfreq; ++j) {
            // The modal displacements are NFREQ x NOUTS, column by column: mode j at output k sits
            // at j + nfreq·k.
            const double q = qmod[j + nfreq * static_cast<std::size_t>(k)];
            const double* mode = phi.data() + j * neqtot;
            for (std::size_t e = 0; e < neqn; ++e) u[e] += q * mode[e];
        }
        // The first output time is one OUT_DELT after the start, not at time zero.
        job.vtk.add_history((k + 1) * out_delt, u);
    }
}

void viewer_spectrum_stresses(Job& job, int g, int n, int itype, std::span<const double> comb, int combination) {
    if (!job.vtk.enabled()) return;
    job.vtk.stress_group(g);
    const ElementType* type = element_type(itype);
    // Element types with a viewer_stresses converter pass converted values; the rest pass comb
    // unchanged.
    if (type && type->viewer_stresses)
        job.vtk.add_stresses(n, combination, type->viewer_stresses(comb), vtk::StepKind::spectrum);
    else
        job.vtk.add_stresses(n, combination, comb, vtk::StepKind::spectrum);
}

}  // namespace elsa

// The dynamic analyses in the viewer files (`elsa --vtk`): the whole nodal
// displacement field at every output time of a history, the combined
// element stresses of a spectrum analysis.
#pragma once

#include <span>

#include "run/job.h"

namespace elsa {

// Starts the history of the problem in hand with the equation numbers of
// unit 8 (IDEQ, left rewound) and the number of output times to come.
void viewer_begin_history(Job& job, int nouts);

// Forced response: the displacements at each of the NOUTS output times,
// k OUT_DELT from the start (k = 1..NOUTS), superposed from the mode shapes
// of unit 7 and the modal displacements (NFREQ x NOUTS) of unit 4.
void viewer_forced_response(Job& job, int nouts, double out_delt);

// Response spectrum analysis: the combined stresses `comb` (NSTR values) of
// element n of group g (deck order) of element type `itype`, with the
// combined displacements, vector `combination` of the nodal printout.
void viewer_spectrum_stresses(Job& job, int g, int n, int itype, std::span<const double> comb, int combination);

}  // namespace elsa

// Displacement histories of the dynamic analyses for the viewer files
// (`elsa --vtk`): the whole nodal displacement field at every output time.
#pragma once

#include "driver/job.h"

namespace elsa {

// Starts the history of the problem in hand with the equation numbers of
// unit 8 (IDEQ, left rewound) and the number of output times to come.
void viewer_begin_history(Job& job, int nouts);

// Forced response: the displacements at each of the NOUTS output times,
// k OUT_DELT from the start (k = 1..NOUTS), superposed from the mode shapes
// of unit 7 and the modal displacements (NFREQ x NOUTS) of unit 4.
void viewer_forced_response(Job& job, int nouts, double out_delt);

}  // namespace elsa

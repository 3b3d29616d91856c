// State of the eigenvalue analysis that outlives one problem: whether the
// modes of a preceding problem are on the scratch units, the periods and
// tolerances of the modes, and whether the blocks of a modal problem are
// still there for a restart.
#pragma once

#include <vector>

namespace elsa {

struct EigenState {
    // Set by the eigenvalue analysis once its header record (unit 2) and its
    // frequencies and mode shapes (unit 7) are written; cleared by every phase
    // that writes unit 2 again. A restart of a forced response or spectrum
    // analysis needs it.
    bool modes_saved = false;
    std::vector<double> tper;  // TPER: mode periods
    std::vector<double> tolv;  // TOLV: tolerance reached by each eigenvalue (subspace iteration)
    // Set when the assembly of a modal problem has left the stiffness blocks
    // on unit 4 and the masses on unit 9, and cleared when a later phase
    // overwrites them; a restart of the modal extraction (NDYN = -1) needs
    // them. model_nnode is the number of nodes of that model.
    bool blocks_saved = false;
    int model_nnode = 0;
    // Why the blocks are not there, for the message of a refused restart.
    const char* blocks_gone = "NO PROBLEM OF THIS RUN CAME BEFORE IT";
};

}  // namespace elsa

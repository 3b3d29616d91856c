// State of the eigenvalue analysis that outlives one problem: whether the
// modes of a preceding problem are on the scratch units, and the periods a
// restart takes back.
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
};

}  // namespace elsa

// The eigen header record that the eigenvalue analysis leaves on unit 2 after
// its solution, for the forced response, the spectrum analysis and a restart:
//   NEQN, NBLKS, NEQBLK, MHBAND, 1, NFREQ      six 4-byte integers
//   TPER(1..NFREQ)                              the mode periods, 8-byte reals
// The TAPE10 file of starting vectors begins with a record of the same form
// as its integer part.
#pragma once

#include <vector>

#include "io/scratch.h"

namespace elsa {

struct EigenHeader {
    int neqn = 0, nblks = 0, neqblk = 0, mhband = 0;
    int one = 1;  // always 1 as written
    int nfreq = 0;
    std::vector<double> tper;  // NFREQ periods, read only when asked for

    // Writes the record (the periods must be NFREQ long).
    void write(io::ScratchUnit& u) const;
    // Reads the next record: the six integers and, with `periods`, the NFREQ
    // periods into tper (without them the rest of the record is skipped).
    void read(io::ScratchUnit& u, bool periods);
};

}  // namespace elsa

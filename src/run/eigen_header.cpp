/*
 * Writes and reads the eigen header record on a scratch unit; read takes the six integers first
 * and rereads the whole record only when the periods are wanted.
 */
#include "run/eigen_header.h"

#include <algorithm>
#include <cassert>
#include <span>

namespace elsa {

void EigenHeader::write(io::ScratchUnit& u) const {
    assert(static_cast<int>(tper.size()) == nfreq);
    u.write({neqn, nblks, neqblk, mhband, one, nfreq, std::span<const double>(tper)});
}

void EigenHeader::read(io::ScratchUnit& u, bool periods) {
    int head[6] = {};
    u.read({std::span<int>(head, 6)});
    neqn = head[0];
    nblks = head[1];
    neqblk = head[2];
    mhband = head[3];
    one = head[4];
    nfreq = head[5];
    if (!periods) return;
    tper.assign(static_cast<std::size_t>(std::max(nfreq, 0)), 0.0);
    // The periods lie in the same record after the six integers, so the unit steps back and reads
    // the record again in full, with tper already sized to NFREQ.
    u.backspace();
    u.read({std::span<int>(head, 6), std::span<double>(tper)});
}

}  // namespace elsa

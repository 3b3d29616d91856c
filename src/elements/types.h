// Element type routines. Each runs in two phases on the group described by
// job.kgroup: formation (job.kgroup[0] != 0) and stress output (job.kgroup[0] == 0).
// ELGRUP reaches them through its registration table.
#pragma once

#include "driver/job.h"

namespace elsa {

// Two-node pin-jointed bar: axial stiffness, self-weight and temperature loads,
// lumped masses; prints axial stress and force.
void truss(Job& job);

}  // namespace elsa

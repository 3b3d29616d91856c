// Element type routines. Each runs in two phases on the group described by
// job.kgroup: formation (job.kgroup[0] != 0) and stress output (job.kgroup[0] == 0).
// ELGRUP reaches them through its registration table.
#pragma once

#include "driver/job.h"

namespace elsa {

// Two-node pin-jointed bar: axial stiffness, self-weight and temperature loads,
// lumped masses; prints axial stress and force.
void truss(Job& job);

// Two-node prismatic space-frame member: axial, shear-flexible bending and
// torsional stiffness, end releases, fixed-end forces, self-weight, lumped
// masses and rigid links to master nodes; prints member end forces.
void beam(Job& job);

// One-node spring to the ground along a direction given by nodal points, on
// the translation, the rotation or both; imposes specified displacements and
// rotations through element loads; prints the spring force and moment.
void boundary(Job& job);

}  // namespace elsa

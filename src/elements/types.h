// Element group routines, two per element type: the formation phase (reads
// the group's cards, prints them, stores every element) and the stress phase
// (reads the stress records back and prints the stresses of the load cases
// LCAS1..LCAS2). The registry (registry.cpp) holds them by type code.
#pragma once

#include <span>
#include <vector>

#include "run/job.h"

namespace elsa {

// Two-node pin-jointed bar: axial stiffness, self-weight and temperature loads,
// lumped masses; prints axial stress and force.
void truss_formation(Job& job);
void truss_stresses(Job& job);

// Two-node prismatic space-frame member: axial, shear-flexible bending and
// torsional stiffness, end releases, fixed-end forces, self-weight, lumped
// masses and rigid links to master nodes; prints member end forces.
void beam_formation(Job& job);
void beam_stresses(Job& job);

// Four-node quadrilateral (or triangle) with incompatible modes and an
// orthotropic, temperature-dependent material: type 4 axisymmetric, plane
// strain or plane stress in the Y-Z plane, type 3 a plane stress membrane
// anywhere in space; prints stresses at the centroid and the side mid-points.
void plane_formation(Job& job);
void plane_stresses(Job& job);

// One-node spring to the ground along a direction given by nodal points, on
// the translation, the rotation or both; imposes specified displacements and
// rotations through element loads; prints the spring force and moment.
void boundary_formation(Job& job);
void boundary_stresses(Job& job);

// Isoparametric hexahedron of 8 to 21 nodes (corners, any midside nodes, the
// centre node): orthotropic temperature-dependent material on given axes,
// gravity, thermal and surface pressure loads, lumped masses; prints the six
// stresses at the chosen points.
void solid21_formation(Job& job);
void solid21_stresses(Job& job);
// Flat triangles and quadrilaterals carrying membrane forces and plate
// bending; pressure, acceleration and thermal loads, lumped masses; prints
// membrane stresses and bending moments in element axes.
void shell_formation(Job& job);
void shell_stresses(Job& job);
// Eight-node isoparametric hexahedron with nine condensed incompatible
// modes: face pressures (uniform and hydrostatic), gravity and temperature
// loads, lumped masses; prints the stresses and principal values at the
// centroid or face centres.
void solid8_formation(Job& job);
void solid8_stresses(Job& job);
// Piping system of straight tangents and circular bends with temperature-
// dependent materials, internal pressure, thermal expansion and dead weight;
// prints the forces and moments at the element ends and bend centres.
void pipe_formation(Job& job);
void pipe_stresses(Job& job);
// Forces and moments of a pipe element in the order of its viewer names.
std::vector<double> pipe_viewer_stresses(std::span<const double> sigma);

}  // namespace elsa

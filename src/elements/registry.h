// The element types: one registry row per type code, and the dispatch of an
// element group to the routines of its type (ELGRUP).
//
// A new element type joins with one row in kElementTypes (registry.cpp): its
// group routine for the formation phase, its stress routine, its name for
// messages, its history label, its VTK cell type and the names of its
// stresses in the viewer files. Its formation routine hands every element's
// nodes to job.vtk.add_cell, and its stress routine every element's stresses
// to job.vtk.add_stresses (print_stress_table does the latter by itself).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "run/job.h"

namespace elsa {

// An element group routine in one of its phases.
using GroupRoutine = void (*)(Job&);

struct ElementType {
    int code;                  // element type code of KGROUP(1)
    GroupRoutine formation;    // reads the group's cards, prints them, stores every element; nullptr: not in this build
    GroupRoutine stresses;     // reads the stress records back and prints the stresses of the batch
    std::string_view name;     // in messages about the type
    std::string_view label;    // history label, four 6-character words printed with 4A6
    int vtk_cell;              // VTK cell type of the element (0: none yet)
    bool placeholder;          // code reserved for an element that does not exist
    std::span<const std::string_view> stress_names = {};  // SIGMA(1..) in the viewer files
    // The stresses of an element (SIGMA of its stress record) in the order of
    // stress_names, for a type whose names are not SIGMA itself; nullptr: SIGMA.
    std::vector<double> (*viewer_stresses)(std::span<const double> sigma) = nullptr;
};

// The row of type code 1..12; codes outside that range have none.
const ElementType* element_type(int code);

// Calls the formation routine of element type code `itype` (codes outside
// 1..12, 0 among them, act as 1: the group is read as a truss group).
void elgrup(Job& job, int itype);

// Stress phase of a group whose control record carried type code `itype`:
// sets job.kgroup[0] = 0 and calls the stress routine of that type (codes
// outside 1..12 act as 1). STRREC calls it for every group of every batch.
void elgrup_stress(Job& job, int itype);

}  // namespace elsa

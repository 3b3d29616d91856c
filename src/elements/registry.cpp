#include "elements/registry.h"

#include <string>

#include "elements/types.h"

namespace elsa {

namespace {

// One row per element type code 1..12. Codes 3 and 4 share their routines,
// which tell them apart by the code in KGROUP(1).
constexpr ElementType kElementTypes[12] = {
    {1, truss_formation, truss_stresses, "TRUSS", "T R U S S               ", 3, false},
    {2, beam_formation, beam_stresses, "THREE-DIMENSIONAL BEAM", "B E A M                 ", 3, false},
    {3, plane_formation, plane_stresses, "TWO-DIMENSIONAL PLANAR", "2/D   P L A N A R       ", 9, false},
    {4, plane_formation, plane_stresses, "AXISYMMETRIC", "A X I S Y M M E T R I C ", 9, false},
    {5, solid8_formation, solid8_stresses, "EIGHT-NODE SOLID", "3/D   B R I C K         ", 12, false},
    {6, shell_formation, shell_stresses, "THIN PLATE AND SHELL", "P L A T E / S H E L L   ", 9, false},
    {7, boundary_formation, boundary_stresses, "BOUNDARY ELEMENT", "B O U N D A R Y         ", 1, false},
    {8, solid21_formation, solid21_stresses, "EIGHT-TO-TWENTY-ONE-NODE SOLID", "T H I C K   S H E L L   ", 12,
     false},
    {9, nullptr, nullptr, "", "                        ", 0, true},
    {10, nullptr, nullptr, "", "                        ", 0, true},
    {11, nullptr, nullptr, "", "                        ", 0, true},
    {12, pipe_formation, pipe_stresses, "PIPE", "3/D   P I P E           ", 3, false},
};

bool in_table(int itype) { return itype >= 1 && itype <= 12; }

void dispatch(Job& job, int itype, bool stress_phase) {
    const ElementType& t = kElementTypes[itype - 1];
    if (t.placeholder) {
        // The group's further cards are not read: such a group has none.
        io::write(job.report, "(' ELEMENT',I4,' IS NOT IMPLEMENTED YET')", itype);
        return;
    }
    const GroupRoutine routine = stress_phase ? t.stresses : t.formation;
    if (routine == nullptr)
        deck_error(job, "ELEMENT TYPE " + std::to_string(itype) + " (" + std::string(t.name) +
                            ") IS NOT AVAILABLE IN THIS VERSION");
    routine(job);
}

}  // namespace

const ElementType* element_type(int code) { return in_table(code) ? &kElementTypes[code - 1] : nullptr; }

void elgrup(Job& job, int itype) {
    // Codes without an element type (0, negative, above 12) are read as trusses.
    dispatch(job, in_table(itype) ? itype : 1, false);
}

void elgrup_stress(Job& job, int itype) {
    job.kgroup[0] = 0;
    dispatch(job, in_table(itype) ? itype : 1, true);
}

}  // namespace elsa

#include "elements/registry.h"

#include <string>

#include "elements/types.h"

namespace elsa {

namespace {

// Stress names in the viewer files, in the order of SIGMA(1..) and with the
// words of the printed tables, led by the element type so that the arrays of
// different types stay apart.
constexpr std::string_view kTrussStresses[] = {"TRUSS STRESS", "TRUSS FORCE"};
constexpr std::string_view kBeamStresses[] = {
    "BEAM AXIAL R1 END I",  "BEAM SHEAR R2 END I",   "BEAM SHEAR R3 END I",   "BEAM TORSION M1 END I",
    "BEAM BENDING M2 END I", "BEAM BENDING M3 END I", "BEAM AXIAL R1 END J",   "BEAM SHEAR R2 END J",
    "BEAM SHEAR R3 END J",   "BEAM TORSION M1 END J", "BEAM BENDING M2 END J", "BEAM BENDING M3 END J"};
// Four components at the centroid, then at the mid-points of sides L-I, J-K, I-J, K-L.
constexpr std::string_view kPlaneStresses[] = {
    "2-D S11 CEN", "2-D S22 CEN", "2-D S33 CEN", "2-D S12 CEN", "2-D S11 L-I", "2-D S22 L-I", "2-D S33 L-I",
    "2-D S12 L-I", "2-D S11 J-K", "2-D S22 J-K", "2-D S33 J-K", "2-D S12 J-K", "2-D S11 I-J", "2-D S22 I-J",
    "2-D S33 I-J", "2-D S12 I-J", "2-D S11 K-L", "2-D S22 K-L", "2-D S33 K-L", "2-D S12 K-L"};
constexpr std::string_view kBoundaryStresses[] = {"BOUNDARY FORCE", "BOUNDARY MOMENT"};
// Six components at each stress point of the element, in the order of its list.
#define ELSA_SOLID_POINT(type, p)                                                                   \
    type " SIG-XX POINT " #p, type " SIG-YY POINT " #p, type " SIG-ZZ POINT " #p, type " SIG-XY POINT " #p, \
        type " SIG-YZ POINT " #p, type " SIG-ZX POINT " #p
constexpr std::string_view kSolid8Stresses[] = {ELSA_SOLID_POINT("BRICK", 1), ELSA_SOLID_POINT("BRICK", 2)};
constexpr std::string_view kShellStresses[] = {"SHELL SXX", "SHELL SYY", "SHELL SXY",
                                               "SHELL MXX", "SHELL MYY", "SHELL MXY"};
constexpr std::string_view kSolid21Stresses[] = {
    ELSA_SOLID_POINT("SOLID", 1), ELSA_SOLID_POINT("SOLID", 2), ELSA_SOLID_POINT("SOLID", 3),
    ELSA_SOLID_POINT("SOLID", 4), ELSA_SOLID_POINT("SOLID", 5), ELSA_SOLID_POINT("SOLID", 6),
    ELSA_SOLID_POINT("SOLID", 7)};
#undef ELSA_SOLID_POINT
// Six forces and moments in the station's axes at end I, the centre of a
// bend and end J.
#define ELSA_PIPE_STATION(s)                                                                        \
    "PIPE AXIAL FORCE " s, "PIPE Y-AXIS SHEAR " s, "PIPE Z-AXIS SHEAR " s, "PIPE TORSIONAL MOMENT " s, \
        "PIPE Y-AXIS MOMENT " s, "PIPE Z-AXIS MOMENT " s
constexpr std::string_view kPipeStresses[] = {ELSA_PIPE_STATION("END-I"), ELSA_PIPE_STATION("CENTER"),
                                              ELSA_PIPE_STATION("END-J")};
#undef ELSA_PIPE_STATION

// One row per element type code 1..12. Codes 3 and 4 share their routines,
// which tell them apart by the code in KGROUP(1).
constexpr ElementType kElementTypes[12] = {
    {1, truss_formation, truss_stresses, "TRUSS", "T R U S S               ", vtk::kLine, false, kTrussStresses},
    {2, beam_formation, beam_stresses, "THREE-DIMENSIONAL BEAM", "B E A M                 ", vtk::kLine, false,
     kBeamStresses},
    {3, plane_formation, plane_stresses, "TWO-DIMENSIONAL PLANAR", "2/D   P L A N A R       ", vtk::kQuad, false,
     kPlaneStresses},
    {4, plane_formation, plane_stresses, "AXISYMMETRIC", "A X I S Y M M E T R I C ", vtk::kQuad, false,
     kPlaneStresses},
    {5, solid8_formation, solid8_stresses, "EIGHT-NODE SOLID", "3/D   B R I C K         ", vtk::kHexahedron, false,
     kSolid8Stresses},
    {6, shell_formation, shell_stresses, "THIN PLATE AND SHELL", "P L A T E / S H E L L   ", vtk::kQuad, false,
     kShellStresses},
    {7, boundary_formation, boundary_stresses, "BOUNDARY ELEMENT", "B O U N D A R Y         ", vtk::kVertex, false,
     kBoundaryStresses},
    {8, solid21_formation, solid21_stresses, "EIGHT-TO-TWENTY-ONE-NODE SOLID", "T H I C K   S H E L L   ",
     vtk::kHexahedron, false, kSolid21Stresses},
    {9, nullptr, nullptr, "", "                        ", 0, true},
    {10, nullptr, nullptr, "", "                        ", 0, true},
    {11, nullptr, nullptr, "", "                        ", 0, true},
    {12, pipe_formation, pipe_stresses, "PIPE", "3/D   P I P E           ", vtk::kLine, false, kPipeStresses,
     pipe_viewer_stresses},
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
    const int code = in_table(itype) ? itype : 1;
    const ElementType& t = kElementTypes[code - 1];
    job.vtk.begin_group(code, t.vtk_cell, t.stress_names);
    dispatch(job, code, false);
}

void elgrup_stress(Job& job, int itype) {
    job.kgroup[0] = 0;
    dispatch(job, in_table(itype) ? itype : 1, true);
}

}  // namespace elsa

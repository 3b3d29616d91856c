// ELGRUP: hands an element group to the routine of its element type.
#include <string>

#include "elements/framework.h"
#include "elements/types.h"

namespace elsa {

namespace {

struct ElementType {
    ElementRoutine routine;  // nullptr: no routine in this build
    bool placeholder;        // code reserved for an element that does not exist
    const char* name;        // used in the message for a type without a routine
};

// One entry per element type code 1..12. A new element type joins by putting
// its routine here; codes 3 and 4 share one routine, which tells them apart by
// the code in KGROUP(1).
constexpr ElementType kTypes[12] = {
    {truss, false, "TRUSS"},
    {beam, false, "THREE-DIMENSIONAL BEAM"},
    {nullptr, false, "TWO-DIMENSIONAL PLANAR"},
    {nullptr, false, "AXISYMMETRIC"},
    {nullptr, false, "EIGHT-NODE SOLID"},
    {nullptr, false, "THIN PLATE AND SHELL"},
    {boundary, false, "BOUNDARY ELEMENT"},
    {nullptr, false, "EIGHT-TO-TWENTY-ONE-NODE SOLID"},
    {nullptr, true, ""},
    {nullptr, true, ""},
    {nullptr, true, ""},
    {nullptr, false, "PIPE"},
};

void dispatch(Job& job, int itype) {
    const ElementType& t = kTypes[itype - 1];
    if (t.placeholder) {
        // The group's further cards are not read: such a group has none.
        io::write(job.report, "(' ELEMENT',I4,' IS NOT IMPLEMENTED YET')", itype);
        return;
    }
    if (t.routine == nullptr) {
        deck_error(job, "ELEMENT TYPE " + std::to_string(itype) + " (" + t.name +
                            ") IS NOT AVAILABLE IN THIS VERSION");
    }
    t.routine(job);
}

bool in_table(int itype) { return itype >= 1 && itype <= 12; }

}  // namespace

void elgrup(Job& job, int itype) {
    if (in_table(itype)) {
        dispatch(job, itype);
        return;
    }
    // Codes without an element type (0, negative, above 12) are read as
    // trusses. While the card's own code stands in KGROUP(1) the routine must
    // see a formation code there: a 0 would pass for the stress phase.
    const int card_code = job.kgroup[0];
    if (card_code == itype) job.kgroup[0] = 1;
    dispatch(job, 1);
    job.kgroup[0] = card_code;
}

void elgrup_stress(Job& job, int itype) {
    job.kgroup[0] = 0;
    dispatch(job, in_table(itype) ? itype : 1);
}

}  // namespace elsa

// Element group framework: dispatch of a group to its element type routine,
// the element records for the assembly and for stress recovery, and the stress
// recovery driver of a static analysis.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/job.h"

namespace elsa {

// An element type routine. With job.kgroup[0] != 0 it runs its formation phase
// (reads the group's cards, prints them, writes the element records); with
// job.kgroup[0] == 0 its stress phase (reads the stress records back and prints
// the stresses of the load cases LCAS1..LCAS2).
using ElementRoutine = void (*)(Job&);

// Calls the routine of element type code `itype` (codes outside 1..12 act as 1).
// A code outside 1..12 that also stands in job.kgroup[0] is a group control
// card being read: the truss routine then runs its formation phase, even for a
// code of 0 (KGROUP(1) reads 1 during the call).
void elgrup(Job& job, int itype);

// Stress phase of a group whose control record carried type code `itype`:
// sets job.kgroup[0] = 0 and calls the routine of that type (codes outside
// 1..12 act as 1). STRREC calls it for every group of every batch.
void elgrup_stress(Job& job, int itype);

// Writes an element's matrices for the assembly (unit 2; in data-check mode the
// short record on unit 1) and raises MHBAND to the element's half bandwidth,
// which is returned in `mbande`. `estif` and `eload` have leading dimension ndim.
void elstor(Job& job, int& mbande, const int* leq, const double* emass, const double* estif,
            const double* eload, int ndofe, int ndim, int nstr);

// Writes the element stress record on unit 1: NDOFE, NSTR, LEQ, STRMAT (nstr x ndofe,
// leading dimension ldstr), STRLD (nstr x 4, leading dimension ldstr).
void write_stress_record(Job& job, int ndofe, int nstr, const int* leq, const double* strmat,
                         const double* strld, int ldstr);

// Stress phase: mode 0 reads the next stress record of unit 1 into job.ebuf;
// otherwise evaluates job.ebuf.sigma for load case job.lcase from the element
// load multipliers ELMULT(4, NLCASE) and the displacement batch U(NEQROW, .).
void elstrs(Job& job, const double* elmult, const double* u, int neqrow, int mode);

// Stress phase of a group whose elements each print one block per load case:
// prints `heading`, then for every element of the group reads its stress record,
// leaves two empty lines and, for every load case of the batch, writes the line
// `line_layout` with the element number, the load case and SIGMA(1..nstr)
// (and, with N10SV = 1, the same values as one record on unit 10).
void print_stress_table(Job& job, std::string_view heading, std::string_view line_layout, int nstr);

// Stress recovery of a static analysis: gathers the displacements of each batch
// of NLB load cases and calls every element group again in its stress phase.
void strrec(Job& job, double* elmult, double* dblk, double* u, int neqblk, int nlb, int nlcase, int neqn,
            int nblks);

}  // namespace elsa

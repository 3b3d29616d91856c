// Out-of-core factorization K = L·D·Lᵀ of the blocked band with its count of
// negative pivots, and the solution of K·X = Y for many vectors at once, one
// block at a time. Both run on the band kernel that the static solver uses.
#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/job.h"
#include "eigen/eigen.h"

namespace elsa::eigen {

// Sizes of the blocked problem.
struct Blocks {
    int neqn = 0;
    int mhband = 0;
    int neqblk = 0;
    int nblks = 0;

    int ncolb() const { return neqblk + mhband - 1; }
    std::int64_t lblk() const { return std::int64_t{neqblk} * mhband; }
    // Following blocks coupled to a block through the band (NCPL).
    int ncpl() const {
        // At least one, so that every block passes to the next even for a
        // diagonal matrix in blocks of one equation.
        const int n = std::max((mhband - 2) / neqblk + 1, 1);
        return nblks <= n ? nblks - 1 : n;
    }
    // Rows of each vector in the window of the multi-vector solution: the
    // block, the coupled blocks and every row the band of the block reaches.
    std::int64_t window_rows() const;
};

struct Factorization {
    int nneg = 0;             // negative pivots
    int zero_eq = 0;          // equation of a zero pivot that stopped the factorization (0: none)
    const double* last = nullptr;  // factors of the last block (in a or b)
};

// Factorizes the stiffness blocks of unit e.iustf onto unit e.iufac: one
// record per block, the factor block (LBLK reals) followed by its column tops
// (NCOLB integers). Units e.iuva and e.iuvc carry partly reduced following
// blocks when more than one block is coupled. a and b hold LBLK reals each,
// ltop NCOLB integers. A zero pivot on an equation of the model ends the
// factorization and is returned in zero_eq; one on a surplus row of the last
// block only ends that block.
Factorization decomp(Job& job, const Eigen& e, const Blocks& s, double* a, double* b, int* ltop);

// Words that decomp takes from the heap besides a, b and ltop (the column
// window of the band factorizer), and that vecsol takes besides its arrays
// (one band column of the reduction). Storage checks add them to the layout,
// so that a band too wide for memory stops with the storage message rather
// than a failed allocation.
std::int64_t decomp_heap_words(const Blocks& s);
std::int64_t vecsol_heap_words(const Blocks& s);

// Solves K·X = Y for nitv vectors with the factors on e.iufac: Y is read from
// e.iuvb (vector blocks of NEQBLK x nitv in block order), X is written on
// e.iuva (last block first); e.iuvc receives the forward-reduced blocks.
// a: LBLK reals, b: NEQBLK·nitv reals, c: window_rows()·nitv reals, ltop:
// NCOLB integers.
void vecsol(Job& job, const Eigen& e, const Blocks& s, int nitv, double* a, double* b, double* c, int* ltop);

}  // namespace elsa::eigen

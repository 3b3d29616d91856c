// Out-of-core L·D·Lᵀ factorization of a symmetric band matrix held on a
// scratch unit as a sequence of equation blocks, and the solution with its
// factor records. The static solution, the eigen factorization and the
// step-by-step factorization all drive the same block loop; they differ only
// in what a block record carries (load columns or not), in how many coupled
// blocks they count and in what they do with the pivots of a block, which they
// are told through a callback.
//
// Record forms on the units (one write is one record):
// - stiffness unit: one record per block, in block order: the band of the
//   block (NEQBLK x MHBAND, band column after band column, see band_kernel.h)
//   followed by `nrhs` load columns of NEQBLK values;
// - factor unit: one record per block, in block order: the factored block in
//   the same form (pivots on the diagonal, multipliers elsewhere, the loads
//   forward-reduced) followed by its column tops LTOP (NCOLB integers);
// - the two work units carry partly reduced following blocks, in the form of
//   the stiffness records, when the band reaches more than one following block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "io/scratch.h"
#include "linalg/band_kernel.h"

namespace elsa::linalg {

// Sizes of a blocked band system.
struct BlockedBand {
    int neqn = 0;    // equations; rows of the last block beyond it are surplus rows
    int neqblk = 0;  // equations per block
    int nblks = 0;   // blocks
    int mhband = 0;  // half bandwidth, the diagonal included
    int nrhs = 0;    // load columns that follow the band in every stiffness record
    // Following blocks the factorization updates from each block. With 1 the
    // updated following block stays in memory; with more it passes through
    // the work units. 0 (the rule every analysis uses): coupled_blocks(), at
    // least 1. A test may set it to drive a given path.
    int ncpl = 0;
    // Block 1 is already in `a` as its stiffness record holds it: the
    // factorization moves the unit past the record instead of reading it.
    bool first_in_place = false;
    // The last factor record is left to the caller: factor_blocks returns
    // with the last block and its LTOP in memory and does not write them.
    bool keep_last = false;
    // A pivot whose magnitude is not above this fraction of its row's
    // diagonal, as the stiffness unit holds it, has lost all its stiffness to
    // cancellation: in exact arithmetic the matrix is singular there, and
    // whether round-off leaves it zero, negative or small positive is chance.
    // The first such row of a block is told in PivotLog::lost_row. 0: no check.
    double lost_pivot = 0.0;

    band::BlockShape shape() const { return {neqblk, mhband}; }
    // Following blocks coupled to a block through the band (NCPL): those its
    // band reaches, no more than there are; 0 for a single block.
    int coupled_blocks() const {
        if (neqblk < 1) return std::min(1, nblks - 1);
        const int reach = std::max((mhband - 2) / neqblk + 1, 1);
        return std::min(reach, nblks - 1);
    }
    // Following blocks the factorization carries along (at least one, so that
    // every block passes to the next even for a diagonal matrix in blocks of
    // one equation).
    int factor_ncpl() const { return ncpl > 0 ? ncpl : std::max(coupled_blocks(), 1); }
    // Rows of each vector in the window of the multi-vector solution: the
    // block, the coupled blocks and every row the band of the block reaches.
    std::int64_t window_rows() const {
        return std::max<std::int64_t>(std::int64_t{coupled_blocks() + 1} * neqblk, ncolb());
    }
    int ncolb() const { return neqblk + mhband - 1; }
    std::int64_t band_words() const { return std::int64_t{neqblk} * mhband; }
    // Words of a stiffness or factor block (the band and the load columns).
    std::int64_t block_words() const { return std::int64_t{neqblk} * (mhband + nrhs); }
};

// The units of a factorization: read, written, and the two alternating work units.
struct FactorUnits {
    io::ScratchUnit& stiffness;
    io::ScratchUnit& factor;
    io::ScratchUnit& work1;
    io::ScratchUnit& work2;
};

// Told after each block's factorization: e0 = the number of equations before
// the block, and the negative and zero pivots met in it. A zero pivot on an
// equation (e0 + row + 1 <= NEQN) is the caller's to judge; when the callback
// returns, the block ends at that pivot as a surplus row's zero pivot does.
using PivotCallback = std::function<void(int e0, const band::PivotLog& log)>;

// Memory, in 8-byte words, that factor_blocks takes from the heap besides
// the two blocks it is given: the factorizer's column window and the load
// columns being reduced. A caller's storage check adds it to its layout, so
// that a band too wide for memory stops with the storage message rather than
// a failed allocation.
std::int64_t factor_heap_words(const BlockedBand& sys);

// Elapsed seconds of a factorization: the numeric work alone (block
// factorizations, updates of the following blocks, load reduction) and the
// whole call with the unit traffic.
struct FactorTimes {
    double numeric = 0.0;
    double total = 0.0;
};

// Factorizes the blocks of `units.stiffness` onto `units.factor` (all four
// units are rewound first). `a` and `b` hold block_words() each, `ltop`
// NCOLB integers. Load columns are forward-reduced along. Returns the array
// (`a` or `b`) that holds the last factor block and its column tops in `ltop`.
// The elapsed times go to `times` when it is given.
double* factor_blocks(const BlockedBand& sys, const FactorUnits& units, double* a, double* b, int* ltop,
                      const PivotCallback& on_pivots, FactorTimes* times = nullptr);

// Solves K X = Y for `nvec` vectors held in memory in full, column `v` at
// x + v*ldx, with the factor records of `factor` (read forward, then backward;
// the unit is rewound first). ldx must be at least NBLKS x NEQBLK + MHBAND - 1
// so that the coupling rows of the last block have room; rows beyond NEQN are
// scratch. Rows with a zero pivot are not divided. `f` holds block_words()
// words of a factor record and `ltop` NCOLB integers.
void solve_in_memory(const BlockedBand& sys, io::ScratchUnit& factor, double* f, int* ltop, double* x,
                     std::int64_t ldx, int nvec);

}  // namespace elsa::linalg

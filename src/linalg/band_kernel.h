// Numeric kernel of the blocked banded L·D·Lᵀ factorization (Crout form).
//
// A band block holds NEQBLK consecutive rows of the upper band of a symmetric
// matrix, band column after band column: local row r (0-based) and band column
// k (0-based, k = 0 is the diagonal) sit at index r + k*NEQBLK, so the first
// NEQBLK words are the diagonal. Local column c (0-based, c < NCOLB) is the
// matrix column of the block's first equation plus c; its entry in local row
// r sits at index r + (c - r)*NEQBLK, and one row up in a column is NEQBLK - 1
// words further on. Columns c >= NEQBLK belong to the rows of the following
// blocks (coupling columns).
//
// Column tops (LTOP) are kept as they go on the factor records: LTOP[c] is the
// 1-based index in the block array of the topmost nonzero entry of column c
// among the block's rows (a column with none points one row below its last
// row in the block); LTOP[0] = 1.
//
// The factor replaces each entry above the diagonal by its multiplier
// l = g / d and each diagonal by the pivot d; the coupling columns receive
// the multipliers of the block's rows too, so that the following blocks can be
// updated and the back substitution can reach them.
//
// Speed: a matrix column is strided in the block, so BlockFactorizer copies
// panels of columns into a window of contiguous column buffers, reduces them
// there with register-blocked dot products (several finished columns against
// several panel columns at a time) and copies them back. The window holds
// about 2*MHBAND columns of min(MHBAND, NEQBLK) words.
#pragma once

#include <cstdint>
#include <vector>

namespace elsa::band {

struct BlockShape {
    int neqblk = 0;  // rows of a block
    int mhband = 0;  // half bandwidth, the diagonal included

    int ncolb() const { return neqblk + mhband - 1; }
    // Following blocks that the band of a block reaches (at least one, so that
    // blocks always pass from one to the next).
    int ncpb() const {
        const int n = (mhband - 2) / neqblk + 1;
        return n < 1 ? 1 : n;
    }
    std::int64_t band_words() const { return std::int64_t{neqblk} * mhband; }
    // Index of local row r, local column c in the block array.
    std::int64_t index(int r, int c) const { return r + std::int64_t{c - r} * neqblk; }
};

// Computes LTOP[0..NCOLB) of block `a`.
void column_tops(const double* a, const BlockShape& s, int* ltop);

// Local row (0-based) of the top entry of column c, from its LTOP value. With
// one row per block an empty column reads as row 0; its entry is then zero and
// the sums are unaffected.
int top_row(const int* ltop, int c, const BlockShape& s);

struct NegativePivot {
    int row;       // local row, 0-based
    double value;  // the reduced diagonal
};

// Pivots met by a block factorization, in row order.
struct PivotLog {
    std::vector<NegativePivot> negatives;
    int zero_row = -1;  // local row of the zero pivot that ended the block; -1: none
    // First local row whose pivot kept no more than the caller's fraction of
    // its row's original diagonal (see BlockedBand::lost_pivot); -1: none.
    int lost_row = -1;
    double lost_ratio = 0.0;  // |pivot| / |original diagonal| of that row

    int negative_count() const { return static_cast<int>(negatives.size()); }
};

// Memory, in 8-byte words, that a BlockFactorizer of shape `s` takes from the
// heap besides the blocks themselves: the column window, the column tops, the
// pivots kept for the following blocks, one scratch column of the update and,
// for wide bands, the buffers of the panel form.
// The storage check counts it, so that a band too wide for memory stops with
// the storage message rather than a failed allocation.
std::int64_t factorizer_words(const BlockShape& s);

// Factorizes one block after another. The object keeps the reduced coupling
// columns of the last factorized block, from which update_following() takes
// the contributions to the following blocks.
class BlockFactorizer {
public:
    explicit BlockFactorizer(const BlockShape& s);

    const BlockShape& shape() const { return s_; }

    // Computes LTOP of block `a` and factorizes the block in place: every
    // column c < NEQBLK is reduced against the rows above it, then its pivot
    // is formed; the coupling columns are reduced against all the block's
    // rows. The first contributions of earlier blocks must already be in `a`.
    // A zero pivot ends the block: the columns after it stay as they were and
    // the coupling columns are not reduced.
    PivotLog factor(double* a, int* ltop);

    // Subtracts the contributions of the last factorized block from the band
    // of following block k (1 <= k <= ncpb()), held in `next` in block form:
    // next(c, c2) -= sum over the block's rows r of l(r,c) d(r) l(r,c2).
    // Does nothing when that factorization ended at a zero pivot.
    void update_following(int k, double* next);

private:
    double* window();
    double* slot(int c);
    int slot_base(int c) const;  // local row held by the first word of c's slot
    void load_panel(const double* a, int c0, int c1);
    void store_panel(double* a, int c0, int c1);
    void reduce_panel(int row_begin, int row_end, int c_begin, int c_end);
    void reduce_in_panel(int c, int c_begin);

    BlockShape s_;
    int len_ = 0;    // words of a column slot
    int nslot_ = 0;  // slots in the circular window
    std::vector<double> window_;
    std::vector<int> top_;  // top row of every column of the block
    std::vector<double> diag_;  // pivots of the last rows of the last factorized block
    bool coupled_ = false;      // its coupling columns are reduced
};

// Forward reduction L·y = r through block factor `f`: for the columns
// c = 1..ncols-1, x(c) -= sum over the block's rows r < c of l(r,c)·x(r).
// Rows NEQBLK.. of x (when ncols > NEQBLK) belong to the following blocks and
// receive the contributions of this block. `x` holds `nvec` vectors of ncols
// or more rows, `ldx` apart.
//
// Wide bands go by panels and sweeps along the band diagonals, shared among
// the worker threads (ELSA_THREADS); narrow ones column by column. Both form
// every sum in the same order, so the results are the same to the bit
// whichever way and on however many threads they are computed.
void forward_reduce(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                    std::int64_t ldx, int nvec);

// Back substitution Lᵀ·u = y through block factor `f`: for the columns
// c = ncols-1 down to 1, x(r) -= l(r,c)·x(c) over the block's rows r < c.
// Rows NEQBLK.. of x hold the solution of the following blocks. Shared out
// as forward_reduce is.
void back_substitute(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                     std::int64_t ldx, int nvec);

// The same on `threads` threads, however little the work (wide bands; fewer
// threads when there are fewer panels of rows).
void forward_reduce(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                    std::int64_t ldx, int nvec, int threads);
void back_substitute(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                     std::int64_t ldx, int nvec, int threads);

// The same column by column on one thread, whatever the band.
void forward_reduce_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                            std::int64_t ldx, int nvec);
void back_substitute_columns(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                             std::int64_t ldx, int nvec);

}  // namespace elsa::band

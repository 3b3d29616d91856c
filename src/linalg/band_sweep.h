// Forward reduction and back substitution through a band block factor for
// wide bands, by panels of rows (columns) and sweeps along the band
// diagonals.
//
// In the block form a band diagonal (fixed offset k = c - r) is a run of
// neighbouring words, so the multipliers l(r, r+k) of a panel of rows, and
// the solution values x(r+k) they multiply, load as whole vectors. A panel
// takes every offset that reaches beyond it in one such sweep, then the small
// triangle among its own rows; the memory is streamed once per pass.
//
// Every sum is formed exactly as in the column form (band_kernel.cpp): the
// back substitution subtracts the terms of a row one by one, from the farthest
// column in, skipping those above a column's top or with a zero solution
// value; the forward reduction keeps the four partial sums per column of the
// column form's dot product (a term of offset k goes to the sum k mod 4, which
// is the same pairing) and adds the last rows after them. The results are
// therefore the same to the bit as the column form's, whatever the panel
// size and however many threads share the panels.
//
// Threads take the panels in order; a panel waits, offset by offset, only
// for the rows it reads, so that neighbouring panels run side by side.
#pragma once

#include <cstdint>

#include "linalg/band_kernel.h"

namespace elsa::band {

// True when the sweeps pay for `ncols` columns of a block of shape `s`.
bool forward_sweep_applies(const BlockShape& s, int ncols);
bool back_sweep_applies(const BlockShape& s, int ncols);

// The column form with every product fused with its sum, on a processor
// with fused multiply-add; false (nothing done) on one without.
bool forward_columns_fused(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                           std::int64_t ldx, int nvec);
bool back_columns_fused(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x,
                        std::int64_t ldx, int nvec);

// Threads worth using for `nvec` vectors through `ncols` columns, `threads`
// at most.
int sweep_threads(const BlockShape& s, int ncols, int nvec, int threads);

// forward_reduce and back_substitute (band_kernel.h) by panels, on `threads`
// threads (fewer when there are fewer panels).
void forward_sweep(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                   int nvec, int threads);
void back_sweep(const double* f, const int* ltop, const BlockShape& s, int ncols, double* x, std::int64_t ldx,
                int nvec, int threads);

}  // namespace elsa::band

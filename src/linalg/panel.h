// Panel form of the L·D·Lᵀ factorization of the rows of one band block.
//
// The block's own columns are factorized right-looking, a panel of columns at
// a time, so that nearly all the work is matrix–matrix products: the panel is
// factorized (recursively halved, the halves coupled by a product), then the
// triangle of the band that the panel reaches is updated by
//   A22 -= L21 · D1 · L21ᵀ.
// The columns go through a ring of column groups in lower band form, in which
// every rectangle of the band within a group is an ordinary column-major
// matrix; the products run through the optimized BLAS dgemm when the build
// found one, else through our own kernel, each on one thread, the threads of
// the factorization sharing the tiles of every update while one of them
// factorizes the next panel. Equations without any coupling in the block (a
// free rotation of a truss node, a surplus row) are left out of the sums.
//
// The pivots, the multipliers and the pivot log are those of the column form
// in band_kernel.h up to the rounding of the sums.
#pragma once

#include "linalg/band_kernel.h"

namespace elsa::band {

// True when the panel form pays for a block of this shape.
bool panel_form_applies(const BlockShape& s);

// Memory, in 8-byte words, that the panel form takes from the heap for a
// block of shape `s` at most (the ring of columns, the packed operands, the
// scratch squares of the threads).
std::int64_t panel_words(const BlockShape& s);

// Factorizes the columns 0..NEQBLK-1 of block `a` in place (pivots on the
// diagonal, multipliers above it) and logs the negative pivots; a zero pivot
// ends the factorization (the later columns then hold partly reduced values,
// which no caller uses). The coupling columns are left alone. `top` holds the
// top row of every column (0-based; below the diagonal when the column is
// empty above it).
PivotLog factor_own_columns(double* a, const BlockShape& s, const int* top);

// The same on `threads` threads (the results do not depend on the count).
PivotLog factor_own_columns(double* a, const BlockShape& s, const int* top, int threads);

// Threads used by the products: ELSA_THREADS when set to a positive count,
// else every core. The sums of one entry never depend on the count.
int solver_threads();

// C(m x n) -= A(m x k) · B(n x k)ᵀ, all column-major with leading dimensions
// lda, ldb, ldc.
void gemm_nt_sub(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc);

// The same product through our own kernel (threaded over the rows of C; the
// micro-tiles of the 512-bit kernel where the processor has them).
void gemm_nt_sub_own(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc);

// True when the products run through an optimized BLAS.
bool have_blas();

// True when the trailing updates run through our own kernel for 512-bit
// vectors (the processor has them); the panels' own products still go
// through gemm_nt_sub's path on one thread.
bool own_products();

// Makes every product go the BLAS way (or back); for measuring both.
void use_blas_products_only(bool on);

}  // namespace elsa::band

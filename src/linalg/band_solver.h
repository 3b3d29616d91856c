// The symmetric factor-and-solve object that every analysis uses: K = L·D·Lᵀ
// of the assembled stiffness (or of K - shift·M), its pivot information, and
// the solution of K·X = Y for one or many right-hand sides.
//
// The analyses see only this interface: the assembly fills the system through
// BandAssembly (element matrices by equation numbers), factor() reports the
// pivots each caller needs (the pivot log of every block for warnings and
// stops, the count of negative pivots for the Sturm check, the equation of a
// zero pivot), and the solve functions take the vectors in memory or block by
// block on scratch units. How the equations are ordered and stored stays
// behind it.
//
// The first backend is the blocked band (blocked.h, band_kernel.h): one block
// in memory, or many on the scratch units, the factor records on the factor
// unit one per block. A second backend or an equation ordering is added here:
// the same calls, another storage behind them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "io/scratch.h"
#include "linalg/band_kernel.h"
#include "linalg/blocked.h"
#include "storage/layout.h"

namespace elsa::linalg {

// The pivot information of one block, told to the caller's pivot callback.
using PivotLog = band::PivotLog;
using NegativePivot = band::NegativePivot;

// What a factorization tells its caller.
struct Factorization {
    int negatives = 0;  // negative pivots on equations before a zero pivot (the Sturm count)
    int zero_eq = 0;    // equation (1-based) whose zero pivot stopped the factorization; 0: none
    // The last factor block, still in memory (the solver's first or second
    // block), with its pivots on its first NEQBLK words.
    const double* last = nullptr;
};

// Assembly sink of the blocked band: the assembly of a pair of blocks adds
// element matrices by their equation numbers and never sees the band layout.
// `band` holds `rows` consecutive equations from equation `first` + 1 on,
// band column after band column `ld` words apart (the diagonal first).
class BandAssembly {
public:
    BandAssembly(double* band, std::int64_t ld, int rows, std::int64_t first, int mhband)
        : band_(band), ld_(ld), rows_(rows), first_(first), mhband_(mhband) {}

    // Adds the element matrix k (element-local, 0-based, upper triangle
    // read: k(i, j) with i <= j) of an element with the `nd` equation
    // numbers `leq` (0: no equation) to the rows the sink holds.
    template <class Matrix>
    void add(const int* leq, int nd, const Matrix& k) {
        for (int i = 0; i < nd; ++i) {
            const std::int64_t r = leq[i] - first_;
            if (r >= 1 && r <= rows_) add_row(leq, nd, i, k);
        }
    }

    // The diagonal of local row r (0-based).
    double& diagonal(int r) { return band_[r]; }
    // Appends the band of local rows [r0, r0 + n) in the form of a stiffness
    // record (band column after band column, n words each) to `items`.
    void append_record(int r0, int n, std::vector<io::WItem>& items) const {
        if (ld_ == n) {  // the columns lie side by side
            items.emplace_back(std::span<const double>(band_, static_cast<std::size_t>(std::int64_t{n} * mhband_)));
            return;
        }
        for (int k = 0; k < mhband_; ++k)
            items.emplace_back(std::span<const double>(band_ + k * ld_ + r0, static_cast<std::size_t>(n)));
    }

private:
    // Adds row i of the element matrix: for every equation leq[j] >= 1 of
    // the element within the half bandwidth to the right of leq[i], the term
    // k(min(i, j), max(i, j)). Row leq[i] must be one of the sink's equations.
    template <class Matrix>
    void add_row(const int* leq, int nd, int i, const Matrix& k) {
        double* row = band_ + (leq[i] - first_ - 1);
        for (int j = 0; j < nd; ++j) {
            if (leq[j] < 1) continue;
            const int c = leq[j] - leq[i];
            if (c < 0 || c >= mhband_) continue;
            row[c * ld_] += k(i < j ? i : j, i < j ? j : i);
        }
    }
    double* band_;
    std::int64_t ld_;
    int rows_;
    std::int64_t first_;
    int mhband_;
};

// Factor and solution of a blocked band system on scratch units.
//
// Memory: the solver works in two blocks and the column tops of one block,
// laid out by place() in the caller's work array (or given by use()), plus
// heap_words() of its own. The static solution gives a larger second block,
// which then also holds the vectors of the back substitution.
class BandSolver {
public:
    BandSolver(const BlockedBand& sys, const FactorUnits& units) : sys_(sys), units_(units) {}

    const BlockedBand& system() const { return sys_; }
    void set_system(const BlockedBand& sys) { sys_ = sys; }
    io::ScratchUnit& factor_unit() const { return units_.factor; }
    io::ScratchUnit& work_unit() const { return units_.work1; }

    // Lays out the first block (block_words()), the second (second_words, at
    // least block_words()) and the column tops after `lay`'s sections.
    void place(WorkLayout& lay, std::int64_t second_words = 0);
    // The same memory given directly.
    void use(double* a, double* b, int* tops) {
        a_ = a;
        b_ = b;
        tops_ = tops;
    }
    double* first_block() const { return a_; }
    double* second_block() const { return b_; }
    // Heap words of the factorization besides the placed memory.
    std::int64_t heap_words() const { return factor_heap_words(sys_); }

    // Writes K - shift·M onto `shifted`, block by block, from the stiffness
    // records and the block diagonal masses of `masses` (NEQBLK words a
    // record), through the first block and `xm` (NEQBLK words).
    void shift_blocks(io::ScratchUnit& stiffness, io::ScratchUnit& masses, io::ScratchUnit& shifted, double shift,
                      double* xm);

    // Factorizes the stiffness records onto the factor unit. `on_pivots`
    // hears every block's pivots (it may stop the run); the returned count
    // and zero pivot end at the first zero pivot on an equation.
    Factorization factor(const PivotCallback& on_pivots = {}, FactorTimes* times = nullptr);

    // Solves for `nvec` vectors held in memory in full, column v at x + v·ldx
    // (ldx >= NBLKS·NEQBLK + MHBAND - 1). With `keep` and a single block the
    // factor record is read at the first call and kept for the next ones.
    void solve(double* x, std::int64_t ldx, int nvec, bool keep = false);

    // Back substitution of the loads that factor() reduced along (NRHS load
    // columns in the stiffness records): writes the solution on `out`, one
    // record of NEQBLK x NRHS per block, last block first. The second block
    // must hold ((MHBAND - 2) / NEQBLK + 2)·NEQBLK·NRHS words. The last factor
    // record is held back on the factor unit while the first block keeps it.
    // `on_block(nb, read)` is called before (read false) and after (true) the
    // factor record of block nb is taken.
    void solve_loads(const Factorization& f, io::ScratchUnit& out,
                     const std::function<void(int nb, bool read)>& on_block = {});

    // Words of the second block and of the window that solve_blocks needs
    // for `nvec` vectors, and its own heap words.
    std::int64_t vector_block_words(int nvec) const { return std::int64_t{sys_.neqblk} * nvec; }
    std::int64_t window_words(int nvec) const { return sys_.window_rows() * nvec; }
    std::int64_t solve_heap_words() const { return std::min(sys_.mhband, sys_.neqblk); }

    // Solves for `nvec` vectors that lie on `in` in vector blocks (NEQBLK x
    // nvec, block order) and writes the solution on `out`, last block first;
    // `scratch` takes the forward-reduced blocks. The second block holds one
    // vector block, `window` window_words(nvec).
    void solve_blocks(io::ScratchUnit& in, io::ScratchUnit& out, io::ScratchUnit& scratch, int nvec,
                      double* window);

private:
    int reduced_columns(const double* f, int nb) const;

    BlockedBand sys_;
    FactorUnits units_;
    double* a_ = nullptr;
    double* b_ = nullptr;
    int* tops_ = nullptr;
    bool kept_ = false;  // the single factor block is in the first block
};

// The determinant of a factorized matrix and its count of negative pivots.
struct Determinant {
    double mantissa = 1.0;  // the product of the pivots is mantissa · scale^scale
    int scale = 0;          // the power of the scale taken out
    int negatives = 0;      // the Sturm count
};

// A band held in memory as one block (NEQN x MHBAND, diagonal first),
// factorized in place: the determinant search, which shifts and refactorizes
// it many times.
class CoreBand {
public:
    CoreBand(int neqn, int mhband);

    // Heap words besides the band and its column tops: the factorizer's window
    // and one band column of the solution.
    static std::int64_t heap_words(int neqn, int mhband);
    // Words of the column tops.
    static std::int64_t tops_words(int neqn, int mhband) { return std::int64_t{neqn} + mhband - 1; }

    // Shifts the diagonal of `a` to K - shift·M (M: the NEQN diagonal masses
    // `mass`) and factorizes it in place (tops: tops_words() integers).
    PivotLog factor(double* a, int* tops, double shift, const double* mass);
    // True when every multiplier of the factor is below `limit` in magnitude.
    bool multipliers_below(const double* a, const int* tops, double limit) const;
    // Solves with the factor for one vector.
    void solve(const double* a, const int* tops, double* v) const;
    // The determinant of the factorized matrix, the product of its pivots,
    // kept in range: mantissa · scale^n.
    Determinant determinant(const double* a, double scale) const;

private:
    int neqn_, mhband_;
    band::BlockShape shape_;
    std::unique_ptr<band::BlockFactorizer> factorizer_;
};

}  // namespace elsa::linalg

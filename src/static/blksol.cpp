#include "static/blksol.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "io/layout.h"
#include "linalg/band_kernel.h"
#include "linalg/blocked.h"

namespace elsa {

namespace {

constexpr std::string_view kNegativeDiagonal =
    "(/,' WARNING ***  NEGATIVE DIAGONAL ENCOUNTERED DURING',' EQUATION SOLUTION',/,13X,"
    "' EQUATION NUMBER =',I6,5X,'VALUE =',E20.8)";
constexpr std::string_view kZeroDiagonal =
    "(/,/,'   STOP  ***  ZERO DIAGONAL ENCOUNTERED DURING',' EQUATION SOLUTION',/,13X,"
    "' EQUATION NUMBER =',I6)";

// A pivot that keeps no more than this fraction of its equation's diagonal
// has lost its stiffness to cancellation: the model is singular there in
// exact arithmetic (a freedom without stiffness, a mechanism), and round-off
// alone decides whether the pivot comes out zero, negative or a little
// positive. Such a pivot stops the solution as a zero pivot does. Sound
// models keep far more: a pivot falls below its diagonal by the ratio of the
// softest to the stiffest path at the node, and penalty values (stiff
// supports, links) stay well above 1.0E-12 of the structure's stiffness.
constexpr double kLostPivot = 1.0e-12;

void warn_negative(Job& job, int eq, double value) { io::write(job.report, kNegativeDiagonal, eq, value); }

[[noreturn]] void stop_zero(Job& job, int eq, double ratio = 0.0) {
    io::write(job.report, kZeroDiagonal, eq);
    // The console names the node and direction that has no stiffness: where
    // the structure is a mechanism or lacks a support. A pivot that kept a
    // tiny fraction of its diagonal says how much.
    const std::string where = equation_name(job, eq);
    std::string kept;
    if (ratio != 0.0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2E", ratio);
        kept = std::string(": ITS PIVOT KEPT ONLY ") + text + " OF ITS DIAGONAL";
    }
    stop_run(job, "ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION AT EQUATION " + std::to_string(eq) +
                      (where.empty() ? std::string() : " (" + where + ")") + kept +
                      ": THE STRUCTURE IS A MECHANISM THERE OR LACKS A SUPPORT");
}

// Reports the negative pivots of the block that follows equation e0 and
// stops at a zero pivot on an equation, or at a pivot that has lost all but
// round-off of its diagonal; a zero pivot on a row beyond NEQN only ends the
// block.
void report_pivots(Job& job, const band::PivotLog& log, int e0, int neqn) {
    const int lost = log.lost_row;
    for (const band::NegativePivot& p : log.negatives) {
        if (lost >= 0 && p.row >= lost) break;  // from the lost pivot on the results mean nothing
        warn_negative(job, e0 + p.row + 1, p.value);
    }
    if (lost >= 0) stop_zero(job, e0 + lost + 1, log.lost_ratio > 0.0 ? log.lost_ratio : 1.0e-300);
    if (log.zero_row < 0) return;
    const int eq = e0 + log.zero_row + 1;
    if (eq <= neqn) stop_zero(job, eq);
}

std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }
std::span<int> ints(int* p, int n) { return {p, static_cast<std::size_t>(n)}; }

}  // namespace

void blksol(Job& job, double* ablk, double* bblk, int* ltop, int neqn, int mhband, int nlcase, int nblks,
            int neqblk, std::int64_t nta, int ncolb, io::ScratchUnit& kin, io::ScratchUnit& fac,
            io::ScratchUnit& w1, io::ScratchUnit& w2) {
    const band::BlockShape shape{neqblk, mhband};
    const int n = neqblk;
    const std::int64_t nband = shape.band_words();
    kin.rewind();
    fac.rewind();
    w1.rewind();
    w2.rewind();
    // The assembly may have left the single block where ABLK lies.
    const bool in_place = job.eq.block_in_place && nblks == 1 && ablk == job.work.real(1);
    job.eq.block_in_place = false;

    if (neqn < 2) {
        // One equation: u = r / k for every load case.
        if (in_place)
            kin.skip();
        else
            kin.read({words(ablk, nta)});
        band::column_tops(ablk, shape, ltop);
        fac.write({words(ablk, nta), ints(ltop, ncolb)});
        const double d = ablk[0];
        if (d < 0.0) warn_negative(job, 1, d);
        if (d == 0.0) stop_zero(job, 1);
        double* load = ablk + nband;
        for (int l = 0; l < nlcase; ++l) load[std::int64_t{l} * n] /= d;
        w1.write({words(load, std::int64_t{n} * nlcase)});
        return;
    }

    linalg::BlockedBand sys{neqn, neqblk, nblks, mhband, nlcase, shape.ncpb()};
    sys.first_in_place = in_place;
    sys.keep_last = true;
    sys.lost_pivot = kLostPivot;
    linalg::FactorTimes times;
    const double* last = linalg::factor_blocks(
        sys, {kin, fac, w1, w2}, ablk, bblk, ltop,
        [&](int e0, const band::PivotLog& log) { report_pivots(job, log, e0, neqn); }, &times);
    // The benchmarks compare the whole run with the factorization in it:
    // ELSA_WALL_TIMES set puts its elapsed times on the standard error stream.
    if (std::getenv("ELSA_WALL_TIMES"))
        std::fprintf(stderr, "elsa: factorization wall time %.3f s numeric, %.3f s with the unit traffic\n",
                     times.numeric, times.total);
    // The last factor block is still in memory (with its LTOP) when it sits
    // in ABLK; it is then not read back. Its record stays there until the
    // factor unit or the work array is needed again (the back substitution
    // does not change it: the displacements leave from x, and the phases
    // after it keep clear of it); a single-problem run ends without ever
    // writing it. In BBLK it is written at once, to be read back into ABLK.
    const bool last_in_memory = last == ablk;
    const std::array<io::WItem, 2> last_record{io::WItem(std::span<const double>(last, static_cast<std::size_t>(nta))),
                                               io::WItem(ints(ltop, ncolb))};
    if (last_in_memory)
        fac.write_later(last_record);
    else
        fac.write_items(last_record);

    // Back substitution from the last block to the first. x holds the block
    // being solved (rows 0..n-1) and below it the solved blocks that its band
    // reaches (at least NCOLB rows in all).
    const std::int64_t ldx = std::int64_t{(mhband - 2) / n + 2} * n;
    double* x = bblk;
    std::fill(x, x + ldx * nlcase, 0.0);
    w1.rewind();
    double* factor = ablk;
    const double* load = ablk + nband;
    std::vector<io::WItem> disp;
    for (int l = 0; l < nlcase; ++l)
        disp.emplace_back(std::span<const double>(x + l * ldx, static_cast<std::size_t>(n)));
    for (int nb = nblks; nb >= 1; --nb) {
        // (the unit steps back over the last record once it is written)
        if (nb < nblks || !last_in_memory) fac.backspace();
        io::write_free(job.console, std::string_view("line 11720"));
        io::write_free(job.console, std::string_view("NRED="), fac.number(), std::string_view("NL="), w1.number());
        const bool read = nb < nblks || !last_in_memory;
        if (read) fac.read({words(factor, nta), ints(ltop, ncolb)});
        io::write_free(job.console, std::string_view("line 11722"));
        if (read) fac.backspace();

        const int valid = nb == nblks ? neqn - (nblks - 1) * n : n;
        for (int l = 0; l < nlcase; ++l) {
            double* xl = x + l * ldx;
            std::memmove(xl + n, xl, sizeof(double) * static_cast<std::size_t>(ldx - n));
            const double* rl = load + std::int64_t{l} * n;
            for (int r = 0; r < n; ++r) xl[r] = r < valid ? rl[r] / factor[r] : rl[r];
        }
        band::back_substitute(factor, ltop, shape, ncolb, x, ldx, nlcase);
        w1.write_items(disp);
        if (nb == nblks && last_in_memory) fac.backspace();
    }
}

}  // namespace elsa

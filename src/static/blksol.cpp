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
void report_pivots(Job& job, const linalg::PivotLog& log, int e0, int neqn) {
    const int lost = log.lost_row;
    for (const linalg::NegativePivot& p : log.negatives) {
        if (lost >= 0 && p.row >= lost) break;  // from the lost pivot on the results mean nothing
        warn_negative(job, e0 + p.row + 1, p.value);
    }
    if (lost >= 0) stop_zero(job, e0 + lost + 1, log.lost_ratio > 0.0 ? log.lost_ratio : 1.0e-300);
    if (log.zero_row < 0) return;
    const int eq = e0 + log.zero_row + 1;
    if (eq <= neqn) stop_zero(job, eq);
}

}  // namespace

void blksol(Job& job, linalg::BandSolver& solver) {
    linalg::BlockedBand sys = solver.system();
    // The assembly may have left the single block where the first block lies.
    const bool in_place = job.eq.block_in_place && sys.nblks == 1 && solver.first_block() == job.work.real(1);
    job.eq.block_in_place = false;
    sys.first_in_place = in_place;
    sys.keep_last = true;
    sys.lost_pivot = kLostPivot;
    solver.set_system(sys);
    const int neqn = sys.neqn;
    linalg::FactorTimes times;
    const linalg::Factorization f =
        solver.factor([&](int e0, const linalg::PivotLog& log) { report_pivots(job, log, e0, neqn); }, &times);
    // The benchmarks compare the whole run with the factorization in it:
    // ELSA_WALL_TIMES set puts its elapsed times on the standard error stream.
    if (neqn >= 2 && std::getenv("ELSA_WALL_TIMES"))
        std::fprintf(stderr, "elsa: factorization wall time %.3f s numeric, %.3f s with the unit traffic\n",
                     times.numeric, times.total);
    io::ScratchUnit& fac = solver.factor_unit();
    io::ScratchUnit& out = solver.work_unit();
    solver.solve_loads(f, out, [&](int, bool read) {
        if (!read) {
            io::write_free(job.console, std::string_view("line 11720"));
            io::write_free(job.console, std::string_view("NRED="), fac.number(), std::string_view("NL="), out.number());
        } else {
            io::write_free(job.console, std::string_view("line 11722"));
        }
    });
}

}  // namespace elsa

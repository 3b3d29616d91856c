// Static solution: blocked equation solution for all load cases, the nodal
// displacement printout and the stress recovery of every element group.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "elements/framework.h"
#include "io/scratch.h"
#include "linalg/band_solver.h"
#include "model/disprt.h"
#include "static/blksol.h"
#include "static/reactions.h"
#include "static/static.h"
#include "storage/layout.h"

namespace elsa {

void static_solution(Job& job) {
    const double t1 = timer();
    const std::int64_t neqblk = job.eq.neqblk;
    const std::int64_t mh = job.eq.mhband;
    const std::int64_t nl = job.ctl.nlcase;

    // Equation solution: the first block at word 1, the second after it
    // (large enough for the back substitution of all load cases), then the
    // column tops.
    const std::int64_t nta = (mh + nl) * neqblk;
    const std::int64_t ntb = std::max(((mh - 2) / neqblk + 2) * neqblk * nl, nta);
    linalg::BandSolver solver(linalg::BlockedBand{job.eq.neqn, job.eq.neqblk, job.eq.nblks, job.eq.mhband,
                                                  job.ctl.nlcase},
                              {job.unit(io::kUnitStiffness), job.unit(io::kUnitLoads), job.unit(io::kUnitElements),
                               job.unit(io::kUnitModes)});
    WorkLayout solve(job.work, 1);
    solver.place(solve, ntb);
    // The solver's own buffers count as well: the model needs them as surely
    // as it needs the blocks.
    check_storage(job, solve.last() + solver.heap_words());
    blksol(job, solver);
    const double t2 = timer();
    wall_mark("equation solution");

    // The last factor record may still be held back in ABLK and LTOP. The
    // printout and the stress recovery then work above LTOP when the work
    // array has room for them there; otherwise the record is written first
    // and they take their usual place. Their storage checks are
    // made for the usual place either way.
    io::ScratchUnit& fac = job.unit(io::kUnitLoads);
    const std::int64_t above = solve.next();
    auto base_for = [&](std::int64_t words) -> std::int64_t {
        if (!fac.holds_back()) return 1;
        if (above - 1 + words <= job.mtot) return above;
        fac.settle();
        return 1;
    };

    // Displacement output: IDEQ, the six components of a node, one block.
    const std::int64_t print_words = 6 * static_cast<std::int64_t>(job.ctl.nnode) + 6 * nl + neqblk * nl;
    check_storage(job, print_words);
    WorkLayout print(job.work, base_for(print_words));
    const Section<int> ideq = print.ints(6 * static_cast<std::int64_t>(job.ctl.nnode));
    const Section<double> d = print.reals(6 * nl);
    const Section<double> vblk = print.reals(neqblk * nl);
    const std::vector<LargestTranslation> largest =
        disprt(job, ideq.data(), d.data(), vblk.data(), job.eq.neqblk, job.ctl.nnode, job.ctl.nlcase, job.eq.nblks,
               job.eq.neqn, io::kUnitElements, kPrintDisplacements);
    if (job.reactions.active) print_reactions(job);
    const double t3 = timer();
    wall_mark("displacement output");

    // Stress recovery: multipliers, one displacement block, the batch of load
    // cases in what is left of the work array.
    const std::int64_t head = 4 * nl + neqblk * nl;  // the words before the batch
    const std::int64_t per_case = static_cast<std::int64_t>(job.eq.neqn) + 12;
    std::int64_t nlb = (job.mtot - head - 1) / per_case;
    if (nlb < 1) memchk(job, head + 1 + per_case - job.mtot);
    // A batch never holds more than all the load cases.
    nlb = std::min(nlb, nl);
    WorkLayout recover(job.work, base_for(head + nlb * job.eq.neqn));
    const Section<double> elmult = recover.reals(4 * nl);
    const Section<double> dblk = recover.reals(neqblk * nl);
    const Section<double> u = recover.reals(nlb * job.eq.neqn);
    strrec(job, elmult.data(), dblk.data(), u.data(), job.eq.neqblk, static_cast<int>(nlb), job.ctl.nlcase,
           job.eq.neqn, job.eq.nblks);
    const double t4 = timer();
    wall_mark("stress recovery");

    io::write(job.report,
              "(/,/,/,/,' S T A T I C   S O L U T I O N   T I M E   L O G',/,/,5X,'EQUATION SOLUTION   =',F8.3,/,5X,"
              "'DISPLACEMENT OUTPUT =',F8.3,/,5X,'STRESS RECOVERY     =',F8.3,/)",
              t2 - t1, t3 - t2, t4 - t3);

    // The summary on the console: the largest translation of each load case.
    static constexpr const char* kAxis[4] = {" ", "X", "Y", "Z"};
    for (std::size_t l = 0; l < largest.size(); ++l)
        if (largest[l].node == 0)
            io::write(job.console, "(1X,'LOAD CASE',I5,':  EVERY TRANSLATION IS ZERO')", static_cast<int>(l + 1));
        else
            io::write(job.console, "(1X,'LOAD CASE',I5,':  LARGEST TRANSLATION',1P,E13.4,' AT NODE',I7,' IN ',A1)",
                  static_cast<int>(l + 1), largest[l].value, largest[l].node,
                  std::string_view(kAxis[largest[l].dof]));
    job.console.flush();
}

}  // namespace elsa

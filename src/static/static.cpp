// Static solution: blocked equation solution for all load cases, the nodal
// displacement printout and the stress recovery of every element group.
#include <algorithm>
#include <vector>

#include "elements/framework.h"
#include "static/blksol.h"
#include "static/static.h"

namespace elsa {

void disprt(Job& job, int* ideq, double* d, double* vblk, int neqblk, int nnode, int nv, int nblks, int neqn,
            int nunit, int mode) {
    io::ScratchUnit& u8 = job.unit(8);
    const std::size_t nn = static_cast<std::size_t>(nnode);
    u8.rewind();
    u8.read({std::span<int>(ideq, nn * 6)});
    io::ScratchUnit& src = job.unit(nunit);
    if (mode == 1 || mode == 3) src.rewind();
    if (mode == 3) src.skip();

    static constexpr const char* kWords[3][2] = {{"  LOAD", "  CASE"}, {"EIGEN-", "VECTOR"}, {" MODE ", "NUMBER"}};
    const int m = std::clamp(mode, 1, 3) - 1;
    io::write(job.report,
              "(' ','N O D E   D I S P L A C E M E N T S / ','R O T A T I O N S',/,/,3X,'NODE',2X,A6,2(12X,'X-',12X,"
              "'Y-',12X,'Z-'),/,' NUMBER',2X,A6,3(3X,'TRANSLATION'),3(6X,'ROTATION'),/,1X)",
              std::string_view(kWords[m][0]), std::string_view(kWords[m][1]));

    const std::size_t nb = static_cast<std::size_t>(neqblk);
    const std::size_t nvs = static_cast<std::size_t>(nv);
    const io::Layout& line = io::layout("(' ',I6,I8,6E14.5,/,(7X,I8,6E14.5))");
    std::vector<io::OutItem> items;
    std::vector<int> numbers(nvs);
    for (std::size_t l = 0; l < nvs; ++l) numbers[l] = static_cast<int>(l + 1);

    std::int64_t keq = neqn;
    std::int64_t kbase = static_cast<std::int64_t>(nblks) * neqblk;
    for (int n = nnode; n >= 1; --n) {
        for (int dof = 6; dof >= 1; --dof) {
            for (std::size_t l = 0; l < nvs; ++l) d[l * 6 + static_cast<std::size_t>(dof - 1)] = 0.0;
            if (keq != 0 && kbase >= keq) {
                src.read({std::span<double>(vblk, nb * nvs)});
                kbase -= neqblk;
            }
            if (ideq[static_cast<std::size_t>(dof - 1) * nn + static_cast<std::size_t>(n - 1)] > 0) {
                const std::size_t row = static_cast<std::size_t>(keq - kbase);
                for (std::size_t l = 0; l < nvs; ++l) d[l * 6 + static_cast<std::size_t>(dof - 1)] = vblk[l * nb + row - 1];
                --keq;
            }
        }
        items.clear();
        items.emplace_back(n);
        for (std::size_t l = 0; l < nvs; ++l) {
            items.emplace_back(numbers[l]);
            items.emplace_back(std::span<const double>(d + l * 6, 6));
        }
        io::write_items(job.report, line, items.data(), items.size());
    }
}

void static_solution(Job& job) {
    const double t1 = timer();
    const std::int64_t neqblk = job.neqblk;
    const std::int64_t mh = job.mhband;
    const std::int64_t nl = job.nlcase;

    // Equation solution: ABLK at word 1, BBLK after it, then the column skylines.
    const std::int64_t nta = (mh + nl) * neqblk;
    const std::int64_t ntb = std::max(((mh - 2) / neqblk + 2) * neqblk * nl, nta);
    const int ncolb = static_cast<int>(neqblk + mh - 1);
    job.lsec[3] = 1 + nta;
    job.lsec[4] = job.lsec[3] + ntb;
    if (job.lsec[4] + ncolb - 1 > job.mtot) memchk(job, job.lsec[4] + ncolb - 1 - job.mtot);
    blksol(job, job.work.real(1), job.work.real(job.lsec[3]), job.work.ints(job.lsec[4]), job.neqn, job.mhband,
           job.nlcase, job.nblks, job.neqblk, nta, ncolb, job.unit(4), job.unit(3), job.unit(2), job.unit(7));
    const double t2 = timer();

    // Displacement output: IDEQ, the six components of a node, one block.
    job.lsec[2] = 1 + 6 * static_cast<std::int64_t>(job.nnode);
    job.lsec[3] = job.lsec[2] + 6 * nl;
    if (job.lsec[3] + neqblk * nl - 1 > job.mtot) memchk(job, job.lsec[3] + neqblk * nl - 1 - job.mtot);
    disprt(job, job.work.ints(1), job.work.real(job.lsec[2]), job.work.real(job.lsec[3]), job.neqblk, job.nnode,
           job.nlcase, job.nblks, job.neqn, 2, 1);
    const double t3 = timer();

    // Stress recovery: multipliers, one displacement block, the batch of load cases.
    job.lsec[1] = 1;
    job.lsec[2] = 1 + 4 * nl;
    job.lsec[3] = job.lsec[2] + neqblk * nl;
    const std::int64_t per_case = static_cast<std::int64_t>(job.neqn) + 12;
    const std::int64_t nlb = (job.mtot - job.lsec[3]) / per_case;
    if (nlb < 1) memchk(job, job.lsec[3] + per_case - job.mtot);
    strrec(job, job.work.real(1), job.work.real(job.lsec[2]), job.work.real(job.lsec[3]), job.neqblk,
           static_cast<int>(nlb), job.nlcase, job.neqn, job.nblks);
    const double t4 = timer();

    io::write(job.report,
              "(/,/,/,/,' S T A T I C   S O L U T I O N   T I M E   L O G',/,/,5X,'EQUATION SOLUTION   =',F8.3,/,5X,"
              "'DISPLACEMENT OUTPUT =',F8.3,/,5X,'STRESS RECOVERY     =',F8.3,/)",
              t2 - t1, t3 - t2, t4 - t3);
}

}  // namespace elsa

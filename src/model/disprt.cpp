// The nodal printout of vectors held by equation blocks on a scratch unit:
// static displacements, mode shapes and combined modal responses.
#include "model/disprt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace elsa {

std::vector<LargestTranslation> disprt(Job& job, int* ideq, double* d, double* vblk, int neqblk, int nnode, int nv, int nblks, int neqn,
            int nunit, int mode) {
    io::ScratchUnit& u8 = job.unit(io::kUnitModel);
    const std::size_t nn = static_cast<std::size_t>(nnode);
    u8.rewind();
    u8.read({std::span<int>(ideq, nn * 6)});
    io::ScratchUnit& src = job.unit(nunit);
    // Modes 1 and 3 start from the unit's first record, and mode 3 passes over it. Mode 2 reads on
    // from wherever the unit stands.
    if (mode == 1 || mode == 3) src.rewind();
    if (mode == 3) src.skip();

    static constexpr const char* kWords[3][2] = {{"  LOAD", "  CASE"}, {"EIGEN-", "VECTOR"}, {" MODE ", "NUMBER"}};
    // A mode outside 1..3 is clamped, so the heading words and the VTK step kind fall back to the
    // nearest mode; mode 0 prints as a load case.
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

    std::vector<LargestTranslation> largest(nvs);
    // The blocks come last block first. Equation e lies in the record read
    // when the count down from NEQN reached it; the whole vector is read
    // before the nodes are printed, since the equations need not follow the
    // node order (a renumbered model).
    std::vector<std::size_t> rec_of(static_cast<std::size_t>(std::max(neqn, 0)) + 1, 0);
    std::vector<std::size_t> row_of(rec_of.size(), 0);
    std::size_t records = 0;
    {
        // Each equation gets its record and row here. For example, with NBLKS=3, NEQBLK=4 and
        // NEQN=10, kbase starts at 12. Equation 10 opens record 0 and kbase drops to 8, so its row
        // is 10-8-1=1. Equation 8 opens record 1 at row 3, and equation 1 lands in record 2 at row
        // 0.
        std::int64_t kbase = static_cast<std::int64_t>(nblks) * neqblk;
        for (std::int64_t e = neqn; e >= 1; --e) {
            if (kbase >= e) {
                ++records;
                kbase -= neqblk;
            }
            rec_of[static_cast<std::size_t>(e)] = records - 1;
            row_of[static_cast<std::size_t>(e)] = static_cast<std::size_t>(e - kbase - 1);
        }
    }
    // The records are kept in the order they are read, so record r of rec_of is the r-th block
    // read, and each holds nb*nvs words.
    std::vector<double> all(records * nb * nvs);
    for (std::size_t r = 0; r < records; ++r) {
        src.read({std::span<double>(vblk, nb * nvs)});
        std::copy_n(vblk, nb * nvs, all.begin() + static_cast<std::ptrdiff_t>(r * nb * nvs));
    }
    for (int n = nnode; n >= 1; --n) {
        for (int dof = 6; dof >= 1; --dof) {
            // Zeroing first leaves a degree of freedom without an equation (e <= 0) printed as
            // zero in every vector.
            for (std::size_t l = 0; l < nvs; ++l) d[l * 6 + static_cast<std::size_t>(dof - 1)] = 0.0;
            const int e = ideq[static_cast<std::size_t>(dof - 1) * nn + static_cast<std::size_t>(n - 1)];
            if (e > 0) {
                const double* blk = all.data() + rec_of[static_cast<std::size_t>(e)] * nb * nvs;
                for (std::size_t l = 0; l < nvs; ++l)
                    d[l * 6 + static_cast<std::size_t>(dof - 1)] = blk[l * nb + row_of[static_cast<std::size_t>(e)]];
            }
        }
        for (std::size_t l = 0; l < nvs; ++l)
            for (int k = 0; k < 3; ++k) {
                const double v = d[l * 6 + static_cast<std::size_t>(k)];
                // The strict comparison keeps the first node met. Since the nodes count down from
                // NNODE, a tie goes to the higher node number.
                if (std::abs(v) > std::abs(largest[l].value)) largest[l] = {v, n, k + 1};
            }
        if (job.vtk.enabled()) {
            constexpr vtk::StepKind kKind[3] = {vtk::StepKind::load_case, vtk::StepKind::mode, vtk::StepKind::spectrum};
            const vtk::StepKind kind = kKind[m];
            for (std::size_t l = 0; l < nvs; ++l)
                job.vtk.add_vector(kind, static_cast<int>(l + 1), n, std::span<const double>(d + l * 6, 6));
        }
        // The items follow the layout: the node number, then for each vector its number and its
        // six values. The layout's repeated group puts the later vectors on continuation lines.
        items.clear();
        items.emplace_back(n);
        for (std::size_t l = 0; l < nvs; ++l) {
            items.emplace_back(numbers[l]);
            items.emplace_back(std::span<const double>(d + l * 6, 6));
        }
        io::write_items(job.report, line, items.data(), items.size());
    }
    return largest;
}

}  // namespace elsa

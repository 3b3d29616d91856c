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

    std::vector<LargestTranslation> largest(nvs);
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
        for (std::size_t l = 0; l < nvs; ++l)
            for (int k = 0; k < 3; ++k) {
                const double v = d[l * 6 + static_cast<std::size_t>(k)];
                if (std::abs(v) > std::abs(largest[l].value)) largest[l] = {v, n, k + 1};
            }
        if (job.vtk.enabled()) {
            constexpr vtk::StepKind kKind[3] = {vtk::StepKind::load_case, vtk::StepKind::mode, vtk::StepKind::spectrum};
            const vtk::StepKind kind = kKind[m];
            for (std::size_t l = 0; l < nvs; ++l)
                job.vtk.add_vector(kind, static_cast<int>(l + 1), n, std::span<const double>(d + l * 6, 6));
        }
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

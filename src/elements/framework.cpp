// Services shared by all element types: the element records for the assembly
// (ELSTOR) and for stress recovery (the stress record, ELSTRS), and the stress
// recovery driver of a static analysis (STRREC).
#include "elements/framework.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string>

namespace elsa {

namespace {

constexpr int kMaxDof = ElementBuffer::kMaxDof;
constexpr int kMaxStr = ElementBuffer::kMaxStr;

void check_sizes(int ndofe, int nstr) {
    if (ndofe < 0 || ndofe > kMaxDof || nstr < 0 || nstr > kMaxStr)
        throw std::logic_error("element record with " + std::to_string(ndofe) + " degrees of freedom and " +
                               std::to_string(nstr) + " stress components exceeds the element buffer");
}

}  // namespace

void elstor(Job& job, int& mbande, const int* leq, const double* emass, const double* estif,
            const double* eload, int ndofe, int ndim, int nstr) {
    check_sizes(ndofe, nstr);

    // Half bandwidth of the element. Every nonzero entry takes part, so the
    // negative entries of slave degrees of freedom widen the band, and an
    // element without equations gets 0 - 100000 + 1, below any real band.
    int largest = 0;
    int smallest = 100000;
    for (int q = 0; q < ndofe; ++q) {
        if (leq[q] == 0) continue;
        largest = std::max(largest, leq[q]);
        smallest = std::min(smallest, leq[q]);
    }
    mbande = largest - smallest + 1;
    if (mbande > job.mhband) job.mhband = mbande;

    const std::span<const int> eq(leq, static_cast<std::size_t>(ndofe));
    if (job.data_check()) {
        // No matrices in a data check; stress recovery still finds one record per element.
        job.unit(1).write({ndofe, nstr, eq});
        return;
    }

    // Upper triangle of the stiffness by rows, the four load vectors, the masses.
    std::array<double, kMaxDof*(kMaxDof + 1) / 2 + 5 * kMaxDof> buf;
    std::size_t k = 0;
    for (int i = 0; i < ndofe; ++i)
        for (int j = i; j < ndofe; ++j) buf[k++] = estif[i + j * ndim];
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < ndofe; ++i) buf[k++] = eload[i + c * ndim];
    for (int i = 0; i < ndofe; ++i) buf[k++] = emass[i];
    const int nwords = ndofe * (ndofe + 1) / 2 + 5 * ndofe;
    job.unit(2).write({nwords, ndofe, eq, std::span<const double>(buf.data(), k)});
}

void write_stress_record(Job& job, int ndofe, int nstr, const int* leq, const double* strmat,
                         const double* strld, int ldstr) {
    check_sizes(ndofe, nstr);
    std::array<double, kMaxStr * kMaxDof> mat;
    std::array<double, kMaxStr * 4> ld;
    std::size_t k = 0;
    for (int q = 0; q < ndofe; ++q)
        for (int i = 0; i < nstr; ++i) mat[k++] = strmat[i + q * ldstr];
    std::size_t m = 0;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < nstr; ++i) ld[m++] = strld[i + c * ldstr];
    job.unit(1).write({ndofe, nstr, std::span<const int>(leq, static_cast<std::size_t>(ndofe)),
                       std::span<const double>(mat.data(), k), std::span<const double>(ld.data(), m)});
}

void elstrs(Job& job, const double* elmult, const double* u, int neqrow, int mode) {
    ElementBuffer& b = job.ebuf;
    if (mode == 0) {
        // The record's sizes come first; read them, then the whole record.
        io::ScratchUnit& u1 = job.unit(1);
        int ndofe = 0;
        int nstr = 0;
        u1.read({ndofe, nstr});
        if (ndofe < 0 || ndofe > kMaxDof || nstr < 0 || nstr > kMaxStr)
            throw io::ScratchError(1, "scratch unit 1: element stress record with " + std::to_string(ndofe) +
                                          " degrees of freedom and " + std::to_string(nstr) +
                                          " stress components; the unit is out of step");
        u1.backspace();
        const auto nd = static_cast<std::size_t>(ndofe);
        const auto ns = static_cast<std::size_t>(nstr);
        u1.read({b.ndofe, b.nstr, std::span<int>(b.leq.data(), nd), std::span<double>(b.strmat.data(), ns * nd),
                 std::span<double>(b.strld.data(), ns * 4)});
        return;
    }

    // Stresses of load case LCASE: element load part first, then the
    // displacements of the element's equations in degree-of-freedom order.
    const double* mult = elmult + 4 * static_cast<std::ptrdiff_t>(job.lcase - 1);
    const double* disp = u + static_cast<std::ptrdiff_t>(neqrow) * (job.lcase - job.lcas1);
    const int nstr = b.nstr;
    for (int i = 0; i < nstr; ++i) {
        double s = 0.0;
        for (int c = 0; c < 4; ++c) s += mult[c] * b.strld[static_cast<std::size_t>(i + c * nstr)];
        for (int q = 0; q < b.ndofe; ++q) {
            const int eq = b.leq[static_cast<std::size_t>(q)];
            if (eq > 0) s += disp[eq - 1] * b.strmat[static_cast<std::size_t>(i + q * nstr)];
        }
        b.sigma[static_cast<std::size_t>(i)] = s;
    }
}

void print_stress_table(Job& job, std::string_view heading, std::string_view line_layout, int nstr) {
    const int numel = job.kgroup[1];
    const double* elmult = job.work.real(job.lsec[1]);
    const double* u = job.work.real(job.lsec[3]);
    io::write(job.report, heading);
    for (int m = 1; m <= numel; ++m) {
        elstrs(job, elmult, u, job.neqn, 0);
        io::write(job.report, "(/)");
        for (int lcase = job.lcas1; lcase <= job.lcas2; ++lcase) {
            job.lcase = lcase;
            elstrs(job, elmult, u, job.neqn, 1);
            const std::span<const double> sigma(job.ebuf.sigma.data(), static_cast<std::size_t>(nstr));
            io::write(job.report, line_layout, m, lcase, sigma);
            if (job.n10sv == 1) job.unit(10).write({m, lcase, sigma});
        }
    }
}

void strrec(Job& job, double* elmult, double* dblk, double* u, int neqblk, int nlb, int nlcase, int neqn,
            int nblks) {
    // The displacement output has just read IDEQ; the multipliers follow it.
    job.unit(8).read({std::span<double>(elmult, 4 * static_cast<std::size_t>(nlcase))});

    const int nstb = (nlcase - 1) / nlb + 1;
    if (job.n10sv == 1) job.unit(10).write({job.ngroup, nstb});
    const std::size_t blk_words = static_cast<std::size_t>(neqblk) * static_cast<std::size_t>(nlcase);
    job.lcas2 = 0;
    for (int batch = 0; batch < nstb; ++batch) {
        job.lcas1 = job.lcas2 + 1;
        job.lcas2 = std::min(job.lcas1 + nlb - 1, nlcase);
        if (job.n10sv == 1) job.unit(10).write({job.lcas1, job.lcas2});

        // The solver left one record per block, last block first; only the
        // first record (the last block) may be partly filled.
        io::ScratchUnit& u2 = job.unit(2);
        u2.rewind();
        std::int64_t offset = static_cast<std::int64_t>(nblks - 1) * neqblk;
        for (int k = 0; k < nblks; ++k) {
            u2.read({std::span<double>(dblk, blk_words)});
            const int rows = k == 0 ? static_cast<int>(neqn - offset) : neqblk;
            for (int l = job.lcas1; l <= job.lcas2; ++l) {
                const double* from = dblk + static_cast<std::ptrdiff_t>(neqblk) * (l - 1);
                double* to = u + static_cast<std::ptrdiff_t>(neqn) * (l - job.lcas1) + offset;
                std::copy(from, from + rows, to);
            }
            offset -= neqblk;
        }

        // Every group again in deck order, each routine in its stress phase.
        io::ScratchUnit& u1 = job.unit(1);
        u1.rewind();
        for (int g = 0; g < job.ngroup; ++g) {
            u1.read({std::span<int>(job.kgroup)});
            if (job.n10sv == 1) job.unit(10).write({std::span<const int>(job.kgroup)});
            elgrup_stress(job, job.kgroup[0]);
        }
    }
}

}  // namespace elsa

// Assembly of the structure stiffness, loads and lumped masses by blocks of
// equations. Two consecutive blocks (a pair) are assembled at a time; the
// element file is read in full only once every NREUSE pairs, the pairs in
// between read the copied subset of elements that reach them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "elements/records.h"
#include "linalg/band_solver.h"
#include "static/static.h"
#include "storage/work.h"

namespace elsa {

void assemb(Job& job, double* amat, double* rload, double* elmult, double* xmass, int neltot, int nblks, int ma,
            int nlcase, int mhband, double& rigtol, int& nzmass) {
    const int neqblk = ma / 2;
    const int nreuse = static_cast<int>(std::sqrt(static_cast<double>(nblks))) / 2 + 1;
    const std::int64_t nreach = static_cast<std::int64_t>(ma) * nreuse;
    int pass = 1;
    int ncopy = 0;
    int nnz = 0;
    nzmass = 0;
    job.eq.block_in_place = false;
    rigtol = 0.0;
    std::int64_t koff = 0;
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    io::ScratchUnit& u3 = job.unit(io::kUnitLoads);
    io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
    io::ScratchUnit& u7 = job.unit(io::kUnitModes);
    io::ScratchUnit& u9 = job.unit(io::kUnitMasses);
    u3.rewind();
    u4.rewind();
    u9.rewind();

    io::write(job.report,
              "(/,/,/,' STRUCTURE',13X,'ELEMENT',4X,'LOAD',4X,'MULTIPLIERS',/,' LOAD CASE',12X,'A',9X,'B',9X,'C',9X,"
              "'D',/,1X)");
    const std::size_t nl = static_cast<std::size_t>(nlcase);
    for (std::size_t l = 0; l < nl; ++l) {
        io::read(job.deck, "(4F10.0)", std::span<double>(elmult + 4 * l, 4));
        io::write(job.report, "(I6,7X,4F10.3)", static_cast<int>(l + 1), std::span<const double>(elmult + 4 * l, 4));
    }
    if (job.ctl.modex == 0) job.unit(io::kUnitModel).write({std::span<const double>(elmult, 4 * nl)});
    if (job.reactions.active) job.reactions.elmult.assign(elmult, elmult + 4 * nl);

    if (job.ctl.ndyn == 4) {
        io::read(job.deck, "(5I5,3F10.0)", job.step.nfunc, job.step.ngrnd, job.step.narriv, job.step.nsteps, job.step.nprint, job.step.delt,
                 job.step.alpha, job.step.beta);
        io::write(job.report,
                  "(' S T E P - B Y - S T E P   S O L U T I O N   ','C O N T R O L   I N F O R M A T I O N',/,/,/,5X,"
                  "'NUMBER OF TIME VARYING FUNCTIONS  =',I5,/,/,5X,'GROUND MOTION INDICATOR           =',I5,/,8X,"
                  "'EQ.0, NONE',/,8X,'GT.0, READ ACCELERATION INPUT',/,/,5X,'NUMBER OF ARRIVAL TIMES           =',I5,/,"
                  "8X,'EQ.0, ALL FUNCTIONS ARRIVE',/,8X,'      AT TIME ZERO',/,/,5X,"
                  "'NUMBER OF SOLUTION TIME STEPS     =',I5,/,/,5X,'OUTPUT (PRINT) INTERVAL           =',I5,/,/,5X,"
                  "'SOLUTION TIME INCREMENT           =',E14.4,/,/,5X,'MASS-     PROPORTIONAL DAMPING',/,5X,"
                  "'COEFFICIENT (ALPHA)               =',E14.4,/,/,5X,'STIFFNESS-PROPORTIONAL DAMPING',/,5X,"
                  "'COEFFICIENT (BETA)                =',E14.4,/,/,/,1X)",
                  job.step.nfunc, job.step.ngrnd, job.step.narriv, job.step.nsteps, job.step.nprint, job.step.delt, job.step.alpha, job.step.beta);
        if (job.step.narriv == 0) job.step.narriv = 1;
        if (job.step.nprint == 0) job.step.nprint = 1;
        if (job.step.nprint < 0)
            deck_error(job, "STEP-BY-STEP SOLUTION: THE OUTPUT PRINT INTERVAL NPRINT (" +
                                std::to_string(job.step.nprint) + ") MUST BE AT LEAST 1 (0 MEANS 1)");
        if (!(job.step.delt > 1.0e-12)) {
            io::write(job.report, "(' *** ERROR   ZERO TIME STEP',/,1X)");
            stop_run(job);
        }
        // Effective stiffness factor of the step-by-step method, K + CMASS M.
        const double theta = 1.4;
        const double td = theta * job.step.delt;
        job.step.cmass = (3.0 * job.step.alpha * td + 6.0) / (3.0 * job.step.beta * td + td * td);
    }
    if (job.ctl.modex != 0) return;

    const auto no_freedom = [&] {
        io::write(job.report, "(' STRUCTURE WITH NO DEGREES OF FREEDOM  CHECK DATA  ')");
        stop_run(job);
    };
    // Without any element there is no band to hold a diagonal: no stiffness at all.
    if (mhband < 1 || job.eq.neqn < 1) no_freedom();

    const std::size_t mas = static_cast<std::size_t>(ma);
    const std::size_t nbs = static_cast<std::size_t>(neqblk);
    const std::size_t mhs = static_cast<std::size_t>(mhband);
    // Leading dimension of AMAT for the pair in hand: MA rows for a full
    // pair; NEQBLK for a lone last block, whose band columns then lie side by
    // side in the first half of the section. With MA rows the lone block
    // would leave every other half column unused, and with huge pages the
    // gaps would be committed all the same: twice the band in resident memory.
    std::size_t lda = mas;

    // A lone block of a static analysis stays in the matrix area for the
    // solver (below); its loads fit after the band when NLCASE <= MHBAND.
    const bool in_place = nblks == 1 && job.ctl.ndyn != 4 && nl <= mhs;
    const bool hand_over = in_place && job.ctl.ndyn == 0 && job.ctl.modex == 0;

    std::vector<io::RItem> rin;
    std::vector<io::WItem> wout;
    auto read_loads = [&](std::size_t r0) {
        rin.clear();
        for (std::size_t l = 0; l < nl; ++l) rin.emplace_back(std::span<double>(rload + l * mas + r0, nbs));
        rin.emplace_back(std::span<double>(xmass + r0, nbs));
        u3.read_items(rin);
    };
    auto finish_block = [&](linalg::BandAssembly& band, std::size_t r0) {
        for (std::size_t i = r0 + 1; i <= r0 + nbs; ++i) {
            double& d = band.diagonal(static_cast<int>(i - 1));
            rigtol += d;
            if (d != 0.0)
                ++nnz;
            else
                d = 1.0e20;
            if (xmass[i - 1] != 0.0) ++nzmass;
            if (job.ctl.ndyn == 4) d += xmass[i - 1] * job.step.cmass;
        }
        wout.clear();
        band.append_record(static_cast<int>(r0), neqblk, wout);
        if (job.ctl.ndyn != 4)
            for (std::size_t l = 0; l < nl; ++l) wout.emplace_back(std::span<const double>(rload + l * mas + r0, nbs));
        if (hand_over) {
            // The static solver factorizes the lone block where it lies, and
            // nothing reads the record after it: it is not written out.
            std::int64_t bytes = 0;
            for (const io::WItem& it : wout) bytes += static_cast<std::int64_t>(it.bytes);
            u4.write_in_memory(bytes);
        } else {
            u4.write_items(wout);
        }
        u9.write({std::span<const double>(xmass + r0, nbs)});
    };

    ElementRecord rec;
    const int npairs = (nblks + 1) / 2;
    for (int p = 1; p <= npairs; ++p) {
        const int h = 2 * p - 1;
        // The band is summed into, so it starts from zeros; a lone block
        // clears only its own NEQBLK x MHBAND words.
        lda = h != nblks ? mas : nbs;
        clear_words(amat, static_cast<std::int64_t>(lda * mhs));
        // The pair's equations koff + 1 .. koff + MA, band column after band
        // column LDA words apart.
        linalg::BandAssembly band(amat, static_cast<std::int64_t>(lda), ma, koff, mhband);
        std::fill(rload, rload + nl * mas, 0.0);
        std::fill(xmass, xmass + mas, 0.0);
        read_loads(0);
        if (h != nblks) read_loads(nbs);

        u7.rewind();
        u2.rewind();
        const bool from_elements = pass == 1;
        io::ScratchUnit& src = from_elements ? u2 : u7;
        const int nrec = from_elements ? neltot : ncopy;
        if (from_elements) ncopy = 0;
        for (int e = 0; e < nrec; ++e) {
            if (!rec.read(src)) {
                if (from_elements) break;  // a group may hold fewer elements than its card says
                throw io::ScratchError(src.number(), "element copy missing");
            }
            const int nd = rec.ndofe;
            const double* eload = rec.eload();
            const double* emass = rec.emass();
            bool needed_later = false;
            for (int i = 1; i <= nd; ++i) {
                const std::int64_t ii = rec.leq[i - 1] - koff;
                if (from_elements && ii > ma && ii <= nreach) needed_later = true;
                if (ii < 1 || ii > ma) continue;
                const std::size_t row = static_cast<std::size_t>(ii);
                xmass[row - 1] += emass[i - 1];
                for (std::size_t l = 0; l < nl; ++l)
                    for (std::size_t c = 0; c < 4; ++c)
                        rload[l * mas + row - 1] += elmult[4 * l + c] * eload[c * static_cast<std::size_t>(nd) + (i - 1)];
            }
            band.add(rec.leq.data(), nd, [&](int r, int c) { return rec.k(r, c); });
            if (needed_later) {
                rec.copy_to(u7);
                ++ncopy;
            }
        }

        finish_block(band, 0);
        if (in_place) {
            // The band already lies at the head of the matrix area in record
            // form; with the load columns after it (the area has room for
            // NLCASE more columns of NEQBLK rows when NLCASE <= MHBAND) the
            // area holds the whole record, where the solver wants it.
            for (std::size_t l = 0; l < nl; ++l)
                std::memcpy(amat + (mhs + l) * nbs, rload + l * mas, nbs * sizeof(double));
            job.eq.block_in_place = true;
        }
        if (h != nblks) {
            finish_block(band, nbs);
            if (pass == nreuse) pass = 0;
            ++pass;
        }
        koff += ma;
    }

    if (nnz < 1) no_freedom();
    rigtol = rigtol / nnz * 1.0e-8;
}

}  // namespace elsa

// Response spectrum analysis: participation factors, modal maxima from the
// spectrum, and their combination (square root of the sum of squares or
// complete quadratic combination) for displacements and element stresses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dynamics/dynamics.h"
#include "dynamics/history.h"
#include "dynamics/viewer.h"
#include "elements/records.h"
#include "elements/registry.h"
#include "model/disprt.h"
#include "run/eigen_header.h"
#include "storage/layout.h"

namespace elsa {

namespace {

std::string num(int v) { return std::to_string(v); }

// Reads and prints the spectrum table of the problem in hand.
void read_spectrum(Job& job) {
    DynamicsState& dyn = job.dyn;
    // The title is blanked before the read, so a short title card leaves trailing blanks in the
    // twelve six-character fields rather than text from an earlier table.
    dyn.sptitl.fill(' ');
    io::read(job.deck, "(12A6)", io::Chars{dyn.sptitl.data(), 6, 12});
    io::write(job.report, "(/,/,' SPECTRUM TABLE (',12A6,')',/,1X)", io::CText{dyn.sptitl.data(), 6, 12});
    int npts = 0;
    double scal = 0.0;
    io::read(job.deck, "(I5,F10.0)", npts, scal);
    // A scale factor whose magnitude is below 1e-12 is taken as 1, so a blank field gives an
    // unscaled table.
    if (std::abs(scal) < 1.0e-12) scal = 1.0;
    dyn.spscal = scal;
    io::write(job.report, "(5X,'NUMBER OF POINTS =',I4,/,5X,'SCALE FACTOR     =',E14.5,/,1X)", npts, scal);
    // The count is tested before the vectors are sized, so the table always holds between 1 and
    // kMaxSpectrumPoints entries.
    if (npts < 1 || npts > DynamicsState::kMaxSpectrumPoints)
        deck_error(job, "SPECTRUM TABLE: THE NUMBER OF POINTS (" + num(npts) + ") MUST BE 1 TO " +
                            num(DynamicsState::kMaxSpectrumPoints));
    dyn.sper.assign(static_cast<std::size_t>(npts), 0.0);
    dyn.sval.assign(static_cast<std::size_t>(npts), 0.0);
    for (std::size_t i = 0; i < dyn.sper.size(); ++i) io::read(job.deck, "(2F10.0)", dyn.sper[i], dyn.sval[i]);
    io::write(job.report, "(' INPUT',20X,'SPECTRUM',/,' POINT',8X,'PERIOD',9X,'VALUE')");
    for (std::size_t i = 0; i < dyn.sper.size(); ++i)
        io::write(job.report, "(I6,2E14.4)", static_cast<int>(i) + 1, dyn.sper[i], dyn.sval[i]);
    // Periods must rise strictly. Equal neighbours are rejected, and so is a NaN, because the
    // negated comparison fails. This keeps the segment widths that spval divides by above zero.
    for (std::size_t i = 1; i < dyn.sper.size(); ++i)
        if (!(dyn.sper[i] > dyn.sper[i - 1]))
            deck_error(job, "SPECTRUM TABLE: THE PERIODS MUST ASCEND (POINT " + num(static_cast<int>(i) + 1) + ")");
    dyn.spectrum_read = true;
}

// Scaled spectral value at period t: linear on the table segment that holds
// t, the end segments extended beyond the table; a one-point table is constant.
double spval(Job& job, double t, int mode) {
    const DynamicsState& dyn = job.dyn;
    const std::size_t n = dyn.sper.size();
    // With one point there is no segment to interpolate, so every period gets the same scaled
    // value.
    if (n == 1) return dyn.spscal * dyn.sval[0];
    // Only periods below the table raise a warning. Periods beyond the last point are extrapolated
    // on the last segment without a message.
    if (t < dyn.sper[0])
        io::write(job.report,
                  "(' *** WARNING   THE PERIOD',1PE12.4,' OF MODE',I4,' LIES BELOW THE FIRST SPECTRUM PERIOD;',"
                  "' THE FIRST TABLE SEGMENT IS EXTENDED')",
                  t, mode);
    // If no period exceeds t, k stays at n-1 and the last segment is used. For example, with
    // periods {0.1, 0.5, 1.0}, values {2, 4, 3} and t = 2.0, the result is 4 + 1.5*(-1)/0.5 = 1
    // before scaling.
    std::size_t k = n - 1;
    // k becomes the first point whose period exceeds t. For t = 0.7 in the table above, k = 2,
    // giving 4 + 0.2*(-1)/0.5 = 3.6. A t equal to a tabulated period lands on the segment that
    // starts there.
    for (std::size_t i = 0; i < n; ++i)
        if (t < dyn.sper[i]) {
            k = i;
            break;
        }
    // k = 0 means t lies below the first period, so the first segment is extended. For t = 0.05
    // this gives 2 - 0.05*2/0.4 = 1.75.
    if (k == 0) k = 1;
    return dyn.spscal * (dyn.sval[k - 1] + (t - dyn.sper[k - 1]) * (dyn.sval[k] - dyn.sval[k - 1]) / (dyn.sper[k] - dyn.sper[k - 1]));
}

// Forms the quadratic form of v_i * v_j * rho(i, j) over all mode pairs. Here rho is n by n,
// column-major, and the modal values of one quantity sit step words apart. With rho as the
// identity, this reduces to the sum of squares.
double cqcsum(const double* v, const std::vector<double>& rho, int n, std::size_t step) {
    double q = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            q += rho[static_cast<std::size_t>(i + j * n)] * v[static_cast<std::size_t>(i) * step] * v[static_cast<std::size_t>(j) * step];
    return q;
}

void write_station(Job& job, int n, const double* s, char letter) {
    // The station file is opened on the first call and kept in job.dyn.stations, so later calls
    // append to the same stream.
    if (job.dyn.stations == nullptr) {
        const std::string path = job.dyn.files_dir + "/stations.txt";
        job.dyn.stations = std::fopen(path.c_str(), "w");
        if (job.dyn.stations == nullptr) deck_error(job, "THE STATION FILE " + path + " CANNOT BE CREATED");
    }
    // Each line holds the element number, six combined stresses, the end letter, and the group
    // words kgroup[12] and kgroup[13].
    const std::string line = io::format("(3X,I3,4X,6E10.3,A1,I2,2X,I5)", n, std::span<const double>(s, 6),
                                        std::string_view(&letter, 1), job.kgroup[12], job.kgroup[13]);
    std::fputs((line + "\n").c_str(), job.dyn.stations);
}

}  // namespace

// Correlation of two modes with the same damping ratio, from the frequency ratio r = wi/wj. At r =
// 1 it gives exactly 1. For zeta = 0.05 and r = 0.5, b = 0.0075 and rho = 0.010607/0.57375, about
// 0.0185.
double cqc_rho(double wi, double wj, double zeta) {
    const double r = wi / wj;
    const double b = 4.0 * zeta * zeta * r * (1.0 + r);
    return 2.0 * std::sqrt(r) * b / ((1.0 - r * r) * (1.0 - r * r) + (1.0 + r) * b);
}

void spectr(Job& job) {
    io::write(job.report, "(' ',/,/,' R E S P O N S E   S P E C T R U M',3X,'A N A L Y S I S',/,/,1X)");
    const double t0 = timer();
    // In a data check, no scratch unit is touched. The cards are read and echoed, and the function
    // returns before any modal work.
    const bool exec = !job.data_check();
    DynamicsState& dyn = job.dyn;
    dyn.spectrum_read = false;  // every spectrum problem reads its own table
    const int nfreq = job.ctl.nfreq, neqblk = job.eq.neqblk, nblks = job.eq.nblks, nnode = job.ctl.nnode;
    const std::size_t nf = static_cast<std::size_t>(nfreq), nb = static_cast<std::size_t>(neqblk);
    EigenHeader head;
    if (exec) {
        // The eigen header on unit 2 is read here and held in head. Unit 2 is overwritten below
        // and the header is written back at the end.
        if (!job.eigen.modes_saved) deck_error(job, "RESPONSE SPECTRUM: NO MODES ARE ON THE SCRATCH UNITS");
        io::ScratchUnit& u2 = job.unit(io::kUnitElements);
        u2.rewind();
        head.read(u2, true);
        grdirs(job);
    }
    // Storage is checked for the full set of arrays before any is sized. This covers the
    // correlation matrix, one mode-shape block, the factors, and the block vectors.
    check_storage(job, std::int64_t{nfreq} * nfreq + std::int64_t{neqblk} * nfreq + 3 * std::int64_t{nfreq} +
                           std::int64_t{neqblk} + nfreq + neqblk + nfreq);

    // SPCOMB: participation factors.
    std::vector<double> gamma(nf * 3, 0.0), ymod(nf, 0.0), phib(nb * nf), xmass(nb);
    std::vector<int> idirc(nb);
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    io::ScratchUnit& u7 = job.unit(io::kUnitModes);
    if (exec) {
        io::ScratchUnit& u3 = job.unit(io::kUnitLoads);
        io::ScratchUnit& u9 = job.unit(io::kUnitMasses);
        u3.rewind();
        u9.rewind();
        // Unit 7 is walked backwards (backspace, read, backspace) while units 3 and 9 are read
        // forwards. Each mode block is thereby paired with the direction codes and masses of the
        // same equations.
        for (int b = 0; b < nblks; ++b) {
            u7.backspace();
            u7.read({std::span<double>(phib)});
            u7.backspace();
            u3.read({std::span<int>(idirc)});
            u9.read({std::span<double>(xmass)});
            for (std::size_t e = 0; e < nb; ++e) {
                const int d = idirc[e];
                // An equation with a direction code below 1 adds nothing to any participation
                // factor. The others add shape times mass to the factor of their direction.
                if (d < 1) continue;
                for (std::size_t f = 0; f < nf; ++f) gamma[f + nf * static_cast<std::size_t>(d - 1)] += phib[e + f * nb] * xmass[e];
            }
        }
        // One more backward read takes the record before the mode blocks, which holds the
        // frequencies. It is then written as the first record of unit 2.
        u7.backspace();
        u7.read({std::span<double>(ymod)});
        u2.rewind();
        u2.write({std::span<const double>(ymod)});
    }
    double dirf[3] = {};
    int ispec = 0;
    double sdamp = 0.0;
    io::read(job.deck, "(3F10.0,I5,F10.0)", std::span<double>(dirf, 3), ispec, sdamp);
    io::write(job.report, "(' DIRECTION FACTORS  ',/,/,10X,'X =',F10.4,4X,'Y =',F10.4,4X,'Z =',F10.4,/,/)",
              std::span<const double>(dirf, 3));
    io::write(job.report,
              "(' INDICATOR FOR DISPLACEMENT OR ACCELERATION SPECTRUM =  ',I5,/,/,' EQ.0  DISPLACEMENT ',/,"
              "' EQ.1  ACCELERATION ',/)",
              ispec);
    // A positive damping ratio selects CQC. Zero or a negative value falls back to the square root
    // of the sum of squares.
    const bool cqc = sdamp > 0.0;
    if (cqc)
        io::write(job.report, "(' CQC MODAL COMBINATION REQUESTED BASED ON DAMPING RATIO =',F10.3,/,/,/)", sdamp);
    else
        io::write(job.report, "(' R.M.S. MODAL COMBINATION REQUESTED',/,/,/)");
    if (!exec) {
        read_spectrum(job);
        const double t1 = timer();
        io::write(job.report,
                  "(/,' M O D A L   C O M B O   T I M E   L O G',/,5X,'COMPUTE MAXIMUM NODAL DISPLACEMENTS =',F8.3,/,"
                  "5X,'OUTPUT  MAXIMUM NODAL DISPLACEMENTS =',F8.3,/,5X,'COMPUTE ELEMENT STRESSES            =',F8.3,/,/,"
                  "5X,'TOTAL FOR SPECTRUM ANALYSIS         =',F8.3)",
                  t1 - t0, 0.0, 0.0, t1 - t0);
        return;
    }
    // The frequencies are copied because ymod is reused below for the modal amplitudes. The period
    // 2π/ω treats them as circular frequencies.
    const std::vector<double> omega = ymod;
    // A zero frequency would give an infinite period in spval, so it stops the analysis here.
    for (std::size_t f = 0; f < nf; ++f)
        if (!(omega[f] > 0.0))
            deck_error(job, "RESPONSE SPECTRUM: MODE " + num(static_cast<int>(f) + 1) +
                                " HAS A ZERO FREQUENCY; ITS PERIOD IS NOT IN ANY SPECTRUM");
    // For the sum of squares, rho stays zero and is never read. For CQC, only the upper triangle
    // is computed and mirrored, with the diagonal set to 1 directly.
    std::vector<double> rho(nf * nf, 0.0);
    if (cqc)
        for (std::size_t i = 0; i < nf; ++i)
            for (std::size_t j = i; j < nf; ++j) {
                const double r = i == j ? 1.0 : cqc_rho(omega[i], omega[j], sdamp);
                rho[i + j * nf] = r;
                rho[j + i * nf] = r;
            }
    io::write(job.report,
              "(' MODAL PARTICIPATION FACTORS',/,/,' MODE',3X,'X-DIRECTION',3X,'Y-DIRECTION',3X,'Z-DIRECTION',/,1X)");
    for (std::size_t f = 0; f < nf; ++f)
        io::write(job.report, "(' ',I4,3E14.4,/,1X)", static_cast<int>(f) + 1, gamma[f], gamma[f + nf], gamma[f + 2 * nf]);
    // The spectrum table follows the participation factors: it is read and
    // printed where the first modal amplitude needs it.
    read_spectrum(job);
    for (std::size_t f = 0; f < nf; ++f) {
        const double t = 6.2831853 / omega[f];
        double g = 0.0;
        // CQC keeps the signs of the participation factors so that the cross terms can cancel. The
        // sum of squares adds magnitudes. For example, gamma = (2, -3, 0) with factors (1, 1, 0)
        // gives -1 and 5 respectively, each times the spectral value.
        for (std::size_t d = 0; d < 3; ++d) g += dirf[d] * (cqc ? gamma[f + d * nf] : std::abs(gamma[f + d * nf]));
        g *= spval(job, t, static_cast<int>(f) + 1);
        // An acceleration spectrum is converted to a displacement amplitude by dividing by ω².
        if (ispec == 1) g /= omega[f] * omega[f];
        ymod[f] = g;
    }
    // Combined displacements, block by block in the order of unit 7.
    u7.rewind();
    // The skip passes the frequency record, so the reads that follow get the mode blocks in their
    // stored order.
    u7.skip();
    std::vector<double> ucomb(nb);
    for (int b = 0; b < nblks; ++b) {
        // Each mode column is scaled by its amplitude in place, turning shapes into modal maximum
        // displacements.
        u7.read({std::span<double>(phib)});
        for (std::size_t f = 0; f < nf; ++f)
            for (std::size_t i = 0; i < nb; ++i) phib[i + f * nb] *= ymod[f];
        for (std::size_t i = 0; i < nb; ++i) {
            double q = 0.0;
            if (cqc) {
                q = cqcsum(&phib[i], rho, nfreq, nb);
            } else {
                for (std::size_t f = 0; f < nf; ++f) q += phib[i + f * nb] * phib[i + f * nb];
            }
            // Any negative sum, for instance from rounding in the CQC form, is clamped to zero
            // before the root.
            ucomb[i] = std::sqrt(std::max(q, 0.0));
        }
        // Each block record on unit 2 carries nfreq modal columns plus the combined column. This
        // matches the nv = nfreq + 1 vectors that disprt prints.
        u2.write({std::span<const double>(phib), std::span<const double>(ucomb)});
    }
    const double t1 = timer();

    // Nodal printout of the modal maxima and their combination.
    const int nv = nfreq + 1;
    // The work layout starts after nfreq*nfreq words, with the node equation numbers and the print
    // buffers placed from there.
    const std::int64_t l0 = 1 + std::int64_t{nfreq} * nfreq;
    WorkLayout lay(job.work, l0);
    const Section<int> ideq = lay.ints(6 * std::int64_t{nnode});
    const Section<double> d = lay.reals(6 * std::int64_t{nv});
    const Section<double> vblk = lay.reals(std::int64_t{neqblk} * nv);
    check_storage(job, lay.last());
    disprt(job, ideq.data(), d.data(), vblk.data(), neqblk, nnode, nv, nblks, job.eq.neqn, io::kUnitElements,
           kPrintSpectrum);
    const double t2 = timer();

    // SPSTRS: element stresses of the modal maxima.
    const std::size_t neqtot = nb * static_cast<std::size_t>(nblks);
    check_storage(job, l0 - 1 + 12 * std::int64_t{nfreq} + std::int64_t{nfreq} * static_cast<std::int64_t>(neqtot) + 12);
    std::vector<double> umod(neqtot * nf);
    u2.rewind();
    u2.skip();
    // The records follow unit 7, whose first block record belongs to the last equation block. They
    // are therefore stored from the last block down, giving each mode a full displacement vector
    // at umod[f*neqtot].
    for (int b = nblks - 1; b >= 0; --b) {
        u2.read({std::span<double>(phib)});
        for (std::size_t f = 0; f < nf; ++f)
            for (std::size_t i = 0; i < nb; ++i) umod[f * neqtot + static_cast<std::size_t>(b) * nb + i] = phib[i + f * nb];
    }
    io::write(job.report, cqc ? "(/,' ','R E S P O N S E   S P E C T R U M   S T R E S S',3X,'C O M P O N E N T S',/,/,"
                                "' COMPLETE QUADRATIC COM','BINATION OF THE MODAL STRESSES       ',/,' (FOR ALL ELEMENTS)',/,/,/,1X)"
                              : "(/,' ','R E S P O N S E   S P E C T R U M   S T R E S S',3X,'C O M P O N E N T S',/,/,"
                                "' SQUARE ROOT OF THE SUM',' OF THE SQUARES OF THE MODAL STRESSES',/,' (FOR ALL ELEMENTS)',/,/,/,1X)");
    io::ScratchUnit& u1 = job.unit(io::kUnitStress);
    u1.rewind();
    StressRecord rec;
    // Zero element loads are passed, so each modal stress comes from the modal displacements
    // alone.
    static constexpr double kNoLoads[4] = {0.0, 0.0, 0.0, 0.0};
    for (int g = 0; g < job.ctl.ngroup; ++g) {
        // The 14-word group header gives the element type (word 0), the element count (word 1),
        // and the station words 12 and 13.
        u1.read({std::span<int>(job.kgroup.data(), 14)});
        const int itype = job.kgroup[0];
        for (int n = 1; n <= job.kgroup[1]; ++n) {
            rec.read(u1);
            const std::size_t ns = static_cast<std::size_t>(rec.nstr);
            std::vector<double> sig(ns * nf);  // stresses of every mode, (NSTR, NFREQ)
            for (std::size_t f = 0; f < nf; ++f)
                element_stresses(rec, std::span<const double, 4>(kNoLoads), umod.data() + f * neqtot,
                                 std::span<double>(sig.data() + f * ns, ns));
            // Stresses are printed twelve per line. With nstr = 18 there are two lines (1–12 and
            // 13–18). With nstr = 0, integer division still gives one line, where lo = 1 and hi =
            // 0, so nc clamps to zero.
            const int ngrp = (rec.nstr - 1) / 12 + 1;
            std::vector<double> comb(ns);  // all the element's combined stresses, for the viewer files
            for (int c = 1; c <= ngrp; ++c) {
                const int lo = 12 * (c - 1) + 1, hi = std::min(12 * c, rec.nstr);
                const int nc = std::max(hi - lo + 1, 0);
                // sm packs one line's components with stride 12 per mode, matching the step that
                // cqcsum is given.
                std::vector<double> sm(12 * nf, 0.0);
                double scomb[12] = {};
                for (int k = 0; k < nc; ++k)
                    for (std::size_t f = 0; f < nf; ++f) sm[static_cast<std::size_t>(k) + 12 * f] = sig[static_cast<std::size_t>(lo - 1 + k) + f * ns];
                for (int k = 0; k < nc; ++k) {
                    double q = 0.0;
                    if (cqc) {
                        q = cqcsum(&sm[static_cast<std::size_t>(k)], rho, nfreq, 12);
                    } else {
                        for (std::size_t f = 0; f < nf; ++f) q += sm[static_cast<std::size_t>(k) + 12 * f] * sm[static_cast<std::size_t>(k) + 12 * f];
                    }
                    scomb[k] = std::sqrt(std::max(q, 0.0));
                }
                // Types 9, 10 and 11, and empty lines, get no element heading or labels, but their
                // values are still printed.
                if (nc > 0 && itype != 9 && itype != 10 && itype != 11) {
                    const ElementType* et = element_type(itype);
                    const std::string_view name = et ? et->label : std::string_view("                        ");
                    io::write(job.report, "(' ELEMENT TYPE (',4A6,')   / / /   ELEMENT NUMBER (',I4,')',/,1X)",
                              io::CText{name.data(), 6, 4}, n);
                    std::vector<StressLabel> labels;
                    for (int k = 0; k < nc; ++k) labels.push_back(stress_label(itype, rec.nstr, lo + k));
                    std::vector<io::OutItem> items;
                    for (const StressLabel& l : labels) {
                        items.emplace_back(io::CText{l.comp, 3});
                        items.emplace_back(io::CText{l.point, 3});
                    }
                    io::write_items(job.report, io::layout("(12(5X,2A3))"), items.data(), items.size());
                }
                std::copy(scomb, scomb + nc, comb.begin() + lo - 1);
                io::write(job.report, "(12E11.4)", std::span<const double>(scomb, static_cast<std::size_t>(nc)));
                io::write(job.report, "(' ')");
                // Type 12 groups with station word 12 equal to 1 write stations. With 18 stresses,
                // components 7–12 go out as 'C' and 13–18 as 'J'. With 12 stresses, components 1–6
                // go out as 'I' and 7–12 as 'J'.
                if (itype == 12 && job.kgroup[12] == 1) {
                    if (rec.nstr == 18) {
                        if (c == 1) write_station(job, n, scomb + 6, 'C');
                        if (c == 2) write_station(job, n, scomb, 'J');
                    } else if (rec.nstr == 12) {
                        write_station(job, n, scomb, 'I');
                        write_station(job, n, scomb + 6, 'J');
                    }
                }
            }
            // The viewer receives every combined component of the element, gathered across its
            // print lines.
            viewer_spectrum_stresses(job, g + 1, n, itype, comb, nfreq + 1);
        }
    }
    const double t3 = timer();
    // Units 2 and 9 are to hold the eigen header and the masses for a restart.
    u2.rewind();
    // The header goes back to the start of unit 2, replacing the frequency record written there
    // during the participation step.
    head.write(u2);
    io::write(job.report,
              "(/,' M O D A L   C O M B O   T I M E   L O G',/,5X,'COMPUTE MAXIMUM NODAL DISPLACEMENTS =',F8.3,/,"
              "5X,'OUTPUT  MAXIMUM NODAL DISPLACEMENTS =',F8.3,/,5X,'COMPUTE ELEMENT STRESSES            =',F8.3,/,/,"
              "5X,'TOTAL FOR SPECTRUM ANALYSIS         =',F8.3)",
              t1 - t0, t2 - t1, t3 - t2, t3 - t0);
}

}  // namespace elsa

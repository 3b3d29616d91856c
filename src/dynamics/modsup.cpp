// Forced response by mode superposition: dynamic nodal loads and ground
// accelerations projected on the modes, the uncoupled modal equations
// integrated by the theta method, then the history output.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dynamics/dynamics.h"
#include "dynamics/history.h"
#include "dynamics/viewer.h"
#include "run/eigen_header.h"

namespace elsa {

namespace {

// Theta of the integration: modal_step extrapolates each step over theta * DELT, and the time
// functions are sampled (theta - 1) * DELT past each step time, 0.4 * DELT here.
constexpr double kTheta = 1.4;
// Fraction of a time step by which an arrival time may fall short of a step
// boundary and still start its load on that step (rounding of TARR / DELT).
constexpr double kArrivalTolerance = 1.0e-6;

std::string num(int v) { return std::to_string(v); }

// The eigen header and the mass blocks that this analysis overwrites on
// units 2 and 9; put back at its end so that a restart finds the modes.
struct SavedModes {
    EigenHeader head;
    std::vector<double> masses;  // NBLKS x NEQBLK
};

// Keeps in memory the eigen header from unit 2 and NBLKS mass blocks of NEQBLK values from unit 9,
// block b at offset b * NEQBLK; it must run before stage 1 writes load blocks over unit 2.
SavedModes save_modes(Job& job) {
    SavedModes s;
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    u2.rewind();
    s.head.read(u2, true);
    const std::size_t nb = static_cast<std::size_t>(job.eq.neqblk);
    s.masses.resize(nb * static_cast<std::size_t>(job.eq.nblks));
    io::ScratchUnit& u9 = job.unit(io::kUnitMasses);
    u9.rewind();
    for (std::size_t b = 0; b < static_cast<std::size_t>(job.eq.nblks); ++b)
        u9.read({std::span<double>(s.masses.data() + b * nb, nb)});
    return s;
}

// Rewinds both units and writes the header and each mass block back in the layout save_modes read
// them, so they again start their units.
void restore_modes(Job& job, const SavedModes& s) {
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    u2.rewind();
    s.head.write(u2);
    const std::size_t nb = static_cast<std::size_t>(job.eq.neqblk);
    io::ScratchUnit& u9 = job.unit(io::kUnitMasses);
    u9.rewind();
    for (std::size_t b = 0; b < static_cast<std::size_t>(job.eq.nblks); ++b)
        u9.write({std::span<const double>(s.masses.data() + b * nb, nb)});
}

// Ground direction codes of every block on unit 3: 1, 2, 3 for X, Y, Z
// translations, 0 for rotations and for rows beyond the last equation.
void grdirs_impl(Job& job) {
    // Each active equation takes the next slot of the current block in node, then
    // degree-of-freedom order; a block is written only when the next equation finds it full.
    // Example: NNODE = 2, NEQBLK = 4, all 12 freedoms active gives blocks (1,2,3,0), (0,0,1,2),
    // (3,0,0,0).
    const int nnode = job.ctl.nnode, neqblk = job.eq.neqblk;
    std::vector<int> ideq(static_cast<std::size_t>(nnode) * 6);
    io::ScratchUnit& u8 = job.unit(io::kUnitModel);
    io::ScratchUnit& u3 = job.unit(io::kUnitLoads);
    u3.rewind();
    u8.rewind();
    u8.read({std::span<int>(ideq)});
    std::vector<int> idirc(static_cast<std::size_t>(neqblk), 0);
    int k = 0;
    for (int n = 0; n < nnode; ++n)
        for (int d = 1; d <= 6; ++d) {
            // IDEQ holds one column of NNODE equation numbers per degree of freedom; zero or
            // negative marks a freedom with no equation.
            if (ideq[static_cast<std::size_t>((d - 1) * nnode + n)] <= 0) continue;
            if (k >= neqblk) {
                u3.write({std::span<const int>(idirc)});
                k = 0;
            }
            idirc[static_cast<std::size_t>(k++)] = d <= 3 ? d : 0;
        }
    // Clears slots left over from the previous block; the final write always happens, so a model
    // with no active equation still gets one all-zero block.
    std::fill(idirc.begin() + k, idirc.end(), 0);
    u3.write({std::span<const int>(idirc)});
}

}  // namespace

void grdirs(Job& job) { grdirs_impl(job); }

// Transition of the state (acceleration, velocity, displacement) of q'' + 2 * DAMP * omega * q' +
// omega^2 * q = r over one step: new state = a * old state + b * r. c1 is the inverse of the
// theta-extrapolated acceleration term, so omega and DELT must be positive.
ModalStep modal_step(double omega, double damp, double delt) {
    const double th = kTheta, w = omega, dt = delt, xi = damp;
    const double c1 = 1.0 / (th / (w * w * dt * dt) + xi * th * th / (w * dt) + th * th * th / 6.0);
    const double c2 = c1 * xi / (w * dt);
    ModalStep s{};
    s.a[0][0] = 1.0 - 1.0 / th - c1 * th * th / 3.0 - c2 * th;
    s.a[0][1] = -(c1 * th + 2.0 * c2) / dt;
    s.a[0][2] = -c1 / (dt * dt);
    s.a[1][0] = (1.0 - 1.0 / (2.0 * th) - c1 * th * th / 6.0 - c2 * th / 2.0) * dt;
    s.a[1][1] = 1.0 - c1 * th / 2.0 - c2;
    s.a[1][2] = -c1 / (2.0 * dt);
    s.a[2][0] = (0.5 - 1.0 / (6.0 * th) - c1 * th * th / 18.0 - c2 * th / 6.0) * dt * dt;
    s.a[2][1] = (1.0 - c1 * th / 6.0 - c2 / 3.0) * dt;
    s.a[2][2] = 1.0 - c1 / 6.0;
    s.b[0] = c1 / (w * w * dt * dt);
    s.b[1] = c1 / (2.0 * w * w * dt);
    s.b[2] = c1 / (6.0 * w * w);
    return s;
}

// Starts at step 1 at rest with acceleration rmod[0]; each later step m uses rmod[m - 1].
// Displacements are stored at steps NPRINT + 1, 2 * NPRINT + 1, ..., e.g. NSTEPS = 10, NPRINT = 3
// stores steps 4, 7, 10, which is (NSTEPS - 1) / NPRINT outputs.
void integrate_mode(double omega, double damp, double delt, const double* rmod, int nsteps, int nprint, double* qout,
                    int nouts) {
    const ModalStep s = modal_step(omega, damp, delt);
    double x[3] = {rmod[0], 0.0, 0.0};
    int k = 0;
    int next = nprint + 1;
    for (int m = 2; m <= nsteps; ++m) {
        const double r = rmod[m - 1];
        double y[3];
        for (int i = 0; i < 3; ++i) y[i] = s.a[i][0] * x[0] + s.a[i][1] * x[1] + s.a[i][2] * x[2] + s.b[i] * r;
        x[0] = y[0];
        x[1] = y[1];
        x[2] = y[2];
        if (m == next) {
            // Guards qout when more output steps occur than NOUTS slots.
            if (k < nouts) qout[k] = x[2];
            ++k;
            next += nprint;
        }
    }
}

void modsup(Job& job) {
    const double t1 = timer();
    // In a data check the cards are read and echoed, but no scratch unit is touched and most
    // consistency checks are skipped.
    const bool exec = !job.data_check();
    DynamicsState& dyn = job.dyn;
    int ctl[5] = {};
    double delt = 0.0, damp = 0.0;
    // Control card: NFUNC, NGRND, NARRIV, NSTEPS, NPRINT, then DELT and the damping ratio.
    io::read(job.deck, "(5I5,2F10.0)", std::span<int>(ctl, 5), delt, damp);
    const int nfunc = ctl[0], ngrnd = ctl[1], nsteps = ctl[3], nprint = ctl[4];
    // A blank or zero NARRIV means one arrival time, so the check below only catches negative
    // values.
    const int narriv = ctl[2] == 0 ? 1 : ctl[2];
    io::write(job.report, "(' ',/,/,' F O R C E D   R E S P O N S E   A N A L Y S I S ',/,/)");
    io::write(job.report,
              "(' CONTROL INFORMATION',/,/,' NUMBER OF TIME FUNCTIONS',2X,'=',I5,/,' GROUND MOTION INDICATOR',3X,'=',"
              "I5,/,'   EQ.0,  NONE',/,'   EQ.1,  GROUND INPUT',/,' NUMBER OF ARRIVAL TIMES',3X,'=',I5,/,"
              "' NUMBER OF TIME STEPS',6X,'=',I5,/,' OUTPUT PRINT INTERVAL',5X,'=',I5,/,' TIME STEP',17X,'=',F11.5,/,"
              "' DAMPING FACTOR',12X,'=',F11.5)",
              nfunc, ngrnd, narriv, nsteps, nprint, delt, damp);
    // Values the formulas below divide by or count with.
    if (nfunc < 1) deck_error(job, "FORCED RESPONSE: THE NUMBER OF TIME FUNCTIONS (" + num(nfunc) + ") MUST BE AT LEAST 1");
    if (narriv < 1) deck_error(job, "FORCED RESPONSE: THE NUMBER OF ARRIVAL TIMES (" + num(narriv) + ") IS NEGATIVE");
    if (nsteps < 1) deck_error(job, "FORCED RESPONSE: THE NUMBER OF TIME STEPS (" + num(nsteps) + ") MUST BE AT LEAST 1");
    if (nprint < 1) deck_error(job, "FORCED RESPONSE: THE OUTPUT PRINT INTERVAL NPRINT (" + num(nprint) + ") MUST BE AT LEAST 1");
    if (!(delt > 0.0)) deck_error(job, "FORCED RESPONSE: THE TIME STEP DELT MUST BE POSITIVE");
    if (damp < 0.0) deck_error(job, "FORCED RESPONSE: THE DAMPING RATIO MUST NOT BE NEGATIVE");

    const int nnode = job.ctl.nnode, nfreq = job.ctl.nfreq;
    const int neqblk = job.eq.neqblk, nblks = job.eq.nblks;
    const std::int64_t neqtot = static_cast<std::int64_t>(neqblk) * nblks;
    const std::size_t nb = static_cast<std::size_t>(neqblk), nf = static_cast<std::size_t>(nfunc);
    SavedModes saved;
    if (exec) {
        // The modes and mass blocks of an eigen analysis must still be on the scratch units.
        if (!job.eigen.modes_saved) deck_error(job, "FORCED RESPONSE: NO MODES ARE ON THE SCRATCH UNITS");
        saved = save_modes(job);
        // Later analyses see that the blocks on unit 4 no longer hold what they did, with this as
        // the reason.
        job.eigen.blocks_saved = false;  // unit 4 carries the ground loads, modal loads and displacements
        job.eigen.blocks_gone = "THE PRECEDING FORCED RESPONSE WROTE ITS MODAL LOADS OVER THEM";
    }

    // Stage 1: dynamic nodal loads (IDEQ, DYNF, IARR).
    check_storage(job, 6 * std::int64_t{nnode} + 2 * std::int64_t{neqblk} * nfunc);
    // One load block: column n of DYNF holds the multipliers of time function n + 1 for the NEQBLK
    // rows, IARR the arrival number of each entry, 0 meaning no load.
    std::vector<int> ideq(static_cast<std::size_t>(nnode) * 6);
    std::vector<double> dynf(nb * nf, 0.0);
    std::vector<int> iarr(nb * nf, 0);
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    if (exec) {
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        u8.rewind();
        u8.read({std::span<int>(ideq)});
        u2.rewind();
    }
    io::write(job.report,
              "(' DYNAMIC NODAL FORCES/MOMENTS',/,/,14X,'NODAL',7X,'TIME',3X,'ARRIVAL',9X,'TIME',/,3X,'NODE',3X,"
              "'DEGREE OF',3X,'FUNCTION',6X,'TIME',5X,'FUNCTION',/,' NUMBER',5X,'FREEDOM',5X,'NUMBER',4X,'NUMBER',3X,"
              "'MULTIPLIER',/,1X)");
    struct LoadCard {
        int node = 0, dof = 0, func = 0, arr = 0;
        double mult = 0.0;
    };
    // Last accepted card, for the order check; an equal node and freedom is accepted.
    int prev_node = 0, prev_dof = 0;
    // A node below 1 ends the cards; arrival 0 means arrival 1. The terminator is echoed only in
    // an execution run and only after at least one load card.
    auto read_card = [&](bool first) {
        LoadCard c;
        int f[4] = {};
        io::read(job.deck, "(4I5,F10.2)", std::span<int>(f, 4), c.mult);
        c.node = f[0];
        c.dof = f[1];
        c.func = f[2];
        c.arr = f[3] == 0 ? 1 : f[3];
        if (c.node >= 1) {
            io::write(job.report, "(3X,I4,10X,I2,8X,I3,7X,I3,E13.4)", c.node, c.dof, c.func, c.arr, c.mult);
            if (exec) {
                const std::string where = "DYNAMIC LOAD CARD FOR NODE " + num(c.node) + ", DEGREE OF FREEDOM " + num(c.dof);
                if (c.node > nnode) deck_error(job, where + ": THE NODE NUMBER IS TOO LARGE (NNODE =" + num(nnode) + ")");
                if (c.dof < 1 || c.dof > 6) deck_error(job, where + ": THE DEGREE OF FREEDOM IS NOT 1 TO 6");
                if (c.func < 1 || c.func > nfunc)
                    deck_error(job, where + ": TIME FUNCTION " + num(c.func) + " IS NOT 1 TO " + num(nfunc));
                if (c.arr < 1 || c.arr > narriv)
                    deck_error(job, where + ": ARRIVAL TIME " + num(c.arr) + " IS NOT 1 TO " + num(narriv));
                if (c.node < prev_node || (c.node == prev_node && c.dof < prev_dof))
                    deck_error(job, where + ": THE CARDS MUST COME IN INCREASING NODE AND DEGREE-OF-FREEDOM ORDER");
                prev_node = c.node;
                prev_dof = c.dof;
            }
        } else if (exec && !first) {
            io::write(job.report, "(3X,I4,10X,I2,8X,I3,7X,I3,E13.4)", c.node, c.dof, c.func, c.arr, c.mult);
        }
        return c;
    };
    // The flag tells the ground and modal stages whether unit 2 holds nodal load blocks.
    dyn.nodal_load_flag = 1;
    LoadCard card = read_card(true);
    if (card.node < 1) {
        dyn.nodal_load_flag = 0;
    } else if (!exec) {
        while (card.node >= 1) card = read_card(false);
        dyn.nodal_load_flag = 0;
    } else {
        // The cards come in node order; the equations need not (a renumbered
        // model), so every block is filled before the blocks are written.
        const std::size_t nblk = static_cast<std::size_t>(nblks);
        // All blocks, block-major: equation q (0-based) of block q / NB, row q % NB, function
        // column func - 1. Example: NB = 4, NFUNC = 2, equation 6, function 2 gives 1 * 8 + 1 + 4
        // = 13.
        std::vector<double> all_f(nblk * nb * nf, 0.0);
        std::vector<int> all_a(nblk * nb * nf, 0);
        // Walks nodes and freedoms in the order the cards must come, consuming every card that
        // matches; a card for a freedom without an equation is read and dropped.
        for (int n = 1; n <= nnode; ++n)
            for (int d = 1; d <= 6; ++d) {
                const int ieq = ideq[static_cast<std::size_t>((d - 1) * nnode + n - 1)];
                while (card.node == n && card.dof == d) {
                    if (ieq > 0) {
                        const std::size_t q = static_cast<std::size_t>(ieq - 1);
                        const std::size_t at = (q / nb) * nb * nf + q % nb + static_cast<std::size_t>(card.func - 1) * nb;
                        // A repeated card for the same node, freedom and function replaces the
                        // earlier multiplier.
                        all_f[at] = card.mult;
                        all_a[at] = card.arr;
                    }
                    card = read_card(false);
                }
            }
        // NBLKS records of one block each are written to unit 2, in equation order.
        for (std::size_t k = 0; k < nblk; ++k) {
            std::copy_n(all_f.begin() + static_cast<std::ptrdiff_t>(k * nb * nf), nb * nf, dynf.begin());
            std::copy_n(all_a.begin() + static_cast<std::ptrdiff_t>(k * nb * nf), nb * nf, iarr.begin());
            u2.write({std::span<const double>(dynf), std::span<const int>(iarr)});
        }
    }

    // Ground accelerations.
    if (ngrnd != 0) {
        // Writes the direction codes of every block to unit 3 for the loop below.
        if (exec) grdirs_impl(job);
        int g[6] = {};
        // Card: time function numbers for X, Y, Z, then their arrival numbers; arrival below 1
        // becomes 1.
        io::read(job.deck, "(6I5)", std::span<int>(g, 6));
        for (int d = 0; d < 3; ++d) {
            dyn.ground_func[static_cast<std::size_t>(d)] = g[d];
            dyn.ground_arriv[static_cast<std::size_t>(d)] = g[3 + d] < 1 ? 1 : g[3 + d];
        }
        io::write(job.report,
                  "(/,/,/,/,' GROUND ACCELERATION INPUT',/,/,28X,'X-DIRECTION',2X,'Y-DIRECTION',2X,'Z-DIRECTION',/,/,"
                  "' TIME FUNCTION NUMBER(S) =',3(10X,I3),/,'  ARRIVAL TIME NUMBER(S) =',3(10X,I3),/,1X)",
                  std::span<const int>(dyn.ground_func), std::span<const int>(dyn.ground_arriv));
        check_storage(job, 2 * std::int64_t{neqblk} * nfunc + 2 * std::int64_t{neqblk});
        if (exec) {
            for (int d = 0; d < 3; ++d) {
                // Function 0 means no ground acceleration in that direction.
                if (dyn.ground_func[static_cast<std::size_t>(d)] < 0 || dyn.ground_func[static_cast<std::size_t>(d)] > nfunc)
                    deck_error(job, "GROUND ACCELERATION: TIME FUNCTION " + num(dyn.ground_func[static_cast<std::size_t>(d)]) +
                                        " IS NOT 0 TO " + num(nfunc));
                if (dyn.ground_arriv[static_cast<std::size_t>(d)] > narriv)
                    deck_error(job, "GROUND ACCELERATION: ARRIVAL TIME " + num(dyn.ground_arriv[static_cast<std::size_t>(d)]) +
                                        " IS NOT 1 TO " + num(narriv));
            }
            io::ScratchUnit& u3 = job.unit(io::kUnitLoads);
            io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
            // Unit 2 (nodal blocks), unit 3 (direction codes) and the saved masses are read block
            // by block in step; the combined blocks go to unit 4.
            u2.rewind();
            u3.rewind();
            u4.rewind();
            std::vector<int> idirc(nb);
            for (int b = 0; b < nblks; ++b) {
                u3.read({std::span<int>(idirc)});
                const double* xm = saved.masses.data() + static_cast<std::size_t>(b) * nb;
                if (dyn.nodal_load_flag == 1) {
                    u2.read({std::span<double>(dynf), std::span<int>(iarr)});
                } else {
                    std::fill(dynf.begin(), dynf.end(), 0.0);
                    std::fill(iarr.begin(), iarr.end(), 0);
                }
                for (std::size_t i = 0; i < nb; ++i) {
                    const int d = idirc[i];
                    if (d < 1) continue;
                    const int n = dyn.ground_func[static_cast<std::size_t>(d - 1)];
                    if (n < 1) continue;
                    // A ground acceleration acts as the load -mass times the function; it replaces
                    // any nodal multiplier on that row and function, along with its arrival.
                    dynf[i + static_cast<std::size_t>(n - 1) * nb] = -xm[i];
                    iarr[i + static_cast<std::size_t>(n - 1) * nb] = dyn.ground_arriv[static_cast<std::size_t>(d - 1)];
                }
                u4.write({std::span<const double>(dynf), std::span<const int>(iarr)});
            }
        }
    }
    // Ground input counts only when at least one direction has a time function.
    const bool has_ground = ngrnd != 0 && (dyn.ground_func[0] > 0 || dyn.ground_func[1] > 0 || dyn.ground_func[2] > 0);
    if (exec && dyn.nodal_load_flag == 0 && !has_ground)
        deck_error(job, "FORCED RESPONSE: THERE IS NO DYNAMIC LOAD (NO NODAL LOAD CARD AND NO GROUND ACCELERATION)");

    // Stage 3: arrival times, time functions, modal loads.
    const std::size_t nfr = static_cast<std::size_t>(nfreq), na = static_cast<std::size_t>(narriv);
    const std::size_t ns = static_cast<std::size_t>(nsteps);
    const std::int64_t l1 = 1 + std::int64_t{nfreq} * narriv * nfunc + std::int64_t{nfunc} * nsteps;
    check_storage(job, std::int64_t{nfreq} * narriv * nfunc + std::int64_t{neqblk} * nfreq + 2 * std::int64_t{neqblk} * nfunc);
    check_storage(job, l1 + nsteps);
    // Points a time function may hold in the storage left above L1, each point taking two values.
    const std::int64_t maxpts = (job.mtot - l1) / 2;
    dyn.tarr.assign(na, 0.0);
    io::read(job.deck, "(8F10.2)", std::span<double>(dyn.tarr));
    {
        // The echo pairs each arrival time with its entry number 1 to NARRIV.
        std::vector<int> entry(na);
        std::vector<io::OutItem> items;
        for (std::size_t a = 0; a < na; ++a) {
            entry[a] = static_cast<int>(a) + 1;
            items.emplace_back(entry[a]);
            items.emplace_back(dyn.tarr[a]);
        }
        io::write_items(job.report,
                        io::layout("(/,/,/,/,' ARRIVAL TIME VALUES',/,/,'  ENTRY',3X,'ARRIVAL',' TIME',/,' NUMBER',10X,"
                                   "'VALUE',/,/,(I7,F15.6))"),
                        items.data(), items.size());
    }
    // PMOD(n, j, a) at n + NFUNC * (j + NFREQ * a): load of function n on mode j for arrival a.
    std::vector<double> pmod(nf * nfr * na, 0.0);  // PMOD(n, j, a)
    if (exec) {
        for (std::size_t a = 0; a < na; ++a)
            if (dyn.tarr[a] < 0.0) deck_error(job, "ARRIVAL TIME " + num(static_cast<int>(a) + 1) + " IS NEGATIVE");
        // The combined blocks are on unit 4 when ground input was read, else the nodal blocks on
        // unit 2.
        io::ScratchUnit& lu = job.unit(ngrnd != 0 ? io::kUnitStiffness : io::kUnitElements);
        io::ScratchUnit& u7 = job.unit(io::kUnitModes);
        lu.rewind();
        std::vector<double> phi(nb * nfr);
        for (int b = 0; b < nblks; ++b) {
            // Steps back one record, reads it, steps back again, so the next pass reads the record
            // before; with the mode blocks stored last block first this pairs each mode block with
            // its load block, provided unit 7 starts just after the record of block 1.
            u7.backspace();
            u7.read({std::span<double>(phi)});
            u7.backspace();
            lu.read({std::span<double>(dynf), std::span<int>(iarr)});
            for (std::size_t j = 0; j < nfr; ++j)
                for (std::size_t n = 0; n < nf; ++n)
                    for (std::size_t i = 0; i < nb; ++i) {
                        const int a = iarr[i + n * nb];
                        // Projects the load on mode j: PMOD sums phi * multiplier over every row
                        // loaded by function n with arrival a.
                        if (a != 0) pmod[n + nf * (j + nfr * static_cast<std::size_t>(a - 1))] += phi[i + j * nb] * dynf[i + n * nb];
                    }
        }
    }
    const double tt = (kTheta - 1.0) * delt;
    std::vector<double> fval(nf * ns, 0.0);  // FVAL(n, k)
    for (int n = 1; n <= nfunc; ++n) {
        int npts = 0;
        double scale = 0.0;
        char desc[60];
        std::fill(desc, desc + 60, ' ');
        // Card: number of points, scale factor (0 means 1) and a 60-character description; the
        // points follow as time, value pairs.
        io::read(job.deck, "(I5,F10.0,12A5)", npts, scale, io::Chars{desc, 5, 12});
        if (scale == 0.0) scale = 1.0;
        io::write(job.report,
                  "(' TIME FUNCTION NUMBER     = (',I4,')',/,/,' FUNCTION DESCRIPTION     = (',12A5,')',/,/,"
                  "' NUMBER OF ABSCISSAE      = (',I4,')',/,' FUNCTION SCALE FACTOR    = (',E13.4,')',/,/,1X)",
                  n, io::CText{desc, 5, 12}, npts, scale);
        // More points than fit ask memchk for the two values per point that are missing.
        if (npts > maxpts) memchk(job, 2 * (npts - maxpts));
        if (npts < 0) deck_error(job, "TIME FUNCTION " + num(n) + ": THE NUMBER OF POINTS IS NEGATIVE");
        std::vector<double> pts(2 * static_cast<std::size_t>(npts));
        io::read(job.deck, "(12F6.0)", std::span<double>(pts));
        std::vector<double> timep(static_cast<std::size_t>(npts)), valp(static_cast<std::size_t>(npts));
        for (std::size_t p = 0; p < timep.size(); ++p) {
            timep[p] = pts[2 * p];
            valp[p] = pts[2 * p + 1];
        }
        io::write(job.report, "(5(2X,'TIME VALUE',4X,'FUNCTION'),/,(5(F12.5,E12.4)))", std::span<const double>(pts));
        if (!exec) continue;
        // Equal times are allowed; next_interval skips intervals of zero length.
        for (std::size_t p = 1; p < timep.size(); ++p)
            if (timep[p] < timep[p - 1]) {
                io::write(job.report, "(' *** ERROR   TIME POINTS OUT OF ORDER.',/,1X)");
                stop_run(job);
            }
        // The function must span the whole response on its own time axis.
        const double tend = npts > 0 ? timep[0] + (nsteps - 1) * delt : 0.0;
        if (npts < 2 || timep.back() < tend - 1.0e-9 * delt || timep.back() == timep.front())
            deck_error(job, "TIME FUNCTION " + num(n) + " DOES NOT COVER THE RESPONSE: IT NEEDS AT LEAST TWO POINTS " +
                                "AND ITS LAST TIME MUST BE AT LEAST ITS FIRST TIME PLUS (NSTEPS - 1) * DELT");
        // ts is the step time on the function's own axis, starting at its first point; tl the
        // sampling time ts + (theta - 1) * DELT.
        double ts = timep[0], tl = ts + tt, slope = 0.0;
        std::size_t i = 0;  // right end of the current interval (0-based)
        int k = 1;
        // Moves i to the right end of the next interval of nonzero length and sets its slope; at
        // the last point i stays, so the last interval is extended past its end.
        auto next_interval = [&]() {
            for (;;) {
                if (i + 1 >= timep.size()) return;  // last interval: extrapolate on it
                ++i;
                const double dt = timep[i] - timep[i - 1];
                if (dt == 0.0) continue;
                slope = (valp[i] - valp[i - 1]) / dt;
                return;
            }
        };
        // The checks above leave at least one interval of nonzero length, so i is at least 1 here.
        next_interval();
        while (k <= nsteps) {
            // The interval is chosen by ts, not tl; a ts equal to a point stays in the interval on
            // its left, and tl may then lie past timep[i], which is extrapolated on that interval.
            if (timep[i] < ts && i + 1 < timep.size()) {
                next_interval();
                continue;
            }
            fval[static_cast<std::size_t>(n - 1) + nf * static_cast<std::size_t>(k - 1)] =
                ((tl - timep[i - 1]) * slope + valp[i - 1]) * scale;
            ts += delt;
            tl = ts + tt;
            ++k;
        }
    }
    if (exec) {
        io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
        u4.rewind();
        std::vector<double> rmod(ns);
        for (std::size_t j = 0; j < nfr; ++j) {
            std::fill(rmod.begin(), rmod.end(), 0.0);
            for (std::size_t a = 0; a < na; ++a) {
                // The load starts at the step whose time is the arrival time
                // truncated to the step; an arrival on a step boundary, which
                // the quotient may miss by a rounding error, starts on it.
                const double start = std::floor(dyn.tarr[a] / delt + 1.0 + kArrivalTolerance);
                if (start > static_cast<double>(nsteps)) continue;
                const std::size_t ks = static_cast<std::size_t>(start);
                // Function sample 0 falls on the start step, so each arrival shifts the whole
                // function.
                for (std::size_t m = ks; m <= ns; ++m)
                    for (std::size_t n = 0; n < nf; ++n)
                        rmod[m - 1] += fval[n + nf * (m - ks)] * pmod[n + nf * (j + nfr * a)];
            }
            // One record of NSTEPS modal loads per mode, overwriting the load blocks read from
            // unit 4 above.
            u4.write({std::span<const double>(rmod)});
        }
    }
    const double t2 = timer();

    // Stage 4: modal integration.
    const int nouts = (nsteps - 1) / nprint;
    check_storage(job, std::int64_t{nfreq} + nsteps + std::int64_t{nfreq} * nouts);
    if (exec) {
        io::ScratchUnit& u7 = job.unit(io::kUnitModes);
        io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
        u7.rewind();
        u4.rewind();
        std::vector<double> omega(nfr);
        // The first record of unit 7 holds the NFREQ frequencies.
        u7.read({std::span<double>(omega)});
        // modal_step divides by the frequency, so a zero or negative one is rejected here.
        for (std::size_t j = 0; j < nfr; ++j)
            if (!(omega[j] > 0.0))
                deck_error(job, "FORCED RESPONSE: MODE " + num(static_cast<int>(j) + 1) +
                                    " HAS A ZERO FREQUENCY; THE MODAL INTEGRATION NEEDS POSITIVE FREQUENCIES");
        std::vector<double> rmod(ns), q(static_cast<std::size_t>(nouts)), qmod(nfr * static_cast<std::size_t>(nouts));
        for (std::size_t j = 0; j < nfr; ++j) {
            u4.read({std::span<double>(rmod)});
            integrate_mode(omega[j], damp, delt, rmod.data(), nsteps, nprint, q.data(), nouts);
            // QMOD(j, k) at j + NFREQ * k: displacement of mode j at output k.
            for (std::size_t k = 0; k < q.size(); ++k) qmod[j + nfr * k] = q[k];
        }
        u4.rewind();
        // Unit 4 now holds only the single QMOD record of NFREQ x NOUTS displacements.
        u4.write({std::span<const double>(qmod)});
    }
    const double t3 = timer();

    // The histories are timed at the output interval, for stresses as well
    // as for displacements.
    dyn.out_delt = nprint * delt;
    check_storage(job, std::max(8 * std::int64_t{nfreq} + neqtot * nfreq, 8 * std::int64_t{nfreq} + std::int64_t{nfreq} * nouts));
    disreq(job, nouts);
    const double t4 = timer();
    check_storage(job, job.ctl.ngroup + 8 * std::int64_t{nfreq} + std::max(neqtot * nfreq, std::int64_t{nfreq} * nouts));
    strreq(job, nouts);
    const double t5 = timer();
    if (exec) viewer_forced_response(job, nouts, dyn.out_delt);
    // Runs after every use of units 2 and 9 so that a later analysis finds the modes and masses.
    if (exec) restore_modes(job, saved);
    // The load time t2 - t1 includes the reading and echo of the cards.
    io::write(job.report,
              "(' F O R C E D   R E S P O N S E   T I M E   L O G',/,/,/,'  FORM DYNAMIC LOADS............ ',F8.3,/,/,"
              "'  MODAL RESPONSE................ ',F8.3,/,/,'  DISPLACEMENT OUTPUT........... ',F8.3,/,/,"
              "'  STRESS OUTPUT................. ',F8.3,/,/,'  TOTAL FOR RESPONSE ANALYSIS... ',F8.3,/,/)",
              t2 - t1, t3 - t2, t4 - t3, t5 - t4, t5 - t1);
}

}  // namespace elsa

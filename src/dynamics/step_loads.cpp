// Dynamic loads of the step-by-step integration: load cards, ground motion,
// arrival times, time functions, and the load vector of every time step
// formed before the integration starts.
#include <algorithm>
#include <cmath>
#include <span>

#include "dynamics/step.h"
#include "io/layout.h"

namespace elsa::step {

namespace {

// Returns the equation-number table of nnode*6 entries, read from the elements unit in a data
// check and from the model unit otherwise. Only the model unit is rewound afterwards; the elements
// unit is left past the table.
std::vector<int> read_ideq(Job& job) {
    std::vector<int> ideq(static_cast<std::size_t>(job.ctl.nnode) * 6);
    io::ScratchUnit& u = job.unit(job.data_check() ? io::kUnitElements : io::kUnitModel);
    u.rewind();
    u.read({std::span<int>(ideq)});
    if (!job.data_check()) u.rewind();
    return ideq;
}

// The table is dof-major with 1-based node and dof: for nnode = 10, node 3 and dof 2 give index
// 1*10 + 2 = 12. A value below 1 marks a degree of freedom with no equation; otherwise it is the
// 1-based equation number.
int ideq_at(const std::vector<int>& ideq, int nnode, int node, int dof) {
    return ideq[static_cast<std::size_t>(dof - 1) * static_cast<std::size_t>(nnode) + static_cast<std::size_t>(node - 1)];
}

}  // namespace

// Rewinds first, so the single record of dynf followed by iarr always goes to the start of the
// unit.
void DynamicLoads::write(io::ScratchUnit& u) const {
    u.rewind();
    u.write({std::span<const double>(dynf), std::span<const int>(iarr)});
}

// Both arrays are sized from neqn * nfunc before reading, so neqn and nfunc must be set first to
// match the record that write produced. The unit is rewound again so the next write starts from
// its top.
void DynamicLoads::read(io::ScratchUnit& u) {
    const std::size_t n = static_cast<std::size_t>(neqn) * static_cast<std::size_t>(nfunc);
    dynf.assign(n, 0.0);
    iarr.assign(n, 1);
    u.rewind();
    u.read({std::span<double>(dynf), std::span<int>(iarr)});
    u.rewind();
}

// Gathers the mass value of each equation from the masses unit, which holds nblks records of
// neqblk values. The last block may be partial: with neqn = 10 and neqblk = 4, block 2 supplies
// only entries 8 and 9 and the rest of its buffer is ignored.
std::vector<double> masvec(Job& job) {
    const int neqn = job.eq.neqn, nb = job.eq.neqblk;
    std::vector<double> xmass(static_cast<std::size_t>(neqn)), buf(static_cast<std::size_t>(nb));
    io::ScratchUnit& u9 = job.unit(io::kUnitMasses);
    u9.rewind();
    for (int b = 0; b < job.eq.nblks; ++b) {
        u9.read({std::span<double>(buf)});
        for (int r = 0; r < nb && b * nb + r < neqn; ++r) xmass[static_cast<std::size_t>(b * nb + r)] = buf[static_cast<std::size_t>(r)];
    }
    return xmass;
}

// Reads load cards until one has node 0. The tables are function-major, entry (func, eq) at
// (func-1)*neqn + eq-1, so a later card for the same node, component and function replaces the
// earlier one.
void dloads(Job& job) {
    const int nnode = job.ctl.nnode, nfunc = job.step.nfunc;
    const std::vector<int> ideq = read_ideq(job);
    DynamicLoads dl;
    dl.neqn = job.eq.neqn;
    dl.nfunc = nfunc;
    dl.dynf.assign(static_cast<std::size_t>(dl.neqn) * static_cast<std::size_t>(nfunc), 0.0);
    dl.iarr.assign(dl.dynf.size(), 1);
    io::write(job.report,
              "(' D Y N A M I C   L O A D   I N P U T',/,/,3X,'NODE',3X,'DEGREE OF',3X,'FUNCTION',3X,'ARRIVAL TIME',5X,"
              "'FUNCTION',/,' NUMBER',5X,'FREEDOM',2X,'REFERENCE',9X,'NUMBER',3X,'MULTIPLIER',/,1X)");
    for (;;) {
        int node = 0, comp = 0, func = 0, arr = 0;
        double mult = 0.0;
        io::read(job.deck, "(4I5,F10.2)", node, comp, func, arr, mult);
        if (node == 0) break;
        // Blank arrival and function fields default to 1, so after this only negative or too large
        // numbers can fail the checks below.
        if (arr == 0) arr = 1;
        if (func < 1) func = 1;
        io::write(job.report, "(I7,7X,I5,6X,I5,10X,I5,E13.4)", node, comp, func, arr, mult);
        // Node 0 has already ended the loop, so only negative nodes and nodes beyond nnode reach
        // this error.
        if (node > nnode || node < 0) {
            io::write(job.report, "(' *** ERROR   NODE (',I5,') OUT OF RANGE.',/,1X)", node);
            stop_run(job);
        }
        if (comp < 1 || comp > 6) {
            io::write(job.report, "(' *** ERROR   COMPONENT (',I5,') IS ILLEGAL.',/,1X)", comp);
            stop_run(job);
        }
        if (func > nfunc) {
            io::write(job.report, "(' *** ERROR   FUNCTION REFERENCE (',I5,') IS BAD.',/,1X)", func);
            stop_run(job);
        }
        if (ideq_at(ideq, nnode, node, comp) < 1) {
            io::write(job.report,
                      "(' *** ERROR   LOAD APPLIED TO A CONSTRAINED DOF',/,13X,'NODE (',I5,')  COMPONENT (',I5,')',/,1X)",
                      node, comp);
            stop_run(job);
        }
        // An arrival number outside 1..NARRIV has no time to take.
        if (arr < 0 || arr > job.step.narriv) {
            io::write(job.report, "(' *** ERROR   ARRIVAL TIME NUMBER (',I5,') IS BAD.',/,1X)", arr);
            stop_run(job);
        }
        // A data check only validates and echoes the cards; the tables are filled and written only
        // in execution.
        if (!job.data_check()) {
            const std::size_t k = static_cast<std::size_t>(func - 1) * static_cast<std::size_t>(dl.neqn) +
                                  static_cast<std::size_t>(ideq_at(ideq, nnode, node, comp) - 1);
            dl.dynf[k] = mult;
            dl.iarr[k] = arr;
        }
    }
    // Entries no card names keep multiplier 0 and arrival number 1.
    if (!job.data_check()) dl.write(job.unit(io::kUnitElements));
}

// One card gives the time function of the X, Y and Z directions and their arrival numbers. Every
// translational equation in a direction with a function gets the negative of its mass as
// multiplier in that function's entry, replacing any load-card value there, so dloads must have
// written its tables first.
void grdmot(Job& job, const std::vector<double>& xmass) {
    const int neqn = job.eq.neqn, nfunc = job.step.nfunc;
    std::vector<int> idirc;
    if (!job.data_check()) {
        // Direction codes: 1, 2, 3 for the translations, 0 for the rotations.
        const std::vector<int> ideq = read_ideq(job);
        idirc.assign(static_cast<std::size_t>(neqn), 0);
        for (int n = 1; n <= job.ctl.nnode; ++n)
            for (int d = 1; d <= 6; ++d) {
                const int e = ideq_at(ideq, job.ctl.nnode, n, d);
                // Dofs 1 to 3 give direction codes 1 to 3; rotations get 0 and so never receive
                // ground motion.
                if (e > 0) idirc[static_cast<std::size_t>(e - 1)] = d <= 3 ? d : 0;
            }
    }
    int g[6] = {};
    io::read(job.deck, "(6I5)", std::span<int>(g, 6));
    // Arrival numbers below 1 become 1, which is why only their upper bound is checked below.
    for (int k = 3; k < 6; ++k)
        if (g[k] < 1) g[k] = 1;
    io::write(job.report,
              "(' G R O U N D   M O T I O N   I N P U T',/,/,21X,'DIRECTION',/,21X,'X',3X,'Y',3X,'Z',/,"
              "' FUNCTION NUMBERS =',I3,2I4,/,' ARRIVAL TIMES    =',I3,2I4,/,/,1X)",
              g[0], g[1], g[2], g[3], g[4], g[5]);
    for (int k = 0; k < 3; ++k) {
        // Function number 0 is allowed and means no ground motion in that direction; the loop
        // further down skips it.
        if (g[k] < 0 || g[k] > nfunc) {
            io::write(job.report, "(' *** ERROR   GROUND FUNCTION NUMBER (',I5,') IS BAD.',/,1X)", g[k]);
            stop_run(job);
        }
        if (g[k + 3] > job.step.narriv) {
            io::write(job.report, "(' *** ERROR   ARRIVAL TIME NUMBER (',I5,') IS BAD.',/,1X)", g[k + 3]);
            stop_run(job);
        }
    }
    if (job.data_check()) return;
    DynamicLoads dl;
    dl.neqn = neqn;
    dl.nfunc = nfunc;
    dl.read(job.unit(io::kUnitElements));
    for (int i = 1; i <= neqn; ++i) {
        const int d = idirc[static_cast<std::size_t>(i - 1)];
        if (d < 1 || g[d - 1] < 1) continue;
        const std::size_t k = static_cast<std::size_t>(g[d - 1] - 1) * static_cast<std::size_t>(neqn) + static_cast<std::size_t>(i - 1);
        dl.dynf[k] = -xmass[static_cast<std::size_t>(i - 1)];
        // The arrival number of direction d sits three places after its function number: X uses
        // g[3], Z uses g[5].
        dl.iarr[k] = g[d + 2];
    }
    dl.write(job.unit(io::kUnitElements));
}

// Rounds x to the nearest integer with halves going up, then adds 1 to give a 1-based step number:
// x = 2.5 gives 4, x = 2.4 gives 3. The cast truncates toward zero, so this rounding holds for
// non-negative x.
int arrival_step(double x) {
    int k = static_cast<int>(x);
    if (x - k >= 0.5) ++k;
    return k + 1;
}

// Reads NARRIV arrival times, eight to a card, echoes them and rejects negative ones. In execution
// every arrival number in iarr is then replaced by the step at which that arrival begins, so this
// must follow dloads and grdmot, and afterwards iarr holds step numbers.
void arrtim(Job& job) {
    const int na = job.step.narriv;
    std::vector<double> tarr(static_cast<std::size_t>(na));
    io::read(job.deck, "(8F10.2)", std::span<double>(tarr));
    std::vector<io::OutItem> pairs;
    for (int a = 1; a <= na; ++a) {
        pairs.emplace_back(a);
        pairs.emplace_back(tarr[static_cast<std::size_t>(a - 1)]);
    }
    io::write_items(job.report,
                    io::layout("(/,/,/,/,' A R R I V A L   T I M E   V A L U E S',/,/,' INPUT',5X,'ARRIVAL TIME',/,"
                               "' ORDER',12X,'VALUE',/,/,(I6,E17.4))"),
                    pairs.data(), pairs.size());
    for (int a = 1; a <= na; ++a)
        if (tarr[static_cast<std::size_t>(a - 1)] < 0.0) {
            io::write(job.report, "(' *** ERROR   ARRIVAL TIME (',I5,') IS NEGATIVE.',/,1X)", a);
            stop_run(job);
        }
    if (job.data_check()) return;
    DynamicLoads dl;
    dl.neqn = job.eq.neqn;
    dl.nfunc = job.step.nfunc;
    dl.read(job.unit(io::kUnitElements));
    // Each entry's number s picks time tarr[s-1], divided by the step length: time 0.05 with delt
    // 0.02 gives 2.5, hence step 4. Entries left at the default 1 take the first arrival time.
    for (int& s : dl.iarr) s = arrival_step(tarr[static_cast<std::size_t>(s - 1)] / job.step.delt);
    dl.write(job.unit(io::kUnitElements));
}

namespace {

// Zero or negative spacing on the interval a sample falls into.
[[noreturn]] void bad_spacing(Job& job, int p, int n) {
    // Names the points p-1 and p that bound the bad interval.
    io::write(job.report,
              "(' *** ERROR   ZERO OR NEGATIVE TIME DIFFERENCE BETWEEN',' POINTS (',I3,') AND (',I3,')',/,13X,'FUNCTION',"
              "' NUMBER (',I3,')',/,1X)",
              p - 1, p, n);
    stop_run(job);
}

}  // namespace

// Each function is a header card (point count, scale, 60-character description) followed by
// time-value pairs, six pairs to a card. A scale near zero becomes 1, values are scaled only in
// execution, and each function must start at time zero and move strictly forward.
TimeFunctions tfuncs(Job& job, std::int64_t tf_word) {
    TimeFunctions f;
    f.nfunc = job.step.nfunc;
    f.npts.assign(static_cast<std::size_t>(f.nfunc), 0);
    io::write(job.report, "(' T I M E   F U N C T I O N   D A T A',/,1X)");
    std::vector<std::vector<double>> pts(static_cast<std::size_t>(f.nfunc));
    for (int n = 1; n <= f.nfunc; ++n) {
        int np = 0;
        double scale = 0.0;
        char desc[60];
        std::fill(desc, desc + 60, ' ');
        io::read(job.deck, "(I5,F10.0,12A5)", np, scale, io::Chars{desc, 5, 12});
        if (std::fabs(scale) < 1.0e-8) scale = 1.0;
        // maxpts is a running maximum, so each storage check covers the largest table seen so far;
        // after the last function it matches the size of f.tf.
        f.maxpts = std::max(f.maxpts, np);
        io::write(job.report,
                  "(/,/,'  TIME FUNCTION NUMBER = (',I3,')',/,/,5X,'NUMBER OF POINTS  = (',I3,')',/,5X,"
                  "'SCALE FACTOR      = (',E12.4,')',/,5X,'DESCRIPTION       = (',12A5,')',/,/,8X,'INPUT',8X,'TIME',4X,"
                  "'FUNCTION',/,8X,'ORDER',2(7X,'VALUE'),/,1X)",
                  n, np, scale, io::CText{desc, 5, 12});
        check_storage(job, tf_word + 2 * std::int64_t{f.nfunc} * f.maxpts);
        // A function needs at least two points: a single point spans no interval.
        if (np < 2) {
            io::write(job.report, "(' *** ERROR   FUNCTION NUMBER (',I4,') HAS FEWER THAN TWO POINTS.',/,1X)", n);
            stop_run(job);
        }
        std::vector<double>& p = pts[static_cast<std::size_t>(n - 1)];
        p.assign(2 * static_cast<std::size_t>(np), 0.0);
        io::read(job.deck, "(12F6.0)", std::span<double>(p));
        for (int k = 1; k <= np; ++k)
            io::write(job.report, "(8X,I5,2E12.4)", k, p[static_cast<std::size_t>(2 * k - 2)], p[static_cast<std::size_t>(2 * k - 1)]);
        // The echo above shows the values as read; scaling comes after it.
        if (!job.data_check())
            for (int k = 1; k <= np; ++k) p[static_cast<std::size_t>(2 * k - 1)] *= scale;
        if (std::fabs(p[0]) >= 1.0e-8) {
            io::write(job.report, "(' *** ERROR   FUNCTION NUMBER (',I4,') DOES NOT',' BEGIN AT TIME ZERO.',/,1X)", n);
            stop_run(job);
        }
        // Every interval must move forward in time, not only those a sample
        // happens to fall into.
        for (int k = 2; k <= np; ++k)
            if (p[static_cast<std::size_t>(2 * k - 2)] - p[static_cast<std::size_t>(2 * k - 4)] <= 1.0e-8) bad_spacing(job, k, n);
        f.npts[static_cast<std::size_t>(n - 1)] = np;
    }
    // The max with 1 keeps the table non-empty when there are no functions.
    f.tf.assign(2 * static_cast<std::size_t>(f.nfunc) * static_cast<std::size_t>(std::max(f.maxpts, 1)), 0.0);
    for (int n = 1; n <= f.nfunc; ++n)
        for (int k = 1; k <= f.npts[static_cast<std::size_t>(n - 1)]; ++k) {
            const std::vector<double>& p = pts[static_cast<std::size_t>(n - 1)];
            // Function n keeps its times in row 2n-1 and its values in row 2n, point k in column
            // k.
            f.tf[f.idx(2 * n - 1, k)] = p[static_cast<std::size_t>(2 * k - 2)];
            f.tf[f.idx(2 * n, k)] = p[static_cast<std::size_t>(2 * k - 1)];
        }
    return f;
}

// Each step record holds neqn values: the sum over functions of multiplier times the function
// value, each function started at its arrival step. The loads are read first and the unit is left
// rewound, so the nsteps records start at its top.
void stplds(Job& job, const TimeFunctions& f) {
    const int neqn = job.eq.neqn, nfunc = f.nfunc, nsteps = job.step.nsteps;
    const double delt = job.step.delt;
    DynamicLoads dl;
    dl.neqn = neqn;
    dl.nfunc = nfunc;
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    dl.read(u2);
    // Shifts the sampling time by (kTheta - 1) steps from the end of the step.
    const double tt = kTheta * delt - delt;
    auto at = [&](int i, int n) { return static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(neqn) + static_cast<std::size_t>(i - 1); };
    std::vector<int> lload;
    // Only equations with some nonzero multiplier and some arrival within nsteps are worked on
    // each step.
    for (int i = 1; i <= neqn; ++i) {
        double s = 0.0;
        bool arrives = false;
        for (int n = 1; n <= nfunc; ++n) {
            s += std::fabs(dl.dynf[at(i, n)]);
            if (dl.iarr[at(i, n)] <= nsteps) arrives = true;
        }
        if (s >= 1.0e-8 && arrives) lload.push_back(i);
    }
    if (lload.empty()) {
        io::write(job.report, "(' *** ERROR   SOLUTION TERMINATED',/,13X,'NO FORCES APPLIED TO THE STRUCTURE.',/,1X)");
        stop_run(job);
    }
    std::vector<double> rl(static_cast<std::size_t>(neqn), 0.0);
    double time = 0.0;
    for (int m = 1; m <= nsteps; ++m) {
        time += delt;
        for (int i : lload) {
            double r = 0.0;
            for (int n = 1; n <= nfunc; ++n) {
                const double a = dl.dynf[at(i, n)];
                if (std::fabs(a) < 1.0e-8) continue;
                // An arrival step of 4 gives ks = 3: the function's clock tl is 0 at m = 3, and
                // the entry adds nothing for earlier steps.
                const int ks = dl.iarr[at(i, n)] - 1;
                if (m < ks) continue;
                const double tl = time - ks * delt;
                const int np = f.npts[static_cast<std::size_t>(n - 1)];
                // After a function's last point it contributes nothing; its final value is not
                // held.
                if (tl > f.time(n, np)) continue;
                // Finds the first point from 2 on whose time is not below tl, capped at np: with
                // times 0, 1, 3 and tl = 2, p = 3 and the interval is points 2 to 3.
                int p = 2;
                while (p < np && f.time(n, p) < tl) ++p;
                const double dt = f.time(n, p) - f.time(n, p - 1);
                if (dt <= 1.0e-8) bad_spacing(job, p, n);
                // Linear interpolation on interval p-1..p at the shifted time tl + tt; the
                // interval is chosen by tl, so when the shift crosses a point the interval's line
                // is extended past its end.
                const double fv = (tl - f.time(n, p - 1) + tt) * (f.value(n, p) - f.value(n, p - 1)) / dt + f.value(n, p - 1);
                r += a * fv;
            }
            // Entries outside lload were zeroed once and never written, so they stay zero in every
            // step record.
            rl[static_cast<std::size_t>(i - 1)] = r;
        }
        u2.write({std::span<const double>(rl)});
    }
}

}  // namespace elsa::step

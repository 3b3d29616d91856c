// Time-history output of the forced response: the displacement and stress
// output requests, their sets of at most eight, the tables, maxima and
// normalised printer plots.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "run/job.h"

namespace elsa {

// Stress component labels of element type `itype` for a record with `nstr`
// components: component label and point label of component `ic` (3
// characters each, blank padded; blanks beyond the table).
struct StressLabel {
    char comp[3];
    char point[3];
};
StressLabel stress_label(int itype, int nstr, int ic);

// Mode shapes of all equation rows, PHI(NEQTOT, NFREQ), from unit 7 (blocks
// stored last block first after the frequency record).
std::vector<double> read_all_modes(Job& job);

// Displacement requests and histories. PHI is all modes by equation rows
// (NEQTOT x NFREQ), QMOD the modal displacements (NFREQ x NOUTS).
void disreq(Job& job, int nouts);
// The summary on the console of a displacement history: the peak of the
// requested displacements (the largest absolute value over all requests),
// its node, component and time.
struct HistoryPeak {
    double value = 0.0;
    int node = 0;  // 0: no request, or every value zero
    int comp = 0;
    double time = 0.0;
    void take(double v, int n, int c, double t) {
        if (v > value) *this = {v, n, c, t};
    }
};
void console_peak(Job& job, const HistoryPeak& peak);
// Stress requests and histories.
void strreq(Job& job, int nouts);

// The normalised printer plot of one set: legend, axes, one line per output
// time. `vals` holds NOUTS x 8 values (set rows first), `xmax`, `tmax` the
// maxima of the NR requests, `list` the request pairs.
// How a request is scaled to the half width of 50 columns: the forced
// response leaves a maximum of 1.0E-8 or less unscaled, the step-by-step
// output spans the full width for any nonzero maximum.
enum class PlotScale { kAboveTolerance, kAnyNonzero };
void prplot(Job& job, std::span<const int> nodes, std::span<const int> comps, std::span<const double> xmax,
            std::span<const double> tmax, std::span<const double> vals, int nouts, int kspace, double delt,
            PlotScale scale = PlotScale::kAboveTolerance);

}  // namespace elsa

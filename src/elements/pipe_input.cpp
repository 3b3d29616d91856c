// Pipe group input: the material tables (with the interpolation at an
// element's mean temperature), the tube sections, the branch point nodes and
// the element load case multipliers.
#include <algorithm>
#include <span>
#include <vector>

#include "elements/pipe_group.h"

namespace elsa::piping {

// Each material comes as one card (number, point count, six-word name) and then one card per
// point. Cards may come in any order, and a repeated number overwrites that material's columns.
void read_materials(Job& job, Tables& t) {
    io::write(job.report, "(/,/,' M A T E R I A L   P R O P E R T Y   T A B L E S',/,1X)");
    for (int k = 0; k < t.nmat; ++k) {
        int m = 0, n = 0;
        char id[36];
        io::read(job.deck, "(2I5,6A6)", m, n, io::Chars{id, 6, 6});
        // A count below one still reads one point card, so the deck stays in step.
        if (n < 1) n = 1;
        io::write(job.report,
                  "(/,/,' MATERIAL NUMBER    = (',I4,')',/,' NUMBER OF',/,' TEMPERATURE POINTS = (',I4,')',/,"
                  "' IDENTIFICATION     = (',6A6,')',/,/,2X,'POINT',19X,'YOUNG*S',3X,'POISSON*S',5X,'THERMAL',/,"
                  "' NUMBER',3X,'TEMPERATURE',5X,'MODULUS',7X,'RATIO',3X,'EXPANSION',/,1X)",
                  m, n, io::CText{id, 6, 6});
        // The card is printed before it is checked, so the rejected values show in the report
        // above the error.
        if (m > t.nmat) stop_with(job, "(' ERROR***  MATERIAL NUMBER EXCEEDS TOTAL.',/,1X)");
        if (m < 1) stop_with(job, "(' ERROR***  MATERIAL NUMBER IS LESS THAN ONE.',/,1X)");
        if (n > t.ntemp)
            stop_with(job, "(' ERROR***  NUMBER OF TEMPERATURE POINTS EXCEEDS USER',' MAXIMUM (',I4,').',/,1X)",
                      t.ntemp);
        // Points 2 to NTEMP are cleared before reading, so no values from an earlier pass stay in
        // this material's column.
        for (int pt = 2; pt <= t.ntemp; ++pt) t.temp[t.mt(pt, m)] = 0.0;
        for (int pt = 1; pt <= n; ++pt) {
            double v[4] = {};
            io::read(job.deck, "(4F10.0)", v[0], v[1], v[2], v[3]);
            io::write(job.report, "(I7,F14.2,F12.1,F12.3,E12.3)", pt, v[0], v[1], v[2], v[3]);
            // The test is strictly greater, so a repeated temperature stops the run, and so does a
            // NaN.
            if (pt > 1 && !(v[0] > t.temp[t.mt(pt - 1, m)]))
                stop_with(job, "(' ERROR***  TEMPERATURES MUST BE INPUT IN ASCENDING',' ORDER.',/,1X)");
            t.temp[t.mt(pt, m)] = v[0];
            t.emod[t.mt(pt, m)] = v[1];
            t.pois[t.mt(pt, m)] = v[2];
            t.expn[t.mt(pt, m)] = v[3];
        }
        // This marker matches the test at -9999.0 in interpolate_material. With NTEMP = 5 and n =
        // 3, point 4 holds -1.0E4 and point 5 stays 0. A full table of NTEMP points needs no
        // marker.
        if (n < t.ntemp) t.temp[t.mt(n + 1, m)] = -1.0e4;  // end of this material's table
    }
    // The record holds NMAT x NTEMP points of four values each, material by material, including
    // the marker and the cleared points.
    if (job.data_check()) {
        std::vector<double> rec;
        for (int m = 1; m <= t.nmat; ++m)
            for (int pt = 1; pt <= t.ntemp; ++pt)
                rec.insert(rec.end(), {t.temp[t.mt(pt, m)], t.emod[t.mt(pt, m)], t.pois[t.mt(pt, m)],
                                       t.expn[t.mt(pt, m)]});
        job.unit(io::kUnitModel).write({std::span<const double>(rec)});
    }
}

// Sections are keyed by the number on their card, so they need not be in order, and a later card
// for the same number overwrites an earlier one.
void read_sections(Job& job, Tables& t) {
    io::write(job.report,
              "(' S E C T I O N   P R O P E R T Y   T A B L E',/,/,' SECTION',4X,'OUTSIDE',8X,'WALL',3X,"
              "'SHAPE FACTOR',7X,'WEIGHT/',9X,'MASS/',/,'  NUMBER',3X,'DIAMETER',3X,'THICKNESS',6X,'FOR SHEAR',"
              "2(3X,'UNIT LENGTH'),3X,'D E S C R I P T I O N',/,1X)");
    for (int k = 0; k < t.nsec; ++k) {
        int s = 0;
        double od = 0.0, wall = 0.0, shape = 0.0, weight = 0.0, mass = 0.0;
        char desc[18];
        io::read(job.deck, "(I5,5F10.0,3A6)", s, od, wall, shape, weight, mass, io::Chars{desc, 6, 3});
        // A blank mass is worked out from the weight, for example 3.864 / 386.4 = 0.01.
        if (mass < 1.0e-12) mass = weight / 386.4;
        io::write(job.report, "(I8,F11.3,F12.4,F15.4,2E14.4,3X,3A6)", s, od, wall, shape, weight, mass,
                  io::CText{desc, 6, 3});
        // The number is checked only after printing, and it must lie in 1..NSEC because it indexes
        // the tables.
        if (s < 1 || s > t.nsec) stop_with(job, "(' ERROR***  SECTION NUMBER (',I5,') IS BAD.',/,1X)", s);
        if (od <= 1.0e-8) stop_with(job, "(' ERROR***  ZERO O.D. FOR SECTION NUMBER (',I4,').',/,1X)", s);
        if (wall <= 1.0e-8) stop_with(job, "(' ERROR***  ZERO WALL FOR SECTION NUMBER (',I4,').',/,1X)", s);
        // A wall of half the diameter is a solid rod; a thicker one is no tube.
        if (wall > od / 2.0 * (1.0 + 1.0e-12))
            stop_with(job,
                      "(' ERROR***  WALL THICKNESS FOR SECTION NUMBER (',I4,') EXCEEDS THE',"
                      "' OUTSIDE RADIUS.',/,1X)",
                      s);
        // tube_section gives the area, the inertia and the shear shape factor. It sets stop code
        // 701 when (ro^2 + ri^2) x wall falls below 1.0E-8.
        const Section sp = tube_section(od, wall);
        if (sp.stop_code != 0) {
            // The code goes to the report as well as to the console.
            io::write(job.report, "(/,' *** STOP.  RETURN CODE',I4,': THE DATA OF PIPE SECTION',I5,"
                                  "' LEAVE NO DEFINED PROPERTY')",
                      sp.stop_code, s);
            stop_code(job, sp.stop_code);
        }
        const auto q = static_cast<std::size_t>(s - 1);
        t.od[q] = od;
        t.wall[q] = wall;
        // A blank shape factor takes the computed one.
        t.shape[q] = shape < 1.0e-8 ? sp.shape : shape;
        t.weight[q] = weight;
        t.mass[q] = mass;
        t.area[q] = sp.area;
        t.inertia[q] = sp.inertia;
    }
    if (job.data_check()) {
        std::vector<double> rec;
        for (std::size_t q = 0; q < static_cast<std::size_t>(t.nsec); ++q)
            rec.insert(rec.end(), {t.od[q], t.wall[q], t.shape[q], t.weight[q], t.mass[q], t.area[q], t.inertia[q]});
        job.unit(io::kUnitModel).write({std::span<const double>(rec)});
    }
}

// With no branch points the deck holds no branch cards, so nothing is read, printed or cleared.
void read_branches(Job& job, Tables& t) {
    if (t.nbr <= 0) return;
    io::write(job.report, "(' B R A N C H   P O I N T   N O D E   L I S T',/,/,/,1X)");
    io::write(job.report, "(' BRANCH',5X,'NODE',/,2X,'POINT',3X,'NUMBER',/,1X)");
    // Ten nodes per card. For example, NBR = 23 reads cards of 10, 10 and 3.
    for (int k = 0; k < t.nbr; k += 10) {
        const int n = std::min(10, t.nbr - k);
        io::read(job.deck, "(10I5)", std::span<int>(t.branch + k, static_cast<std::size_t>(n)));
    }
    for (int k = 0; k < t.nbr; ++k) {
        io::write(job.report, "(I7,I9)", k + 1, t.branch[k]);
        if (t.branch[k] < 1 || t.branch[k] > job.ctl.nnode)
            stop_with(job, "(' ERROR***  BRANCH POINT (',I4,') HAS AN ILLEGAL NODE',' NUMBER REFERENCE.',/,1X)", k + 1);
    }
    if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const int>(t.branch, static_cast<std::size_t>(t.nbr))});
    // The tangent list at each branch node starts empty.
    std::fill(t.connect, t.connect + static_cast<std::ptrdiff_t>(t.ntang) * t.nbr, 0);
}

void read_load_cases(Job& job, Tables& t) {
    io::write(job.report,
              "(/,/,/,' E L E M E N T   L O A D   C A S E',3X,'M U L T I P L I E R S',/,/,31X,'CASE A',4X,"
              "'CASE B',4X,'CASE C',4X,'CASE D')");
    // Card r holds row r for cases A to D. Each value goes in column-major order at r + 5c, the
    // layout fac() reads.
    for (int r = 0; r < 5; ++r) {
        double v[4] = {};
        io::read(job.deck, "(4F10.0)", v[0], v[1], v[2], v[3]);
        for (int c = 0; c < 4; ++c) t.pipfac[static_cast<std::size_t>(r + 5 * c)] = v[c];
    }
    // The table is copied back into row order so that each printed line is one load. For example,
    // row 2 case B, stored at 6, prints at 5.
    std::array<double, 20> rows{};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) rows[static_cast<std::size_t>(4 * r + c)] = t.fac(r + 1, c);
    io::write(job.report,
              "(5X,'X-DIRECTION GRAVITY',3X,4F10.3,/,5X,'Y-DIRECTION GRAVITY',3X,4F10.3,/,5X,"
              "'Z-DIRECTION GRAVITY',3X,4F10.3,/,5X,'THERMAL  DISTORTION',3X,4F10.3,/,5X,"
              "'PRESSURE DISTORTION',3X,4F10.3,/,/,1X)",
              std::span<const double>(rows));
    // Written in column-major order, as stored.
    if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const double>(t.pipfac)});
}

// Young's modulus, Poisson's ratio and expansion coefficient of material m at
// the temperature tavg, linear between the points of its table; the points
// hold each interval closed below and open above.
void interpolate_material(Job& job, const Tables& t, int m, int n, double tavg, Props& p) {
    // A table of one point, with the marker at point 2 or NTEMP below 2, gives point 1's values at
    // any temperature.
    if (t.ntemp < 2 || t.temp[t.mt(2, m)] <= -9999.0) {
        p.e = t.emod[t.mt(1, m)];
        p.nu = t.pois[t.mt(1, m)];
        p.alpha = t.expn[t.mt(1, m)];
        return;
    }
    // The intervals are scanned until the marker. A tavg below the first point, or equal to or
    // above the last, finds no interval and stops the run. With temperatures 70, 200, 400, a tavg
    // of 200 takes point 2's values and a tavg of 400 stops.
    for (int k = 2; k <= t.ntemp; ++k) {
        const double hi = t.temp[t.mt(k, m)];
        if (hi <= -9999.0) break;
        const double lo = t.temp[t.mt(k - 1, m)];
        if (!(lo <= tavg && tavg < hi)) continue;
        if (hi - lo <= 1.0e-8)
            stop_with(job,
                      "(' ERROR***  ZERO OR NEGATIVE TEMPERATURE DIFFERENCE ','BETWEEN POINTS (',I4,') AND (',I4,')',"
                      "/,11X,'MATERIAL ','TABLE (',I4,').',/,1X)",
                      k - 1, k, m);
        // For lo = 70, hi = 200 and tavg = 135, f = 0.5, so each property is taken halfway between
        // the two points.
        const double f = (tavg - lo) / (hi - lo);
        const auto lin = [&](const double* v) { return v[t.mt(k - 1, m)] + f * (v[t.mt(k, m)] - v[t.mt(k - 1, m)]); };
        p.e = lin(t.emod);
        p.nu = lin(t.pois);
        p.alpha = lin(t.expn);
        return;
    }
    stop_with(job,
              "(' ERROR***  THE AVERAGE TEMPERATURE (',F12.3,') FOR',' ELEMENT (',I4,')',/,11X,'CANNOT BE FOUND IN "
              "THE TABLE',' FOR MATERIAL NUMBER (',I4,').',/,1X)",
              tavg, n, m);
}

}  // namespace elsa::piping

// Time-history output of the forced response: requests, sets, tables, maxima
// and the normalised printer plot.
#include "dynamics/history.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "elements/records.h"
#include "elements/registry.h"

namespace elsa {

namespace {

// Produces the time-history output of a mode-superposition forced response. disreq and strreq read
// the request cards from the deck and pack the requested displacement or stress components into
// sets of up to kSetSize (eight). For each set they store one coefficient per request and mode:
// the mode shape value at the request's equation, or the element stress computed from that mode
// shape. hstout then forms each value at each output time as the sum over modes of the modal
// displacement from unit 4 times those coefficients. It writes that as a table, as maxima only or
// as a normalised printer plot drawn by prplot. read_all_modes expects unit 7 to hold the
// frequency record followed by the mode blocks. In a data check run (MODEX = 1) the cards are only
// echoed.
constexpr int kSetSize = 8;

// One output set: up to eight requests with their modal coefficients.
struct OutputSet {
    // Count of filled slots, 0 to 8; when it reaches kSetSize the set is stored and a fresh one is
    // started.
    int nr = 0;
    int node[kSetSize] = {};  // node or element number
    int comp[kSetSize] = {};  // component
    int ieq[kSetSize] = {};   // equation (displacement sets)
    // Column by column with leading dimension 8: request r in mode j sits at r + 8 j; slots past
    // nr stay zero.
    std::vector<double> vset;  // (8, NFREQ)
    // Stress components per element of the group, passed to stress_label to choose its label row;
    // left zero for displacement sets.
    int nstr = 0;
};

// nc is the number of components per stress point; a component number runs through every component
// of the first point, then of the second, and so on.
struct LabelRow {
    int nc;
    std::vector<std::string_view> points;
    std::vector<std::string_view> comps;
};

// Indexed by element type number; rows 0, 9, 10 and 11 have nc = 0, and any kt outside 1 to 12
// falls back to row 0, so those types get blank labels.
const LabelRow& label_row(int kt) {
    static const LabelRow rows[13] = {
        {0, {}, {}},
        {1, {"P/A", "P"}, {""}},
        {6, {"I)", "J)"}, {"P1(", "V2(", "V3(", "T1(", "M2(", "M3("}},
        {6, {"I)", "J)"}, {"PX(", "VY(", "VZ(", "TX(", "MY(", "MZ("}},
        {4, {"S0", "S1", "S2", "S3", "S4"}, {"V -", "U -", "T -", "UV-"}},
        {6, {"SL1", "SL2"}, {"XX-", "YY-", "ZZ-", "XY-", "YZ-", "ZX-"}},
        {3, {"S/R", "M/R"}, {"XX-", "YY-", "XY-"}},
        {1, {"Y-F", "Y-M"}, {"BDR"}},
        {6, {"(0)", "(1)", "(2)", "(3)", "(4)", "(5)", "(6)"}, {"SXX", "SYY", "SZZ", "SXY", "SYZ", "SZX"}},
        {0, {}, {}},
        {0, {}, {}},
        {0, {}, {}},
        {6, {"I)", "C)", "J)"}, {"PX(", "VY(", "VZ(", "TX(", "MY(", "MZ("}},
    };
    return rows[(kt >= 1 && kt <= 12) ? kt : 0];
}

// Writes exactly three characters, cutting longer text and padding shorter text with blanks; no
// terminating null is written.
void put3(char* dst, std::string_view s) {
    std::memset(dst, ' ', 3);
    std::memcpy(dst, s.data(), std::min<std::size_t>(3, s.size()));
}

// An unknown type gives 24 blanks, so the heading's four 6-character words still have text to
// print.
std::string_view type_name(int itype) {
    const ElementType* t = element_type(itype);
    return t ? t->label : std::string_view("                        ");
}

// The first record of unit 4 holds NFREQ values per output time, output time major: mode j at time
// k sits at k NFREQ + j. A negative nouts gives an empty vector.
std::vector<double> read_qmod(Job& job, int nouts) {
    std::vector<double> q(static_cast<std::size_t>(job.ctl.nfreq) * static_cast<std::size_t>(std::max(nouts, 0)));
    io::ScratchUnit& u4 = job.unit(io::kUnitStiffness);
    u4.rewind();
    u4.read({std::span<double>(q)});
    return q;
}

// Prints the codes as read, so a KOUTYP that hstout later treats as 1 still appears with its own
// value.
void print_code_section(Job& job, int koutyp, int kspace) {
    io::write(job.report,
              "(/,/,' CODE FOR OUTPUT TYPE   =',I2,/,3X,'EQ.1, HISTORY TABLE',/,3X,'EQ.2, PRINTER PLOT',/,3X,"
              "'EQ.3, MAXIMA ONLY',/,' PRINTER PLOT SPACING   =',I2,/,1X)",
              koutyp, kspace);
}

// The shared end of the maxima and plot headings; each caller supplies the opening parenthesis and
// the first line.
constexpr std::string_view kMaxHeadTail =
    "'  NUMBER',6X,'COMPONENT',9X,'VALUE',7X,'MAXIMUM',3X,'SYMBOL',/,1X)";

// Stress set heading of a history table.
void strhdr(Job& job, const OutputSet& s, int itype, int iset) {
    // Types 9 to 11 have no label row, and an empty set has nothing to head.
    if (s.nr < 1 || itype == 9 || itype == 10 || itype == 11) return;
    io::write(job.report, "(' T I M E   H I S T O R Y   R E S P O N S E',/,1X)");
    io::write(job.report, "(' ELEMENT TYPE (',4A6,')   / / /   OUTPUT SET =',I4,/,1X)",
              io::CText{type_name(itype).data(), 6, 4}, iset);
    io::write(job.report, "(14X,'*ELEMENT NUMBER* - *STRESS COMPONENT*',1X)");
    std::vector<io::OutItem> items;
    std::vector<StressLabel> labels(static_cast<std::size_t>(s.nr));
    for (int r = 0; r < s.nr; ++r) {
        labels[static_cast<std::size_t>(r)] = stress_label(itype, s.nstr, s.comp[r]);
        items.emplace_back(s.node[r]);
        items.emplace_back(io::CText{labels[static_cast<std::size_t>(r)].comp, 3});
        items.emplace_back(io::CText{labels[static_cast<std::size_t>(r)].point, 3});
    }
    io::write_items(job.report, io::layout("(8X,'TIME',2X,8(I5,'-',2A3),/,1X)"), items.data(), items.size());
}

// HSTOUT: the histories of the sets of one group (kind 2 displacements,
// kind 1 stresses of element type `itype`).
void hstout(Job& job, const std::vector<OutputSet>& sets, const std::vector<double>& qmod, int nouts, int koutyp,
            int kspace, int kind, int itype) {
    const int nfreq = job.ctl.nfreq;
    const double delt = job.dyn.out_delt;
    // Any output code other than 2 or 3 gives the history table.
    if (koutyp != 2 && koutyp != 3) koutyp = 1;
    // A plot needs each request's maximum before it can scale, so plot output keeps every value
    // until all output times are done.
    struct PlotSet {
        std::vector<double> vals, xmax, tmax;
    };
    std::vector<PlotSet> plots;
    // Collects the largest value over all sets of the group, for the console line.
    HistoryPeak peak;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const OutputSet& set = sets[s];
        const int iset = static_cast<int>(s) + 1;
        const std::size_t nr = static_cast<std::size_t>(set.nr);
        if (koutyp == 1) {
            if (kind == 2) {
                io::write(job.report,
                          "(' D I S P L A C E M E N T   T I M E   H I S T O R Y',/,/,' OUTPUT SET =',I4,/,/,14X,"
                          "'*NODE NUMBER* - (COMPONENT ','NUMBER)',1X)",
                          iset);
                std::vector<io::OutItem> items;
                for (std::size_t r = 0; r < nr; ++r) {
                    items.emplace_back(set.node[r]);
                    items.emplace_back(set.comp[r]);
                }
                io::write_items(job.report, io::layout("(8X,'TIME',2X,8(4X,I4,'-(',I1,')'),/,1X)"), items.data(),
                                items.size());
            } else {
                strhdr(job, set, itype, iset);
            }
        } else if (koutyp == 3 && s == 0) {
            if (kind == 2) {
                io::write(job.report, "(' D I S P L A C E M E N T  M A X I M A,',/,/,1X)");
                io::write(job.report, std::string("(4X,'NODE',3X,'DISPLACEMENT',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/,") +
                                          std::string(kMaxHeadTail));
            } else {
                io::write(job.report, "(' S T R E S S   C O M P O N E N T   M A X I M A',/,/,' ELEMENT TYPE NUMBER =',I3,/,/,1X)",
                          itype);
                io::write(job.report, std::string("(' ELEMENT',9X,'STRESS',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/,") +
                                          std::string(kMaxHeadTail));
            }
        }
        // Reset for each set. xmax starts at zero, so a request whose value stays zero keeps time
        // 0.
        double val[kSetSize] = {}, xmax[kSetSize] = {}, tmax[kSetSize] = {};
        PlotSet plot;
        double time = 0.0;
        for (int k = 0; k < nouts; ++k) {
            // The first output is at delt, not at zero: with delt = 0.01 the third row (k = 2) is
            // at 0.03.
            time += delt;
            for (std::size_t r = 0; r < nr; ++r) {
                double v = 0.0;
                // Example with NFREQ = 2: modal values 0.5 and 0.2 with coefficients 1.0 and -2.0
                // give 0.5 - 0.4 = 0.1.
                for (int j = 0; j < nfreq; ++j)
                    v += qmod[static_cast<std::size_t>(k) * static_cast<std::size_t>(nfreq) + static_cast<std::size_t>(j)] *
                         set.vset[r + static_cast<std::size_t>(j) * kSetSize];
                val[r] = v;
                // Strictly greater, so when a later time reaches the same peak, the earlier time
                // is kept.
                if (std::abs(v) - xmax[r] > 0.0) {
                    xmax[r] = std::abs(v);
                    tmax[r] = time;
                }
            }
            if (koutyp == 1) {
                const std::span<const double> row(val, nr);
                io::write(job.report, "(F12.5,2X,1P,8E12.3)", time, row);
                io::write(job.qel, "(F12.5,2X,1P,8E12.3)", time, row);
            } else if (koutyp == 2) {
                // All eight slots are kept for each time, unused ones included, because prplot
                // reads the value of request r at time k from index 8 k + r.
                plot.vals.insert(plot.vals.end(), val, val + kSetSize);
            }
        }
        const std::span<const double> xm(xmax, nr), tm(tmax, nr);
        for (std::size_t r = 0; r < nr; ++r) peak.take(xmax[r], set.node[r], set.comp[r], tmax[r]);
        if (koutyp == 1) {
            io::write(job.report, "(/,' MAXIMUM ABSOLUTE VALUES',/,/,' MAXIMUM',6X,1P,8E12.3)", xm);
            io::write(job.report, "(' TIME',9X,1P,8E12.3)", tm);
            io::write(job.qel, "(' TIME',9X,1P,8E12.3)", tm);
        } else if (koutyp == 2) {
            plot.xmax.assign(xmax, xmax + nr);
            plot.tmax.assign(tmax, tmax + nr);
            plots.push_back(std::move(plot));
        } else {
            for (std::size_t r = 0; r < nr; ++r)
                io::write(job.report, "(I8,12X,I3,1P,2E14.4,7X,'NA')", set.node[r], set.comp[r], xmax[r], tmax[r]);
        }
    }
    // Only displacement groups report a peak on the console, and only when some set was formed.
    if (kind == 2 && !sets.empty()) console_peak(job, peak);
    // For plot output every plot follows the collection pass over all sets; plots[s] belongs to
    // sets[s] because every set pushes exactly one plot.
    if (koutyp != 2) return;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const int iset = static_cast<int>(s) + 1;
        if (kind == 2) {
            io::write(job.report,
                      "(' N O R M A L I Z E D   D I S P L A C E M E N T',3X,'H I S T O R Y   P L O T',/,/,"
                      "' OUTPUT SET NUMBER   =',I3,/,/,1X)",
                      iset);
            io::write(job.report, std::string("(4X,'NODE',3X,'DISPLACEMENT',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/,") +
                                      std::string(kMaxHeadTail));
        } else {
            io::write(job.report,
                      "(' N O R M A L I Z E D   S T R E S S    H I S T O R Y',3X,'P L O T',/,/,"
                      "' ELEMENT TYPE NUMBER =',I3,/,' OUTPUT SET NUMBER   =',I3,/,/,1X)",
                      itype, iset);
            io::write(job.report, std::string("(' ELEMENT',9X,'STRESS',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/,") +
                                      std::string(kMaxHeadTail));
        }
        const OutputSet& set = sets[s];
        const std::size_t nr = static_cast<std::size_t>(set.nr);
        prplot(job, std::span<const int>(set.node, nr), std::span<const int>(set.comp, nr), plots[s].xmax, plots[s].tmax,
               plots[s].vals, nouts, kspace, delt);
    }
}

[[noreturn]] void request_error(Job& job, const std::string& what) { deck_error(job, what); }

}  // namespace

// Mode shapes of all equation rows, PHI(NEQTOT, NFREQ), from unit 7 (blocks
// stored last block first after the frequency record).
std::vector<double> read_all_modes(Job& job) {
    // The rows of every block are counted, so PHI has NBLKS x NEQBLK rows even where the last
    // block is not full.
    const std::int64_t neqblk = job.eq.neqblk, nblks = job.eq.nblks, nfreq = job.ctl.nfreq;
    const std::int64_t neqtot = neqblk * nblks;
    // Column by column: mode j, equation row i sits at j NEQTOT + i.
    std::vector<double> phi(static_cast<std::size_t>(neqtot * nfreq));
    std::vector<double> blk(static_cast<std::size_t>(neqblk * nfreq));
    io::ScratchUnit& u7 = job.unit(io::kUnitModes);
    u7.rewind();
    // Passes over the frequency record that comes before the mode blocks.
    u7.skip();
    // The blocks are stored last block first, so counting down puts each record in its place. With
    // NBLKS = 3, the first record read fills rows 2 NEQBLK and up.
    for (std::int64_t b = nblks - 1; b >= 0; --b) {
        u7.read({std::span<double>(blk)});
        for (std::int64_t j = 0; j < nfreq; ++j)
            for (std::int64_t i = 0; i < neqblk; ++i)
                phi[static_cast<std::size_t>(j * neqtot + b * neqblk + i)] = blk[static_cast<std::size_t>(j * neqblk + i)];
    }
    return phi;
}

// Type 3 borrows the labels of row 4. Type 12 with 12 components uses row 3, which has two ends,
// instead of its own row with three points.
StressLabel stress_label(int itype, int nstr, int ic) {
    int kt = itype;
    if (itype == 3) kt = 4;
    if (itype == 12 && nstr == 12) kt = 3;
    const LabelRow& row = label_row(kt);
    StressLabel l;
    put3(l.comp, "");
    put3(l.point, "");
    if (row.nc < 1 || ic < 1) return l;
    // Splits a component number into point and component within the point. With nc = 6, ic = 8
    // gives point 2 and component 2, so row 2 yields "J)" and "V2(".
    const int kpt = (ic - 1) / row.nc + 1;
    const int icmp = ic - (kpt - 1) * row.nc;
    // A point number beyond the row's list leaves the point label blank.
    if (kpt <= static_cast<int>(row.points.size())) put3(l.point, row.points[static_cast<std::size_t>(kpt - 1)]);
    put3(l.comp, row.comps[static_cast<std::size_t>(icmp - 1)]);
    return l;
}

// A node of 0 means peak.take never kept a value, which the message reports as every requested
// value being zero.
void console_peak(Job& job, const HistoryPeak& peak) {
    if (peak.node == 0)
        io::write(job.console, "(1X,'PEAK REQUESTED DISPLACEMENT: EVERY REQUESTED VALUE IS ZERO')");
    else
        io::write(job.console,
                  "(1X,'PEAK REQUESTED DISPLACEMENT',1P,E13.4,' AT NODE',I7,', COMPONENT',I2,', TIME',E13.4)",
                  peak.value, peak.node, peak.comp, peak.time);
    job.console.flush();
}

void prplot(Job& job, std::span<const int> nodes, std::span<const int> comps, std::span<const double> xmax,
            std::span<const double> tmax, std::span<const double> vals, int nouts, int kspace, double delt,
            PlotScale scale) {
    // Scales each request so its maximum lands 50 columns from the centre of a 101-column line.
    // With kAnyNonzero any nonzero maximum is scaled. Otherwise a maximum of at most 1.0e-8 in
    // size takes the maximum itself as the factor, which puts its points at the centre.
    const std::size_t nr = nodes.size();
    double scl[kSetSize] = {};
    for (std::size_t r = 0; r < nr; ++r) {
        io::write(job.report, "(I8,12X,I3,1P,2E14.4,3X,I6)", nodes[r], comps[r], xmax[r], tmax[r], static_cast<int>(r) + 1);
        if (scale == PlotScale::kAnyNonzero)
            scl[r] = xmax[r] != 0.0 ? 50.0 / xmax[r] : 0.0;
        else
            scl[r] = std::abs(xmax[r]) > 1.0e-8 ? 50.0 / xmax[r] : xmax[r];
    }
    constexpr std::string_view kAxis =
        "' ',3X,'T I M E',2X,'-1.0',21X,'-0.5',22X,'0.0',22X,'0.5',22X,'1.0',4X,'T I M E',1X)";
    double time = 0.0;
    io::write(job.report, "(' ',57X,'O R D I N A T E')");
    io::write(job.report, "(/," + std::string(kAxis));
    const std::string border(101, 'X');
    io::write(job.report, "(' ',F10.4,4X,101A1,F12.4)", time, io::CText{border.data(), 1, 101}, time);
    std::string line(101, ' ');
    int l = 1;
    for (int k = 0; k < nouts; ++k) {
        // The frame marks are set again on each line because a symbol may have covered one and the
        // clearing after the line turned it into a blank.
        line[0] = line[50] = line[100] = 'X';
        // kspace blank lines go before each plotted line, to space the time axis.
        for (int s = 0; s < kspace; ++s) io::write(job.report, "(' ',14X,101A1)", io::CText{line.data(), 1, 101});
        time += delt;
        int pos[kSetSize] = {};
        for (std::size_t r = 0; r < nr; ++r) {
            const double v = vals[static_cast<std::size_t>(k) * kSetSize + r] * scl[r];
            // |v| <= 50 by construction; the clamp keeps a rounding excess on the line.
            const int p = std::clamp(static_cast<int>(std::trunc(v)) + 51, 1, 101);
            pos[r] = p;
            char& c = line[static_cast<std::size_t>(p - 1)];
            // Each request is drawn as its digit, 1 to 8; a column already holding another
            // request's digit shows '*'.
            c = (c == 'X' || c == ' ') ? static_cast<char>('1' + r) : '*';
        }
        // Every tenth plotted line carries the time on both sides; the others show only the line.
        if (l >= 10) {
            io::write(job.report, "(' ',F10.4,4X,101A1,F12.4)", time, io::CText{line.data(), 1, 101}, time);
            l = 1;
        } else {
            io::write(job.report, "(' ',14X,101A1)", io::CText{line.data(), 1, 101});
            ++l;
        }
        // Only the plotted columns are blanked again, so the line can be reused for the next time.
        for (std::size_t r = 0; r < nr; ++r) line[static_cast<std::size_t>(pos[r] - 1)] = ' ';
    }
    // After the loop time is nouts x delt; the closing border is labelled one step later.
    time += delt;
    io::write(job.report, "(' ',F10.4,4X,101A1,F12.4)", time, io::CText{border.data(), 1, 101}, time);
    io::write(job.report, "(/," + std::string(kAxis));
}

void disreq(Job& job, int nouts) {
    const bool exec = !job.data_check();
    const int nnode = job.ctl.nnode, nfreq = job.ctl.nfreq;
    std::vector<int> ideq;
    if (exec) {
        // IDEQ(NNODE, 6) from unit 8: the equation of component c at node n sits at (c - 1) NNODE
        // + n - 1, and a value of 0 or less means no equation.
        ideq.resize(static_cast<std::size_t>(nnode) * 6);
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        u8.rewind();
        u8.read({std::span<int>(ideq)});
    }
    int code[7] = {};
    // The first card carries the output type code and the plot spacing.
    io::read(job.deck, "(7I5)", std::span<int>(code, 7));
    const int koutyp = code[0], kspace = code[1];
    io::write(job.report,
              "(' DISPLACEMENT COMPONENT',/,' TIME HISTORY REQUESTS',/,/,3X,'NODE',3X,'NODAL DEGREES OF FREEDOM',/,"
              "' NUMBER',3X,6(3X,'*'),/,1X)");
    std::vector<OutputSet> sets;
    OutputSet cur;
    for (;;) {
        int card[7] = {};
        io::read(job.deck, "(7I5)", std::span<int>(card, 7));
        io::write(job.report, "(I7,3X,6I4)", card[0], std::span<const int>(card + 1, 6));
        // In a run, any node number below 1 ends the list. In a data check only 0 ends it, and any
        // other card is just echoed.
        if (exec ? card[0] < 1 : card[0] == 0) break;
        if (!exec) continue;
        if (card[0] > nnode)
            request_error(job, "DISPLACEMENT OUTPUT REQUEST FOR NODE " + std::to_string(card[0]) +
                                   " IS TOO LARGE (NNODE =" + std::to_string(nnode) + ")");
        // A card's components are read up to its first zero.
        for (int c = 1; c <= 6 && card[c] != 0; ++c) {
            if (card[c] < 1 || card[c] > 6)
                request_error(job, "DISPLACEMENT OUTPUT REQUEST FOR NODE " + std::to_string(card[0]) + ": COMPONENT " +
                                       std::to_string(card[c]) + " IS NOT 1 TO 6");
            const int ieq = ideq[static_cast<std::size_t>((card[c] - 1) * nnode + card[0] - 1)];
            if (ieq <= 0) continue;  // no equation: the request is dropped
            cur.node[cur.nr] = card[0];
            cur.comp[cur.nr] = card[c];
            cur.ieq[cur.nr] = ieq;
            if (++cur.nr == kSetSize) {
                sets.push_back(cur);
                cur = OutputSet{};
            }
        }
    }
    if (cur.nr > 0) sets.push_back(cur);
    // In a run where no request is kept, nothing more is printed, not even the code section.
    if (exec && sets.empty()) return;
    print_code_section(job, koutyp, kspace);
    if (!exec) return;
    const std::vector<double> phi = read_all_modes(job);
    const std::size_t neqtot = static_cast<std::size_t>(job.eq.neqblk) * static_cast<std::size_t>(job.eq.nblks);
    for (OutputSet& s : sets) {
        s.vset.assign(static_cast<std::size_t>(kSetSize) * static_cast<std::size_t>(nfreq), 0.0);
        for (int r = 0; r < s.nr; ++r)
            for (int j = 0; j < nfreq; ++j)
                s.vset[static_cast<std::size_t>(r + j * kSetSize)] =
                    phi[static_cast<std::size_t>(j) * neqtot + static_cast<std::size_t>(s.ieq[r] - 1)];
    }
    hstout(job, sets, read_qmod(job, nouts), nouts, koutyp, kspace, 2, 0);
}

// Unit 1 holds, for each group, a 14-integer header (element type, number of elements, ...)
// followed by one record per element. The cards must name elements in rising order. An element
// without a card has its record skipped, so the unit stays in step with the card list.
void strreq(Job& job, int nouts) {
    const bool exec = !job.data_check();
    const int nfreq = job.ctl.nfreq;
    std::vector<double> phi;
    std::size_t neqtot = 0;
    if (exec) {
        phi = read_all_modes(job);
        neqtot = static_cast<std::size_t>(job.eq.neqblk) * static_cast<std::size_t>(job.eq.nblks);
        job.unit(io::kUnitStress).rewind();
    }
    int code[14] = {};
    io::read(job.deck, "(14I5)", std::span<int>(code, 14));
    const int koutyp = code[0], kspace = code[1];
    io::write(job.report, "(' ELEMENT STRESS COMPONENT',/,' TIME HISTORY REQUESTS',/,/,1X)");
    // A data check only echoes each group's cards, up to a number below 1, and reads no scratch
    // unit.
    if (!exec) {
        for (int g = 1; g <= job.ctl.ngroup; ++g) {
            io::write(job.report,
                      "(/,/,/,' OUTPUT REQUESTS FOR ELEMENT GROUP =',I3,/,/,' ELEMENT',5X,'DESIRED STRESS COMPONENTS')", g);
            for (;;) {
                int card[14] = {};
                io::read(job.deck, "(14I5)", std::span<int>(card, 14));
                if (card[0] < 1) break;
                io::write(job.report, "(4X,I4,3X,12I3)", card[0], std::span<const int>(card + 1, 12));
            }
        }
        print_code_section(job, koutyp, kspace);
        return;
    }
    struct Group {
        int itype;
        std::vector<OutputSet> sets;
    };
    std::vector<Group> groups;
    io::ScratchUnit& u1 = job.unit(io::kUnitStress);
    StressRecord rec;
    for (int g = 1; g <= job.ctl.ngroup; ++g) {
        int kg[14] = {};
        u1.read({std::span<int>(kg, 14)});
        io::write(job.report,
                  "(' ELEMENT TYPE NUMBER =',I3,/,/,' ELEMENT',5X,'S T R E S S',6X,'C O M P O N E N T',/,'  NUMBER',3X,"
                  "12('  *'),/,1X)",
                  kg[0]);
        auto next_card = [&](int* card) {
            std::fill(card, card + 14, 0);
            io::read(job.deck, "(14I5)", std::span<int>(card, 14));
            io::write(job.report, "(4X,I4,3X,12I3)", card[0], std::span<const int>(card + 1, 12));
        };
        int card[14] = {};
        next_card(card);
        Group grp{kg[0], {}};
        OutputSet cur;
        const int nel = kg[1];
        for (int e = 1; e <= nel; ++e) {
            if (card[0] != e) {
                u1.skip();
                continue;
            }
            rec.read(u1);
            // Stresses of the element in each mode shape (no element loads).
            static constexpr double kNoLoads[4] = {0.0, 0.0, 0.0, 0.0};
            // SIG(NSTR, NFREQ): the element's stresses under each mode shape, with no element
            // loads.
            std::vector<double> sig(static_cast<std::size_t>(rec.nstr) * static_cast<std::size_t>(nfreq));
            for (int j = 0; j < nfreq; ++j)
                element_stresses(rec, std::span<const double, 4>(kNoLoads), phi.data() + static_cast<std::size_t>(j) * neqtot,
                                 std::span<double>(sig.data() + static_cast<std::size_t>(j * rec.nstr),
                                                   static_cast<std::size_t>(rec.nstr)));
            // A card takes at most 13 components and never more than the element's stress count; a
            // zero ends them early.
            for (int c = 1; c <= 13 && c <= rec.nstr && card[c] != 0; ++c) {
                if (card[c] < 1 || card[c] > rec.nstr)
                    request_error(job, "STRESS OUTPUT REQUEST FOR ELEMENT " + std::to_string(e) + " OF GROUP " +
                                           std::to_string(g) + ": COMPONENT " + std::to_string(card[c]) +
                                           " IS NOT 1 TO " + std::to_string(rec.nstr));
                cur.node[cur.nr] = e;
                cur.comp[cur.nr] = card[c];
                cur.nstr = rec.nstr;
                // Growing the vector keeps the coefficients already stored for earlier requests of
                // the set.
                cur.vset.resize(static_cast<std::size_t>(kSetSize) * static_cast<std::size_t>(nfreq));
                for (int j = 0; j < nfreq; ++j)
                    cur.vset[static_cast<std::size_t>(cur.nr + j * kSetSize)] =
                        sig[static_cast<std::size_t>(j * rec.nstr + card[c] - 1)];
                if (++cur.nr == kSetSize) {
                    grp.sets.push_back(cur);
                    cur = OutputSet{};
                }
            }
            next_card(card);
        }
        if (cur.nr > 0) grp.sets.push_back(cur);
        // The card in hand must end the group's list: an element number that is
        // out of order or beyond the group would leave the deck out of step.
        if (card[0] >= 1)
            request_error(job, "STRESS OUTPUT REQUEST FOR ELEMENT " + std::to_string(card[0]) + " OF GROUP " +
                                   std::to_string(g) + " IS OUT OF ORDER OR BEYOND THE " + std::to_string(nel) +
                                   " ELEMENTS OF THE GROUP");
        groups.push_back(std::move(grp));
    }
    print_code_section(job, koutyp, kspace);
    // Read once and shared by every group, since the modal displacements do not depend on the
    // group.
    const std::vector<double> qmod = read_qmod(job, nouts);
    for (const Group& grp : groups)
        if (!grp.sets.empty()) hstout(job, grp.sets, qmod, nouts, koutyp, kspace, 1, grp.itype);
}

}  // namespace elsa

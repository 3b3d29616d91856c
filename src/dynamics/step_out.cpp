// Output requests and histories of the step-by-step integration: the
// displacement and stress requests grouped into sets of at most eight, the
// list of equations whose displacements the integration keeps, and after the
// integration the history tables, maxima and normalised printer plots.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "dynamics/history.h"
#include "dynamics/step.h"
#include "elements/records.h"
#include "elements/registry.h"
#include "io/layout.h"

namespace elsa::step {

namespace {

// Echoes the output-type code and the plot spacing.
void code_section(Job& job, int koutyp, int kspace) {
    io::write(job.report,
              "(/,/,' CODE FOR OUTPUT TYPE   =',I2,/,3X,'EQ.1, HISTORY TABLE',/,3X,'EQ.2, PRINTER PLOT',/,3X,"
              "'EQ.3, MAXIMA ONLY',/,' PRINTER PLOT SPACING   =',I2,/,1X)",
              koutyp, kspace);
}

[[noreturn]] void bad_component(Job& job, int c) {
    io::write(job.report, "(' *** ERROR   COMPONENT (',I5,') IS ILLEGAL.',/,1X)", c);
    stop_run(job);
}

}  // namespace

// Groups each request kind into sets of at most kSet. rq.ld ends up holding the ndreq equations of
// the displacement requests in request order, followed by the nseq distinct equations that the
// requested elements need for their stresses. The stress unit must hold, for each group, a header
// and one record per element.
Requests sbsreq(Job& job) {
    const bool exec = !job.data_check();
    const int nnode = job.ctl.nnode;
    std::vector<int> ideq(static_cast<std::size_t>(nnode) * 6);
    {
        // Model unit in execution, elements unit in a data check, rewound after reading in both
        // cases; the table is dof-major by node.
        io::ScratchUnit& u = job.unit(exec ? io::kUnitModel : io::kUnitElements);
        u.rewind();
        u.read({std::span<int>(ideq)});
        u.rewind();
    }
    Requests rq;
    RequestSets& rs = rq.sets;

    io::write(job.report, "(' D I S P L A C E M E N T   C O M P O N E N T',3X,'O U T P U T   R E Q U E S T S',/,/,1X)");
    // This first card holds only the output type and plot spacing.
    io::read(job.deck, "(13I5)", rq.kout_d, rq.kspace_d);
    code_section(job, rq.kout_d, rq.kspace_d);
    io::write(job.report, "(4X,'NODE',2X,'DISPLACEMENT COMPONENT',/,2X,'NUMBER',6(3X,'*'),/,1X)");
    OutSet cur;
    for (;;) {
        int card[13] = {};
        io::read(job.deck, "(13I5)", std::span<int>(card, 13));
        // Only the node and its six component fields are echoed.
        io::write(job.report, "(I8,12I4)", std::span<const int>(card, 7));
        const int node = card[0];
        if (node < 1) break;
        if (node > nnode) {
            io::write(job.report, "(' *** ERROR   NODE (',I5,') IS TOO LARGE.',/,1X)", node);
            stop_run(job);
        }
        // Components are read left to right: 0 or a value above 6 ends the card, a negative value
        // is an error, and a component whose dof has no equation is silently dropped.
        for (int f = 1; f <= 6; ++f) {
            const int c = card[f];
            if (c < 0) bad_component(job, c);
            if (c == 0 || c > 6) break;
            const int eq = ideq[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(nnode) + static_cast<std::size_t>(node - 1)];
            if (eq < 1) continue;  // no equation: dropped
            cur.id[static_cast<std::size_t>(cur.nr)] = node;
            cur.comp[static_cast<std::size_t>(cur.nr)] = c;
            ++cur.nr;
            // Duplicate requests give duplicate equations here; the history rows later follow this
            // same order, set by set.
            rq.ld.push_back(eq);
            // A full set is stored at once and a fresh one started, so nr never reaches beyond
            // kSet - 1 as an index.
            if (cur.nr == kSet) {
                rs.disp.push_back(cur);
                cur = OutSet{};
            }
        }
    }
    if (cur.nr > 0) rs.disp.push_back(cur);
    rq.ndreq = static_cast<int>(rq.ld.size());

    io::write(job.report, "(' S T R E S S   C O M P O N E N T   O U T P U T',3X,'R E Q U E S T S',/,/,1X)");
    io::read(job.deck, "(13I5)", rq.kout_s, rq.kspace_s);
    code_section(job, rq.kout_s, rq.kspace_s);
    std::vector<int> ls;
    // Indexed directly by equation number 1..neqn; holding the 1-based position in ls lets each
    // equation enter ls only once.
    std::vector<int> pos(static_cast<std::size_t>(job.eq.neqn) + 1, 0);  // position in LS, 0 = not there
    io::ScratchUnit& u1 = job.unit(io::kUnitStress);
    u1.rewind();
    // head[0] is the element type and head[1] the element count; the full record is read in
    // execution, the short one in a data check.
    for (int g = 1; g <= job.ctl.ngroup; ++g) {
        std::array<int, 14> head{};
        u1.read({std::span<int>(head)});
        GroupSets gs;
        gs.itype = head[0];
        io::write(job.report,
                  "(/,/,6X,'E L E M E N T   T Y P E',3X,'(',I2,')',/,/,' ELEMENT',9X,'DESIRED ELEMENT STRESS COMPONENTS',/,"
                  "'  NUMBER',12(3X,'*'),/,1X)",
                  gs.itype);
        int card[13] = {};
        // Elements are passed once in increasing order, so within a group the cards must come in
        // increasing element order too.
        auto next_card = [&](int passed) {
            std::fill(card, card + 13, 0);
            io::read(job.deck, "(13I5)", std::span<int>(card, 13));
            io::write(job.report, "(I8,12I4)", std::span<const int>(card, 13));
            // A card for an element already passed can never be matched: the
            // cards of the group are out of element order.
            if (card[0] >= 1 && card[0] <= passed) {
                io::write(job.report,
                          "(' *** ERROR   STRESS REQUEST FOR ELEMENT (',I5,') OUT OF ELEMENT ORDER IN GROUP (',I3,')',/,1X)",
                          card[0], g);
                stop_run(job);
            }
        };
        // Nothing is passed yet, so the first card may name any element.
        next_card(0);
        OutSet set;
        StressRecord rec;
        for (int e = 1; e <= head[1]; ++e) {
            if (exec)
                rec.read(u1);
            else
                rec.read_short(u1);
            // A card not matching this element stays held. A card naming 0, or an element beyond
            // the group, is never matched and so closes the group's requests; the next group
            // starts by reading a fresh card.
            if (card[0] != e) continue;
            bool stored = false;
            // At most 12 fields are looked at, and none beyond the element's stress count; 0 ends
            // the list and components above nstr are skipped.
            const int nf = std::min(rec.nstr, 12);
            for (int f = 1; f <= nf; ++f) {
                const int c = card[f];
                if (c < 0) bad_component(job, c);
                if (c == 0) break;
                if (c > rec.nstr) continue;
                // The element's record is stored once, on its first valid component, and its
                // equations join ls; an element with no valid component is not stored.
                if (!stored) {
                    rs.records.push_back(rec);
                    stored = true;
                    for (int q = 0; q < rec.ndofe; ++q) {
                        const int eq = rec.leq[static_cast<std::size_t>(q)];
                        if (eq > 0 && pos[static_cast<std::size_t>(eq)] == 0) {
                            ls.push_back(eq);
                            pos[static_cast<std::size_t>(eq)] = static_cast<int>(ls.size());
                        }
                    }
                }
                const std::size_t r = static_cast<std::size_t>(set.nr);
                set.id[r] = e;
                set.comp[r] = c;
                // Index of the stored record in rs.records, used later to find its stresses.
                set.rec[r] = static_cast<int>(rs.records.size()) - 1;
                set.nstr[r] = rec.nstr;
                if (++set.nr == kSet) {
                    gs.sets.push_back(set);
                    set = OutSet{};
                }
            }
            next_card(e);
        }
        if (set.nr > 0) gs.sets.push_back(set);
        // A group with no requests still gets a count of 0 and an entry, so nsets and groups line
        // up with the groups of the unit.
        rq.nsets.push_back(static_cast<int>(gs.sets.size()));
        rs.groups.push_back(std::move(gs));
    }
    rq.nseq = static_cast<int>(ls.size());
    rq.ld.insert(rq.ld.end(), ls.begin(), ls.end());
    return rq;
}

namespace {

// The stored histories of one unit, read back into NOUTS x NREQ values
// (output time fastest).
std::vector<double> read_histories(Job& job, int unit, int nreq, int nouts, int nbuf) {
    std::vector<double> h(static_cast<std::size_t>(nouts) * static_cast<std::size_t>(nreq));
    std::vector<double> buf(static_cast<std::size_t>(nbuf) * static_cast<std::size_t>(nreq));
    io::ScratchUnit& u = job.unit(unit);
    u.rewind();
    // Each record holds nbuf output times for every request, request by request (buf[j*nbuf + k]):
    // nouts = 25 with nbuf = 10 gives 3 records, the last supplying only 5 times.
    const int nrec = (nouts - 1) / nbuf + 1;
    for (int p = 0; p < nrec; ++p) {
        u.read({std::span<double>(buf)});
        for (int j = 0; j < nreq; ++j)
            for (int k = 0; k < nbuf && p * nbuf + k < nouts; ++k)
                h[static_cast<std::size_t>(j) * static_cast<std::size_t>(nouts) + static_cast<std::size_t>(p * nbuf + k)] =
                    buf[static_cast<std::size_t>(j) * static_cast<std::size_t>(nbuf) + static_cast<std::size_t>(k)];
    }
    return h;
}

// Last header line shared by the maxima and plot tables, appended to each opening part.
constexpr std::string_view kMaxTail =
    "'  NUMBER',6X,'COMPONENT',9X,'VALUE',7X,'MAXIMUM',3X,'SYMBOL',/,1X)";

// The sets of one group. `value(k, r, s)` gives request r of set s at output time k.
template <class Value>
void write_group(Job& job, const std::vector<OutSet>& sets, int koutyp, int kspace, int nouts, double delt, bool disp,
                 int itype, Value value) {
    // Any type other than 2 or 3 is treated as 1. Type 1 prints a heading, a row per output time
    // and the maxima for each set; type 3 prints one heading before the first set and one row per
    // request; type 2 keeps every set's values and prints all plots after the sets.
    if (koutyp != 2 && koutyp != 3) koutyp = 1;
    struct Plot {
        std::vector<double> vals;
        double xmax[kSet], tmax[kSet];
    };
    std::vector<Plot> plots;
    HistoryPeak peak;
    for (std::size_t si = 0; si < sets.size(); ++si) {
        const OutSet& s = sets[si];
        const int iset = static_cast<int>(si) + 1;
        const std::size_t nr = static_cast<std::size_t>(s.nr);
        // The first id of the first set goes to qel once per call.
        if (si == 0) io::write_free(job.qel, std::string_view("STARTING NODE="), s.id[0]);
        if (koutyp == 1) {
            if (disp) {
                io::write(job.report,
                          "(' D I S P L A C E M E N T   T I M E   H I S T O R Y',/,/,' OUTPUT SET =',I4,/,/,14X,"
                          "'*NODE NUMBER* - (COMPONENT ','NUMBER)',1X)",
                          iset);
                std::vector<io::OutItem> items;
                for (std::size_t r = 0; r < nr; ++r) {
                    items.emplace_back(s.id[r]);
                    items.emplace_back(s.comp[r]);
                }
                io::write_items(job.report, io::layout("(8X,'TIME',2X,8(3X,I4,'-(',I2,')'),/,1X)"), items.data(), items.size());
            } else if (itype != 9 && itype != 10 && itype != 11) {
                const ElementType* t = element_type(itype);
                const std::string name = t ? std::string(t->label) : std::string(24, ' ');
                io::write(job.report, "(' T I M E   H I S T O R Y   R E S P O N S E',/,1X)");
                io::write(job.report, "(' ELEMENT TYPE (',4A6,')   / / /   OUTPUT SET =',I4,/,1X)", io::CText{name.data(), 6, 4}, iset);
                io::write(job.report, "(13X,' *ELEMENT NUMBER* - (*STRESS COMPONENT*)',1X)");
                std::vector<io::OutItem> items;
                std::vector<StressLabel> labels(nr);
                for (std::size_t r = 0; r < nr; ++r) {
                    labels[r] = stress_label(itype, s.nstr[r], s.comp[r]);
                    items.emplace_back(s.id[r]);
                    items.emplace_back(io::CText{labels[r].comp, 3});
                    items.emplace_back(io::CText{labels[r].point, 3});
                }
                io::write_items(job.report, io::layout("(8X,'TIME',2X,8(I5,'-',2A3))"), items.data(), items.size());
            }
        } else if (koutyp == 3 && si == 0) {
            if (disp) {
                io::write(job.report, "(' D I S P L A C E M E N T  M A X I M A,',/,/,1X)");
                io::write(job.report, "(4X,'NODE',3X,'DISPLACEMENT',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/," + std::string(kMaxTail));
            } else {
                io::write(job.report, "(' S T R E S S   C O M P O N E N T   M A X I M A',/,/,' ELEMENT TYPE NUMBER =',I3,/,/,1X)", itype);
                io::write(job.report, "(' ELEMENT',9X,'STRESS',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/," + std::string(kMaxTail));
            }
        }
        // Value-initialised, so xmax and tmax start at 0: a request whose values stay 0 reports
        // maximum 0 at time 0.
        Plot pl{};
        if (koutyp == 2) pl.vals.assign(static_cast<std::size_t>(nouts) * kSet, 0.0);
        double time = 0.0;
        std::array<double, kSet> val{};
        // The first output time is one step, not 0: k = 0 gives time = delt.
        for (int k = 0; k < nouts; ++k) {
            time += delt;
            for (std::size_t r = 0; r < nr; ++r) {
                val[r] = value(k, static_cast<int>(r), si);
                // The strict comparison keeps the earliest time among equal maxima.
                if (std::fabs(val[r]) - pl.xmax[r] > 0.0) {
                    pl.xmax[r] = std::fabs(val[r]);
                    pl.tmax[r] = time;
                }
            }
            if (koutyp == 1) {
                io::write(job.report, "(F12.5,2X,1P,8E12.3)", time, std::span<const double>(val.data(), nr));
                io::write(job.qel, "(F12.5,2X,1P,8E12.3)", time, std::span<const double>(val.data(), nr));
            } else if (koutyp == 2) {
                // Row k of vals has kSet slots; only the first nr are filled and the rest stay 0.
                std::copy(val.begin(), val.begin() + static_cast<std::ptrdiff_t>(nr), pl.vals.begin() + static_cast<std::ptrdiff_t>(k) * kSet);
            }
        }
        // Only displacements feed the peak reported on the console.
        if (disp)
            for (std::size_t r = 0; r < nr; ++r) peak.take(pl.xmax[r], s.id[r], s.comp[r], pl.tmax[r]);
        if (koutyp == 1) {
            io::write(job.report, "(/,' MAXIMUM ABSOLUTE VALUES',/,/,' MAXIMUM',6X,1P,8E12.3)", std::span<const double>(pl.xmax, nr));
            io::write(job.report, "(' TIME',9X,1P,8E12.3)", std::span<const double>(pl.tmax, nr));
        } else if (koutyp == 3) {
            for (std::size_t r = 0; r < nr; ++r)
                io::write(job.report, "(I8,12X,I3,1P,2E14.4,7X,'NA')", s.id[r], s.comp[r], pl.xmax[r], pl.tmax[r]);
        } else {
            // In type 2 every set pushes one plot, so plots[si] matches sets[si] below.
            plots.push_back(std::move(pl));
        }
    }
    if (disp && !sets.empty()) console_peak(job, peak);
    if (koutyp == 2)
        for (std::size_t si = 0; si < sets.size(); ++si) {
            const int iset = static_cast<int>(si) + 1;
            if (disp) {
                io::write(job.report,
                          "(' N O R M A L I Z E D   D I S P L A C E M E N T',3X,'H I S T O R Y   P L O T',/,/,"
                          "' OUTPUT SET NUMBER   =',I3,/,/,1X)",
                          iset);
                io::write(job.report, "(4X,'NODE',3X,'DISPLACEMENT',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/," + std::string(kMaxTail));
            } else {
                io::write(job.report,
                          "(' N O R M A L I Z E D   S T R E S S    H I S T O R Y',3X,'P L O T',/,/,' ELEMENT TYPE NUMBER =',I3,"
                          "/,' OUTPUT SET NUMBER   =',I3,/,/,1X)",
                          itype, iset);
                io::write(job.report, "(' ELEMENT',9X,'STRESS',7X,'MAXIMUM',7X,'TIME AT',5X,'PLOT',/," + std::string(kMaxTail));
            }
            prplot(job, std::span<const int>(sets[si].id.data(), static_cast<std::size_t>(sets[si].nr)),
                   std::span<const int>(sets[si].comp.data(), static_cast<std::size_t>(sets[si].nr)),
                   std::span<const double>(plots[si].xmax, static_cast<std::size_t>(sets[si].nr)),
                   std::span<const double>(plots[si].tmax, static_cast<std::size_t>(sets[si].nr)), plots[si].vals, nouts, kspace, delt,
                   PlotScale::kAnyNonzero);
        }
}

}  // namespace

// Rows of the displacement histories follow the request order, so row0 gives each set's first row:
// sets of 8, 8 and 3 requests start at rows 0, 8 and 16.
void sbshst_displacements(Job& job, const Requests& rq, int nouts, int nbuf, double dt) {
    const RequestSets& rs = rq.sets;
    const std::vector<double> h = read_histories(job, io::kUnitStiffness, rq.ndreq, nouts, nbuf);
    std::vector<int> row0(rs.disp.size(), 0);
    for (std::size_t s = 1; s < rs.disp.size(); ++s) row0[s] = row0[s - 1] + rs.disp[s - 1].nr;
    write_group(job, rs.disp, rq.kout_d, rq.kspace_d, nouts, dt, true, 0, [&](int k, int r, std::size_t s) {
        return h[static_cast<std::size_t>(row0[s] + r) * static_cast<std::size_t>(nouts) + static_cast<std::size_t>(k)];
    });
}

// Reads the histories of the nseq kept equations from the modes unit, recomputes the stresses of
// every stored element record at each output time, then prints them group by group.
void sbshst_stresses(Job& job, const Requests& rq, int nouts, int nbuf, double dt) {
    const RequestSets& rs = rq.sets;
    const std::vector<double> h = read_histories(job, io::kUnitModes, rq.nseq, nouts, nbuf);
    // The stresses of every requested element at every output time, from the
    // stored displacements of its equations (element loads do not enter).
    const std::size_t ne = rs.records.size();
    std::vector<std::vector<double>> sig(ne);
    std::vector<double> u(static_cast<std::size_t>(job.eq.neqn), 0.0);
    const std::array<double, 4> zero{};
    std::vector<double> sigma(kMaxStr);
    // sig[e] holds the element's nstr stresses for each output time in turn.
    for (std::size_t e = 0; e < ne; ++e) sig[e].assign(static_cast<std::size_t>(nouts) * static_cast<std::size_t>(rs.records[e].nstr), 0.0);
    for (int k = 0; k < nouts; ++k) {
        // Equation numbers come from the part of ld after the ndreq displacement equations; other
        // entries of u stay 0, and every stored element's equations are among the kept ones.
        for (int j = 0; j < rq.nseq; ++j)
            u[static_cast<std::size_t>(rq.ld[static_cast<std::size_t>(rq.ndreq + j)] - 1)] =
                h[static_cast<std::size_t>(j) * static_cast<std::size_t>(nouts) + static_cast<std::size_t>(k)];
        for (std::size_t e = 0; e < ne; ++e) {
            const StressRecord& rec = rs.records[e];
            element_stresses(rec, zero, u.data(), std::span<double>(sigma.data(), static_cast<std::size_t>(rec.nstr)));
            std::copy(sigma.begin(), sigma.begin() + rec.nstr, sig[e].begin() + static_cast<std::ptrdiff_t>(k) * rec.nstr);
        }
    }
    for (const GroupSets& g : rs.groups) {
        // Groups with no requests are skipped.
        if (g.sets.empty()) continue;
        write_group(job, g.sets, rq.kout_s, rq.kspace_s, nouts, dt, false, g.itype, [&](int k, int r, std::size_t s) {
            const OutSet& set = g.sets[s];
            const std::size_t e = static_cast<std::size_t>(set.rec[static_cast<std::size_t>(r)]);
            // Component c is entry c-1 of the element's stresses at time k.
            return sig[e][static_cast<std::size_t>(k) * static_cast<std::size_t>(rs.records[e].nstr) +
                          static_cast<std::size_t>(set.comp[static_cast<std::size_t>(r)] - 1)];
        });
    }
}

}  // namespace elsa::step

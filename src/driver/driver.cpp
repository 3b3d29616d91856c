#include "driver/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dynamics/dynamics.h"
#include "dynamics/step.h"
#include "eigen/eigen.h"
#include "elements/registry.h"
#include "model/model.h"
#include "run/eigen_header.h"
#include "static/static.h"
#include "storage/layout.h"

namespace elsa {

namespace {

// Block letters of the greeting and of the report heading, five rows high,
// slanted by the indent that decreases from row to row.
constexpr const char* kRow1 = "(14X,'#######  ##        ######    ###        ##      #####   ')";
constexpr const char* kRow2 = "(13X,'##       ##       ##        ## ##      ###     ##   ##  ')";
constexpr const char* kRow3 = "(12X,'#####    ##        #####   ##   ##      ##     ##   ##    ')";
constexpr const char* kRow4 = "(11X,'##       ##            ##  #######      ##     ##   ##  ')";
constexpr const char* kRow5Console = "(10X,'#######  #######  ######   ##   ##     #### ##  #####   ',/,/,/,/,/,/,/,/)";
constexpr const char* kRow5Report = "(10X,'#######  #######  ######   ##   ##     #### ##  #####   ',/,/,/,/)";

const char* analysis_name(int ind) {
    switch (ind) {
        case 2: return "MODAL EXTRACTION";
        case 3: return "FORCED RESPONSE";
        case 4: return "RESPONSE SPECTRUM";
        case 5: return "DIRECT STEP-BY-STEP INTEGRATION";
        default: return "STATIC";
    }
}

std::string analysis_label(int ndyn) {
    static constexpr const char* kNames[5] = {"static analysis", "modal extraction", "forced response",
                                              "response spectrum analysis", "step-by-step integration"};
    const int ind = std::abs(ndyn);
    std::string name = ind <= 4 ? kNames[ind] : "analysis code " + std::to_string(ndyn);
    if (ndyn < 0) name += " (restart)";
    return name;
}

// The storage capacity has nine digits, so its field is nine columns wide.
void print_control(Job& job) {
    io::write(job.report,
              "(' ',12A6,/,/,/,' C O N T R O L   I N F O R M A T I O N',/,/,4X,' NUMBER OF NODAL POINTS   =',I5,/,"
              "4X,' NUMBER OF ELEMENT TYPES  =',I5,/,4X,' NUMBER OF LOAD CASES     =',I5,/,4X,"
              "' NUMBER OF FREQUENCIES    =',I5,/,4X,' ANALYSIS CODE (NDYN)     =',I5,/,4X,'   EQ.0,  STATIC',/,4X,"
              "'   EQ.1,  MODAL EXTRACTION',/,4X,'   EQ.2,  FORCED RESPONSE',/,4X,'   EQ.3,  RESPONSE SPECTRUM',/,"
              "4X,'   EQ.4,  DIRECT INTEGRATION',/,4X,' SOLUTION MODE (MODEX)    =',I5,/,4X,'   EQ.0,  EXECUTION',/,"
              "4X,'   EQ.1,  DATA CHECK',/,4X,' NUMBER OF SUBSPACE',/,4X,' ITERATION VECTORS (NAD)  =',I5,/,4X,"
              "' EQUATIONS PER BLOCK      =',I5,/,4X,' TAPE10 SAVE FLAG (N10SV) =',I5,/,4X,"
              "' STORAGE CAPACITY (MTOT)  =',I9,/)",
              io::CText{job.ctl.title.data(), 8, 12}, job.ctl.nnode, job.ctl.ngroup, job.ctl.nlcase, job.ctl.nfreq, job.ctl.ndyn, job.ctl.modex,
              job.ctl.nad, job.ctl.neqbin, job.ctl.n10sv, static_cast<long long>(job.mtot));
}

constexpr const char* kDynamicWarning =
    "(/,/,' ** WARNING.  ESTIMATE OF STORAGE FOR A DYNAMIC',' ANALYSIS EXCEEDS AVAILABLE CORE',/,/,1X)";

// Smallest positive quotient guard: a block size formula that comes out below
// one equation means the work array cannot hold even one block.
void need_block(Job& job, std::int64_t neqblk, std::int64_t need_words) {
    if (neqblk < 1) memchk(job, std::max<std::int64_t>(need_words - job.mtot, 1));
}

// Number of equations per block and number of blocks (integer divisions that
// truncate toward zero), with the storage warnings of the dynamic analyses.
void block_size(Job& job, int ind) {
    const std::int64_t mtot = job.mtot;
    const std::int64_t mh = job.eq.mhband;
    const std::int64_t nl = job.ctl.nlcase;
    const std::int64_t neqn = job.eq.neqn;
    std::int64_t neqblk = ((mtot - 4 * nl) / (mh + nl + 1)) / 2;
    need_block(job, neqblk, 4 * nl + 2 * (mh + nl + 1));
    neqblk = std::min<std::int64_t>(neqblk, job.ctl.neqbin);
    std::int64_t nblks = 1;
    if (ind == 1) {
        const std::int64_t a = (mtot - mh) / (2 * (mh + nl) + 1);
        const std::int64_t b = (mtot - mh - (mh - 2) * nl) / (3 * nl + mh + 1);
        neqblk = std::min({neqblk, a, b});
        need_block(job, neqblk,
                   std::max(mh + 2 * (mh + nl) + 1, mh + (mh - 2) * nl + 3 * nl + mh + 1));
        nblks = (neqn - 1) / neqblk + 1;
        if (neqblk > neqn) neqblk = neqn;
    } else if (ind <= 4) {
        bool in_core = false;
        if (neqblk >= neqn) {
            const std::int64_t nc = job.ctl.nfreq + 3;
            const std::int64_t estimate = 16 * neqn + 5 * nc + std::max(mh, nc) * neqn;
            if (mtot >= estimate) {
                job.eq.mstor = 0;
                in_core = true;
            }
        }
        if (!in_core) {
            std::int64_t nc = std::min<std::int64_t>(2 * job.ctl.nfreq, job.ctl.nfreq + 8);
            if (job.ctl.nad != 0) nc = job.ctl.nad;
            const std::int64_t a = (mtot - mh) / (2 * mh + 1);
            const std::int64_t b = (mtot - mh - 2 * nc - (mh - 2) * nc) / (3 * nc + mh + 1);
            const std::int64_t c = (mtot - 3 * nc * nc - 3 * nc) / (2 * nc + 1);
            const std::int64_t d = (mtot - 6 * nc) / (mh + 1);
            neqblk = std::min({neqblk, a, b, c, d});
            need_block(job, neqblk,
                       std::max({mh + 2 * mh + 1, mh + 2 * nc + (mh - 2) * nc + 3 * nc + mh + 1,
                                 3 * nc * nc + 3 * nc + 2 * nc + 1, 6 * nc + mh + 1}));
            job.eq.mstor = 1;
        }
        nblks = (neqn - 1) / neqblk + 1;
        if (neqblk >= neqn) neqblk = neqn;
        if (mtot < neqblk * job.ctl.nfreq * nblks + 1000) io::write(job.report, kDynamicWarning);
    } else {
        const std::int64_t a = (mtot - 3 * neqn - mh) / (2 * mh + 1);
        const std::int64_t b = (mtot - mh - 9 * neqn) / (mh + 1);
        neqblk = std::min({neqblk, a, b, neqn});
        if (neqn > 0)
            need_block(job, neqblk, std::max(3 * neqn + mh + 2 * mh + 1, mh + 9 * neqn + mh + 1));
        nblks = neqblk > 0 ? (neqn - 1) / neqblk + 1 : 1;
        if (mtot < 6 * static_cast<std::int64_t>(job.ctl.nnode) + 20 * neqn) io::write(job.report, kDynamicWarning);
        if (mtot < 22 * neqn + 810) io::write(job.report, kDynamicWarning);
    }
    job.eq.neqblk = static_cast<int>(neqblk);
    job.eq.nblks = static_cast<int>(nblks);
}

void print_time_log(Job& job) {
    double d[10];
    double total = 0.0;
    for (int k = 1; k <= 9; ++k) {
        d[k] = job.timlog[static_cast<std::size_t>(k + 1)] - job.timlog[static_cast<std::size_t>(k)];
        total += d[k];
    }
    io::write(job.report,
              "(' ','O V E R A L L   T I M E   L O G',/,/,5X,'NODAL POINT INPUT            =',F8.3,/,5X,"
              "'ELEMENT STIFFNESS FORMATION  =',F8.3,/,5X,'NODAL LOAD INPUT             =',F8.3,/,5X,"
              "'TOTAL STIFFNESS FORMATION    =',F8.3,/,5X,'STATIC ANALYSIS              =',F8.3,/,5X,"
              "'EIGENVALUE EXTRACTION        =',F8.3,/,5X,'FORCED RESPONSE ANALYSIS     =',F8.3,/,5X,"
              "'RESPONSE SPECTRUM ANALYSIS   =',F8.3,/,5X,'STEP-BY-STEP INTEGRATION     =',F8.3,/,/,5X,"
              "'TOTAL SOLUTION TIME          =',F8.3,/)",
              d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], total);
}

// The viewer files of the problem (`--vtk`); their names go to the console,
// the report stays as it is without the option.
void write_viewer_files(Job& job) {
    if (!job.vtk.enabled()) return;
    std::string error;
    const std::vector<std::string> files = job.vtk.write(error);  // console lines
    if (!error.empty()) throw io::ScratchError(0, error);
    for (const std::string& line : files) io::write(job.console, "(1X,A)", std::string_view(line));
    job.console.flush();
}

// Reads the element group cards of the problem in hand: the control card of
// each group and the group's own cards, through the element routines.
void read_element_groups(Job& job, const std::string& of_problem, bool first_pass) {
    job.eq.mhband = 0;
    job.eq.neltot = 0;
    job.unit(io::kUnitStress).rewind();
    job.unit(io::kUnitElements).rewind();
    const int problem = static_cast<int>(job.ends.size());
    for (int g = 0; g < job.ctl.ngroup; ++g) {
        const std::string group = " of group " + std::to_string(g + 1) + of_problem;
        job.reading = "the element group control card" + group;
        progress("element stiffness formation", g + 1, job.ctl.ngroup);
        io::read(job.deck, "(14I5)", std::span<int>(job.kgroup.data(), 14));
        const ElementType* type = element_type(job.kgroup[0]);
        job.reading = "the cards of element group " + std::to_string(g + 1) +
                      (type ? " (" + std::string(type->name) + ")" : std::string()) + of_problem;
        const std::span<const int> kg(job.kgroup.data(), 14);
        if (job.data_check()) job.unit(io::kUnitModel).write({kg});
        job.unit(io::kUnitStress).write({kg});
        job.eq.neltot += job.kgroup[1];
        const bool checking = job.data_check();
        elgrup(job, job.kgroup[0]);
        // An element routine that found a data error switches the problem to data check.
        if (job.data_check() && !checking) {
            if (first_pass) throw RunStop{kExitDataCheck, 0, {}};
            job.ends.back().switched = true;
            io::write(job.console,
                      "(1X,'elsa: a data error in element group ',A,' switched problem ',A,' to data check: the "
                      "deck is read and printed to its end but not solved (the report shows the error)')",
                      std::string_view(std::to_string(g + 1)), std::string_view(std::to_string(problem)));
            job.console.flush();
        }
    }
}

// `--renumber`: a first pass over the nodal point and element group cards,
// with the report, the plotting file, the console and the viewer files
// silent, gathers the equation numbers of every element; the deck then goes
// back to the nodal point cards. Returns the node order the equations are to
// follow, or an empty one when the renumbering does not shrink the band, or
// when the first pass met anything unusual (the second pass, which is the
// run itself, then meets it again and reports it in full).
std::vector<int> renumbering_pass(Job& job, const Section<int>& ideq, const Section<double>& xc,
                                  const Section<double>& yc, const Section<double>& zc, const Section<double>& tc,
                                  const std::string& of_problem) {
    io::InUnit::Mark mark;
    if (!job.deck.mark(mark)) {
        io::write(job.console, "(1X,'elsa: --renumber: the deck cannot be read twice; equations in node order')");
        return {};
    }
    const ControlCard ctl = job.ctl;
    const bool reactions = job.reactions.active;
    vtk::Results idle;
    std::swap(job.vtk, idle);
    job.reactions.active = false;
    job.report.mute(true);
    job.qel.mute(true);
    job.console.mute(true);
    job.order.start_collecting();
    bool read = true;
    try {
        job.eq.neqn = nodinp(job, ideq.data(), xc.data(), yc.data(), zc.data(), tc.data(), job.ctl.nnode);
        read_element_groups(job, of_problem, true);
    } catch (...) {
        read = false;
    }
    job.order.collecting = false;
    job.report.mute(false);
    job.qel.mute(false);
    job.console.mute(false);
    std::swap(job.vtk, idle);
    job.reactions.active = reactions;
    job.ctl = ctl;
    std::vector<int> order;
    if (read) {
        const EquationPlan plan =
            plan_equations(ideq.data(), job.ctl.nnode, job.order.first, job.order.eqs);
        // ELSA_RENUMBER_ALWAYS=1 takes the computed order even when it does
        // not shrink the band: a check that the results do not depend on the
        // equation order, on decks that are already well numbered.
        const char* always = std::getenv("ELSA_RENUMBER_ALWAYS");
        const bool force = always != nullptr && std::strcmp(always, "1") == 0;
        if (plan.renumbered_band < plan.node_band || force) {
            order = plan.node_order;
            io::write(job.console, "(1X,'elsa: --renumber: half bandwidth ',A,' in node order, ',A,' renumbered')",
                      std::string_view(std::to_string(plan.node_band)),
                      std::string_view(std::to_string(plan.renumbered_band)));
        } else {
            io::write(job.console,
                      "(1X,'elsa: --renumber: half bandwidth ',A,' in node order, no smaller one found; "
                      "equations in node order')",
                      std::string_view(std::to_string(plan.node_band)));
        }
    }
    job.order.first.assign(1, 0);
    job.order.eqs.clear();
    job.order.eqs.shrink_to_fit();
    if (!job.deck.restore(mark))
        deck_error(job, "THE INPUT DECK CANNOT BE POSITIONED BACK TO THE NODAL POINT CARDS");
    job.work.clear(1, job.model.lfree - 1);
    return order;
}

// Without `--renumber`: a console hint when the band of the deck's own
// numbering is well above what a renumbering would give.
void band_hint(Job& job, const int* ideq) {
    const EquationPlan plan = plan_equations(ideq, job.ctl.nnode, job.order.first, job.order.eqs);
    job.order.first.assign(1, 0);
    job.order.eqs.clear();
    job.order.eqs.shrink_to_fit();
    if (2 * static_cast<std::int64_t>(plan.node_band) > 3 * static_cast<std::int64_t>(plan.renumbered_band))
        io::write(job.console,
                  "(1X,'elsa: note: the half bandwidth is ',A,' in node order; --renumber would make it ',A)",
                  std::string_view(std::to_string(plan.node_band)),
                  std::string_view(std::to_string(plan.renumbered_band)));
}

}  // namespace

// Restart of a forced response or spectrum analysis: takes back the eigen
// solution that a preceding problem of the run left on units 2 and 7, and
// leaves unit 7 after its last mode-shape record.
void take_back_modes(Job& job) {
    if (!job.eigen.modes_saved)
        deck_error(job, "RESTART WITH NDYN =" + std::to_string(job.ctl.ndyn) +
                            " NEEDS THE MODES OF A PRECEDING MODAL ANALYSIS OF THE SAME RUN; THERE ARE NONE");
    io::ScratchUnit& u2 = job.unit(io::kUnitElements);
    u2.rewind();
    EigenHeader head;
    head.read(u2, job.ctl.ndyn == -2);
    job.eq.neqn = head.neqn;
    job.eq.nblks = head.nblks;
    job.eq.neqblk = head.neqblk;
    job.eq.mhband = head.mhband;
    job.ctl.nfreq = head.nfreq;
    if (job.ctl.ndyn == -2) job.eigen.tper = std::move(head.tper);
    const std::int64_t words = static_cast<std::int64_t>(job.eq.neqblk) * job.ctl.nfreq;
    check_storage(job, words);
    io::ScratchUnit& u7 = job.unit(io::kUnitModes);
    u7.rewind();
    u7.read({std::span<double>(job.work.real(1), static_cast<std::size_t>(job.ctl.nfreq))});
    for (int b = 0; b < job.eq.nblks; ++b) u7.read({std::span<double>(job.work.real(1), static_cast<std::size_t>(words))});
}

void block_letters(io::OutUnit& u, bool console) {
    io::write(u, kRow1);
    io::write(u, kRow2);
    io::write(u, kRow3);
    io::write(u, kRow4);
    io::write(u, console ? kRow5Console : kRow5Report);
}

void greet(Job& job) {
    io::write(job.console, "(/,/,35X,'Welcome To',/,/,/)");
    block_letters(job.console, true);
    job.console.flush();
}

bool run_problem(Job& job) {
    std::array<bool, 11> stamped{};
    static constexpr std::array<const char*, 11> kStage{
        "",  "problem start",        "nodal point input", "element stiffness formation", "nodal load input",
        "total stiffness formation", "static analysis", "eigenvalue extraction", "forced response analysis",
        "response spectrum analysis", "step-by-step integration"};
    auto stamp = [&](int k) {
        job.timlog[static_cast<std::size_t>(k)] = timer();
        stamped[static_cast<std::size_t>(k)] = true;
        wall_mark(kStage[static_cast<std::size_t>(k)]);
    };
    stamp(1);
    const int problem = static_cast<int>(job.ends.size()) + 1;
    const std::string of_problem = " of problem " + std::to_string(problem);
    job.reading = "the title and control cards" + of_problem;

    // Title and control cards; end of file anywhere in them ends the run.
    job.ctl.title.fill(' ');
    int ctl[9] = {};
    try {
        if (!io::try_read(job.deck, "(12A6,/,9I5)", io::Chars{job.ctl.title.data(), 8, 12}, std::span<int>(ctl, 9)))
            return false;
    } catch (const io::DeckEnd&) {
        return false;
    }
    job.ctl.nnode = ctl[0];
    job.ctl.ngroup = ctl[1];
    job.ctl.nlcase = ctl[2];
    job.ctl.nfreq = ctl[3];
    job.ctl.ndyn = ctl[4];
    job.ctl.modex = ctl[5];
    job.ctl.nad = ctl[6];
    job.ctl.neqbin = ctl[7];
    job.ctl.n10sv = ctl[8];
    if (job.ctl.modex > 0) job.ctl.modex = 1;
    if (job.ctl.nnode == 0) return false;
    job.ends.push_back({job.ctl.ndyn, job.ctl.modex != 0, false, false});
    // A record held back in the work array goes to its unit before a new
    // problem lays the array out again. (At the end of the deck the files are
    // removed instead, and it is never written.)
    job.units.settle_all();
    job.vtk.begin_problem(job.ctl.ndyn < 0);

    print_control(job);

    if (job.ctl.nnode < 0)
        deck_error(job, "THE NUMBER OF NODAL POINTS (NNODE =" + std::to_string(job.ctl.nnode) + ") IS NEGATIVE");
    if (job.ctl.modex < 0)
        deck_error(job, "SOLUTION MODE MODEX =" + std::to_string(job.ctl.modex) +
                            " IS NOT VALID (0 = EXECUTION, 1 = DATA CHECK)");
    if (job.ctl.ngroup < 0)
        deck_error(job, "THE NUMBER OF ELEMENT GROUPS (NGROUP =" + std::to_string(job.ctl.ngroup) + ") IS NEGATIVE");

    if (job.ctl.neqbin < 2) job.ctl.neqbin = 99999;
    if (job.ctl.ndyn != 0) job.ctl.nlcase = 1;
    if (job.ctl.nlcase < 1) {
        io::write(job.report, "(/,/,' ** ERROR.  (AT LEAST ONE LOAD CASE IS REQUIRED)')");
        stop_run(job);
    }
    if (job.data_check()) {
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        const int five[5] = {job.ctl.nnode, job.ctl.ngroup, job.ctl.nlcase, job.ctl.nfreq, job.ctl.ndyn};
        u8.write({std::span<const char>(job.ctl.title.data(), job.ctl.title.size()), std::span<const int>(five, 5)});
    }
    const int ind = std::abs(job.ctl.ndyn) + 1;
    if (ind > 5) {
        io::write(job.report, "(/,/,' ** ERROR.  ANALYSIS CODE (NDYN =',I3,') IS BAD.')", job.ctl.ndyn);
        stop_run(job);
    }

    // Every other problem may overwrite the units a step-by-step restart takes over.
    if (job.ctl.ndyn != -4) job.step_restart.saved = false;
    if (job.ctl.ndyn >= 0) {
        job.eigen.modes_saved = false;  // the element records overwrite unit 2
        job.eigen.blocks_saved = false;
        // Model input layout: IDEQ, X, Y, Z, T; the element groups lay out
        // their tables from LFREE.
        const std::int64_t nn = job.ctl.nnode;
        WorkLayout model(job.work, ModelLayout::lideq);
        const Section<int> ideq = model.ints(6 * nn);
        const Section<double> xc = model.reals(nn), yc = model.reals(nn), zc = model.reals(nn), tc = model.reals(nn);
        job.model.lxc = xc.word();
        job.model.lyc = yc.word();
        job.model.lzc = zc.word();
        job.model.ltc = tc.word();
        job.model.lfree = model.next();
        check_storage(job, job.model.lfree);
        job.work.clear(1, job.model.lfree - 1);

        job.reading = "the nodal point cards" + of_problem;
        progress("nodal point input");
        std::vector<int> node_order;
        if (job.order.renumber && !job.data_check())
            node_order = renumbering_pass(job, ideq, xc, yc, zc, tc, of_problem);
        job.reading = "the nodal point cards" + of_problem;
        job.eq.neqn = nodinp(job, ideq.data(), xc.data(), yc.data(), zc.data(), tc.data(), job.ctl.nnode, node_order);
        const std::size_t nsz = static_cast<std::size_t>(nn);
        job.vtk.set_nodes({xc.data(), nsz}, {yc.data(), nsz}, {zc.data(), nsz});
        job.reactions.begin_problem(job.ctl.ndyn == 0 && !job.data_check(), job.ctl.nnode, job.ctl.nlcase,
                                    ideq.data(), xc.data(), yc.data(), zc.data());
        stamp(2);

        const bool hint = !job.order.renumber && !job.data_check();
        if (hint) job.order.start_collecting();
        read_element_groups(job, of_problem, false);
        job.order.collecting = false;
        if (hint && !job.data_check()) band_hint(job, ideq.data());

        block_size(job, ind);

        // Nodal load layout: the coordinates are no longer needed. The check
        // asks for one block of words after the two areas.
        const std::int64_t nl = job.ctl.nlcase;
        WorkLayout load_lay(job.work, job.model.lxc);
        const Section<double> rblk = load_lay.reals(std::int64_t{job.eq.neqblk} * nl);
        const Section<double> rnode = load_lay.reals(6 * nl);
        const Section<double> xmblk = load_lay.reals(job.eq.neqblk);
        check_storage(job, load_lay.last());
        io::write(job.report,
                  "(' E Q U A T I O N   P A R A M E T E R S',/,/,'  TOTAL NUMBER OF EQUATIONS      =',I5,/,"
                  "'  BANDWIDTH                      =',I5,/,'  NUMBER OF EQUATIONS IN A BLOCK =',I5,/,"
                  "'  NUMBER OF BLOCKS               =',I5)",
                  job.eq.neqn, job.eq.mhband, job.eq.neqblk, job.eq.nblks);
        stamp(3);
        job.reading = "the nodal load cards" + of_problem;
        progress("nodal load input");
        loads(job, job.work.ints(1), rblk.data(), rnode.data(), xmblk.data(), job.ctl.nnode, job.eq.neqblk,
              job.ctl.nlcase);
        stamp(4);

        // Assembly layout: matrix area MHBAND x MA, loads NLCASE x MA, multipliers 4 x NLCASE, masses MA.
        const std::int64_t ma = 2 * static_cast<std::int64_t>(job.eq.neqblk);
        const std::int64_t mh = std::max(job.eq.mhband, 0);
        WorkLayout asm_lay(job.work, 1);
        const Section<double> amat = asm_lay.reals(mh * ma);
        const Section<double> rload = asm_lay.reals(nl * ma);
        const Section<double> elmult = asm_lay.reals(4 * nl);
        const Section<double> xmass = asm_lay.reals(ma);
        check_storage(job, asm_lay.last());
        job.reading = "the element load multiplier cards" + of_problem;
        progress("total stiffness formation");
        assemb(job, amat.data(), rload.data(), elmult.data(), xmass.data(), job.eq.neltot, job.eq.nblks,
               static_cast<int>(ma), job.ctl.nlcase, job.eq.mhband, job.eq.rigtol, job.eq.nzmass);
        job.eigen.blocks_saved = ind >= 2 && ind <= 4 && !job.data_check();
        if (job.data_check())
            job.eigen.blocks_gone = "THE PRECEDING PROBLEM WAS A DATA CHECK (MODEX = 1), WHICH ASSEMBLES NONE";
        else if (!job.eigen.blocks_saved)
            job.eigen.blocks_gone = "THE PRECEDING PROBLEM, A STATIC OR STEP-BY-STEP ANALYSIS, KEEPS NONE";
        job.eigen.model_nnode = job.ctl.nnode;
        stamp(5);
    } else {
        // A restart skips the model phases: their stamps equal the first one.
        for (std::size_t k = 2; k <= 7; ++k) {
            job.timlog[k] = job.timlog[1];
            stamped[k] = true;
        }
    }

    const std::string analysis = analysis_label(job.ctl.ndyn);
    job.reading = "the cards of the " + analysis + of_problem;
    progress(analysis.c_str());
    if (ind == 1) {
        if (job.ctl.modex == 0) {
            static_solution(job);
            stamp(6);
        }
    } else if (job.ctl.ndyn == 1) {
        eigen::eigdrv(job);
        stamp(7);
    } else if (job.ctl.ndyn == -1) {
        // The modal extraction again, on the blocks the preceding problem left.
        if (!job.eigen.blocks_saved)
            deck_error(job, std::string("RESTART WITH NDYN = -1 NEEDS THE STIFFNESS AND MASS BLOCKS THAT A PRECEDING "
                                        "MODAL, FORCED RESPONSE OR SPECTRUM PROBLEM OF THE SAME RUN ASSEMBLED; ") +
                                job.eigen.blocks_gone);
        job.ctl.nnode = job.eigen.model_nnode;
        eigen::eigdrv(job);
        stamp(7);
    } else if (job.ctl.ndyn == 4 || job.ctl.ndyn == -4) {
        step::dirint(job);
        stamp(10);
    } else if (ind == 3 || ind == 4) {
        // The modes: solved now, or taken back from a preceding problem of the run.
        if (job.ctl.ndyn > 0)
            eigen::eigdrv(job);
        else if (job.ctl.modex == 0)
            take_back_modes(job);
        stamp(7);
        if (ind == 3) {
            modsup(job);
            stamp(8);
        } else {
            stamp(8);
            spectr(job);
            stamp(9);
        }
    } else {
        deck_error(job, std::string("ANALYSIS CODE NDYN =") + std::to_string(job.ctl.ndyn) + " (" + analysis_name(ind) +
                            (job.ctl.ndyn < 0 ? ", RESTART" : "") + ") IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM");
    }

    write_viewer_files(job);

    for (int k = 2; k <= 10; ++k)
        if (!stamped[static_cast<std::size_t>(k)])
            job.timlog[static_cast<std::size_t>(k)] = job.timlog[static_cast<std::size_t>(k - 1)];
    print_time_log(job);
    job.report.flush();
    progress_end();
    job.ends.back().completed = true;
    return true;
}

namespace {

// The run cannot go on because of a fault that is not in the deck: an output
// file that cannot be written, memory that cannot be had, or a fault of the
// program itself. The report keeps what it has, with the message when it can
// still take it; the message also goes to the standard error stream, which
// stays usable when the report or the console output is what failed.
void fault_message(Job& job, const std::string& message) {
    try {
        io::write(job.report, "(/,/,' *** ERROR.  ',A)", std::string_view(message));
    } catch (...) {
        // the report is the file that failed, or memory is short; the
        // console still gets the message
    }
    job.report.flush_quietly();
    job.qel.flush_quietly();
    job.console.flush_quietly();
    std::fprintf(stderr, "elsa: %s\n", message.c_str());
    std::fflush(stderr);
}

// The first fields read with implied decimals, each with its card line,
// columns, text and value, then the count of the rest. Console only: the
// reading is the deck's own, the note is for the user who forgot a point.
void print_implied_decimals(Job& job) {
    const auto& kept = job.deck.implied();
    for (const io::InUnit::ImpliedDecimal& n : kept) {
        std::string text = n.text;
        std::replace(text.begin(), text.end(), '\t', ' ');
        std::string value = io::format("(1PE13.6)", n.value);
        value.erase(0, value.find_first_not_of(' '));
        io::write(job.console,
                  "(1X,'elsa: note: line ',A,', columns ',A,' (',A,'): ''',A,''' has no decimal point and reads ',A)",
                  std::string_view(std::to_string(n.line)),
                  std::string_view(std::to_string(n.column) + "-" + std::to_string(n.column + n.width - 1)),
                  std::string_view(n.descriptor), std::string_view(text), std::string_view(value));
    }
    const long rest = job.deck.implied_count() - static_cast<long>(kept.size());
    if (rest > 0)
        io::write(job.console,
                  "(1X,'elsa: note: ',A,' more fields without a decimal point read with implied decimals')",
                  std::string_view(std::to_string(rest)));
}

// One line at the end of every run: the problems, how each ended, the report.
void closing_line(Job& job, int status) {
    std::string line = "elsa: end of run: ";
    const std::size_t n = job.ends.size();
    if (n == 0)
        line += "no problem in the deck";
    else
        line += std::to_string(n) + (n == 1 ? " problem" : " problems");
    for (std::size_t p = 0; p < n; ++p) {
        const Job::ProblemEnd& e = job.ends[p];
        line += p == 0 ? ": " : ", ";
        line += std::to_string(p + 1) + " " + analysis_label(e.ndyn) + " ";
        if (e.completed)
            line += e.switched           ? "not solved (a data error switched it to data check)"
                    : e.data_check_asked ? "data check completed"
                                         : "completed";
        else if (status == kExitStopped)
            line += "stopped";
        else if (status == kExitDeck)
            line += "stopped by an error";
        else if (status == kExitFault)
            line += "stopped by a fault";
        else
            line += "stopped with return code " + std::to_string(status);
    }
    line += "; report in " + (job.report_name.empty() ? std::string("the output file") : job.report_name) + ", exit status " + std::to_string(status);
    try {
        io::write(job.console, "(1X,A)", std::string_view(line));
        job.console.flush();
    } catch (const io::WriteError&) {
        // the console is what failed; its fault has been reported on the error stream
    }
}

}  // namespace

int run_job(Job& job, const std::string& scratch_dir) {
    int status = 0;
    bool remove_scratch = true;
    std::FILE* qel = nullptr;
    try {
        try {
            // Conditions the run cannot carry on from become deck errors, which
            // end the run like every other stop.
            try {
                job.units.open_all(scratch_dir);
                job.unit(io::kUnitModel).rewind();
                job.unit(io::kUnitTape10).rewind();
                io::write(job.console, "(15X,'STRUCTURAL ANALYSIS IS IN PROGRESS, PLEASE WAIT...')");
                job.console.flush();
                const std::string qel_path = (scratch_dir.empty() ? std::string(".") : scratch_dir) + "/qelout.txt";
                qel = std::fopen(qel_path.c_str(), "w");
                job.dyn.files_dir = scratch_dir.empty() ? std::string(".") : scratch_dir;
                if (!qel) throw io::ScratchError(66, "the plotting file " + qel_path + " cannot be created");
                job.qel.attach(qel, false);
                job.qel.set_name("plotting file " + qel_path);
                io::write(job.report, "(1X,'INPUT FILE: ',A20,20X,'OUTPUT FILE: ',A20,5(/))",
                          io::CText{job.infile.data(), 20}, io::CText{job.outfile.data(), 20});
                block_letters(job.report, false);
                while (run_problem(job)) {
                }
            } catch (const io::DeckEnd& e) {
                deck_error(job, "THE INPUT DECK ENDS AFTER LINE " + std::to_string(e.line) +
                                    " WHILE THE PROBLEM STILL NEEDS CARDS");
            } catch (const io::CardError& e) {
                deck_error(job, "CARD AT LINE " + std::to_string(e.line) + ", COLUMNS " + std::to_string(e.column) +
                                    "-" + std::to_string(e.column + e.width - 1) + " (" + e.descriptor +
                                    "): FIELD '" + e.field + "' CANNOT BE READ" +
                                    (e.note.empty() ? std::string() : "; " + e.note));
            } catch (const io::ScratchError& e) {
                deck_error(job, std::string("FILE ERROR: ") + e.what());
            } catch (const io::ReadError& e) {
                deck_error(job, std::string("FILE ERROR: ") + e.what());
            }
        } catch (const RunStop& s) {
            status = s.status;
            // An orderly stop of the analysis keeps the named scratch files for
            // inspection; a deck that could not be read leaves nothing of value in them.
            remove_scratch = s.status == kExitDeck;
            if (s.code != 0)
                io::write(job.console, "(1X,'Return code ',A)", std::string_view(std::to_string(s.code)));
            else
                io::write(job.console, "(1X,'Stop - Program terminated.')");
            if (s.status != kExitDeck) {
                io::write(job.console, "(1X,'elsa: the analysis stopped: ',A)", std::string_view(s.reason));
            }
        }
        print_implied_decimals(job);
        // Every problem ran to its end, but one that a data error switched to
        // data check was not solved.
        if (status == 0)
            for (const Job::ProblemEnd& e : job.ends)
                if (e.switched) status = kExitDataCheck;

        // The end of every run that got this far: what is buffered must reach
        // the files, or the run has failed after all.
        job.report.flush();
        job.qel.flush();
        job.console.flush();
    } catch (const io::WriteError& e) {
        status = kExitDeck;
        remove_scratch = true;
        fault_message(job, std::string("OUTPUT ERROR: ") + e.what());
    } catch (const std::bad_alloc&) {
        status = kExitFault;
        remove_scratch = true;
        fault_message(job, "THE PROGRAM RAN OUT OF MEMORY; THE RUN CANNOT GO ON");
    } catch (const std::exception& e) {
        status = kExitFault;
        remove_scratch = true;
        fault_message(job, std::string("INTERNAL ERROR, THE RUN CANNOT GO ON: ") + e.what());
    } catch (...) {
        status = kExitFault;
        remove_scratch = true;
        fault_message(job, "INTERNAL ERROR OF AN UNKNOWN KIND, THE RUN CANNOT GO ON");
    }
    job.qel.attach(nullptr, false);
    if (qel && std::fclose(qel) != 0 && status == 0) {
        status = kExitDeck;
        fault_message(job, "OUTPUT ERROR: the plotting file qelout.txt cannot be closed");
    }
    if (job.dyn.stations) {
        std::fclose(job.dyn.stations);
        job.dyn.stations = nullptr;
    }
    job.units.close_all(remove_scratch);
    progress_end();
    closing_line(job, status);
    return status;
}

}  // namespace elsa

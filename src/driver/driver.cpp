#include "driver/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "elements/framework.h"
#include "model/model.h"
#include "static/static.h"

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
              io::CText{job.title.data(), 8, 12}, job.nnode, job.ngroup, job.nlcase, job.nfreq, job.ndyn, job.modex,
              job.nad, job.neqbin, job.n10sv, static_cast<long long>(job.mtot));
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
    const std::int64_t mh = job.mhband;
    const std::int64_t nl = job.nlcase;
    const std::int64_t neqn = job.neqn;
    std::int64_t neqblk = ((mtot - 4 * nl) / (mh + nl + 1)) / 2;
    need_block(job, neqblk, 4 * nl + 2 * (mh + nl + 1));
    neqblk = std::min<std::int64_t>(neqblk, job.neqbin);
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
            const std::int64_t nc = job.nfreq + 3;
            const std::int64_t estimate = 16 * neqn + 5 * nc + std::max(mh, nc) * neqn;
            if (mtot >= estimate) {
                job.mstor = 0;
                in_core = true;
            }
        }
        if (!in_core) {
            std::int64_t nc = std::min<std::int64_t>(2 * job.nfreq, job.nfreq + 8);
            if (job.nad != 0) nc = job.nad;
            const std::int64_t a = (mtot - mh) / (2 * mh + 1);
            const std::int64_t b = (mtot - mh - 2 * nc - (mh - 2) * nc) / (3 * nc + mh + 1);
            const std::int64_t c = (mtot - 3 * nc * nc - 3 * nc) / (2 * nc + 1);
            const std::int64_t d = (mtot - 6 * nc) / (mh + 1);
            neqblk = std::min({neqblk, a, b, c, d});
            need_block(job, neqblk,
                       std::max({mh + 2 * mh + 1, mh + 2 * nc + (mh - 2) * nc + 3 * nc + mh + 1,
                                 3 * nc * nc + 3 * nc + 2 * nc + 1, 6 * nc + mh + 1}));
            job.mstor = 1;
        }
        nblks = (neqn - 1) / neqblk + 1;
        if (neqblk >= neqn) neqblk = neqn;
        if (mtot < neqblk * job.nfreq * nblks + 1000) io::write(job.report, kDynamicWarning);
    } else {
        const std::int64_t a = (mtot - 3 * neqn - mh) / (2 * mh + 1);
        const std::int64_t b = (mtot - mh - 9 * neqn) / (mh + 1);
        neqblk = std::min({neqblk, a, b, neqn});
        if (neqn > 0)
            need_block(job, neqblk, std::max(3 * neqn + mh + 2 * mh + 1, mh + 9 * neqn + mh + 1));
        nblks = neqblk > 0 ? (neqn - 1) / neqblk + 1 : 1;
        if (mtot < 6 * static_cast<std::int64_t>(job.nnode) + 20 * neqn) io::write(job.report, kDynamicWarning);
        if (mtot < 22 * neqn + 810) io::write(job.report, kDynamicWarning);
    }
    job.neqblk = static_cast<int>(neqblk);
    job.nblks = static_cast<int>(nblks);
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

}  // namespace

// Restart of a forced response or spectrum analysis: takes back the eigen
// solution that a preceding problem of the run left on units 2 and 7, and
// leaves unit 7 after its last mode-shape record.
void take_back_modes(Job& job) {
    if (!job.modes_saved)
        deck_error(job, "RESTART WITH NDYN =" + std::to_string(job.ndyn) +
                            " NEEDS THE MODES OF A PRECEDING MODAL ANALYSIS OF THE SAME RUN; THERE ARE NONE");
    io::ScratchUnit& u2 = job.unit(2);
    u2.rewind();
    int head[6] = {};
    u2.read({std::span<int>(head, 6)});
    job.neqn = head[0];
    job.nblks = head[1];
    job.neqblk = head[2];
    job.mhband = head[3];
    job.nfreq = head[5];
    if (job.ndyn == -2) {
        job.tper.assign(static_cast<std::size_t>(std::max(job.nfreq, 0)), 0.0);
        u2.backspace();
        u2.read({std::span<int>(head, 6), std::span<double>(job.tper)});
    }
    const std::int64_t words = static_cast<std::int64_t>(job.neqblk) * job.nfreq;
    if (words > job.mtot) memchk(job, words - job.mtot);
    io::ScratchUnit& u7 = job.unit(7);
    u7.rewind();
    u7.read({std::span<double>(job.work.real(1), static_cast<std::size_t>(job.nfreq))});
    for (int b = 0; b < job.nblks; ++b) u7.read({std::span<double>(job.work.real(1), static_cast<std::size_t>(words))});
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
    auto stamp = [&](int k) {
        job.timlog[static_cast<std::size_t>(k)] = timer();
        stamped[static_cast<std::size_t>(k)] = true;
    };
    stamp(1);

    // Title and control cards; end of file anywhere in them ends the run.
    job.title.fill(' ');
    int ctl[9] = {};
    try {
        if (!io::try_read(job.deck, "(12A6,/,9I5)", io::Chars{job.title.data(), 8, 12}, std::span<int>(ctl, 9)))
            return false;
    } catch (const io::DeckEnd&) {
        return false;
    }
    job.nnode = ctl[0];
    job.ngroup = ctl[1];
    job.nlcase = ctl[2];
    job.nfreq = ctl[3];
    job.ndyn = ctl[4];
    job.modex = ctl[5];
    job.nad = ctl[6];
    job.neqbin = ctl[7];
    job.n10sv = ctl[8];
    if (job.modex > 0) job.modex = 1;
    if (job.nnode == 0) return false;

    print_control(job);

    if (job.nnode < 0)
        deck_error(job, "THE NUMBER OF NODAL POINTS (NNODE =" + std::to_string(job.nnode) + ") IS NEGATIVE");
    if (job.modex < 0)
        deck_error(job, "SOLUTION MODE MODEX =" + std::to_string(job.modex) +
                            " IS NOT VALID (0 = EXECUTION, 1 = DATA CHECK)");
    if (job.ngroup < 0)
        deck_error(job, "THE NUMBER OF ELEMENT GROUPS (NGROUP =" + std::to_string(job.ngroup) + ") IS NEGATIVE");

    if (job.neqbin < 2) job.neqbin = 99999;
    if (job.ndyn != 0) job.nlcase = 1;
    if (job.nlcase < 1) {
        io::write(job.report, "(/,/,' ** ERROR.  (AT LEAST ONE LOAD CASE IS REQUIRED)')");
        stop_run(job);
    }
    if (job.data_check()) {
        io::ScratchUnit& u8 = job.unit(8);
        const int five[5] = {job.nnode, job.ngroup, job.nlcase, job.nfreq, job.ndyn};
        u8.write({std::span<const char>(job.title.data(), job.title.size()), std::span<const int>(five, 5)});
    }
    const int ind = std::abs(job.ndyn) + 1;
    if (ind > 5) {
        io::write(job.report, "(/,/,' ** ERROR.  ANALYSIS CODE (NDYN =',I3,') IS BAD.')", job.ndyn);
        stop_run(job);
    }

    if (job.ndyn >= 0) {
        job.modes_saved = false;  // the element records overwrite unit 2
        // Model input layout.
        const std::int64_t nn = job.nnode;
        job.lxc = job.lideq + 6 * nn;
        job.lyc = job.lxc + nn;
        job.lzc = job.lyc + nn;
        job.ltc = job.lzc + nn;
        job.lfree = job.ltc + nn;
        if (job.lfree > job.mtot) memchk(job, job.lfree - job.mtot);
        job.lsec = {0, job.lideq, job.lxc, job.lyc, job.lzc, job.ltc};
        job.work.clear(1, job.lfree - 1);

        job.neqn = nodinp(job, job.work.ints(job.lideq), job.work.real(job.lxc), job.work.real(job.lyc),
                          job.work.real(job.lzc), job.work.real(job.ltc), job.nnode);
        stamp(2);

        job.mhband = 0;
        job.neltot = 0;
        job.unit(1).rewind();
        job.unit(2).rewind();
        for (int g = 0; g < job.ngroup; ++g) {
            io::read(job.deck, "(14I5)", std::span<int>(job.kgroup.data(), 14));
            const std::span<const int> kg(job.kgroup.data(), 14);
            if (job.data_check()) job.unit(8).write({kg});
            job.unit(1).write({kg});
            job.neltot += job.kgroup[1];
            elgrup(job, job.kgroup[0]);
        }

        block_size(job, ind);

        // Nodal load layout: the coordinates are no longer needed.
        const std::int64_t nl = job.nlcase;
        job.lsec[3] = job.lxc + static_cast<std::int64_t>(job.neqblk) * nl;
        job.lsec[4] = job.lsec[3] + 6 * nl;
        if (job.lsec[4] + job.neqblk - 1 > job.mtot) memchk(job, job.lsec[4] + job.neqblk - 1 - job.mtot);
        io::write(job.report,
                  "(' E Q U A T I O N   P A R A M E T E R S',/,/,'  TOTAL NUMBER OF EQUATIONS      =',I5,/,"
                  "'  BANDWIDTH                      =',I5,/,'  NUMBER OF EQUATIONS IN A BLOCK =',I5,/,"
                  "'  NUMBER OF BLOCKS               =',I5)",
                  job.neqn, job.mhband, job.neqblk, job.nblks);
        stamp(3);
        loads(job, job.work.ints(1), job.work.real(job.lxc), job.work.real(job.lsec[3]), job.work.real(job.lsec[4]),
              job.nnode, job.neqblk, job.nlcase);
        stamp(4);

        // Assembly layout: matrix area MHBAND x MA, loads NLCASE x MA, multipliers 4 x NLCASE, masses MA.
        const std::int64_t ma = 2 * static_cast<std::int64_t>(job.neqblk);
        const std::int64_t mh = std::max(job.mhband, 0);
        const std::int64_t la = 1;
        const std::int64_t lr = la + mh * ma;
        const std::int64_t le = lr + nl * ma;
        const std::int64_t lm = le + 4 * nl;
        if (lm + ma - 1 > job.mtot) memchk(job, lm + ma - 1 - job.mtot);
        job.lsec[1] = 1;
        job.lsec[2] = 1 + static_cast<std::int64_t>(job.neqblk) * mh;
        job.lsec[3] = job.lsec[2] + static_cast<std::int64_t>(job.neqblk) * nl;
        job.lsec[4] = job.lsec[3] + 4 * nl;
        assemb(job, job.work.real(la), job.work.real(lr), job.work.real(le), job.work.real(lm), job.neltot, job.nblks,
               static_cast<int>(ma), job.nlcase, job.mhband, job.rigtol, job.nzmass);
        stamp(5);
    } else {
        // A restart skips the model phases: their stamps equal the first one.
        for (std::size_t k = 2; k <= 7; ++k) {
            job.timlog[k] = job.timlog[1];
            stamped[k] = true;
        }
    }

    if (ind == 1) {
        if (job.modex == 0) {
            static_solution(job);
            stamp(6);
        }
    } else {
        if (job.ndyn == -2 || job.ndyn == -3) take_back_modes(job);
        deck_error(job, std::string("ANALYSIS CODE NDYN =") + std::to_string(job.ndyn) + " (" + analysis_name(ind) +
                            (job.ndyn < 0 ? ", RESTART" : "") + ") IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM");
    }

    for (int k = 2; k <= 10; ++k)
        if (!stamped[static_cast<std::size_t>(k)])
            job.timlog[static_cast<std::size_t>(k)] = job.timlog[static_cast<std::size_t>(k - 1)];
    print_time_log(job);
    job.report.flush();
    return true;
}

int run_job(Job& job, const std::string& scratch_dir) {
    int status = 0;
    bool remove_scratch = true;
    std::FILE* qel = nullptr;
    try {
        // Conditions the run cannot carry on from become deck errors, which
        // end the run like every other stop.
        try {
            job.units.open_all(scratch_dir);
            job.unit(8).rewind();
            job.unit(10).rewind();
            io::write(job.console, "(15X,'STRUCTURAL ANALYSIS IS IN PROGRESS, PLEASE WAIT...')");
            job.console.flush();
            const std::string qel_path = (scratch_dir.empty() ? std::string(".") : scratch_dir) + "/qelout.txt";
            qel = std::fopen(qel_path.c_str(), "w");
            if (!qel) throw io::ScratchError(66, "the plotting file " + qel_path + " cannot be created");
            job.qel.attach(qel, false);
            io::write(job.report, "(1X,'INPUT FILE: ',A20,20X,'OUTPUT FILE: ',A20,5(/))",
                      io::CText{job.infile.data(), 20}, io::CText{job.outfile.data(), 20});
            block_letters(job.report, false);
            while (run_problem(job)) {
            }
        } catch (const io::DeckEnd& e) {
            deck_error(job, "THE INPUT DECK ENDS AFTER LINE " + std::to_string(e.line) +
                                " WHILE THE PROBLEM STILL NEEDS CARDS");
        } catch (const io::CardError& e) {
            deck_error(job, "CARD AT LINE " + std::to_string(e.line) + ", COLUMNS " + std::to_string(e.column) + "-" +
                                std::to_string(e.column + e.width - 1) + " (" + e.descriptor + "): FIELD '" +
                                e.field + "' CANNOT BE READ");
        } catch (const io::ScratchError& e) {
            deck_error(job, std::string("FILE ERROR: ") + e.what());
        }
    } catch (const RunStop& s) {
        status = s.status;
        // An orderly stop of the analysis keeps the scratch files for inspection;
        // a deck that could not be read leaves nothing of value in them.
        remove_scratch = s.status != 0;
        io::write(job.console, "(1X,'Stop - Program terminated.')");
    }
    job.report.flush();
    job.qel.flush();
    job.qel.attach(nullptr, false);
    if (qel) std::fclose(qel);
    job.units.close_all(remove_scratch);
    job.console.flush();
    return status;
}

}  // namespace elsa

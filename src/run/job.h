// The shared run state: the files of the run, the work array and the control
// values of the problem being analysed. Every routine of the program receives
// the job and works on it in strict sequence.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/layout.h"
#include "io/scratch.h"
#include "io/units.h"
#include "run/dynamics_state.h"
#include "run/eigen_state.h"
#include "storage/work.h"
#include "run/reaction_state.h"
#include "vtk/results.h"

namespace elsa {

// Thrown to end the run in an orderly way; main() turns it into the exit status.
struct RunStop {
    int status = 0;
    int code = 0;  // a numbered stop: shown on the console as "Return code n"
    std::string reason;  // an orderly stop of the analysis: why, in one line for the console
};

// Exit statuses chosen for conditions the deck cannot recover from.
inline constexpr int kExitFiles = 1;  // input or output file cannot be opened
inline constexpr int kExitDeck = 2;   // the deck cannot be read or holds data out of range, or a
                                      // file of the run cannot be written
inline constexpr int kExitFault = 3;  // out of memory, or a fault of the program itself
// A numbered stop ends with its code as the exit status; a code that an exit
// status cannot carry (outside 1..255) ends with this one, the code itself
// still being printed.
inline constexpr int kExitLargeCode = 4;
// The analysis stopped in order with its message in the report (a zero
// diagonal, a beam of zero length, storage exceeded, ...); the problems
// before it completed.
inline constexpr int kExitStopped = 5;
// The deck was read to its end, but a data error found by an element routine
// switched a problem to data check, so it was not solved.
inline constexpr int kExitDataCheck = 6;
// Another run holds the working folder.
inline constexpr int kExitBusy = 7;

// The control card of the problem (as read; MODEX above 0 already 1,
// NEQBIN and NLCASE adjusted after the control information is printed).
struct ControlCard {
    std::array<char, 12 * 8> title{};  // twelve 6-character words in 8-byte slots
    int nnode = 0, ngroup = 0, nlcase = 0, nfreq = 0, ndyn = 0, modex = 0, nad = 0, neqbin = 0, n10sv = 0;
};

// Equation parameters: the numbering, the band, the blocks, the assembly results.
struct EquationParameters {
    int neqn = 0;    // NEQN, from the nodal point input
    int mhband = 0;  // MHBAND, raised by every element
    int neltot = 0;  // NELTOT, elements of all groups
    int neqblk = 0;  // NEQBLK, equations per block
    int nblks = 0;   // NBLKS
    int mstor = 0;   // MSTOR: 0 the eigenproblem fits in core, 1 blocked storage
    int nzmass = 0;  // NZMASS, rows with a nonzero lumped mass (assembly)
    double rigtol = 0.0;  // RIGTOL, 1.0E-8 times the mean nonzero stiffness diagonal (assembly)
    // Set by the assembly of a single block when it leaves that block in the
    // work array from word 1 exactly as its unit 4 record (the band, then the
    // load columns); the static solution then starts from it instead of
    // reading the record back. Cleared when used.
    bool block_in_place = false;
};

// The model input layout of the work array: the equation numbers IDEQ, the
// coordinates X, Y, Z and the temperatures T of the nodes; the element groups
// lay out their tables from LFREE.
struct ModelLayout {
    static constexpr std::int64_t lideq = 1;  // LIDEQ never changes
    std::int64_t lxc = 0, lyc = 0, lzc = 0, ltc = 0, lfree = 0;
};

// Step-by-step control card values (read by the assembly for NDYN = 4).
struct StepControl {
    int nfunc = 0, ngrnd = 0, narriv = 0, nsteps = 0, nprint = 0;
    double delt = 0.0, alpha = 0.0, beta = 0.0, cmass = 0.0;
};

// The stress phase of a static analysis: the batch LCAS1..LCAS2 being
// recovered, the load case LCASE being evaluated, and the sections the
// stresses are formed from (set by the stress recovery driver).
struct StressPhase {
    int lcas1 = 0, lcas2 = 0, lcase = 0;
    const double* elmult = nullptr;  // ELMULT(4, NLCASE)
    const double* u = nullptr;       // displacements of the batch, NEQN rows per load case
};

// Equation ordering (`--renumber`): the element connectivity gathered by a
// first pass over the element groups, and the node order the equations are
// numbered in.
struct EquationOrder {
    bool renumber = false;   // --renumber: number the equations for a small band
    bool collecting = false; // every stored element adds its equation numbers
    std::vector<int> first{0};  // element e: eqs[first[e] .. first[e+1])
    std::vector<int> eqs;
    std::vector<int> node_order;  // nodes (from 1) in equation order; empty: node order
    void start_collecting() {
        collecting = true;
        first.assign(1, 0);
        eqs.clear();
    }
};

struct Job {
    explicit Job(std::int64_t capacity = WorkArray::kCapacity) : work(capacity), mtot(capacity) {}

    // Files.
    io::InUnit deck;        // unit 5
    io::OutUnit report;     // unit 6
    io::OutUnit qel;        // unit 66, "qelout.txt"
    io::OutUnit console;    // unit *, first character of a line is spacing control
    io::ScratchSet units;   // units 1-4, 7-10
    io::ScratchUnit& unit(int n) { return units[n]; }

    WorkArray work;
    std::int64_t mtot;  // MTOT

    // Names as given on the console (20 characters each).
    std::array<char, 20> infile{};
    std::array<char, 20> outfile{};
    std::string report_name;  // the report's file name in full

    // How the problems of the run ended, for the closing console line.
    struct ProblemEnd {
        int ndyn = 0;
        bool data_check_asked = false;  // MODEX on the control card
        bool switched = false;          // a data error switched it to data check
        bool completed = false;         // it reached its time log
    };
    // What the run is reading, for the console line of a deck error ("the
    // nodal point cards of problem 1").
    std::string reading;
    std::vector<ProblemEnd> ends;

    ControlCard ctl;
    EquationParameters eq;
    ModelLayout model;
    std::array<int, 14> kgroup{};  // KGROUP: control card of the element group in hand
    StepControl step;
    StressPhase stress;
    EigenState eigen;
    DynamicsState dyn;
    vtk::Results vtk;  // viewer files of the run (`--vtk`), gathered only when enabled
    ReactionState reactions;  // support reactions of static load cases (`--reactions`)
    StepRestart step_restart;
    EquationOrder order;
    std::array<double, 11> timlog{};  // TIMLOG(1..10), index 0 unused

    bool data_check() const { return ctl.modex == 1; }
};

// Processor time used so far, in seconds, to the hundredth.
double timer();

// The benchmarks weigh each stage of a run by its elapsed time, which the
// processor-time logs cannot show once several threads work: with
// ELSA_WALL_TIMES set, each call puts the elapsed time since the start of the
// run and the stage just finished on the standard error stream.
void wall_mark(const char* stage);

// Progress of a long run on the terminal: the phase and, when given, step
// `done` of `total` with an estimate of the time left, on one line of the
// standard error stream that is rewritten in place. Shown only when that
// stream is a terminal, only once the run has taken a few seconds, and at
// most a few times a second; never in the report, never in a pipe or file.
void progress(const char* phase, long done = 0, long total = 0);
// Clears the progress line (at the end of a phase and of the run).
void progress_end();

// Orderly stop of the analysis, its message already in the report: flushes
// the report, leaves the named scratch files, exit status kExitStopped. The
// console names `reason`, or, when it is empty, the report's last line.
[[noreturn]] void stop_run(Job& job, std::string reason = {});
// Equation `eq` by its node and direction ("NODE 3, Y TRANSLATION"), from the
// equation numbers the nodal point input saved; empty when they are not there.
std::string equation_name(Job& job, int eq);
// Numbered stop of an element routine: flushes the report, shows "Return code"
// and the code on the console; the exit status is the code (kExitLargeCode
// when the code is outside 1..255).
[[noreturn]] void stop_code(Job& job, int code);
// Storage check failure: prints the excess and stops.
[[noreturn]] void memchk(Job& job, std::int64_t excess);
// The storage check of a layout: when `word` (the word the caller's rule
// compares, see storage/layout.h) lies beyond MTOT, stops with the excess.
void check_storage(Job& job, std::int64_t word);
// A deck error that the program cannot carry on from: the message goes to the
// report and to the console; the run stops with status kExitDeck.
[[noreturn]] void deck_error(Job& job, const std::string& message);

}  // namespace elsa

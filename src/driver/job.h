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
#include "storage/work.h"

namespace elsa {

// Thrown to end the run in an orderly way; main() turns it into the exit status.
struct RunStop {
    int status = 0;
};

// Exit statuses chosen for conditions the deck cannot recover from.
inline constexpr int kExitFiles = 1;  // input or output file cannot be opened
inline constexpr int kExitDeck = 2;   // the deck cannot be read or holds data out of range

// Element buffer filled by ELSTRS in the stress phase.
struct ElementBuffer {
    static constexpr int kMaxDof = 63;
    static constexpr int kMaxStr = 42;
    int ndofe = 0;
    int nstr = 0;
    std::array<int, kMaxDof> leq{};
    std::array<double, kMaxStr * kMaxDof> strmat{};  // (NSTR, NDOFE) column by column, leading dim NSTR
    std::array<double, kMaxStr * 4> strld{};        // (NSTR, 4)
    std::array<double, kMaxStr> sigma{};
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

    // Control card.
    std::array<char, 12 * 8> title{};  // twelve 6-character words in 8-byte slots
    int nnode = 0, ngroup = 0, nlcase = 0, nfreq = 0, ndyn = 0, modex = 0, nad = 0, neqbin = 0, n10sv = 0;

    // Derived values.
    int neqn = 0;
    int mhband = 0;
    int neltot = 0;
    int neqblk = 0;
    int nblks = 0;
    int mstor = 0;
    std::array<int, 14> kgroup{};
    std::array<double, 11> timlog{};  // TIMLOG(1..10), index 0 unused

    // Section pointers LSEC(1..5) (index 0 unused) and the model input layout.
    std::array<std::int64_t, 6> lsec{};
    static constexpr std::int64_t lideq = 1;
    std::int64_t lxc = 0, lyc = 0, lzc = 0, ltc = 0, lfree = 0;

    // Results of the assembly.
    int nzmass = 0;
    double rigtol = 0.0;

    // Set by the eigenvalue analysis once its header record (unit 2) and its
    // frequencies and mode shapes (unit 7) are written; cleared by every phase
    // that writes unit 2 again. A restart of a forced response or spectrum
    // analysis needs it.
    bool modes_saved = false;
    std::vector<double> tper;  // TPER: mode periods taken back by a restart

    // Step-by-step control values read by the assembly.
    int nfunc = 0, ngrnd = 0, narriv = 0, nsteps = 0, nprint = 0;
    double delt = 0.0, alpha = 0.0, beta = 0.0, cmass = 0.0;

    // Stress phase.
    int lcas1 = 0, lcas2 = 0, lcase = 0;
    ElementBuffer ebuf;

    bool data_check() const { return modex == 1; }
};

// Processor time used so far, in seconds, to the hundredth.
double timer();

// Orderly stop: flushes the report, leaves the scratch files, exit status 0.
[[noreturn]] void stop_run(Job& job);
// Storage check failure: prints the excess and stops.
[[noreturn]] void memchk(Job& job, std::int64_t excess);
// The storage check of a layout: when `word` (the word the caller's rule
// compares, see storage/layout.h) lies beyond MTOT, stops with the excess.
void check_storage(Job& job, std::int64_t word);
// A deck error that the program cannot carry on from: the message goes to the
// report and to the console; the run stops with status kExitDeck.
[[noreturn]] void deck_error(Job& job, const std::string& message);

}  // namespace elsa

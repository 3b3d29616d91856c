// The factorizations of the eigen and step-by-step analyses count the
// solver's own heap buffers (the factorizer's column window, the blocks the
// step-by-step integration holds apart from the work array) in their storage
// checks: a model whose band fits the work array but whose buffers do not fit
// the memory left stops with the storage message, in order, instead of
// failing an allocation.
//
// The model: a chain of N = 2000 truss springs on the X axis (unit masses,
// node 1 fixed) with one more member from node 2 to the last node, so that
// NEQN = MHBAND = 2000. The run is made in a child process whose address
// space is capped 48 MB above what it uses once its work array is mapped.
//
// - Step-by-step, MTOT = 10 000 000 words: one block (NEQBLK = 2000), the
//   layout of the factorization ends near word 2 x 4 000 000 + 2000 + 3999,
//   inside MTOT; the factorizer's column window of about 2 x 2000 columns of
//   2000 words (some 8.3 million words) and the panel form's ring of column
//   groups and packed operands (some 12 million more) do not fit beside it:
//   storage message. With MTOT = 40 000 000 the check passes and the blocks
//   and the buffers (some 230 MB) cannot be had under the cap: the run ends
//   with status 3.
// - Determinant search (NDYN = 1, the band in core), MTOT = 10 000 000: the
//   band takes 4 000 000 words, the window again some 8.3 million: storage
//   message.
// - Subspace iteration (NDYN = 1, NEQBIN = 1000: two blocks of 1000), with no
//   cap: with MTOT = 6 000 000 the two blocks of the factorization take
//   4 000 000 words and their column tops 2999, the factorizer's window of
//   about 3127 columns of 1000 words (3.1 million) and the panel buffers
//   (some 3 million) do not fit beside them: the run stops before the first
//   iteration. With MTOT = 12 000 000 it finds the lowest eigenvalue.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "run/job.h"
#include "driver/driver.h"
#include "../eigen/decks.h"
#include "capped_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using elsa::test::CappedRun;
using elsa::test::fmt;
using elsa::test::kSanitized;
using elsa::test::read_file;
using elsa::test::run_capped;
using elsa::test::TempDir;

constexpr int kChain = 2000;

// The wide chain; `tail` follows the element load multiplier card.
std::string wide_chain(int ndyn, const std::string& tail, int neqbin = 0) {
    const int n = kChain;
    return "WIDE CHAIN\n" + fmt("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", n + 1, 1, 1, 1, ndyn, 0, 0, neqbin, 0) +
           elsa::test::chain_model(n, true) + elsa::test::chain_masses(n) + "\n        0.\n" + tail;
}

std::string step_deck() {
    return wide_chain(4, fmt("%5d%5d%5d%5d%5d%10.6f%10.6f%10.6f\n", 1, 0, 0, 10, 1, 0.001, 0.0, 0.0) +
                             fmt("%5d    1    1    0%10.2f\n", kChain + 1, 10.0) + "\n        0.\n" +
                             "    2        1.CONSTANT\n    0.    1.  10.    1.\n" + "    1    0\n" +
                             fmt("%5d    1\n", kChain + 1) + "\n\n\n");
}

std::string modes_deck() { return wide_chain(1, "\n"); }

TEST(FactorMemory, SolverBuffersBeyondMemoryStopWithTheStorageMessage) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    constexpr rlim_t kMargin = rlim_t{48} << 20;
    struct Case {
        const char* name;
        std::string deck;
        std::int64_t mtot;
        int status;
        bool storage_message;
    };
    const Case cases[] = {
        {"step-by-step", step_deck(), 10'000'000, elsa::kExitStopped, true},
        {"step-by-step, capacity beyond memory", step_deck(), 40'000'000, 3, false},
        {"determinant search", modes_deck(), 10'000'000, elsa::kExitStopped, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const CappedRun o = run_capped(dir, c.deck, c.mtot, kMargin);
        EXPECT_EQ(o.status, c.status) << o.report.substr(o.report.size() > 3000 ? o.report.size() - 3000 : 0);
        EXPECT_NE(o.report.find(" E Q U A T I O N   P A R A M E T E R S"), std::string::npos);
        EXPECT_EQ(o.report.find("\n STORAGE EXCEEDED BY") != std::string::npos, c.storage_message);
        EXPECT_EQ(o.report.find("THE PROGRAM RAN OUT OF MEMORY") != std::string::npos, !c.storage_message);
    }
}

TEST(FactorMemory, SubspaceFactorizationCountsItsWindow) {
    struct Case {
        std::int64_t mtot;
        bool solves;
    };
    for (const Case c : {Case{6'000'000, false}, Case{12'000'000, true}}) {
        SCOPED_TRACE(c.mtot);
        TempDir dir;
        elsa::Job job(c.mtot);
        job.report.capture(true);
        job.deck = elsa::io::InUnit::from_text(wide_chain(1, "\n", 1000));
        EXPECT_EQ(elsa::run_job(job, dir.str()), c.solves ? 0 : elsa::kExitStopped);
        const std::string& report = job.report.captured();
        EXPECT_NE(report.find(" NUMBER OF EQUATION BLOCKS          =    2"), std::string::npos) << report.substr(0, 4000);
        EXPECT_EQ(report.find("\n STORAGE EXCEEDED BY") == std::string::npos, c.solves);
        EXPECT_EQ(report.find("ITERATION NUMBER") != std::string::npos, c.solves);
        EXPECT_EQ(report.find("WE SOLVED FOR THE FOLLOWING EIGENVALUES") != std::string::npos, c.solves);
    }
}

}  // namespace

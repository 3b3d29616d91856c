// Faults outside the deck end the run cleanly: an output file that cannot be
// written, memory that cannot be had, a damaged deck. Every such run ends with
// a message and a documented non-zero exit status, keeps what the report had
// and leaves no scratch files behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "run/job.h"
#include "driver/driver.h"
#include "capped_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using elsa::test::CappedRun;
using elsa::test::kSanitized;
using elsa::test::read_file;
using elsa::test::run_capped;
using elsa::test::TempDir;
using elsa::test::write_file;

bool scratch_left(const TempDir& dir) {
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("NT", 0) == 0 || name.rfind("ELSA", 0) == 0) return true;
    }
    return false;
}

std::string truss_deck() { return read_file(std::string(ELSA_SOURCE_DIR) + "/examples/three_bar_truss.dat"); }

int shell(const TempDir& dir, const std::string& cmd) {
    const int rc = std::system(("cd '" + dir.str() + "' && " + cmd).c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Output that cannot be written: the full device as the report, as the
// plotting file, as the console and as a scratch unit.
TEST(Faults, OutputThatCannotBeWrittenEndsTheRunWithStatus2) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    struct Case {
        const char* name;
        const char* link;     // file of the working folder made a link to /dev/full
        const char* command;  // run in the folder, after "elsa"
        const char* message;  // on the standard error stream
        bool in_report;       // the message is in the report too
    };
    const Case cases[] = {
        {"report", nullptr, "deck.dat /dev/full >out.txt 2>err.txt",
         "elsa: OUTPUT ERROR: the report file /dev/full cannot be written: No space left on device", false},
        {"plotting file", "qelout.txt", "deck.dat report.out >out.txt 2>err.txt",
         "elsa: OUTPUT ERROR: the plotting file ./qelout.txt cannot be written: No space left on device", true},
        {"console", nullptr, "deck.dat report.out >/dev/full 2>err.txt",
         "elsa: OUTPUT ERROR: the console output cannot be written: No space left on device", false},
        {"scratch unit", "NT4", "deck.dat report.out >err.txt 2>&1", "scratch unit 4 (./NT4): cannot be written", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir / "deck.dat", truss_deck());
        if (c.link) fs::create_symlink("/dev/full", dir / c.link);
        std::string command = std::string("'") + ELSA_BINARY + "' ";
        command += c.command;
        EXPECT_EQ(shell(dir, command), 2);
        const std::string err = read_file(dir / "err.txt");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.in_report) {
            const std::string report = read_file(dir / "report.out");
            EXPECT_NE(report.find(" C O N T R O L   I N F O R M A T I O N"), std::string::npos);
            EXPECT_NE(report.find(c.message + (c.message[0] == 'e' ? 6 : 0)), std::string::npos) << report;
        }
        EXPECT_FALSE(scratch_left(dir));
    }
}

// A report large enough to fail while it is written (not only at the final
// flush) stops the run at once.
TEST(Faults, LargeReportOnTheFullDeviceStopsEarly) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    // 2000 generated nodes print far more than one buffer of report lines.
    write_file(dir / "deck.dat",
               "MANY NODES\n 2000    0    1    0    0    1\n"
               "    1    1    1    1    1    1    1        0.        0.        0.\n"
               " 2000    1    1    1    1    1    1     1999.        0.        0.    1\n\n\n");
    const std::string command = std::string("'") + ELSA_BINARY + "' deck.dat /dev/full >out.txt 2>err.txt";
    EXPECT_EQ(shell(dir, command), 2);
    EXPECT_NE(read_file(dir / "err.txt").find("the report file /dev/full cannot be written"), std::string::npos);
    EXPECT_FALSE(scratch_left(dir));
}

// A NUL byte inside a load card no longer ends the card early (which merged
// the next card into it and lost a load): the field that holds it cannot be
// read, and the run says where.
TEST(Faults, NulByteInACardIsAnUnreadableField) {
    std::string deck = truss_deck();
    const std::string card = "    3    1        0.      -10.";
    const auto at = deck.find(card);
    ASSERT_NE(at, std::string::npos);
    deck[at + 20] = '\0';
    TempDir dir;
    const auto r = elsa::test::run_elsa(dir, deck);
    EXPECT_EQ(r.status, 2);
    const std::string msg = "CARD AT LINE 15, COLUMNS 21-30 (F10.4): FIELD '?     -10.' CANNOT BE READ";
    EXPECT_NE(r.report.find(msg), std::string::npos) << r.report;
    EXPECT_NE(r.console.find(msg), std::string::npos) << r.console;
    EXPECT_FALSE(scratch_left(dir));
}

// A deck that cannot be read (here a folder) is a file error, not an empty deck.
TEST(Faults, DeckThatCannotBeReadGivesStatus2) {
    TempDir dir;
    fs::create_directory(dir / "folder.dat");
    EXPECT_EQ(shell(dir, std::string("'") + ELSA_BINARY + "' folder.dat report.out >out.txt 2>&1"), 2);
    const std::string msg = "FILE ERROR: the input file folder.dat cannot be read: Is a directory";
    EXPECT_NE(read_file(dir / "report.out").find(msg), std::string::npos) << read_file(dir / "report.out");
    EXPECT_NE(read_file(dir / "out.txt").find(msg), std::string::npos);
    EXPECT_FALSE(scratch_left(dir));
}

// The work array cannot be mapped under a memory limit: a message and status 3
// instead of an abort.
TEST(Faults, WorkArrayBeyondTheMemoryLimitGivesStatus3) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    TempDir dir;
    write_file(dir / "deck.dat", truss_deck());
    EXPECT_EQ(shell(dir, "ulimit -v 600000 && '" + std::string(ELSA_BINARY) + "' deck.dat report.out >out.txt 2>err.txt"),
              3);
    EXPECT_NE(read_file(dir / "err.txt").find("elsa: not enough memory for the work array of 248000001 words"),
              std::string::npos)
        << read_file(dir / "err.txt");
}

// Memory that runs out inside the run: the report keeps what it had and gets
// the message, the scratch files are removed, the status is 3. The run is
// made in a child process whose address space is capped just above what it
// already uses, so that the scratch buffers cannot be had.
TEST(Faults, OutOfMemoryInsideTheRunFlushesTheReportAndRemovesScratch) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    TempDir dir;
    const CappedRun r = run_capped(dir, truss_deck(), 1000, rlim_t{1} << 19, [](elsa::Job& job) {
        elsa::io::write(job.report, "(' WRITTEN BEFORE THE FAULT')");
    });
    EXPECT_EQ(r.status, 3);
    const std::string& text = r.report;
    EXPECT_EQ(text.rfind(" WRITTEN BEFORE THE FAULT\n", 0), 0u) << text;
    EXPECT_NE(text.find(" *** ERROR.  THE PROGRAM RAN OUT OF MEMORY; THE RUN CANNOT GO ON"), std::string::npos) << text;
    EXPECT_FALSE(scratch_left(dir));
}

}  // namespace

namespace {

// The equation solver's own buffers (the column window of the factorization,
// the load columns) count in the storage check of the static solution. The
// three-bar truss has NEQN = 3, MHBAND = 3 and four load cases; in a work
// array of 100 words its blocks, the skyline and the assembly fit (the
// solution layout ends at word 50), but the window of about 12 columns of 11
// words does not fit beside them: the run stops with the storage message
// instead of taking the memory from elsewhere. With 1000 words it solves.
TEST(Faults, SolverBuffersCountInTheStorageCheck) {
    struct Case {
        std::int64_t mtot;
        bool solves;
    };
    for (const Case c : {Case{100, false}, Case{1000, true}}) {
        SCOPED_TRACE(c.mtot);
        TempDir dir;
        elsa::Job job(c.mtot);
        job.report.capture(true);
        job.deck = elsa::io::InUnit::from_text(truss_deck());
        EXPECT_EQ(elsa::run_job(job, dir.str()), c.solves ? 0 : elsa::kExitStopped);
        const std::string& report = job.report.captured();
        EXPECT_NE(report.find(" E Q U A T I O N   P A R A M E T E R S"), std::string::npos) << report;
        EXPECT_EQ(report.find("\n\n STORAGE EXCEEDED BY") == std::string::npos, c.solves) << report;
        EXPECT_EQ(report.find("N O D E   D I S P L A C E M E N T S") != std::string::npos, c.solves) << report;
    }
}

}  // namespace

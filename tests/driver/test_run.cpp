// The program run end to end through the real binary: report heading, control
// information, data-check printout, stops and the messages of bad decks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support.h"

namespace {

using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

// Widens `s` to at least `n` characters with trailing blanks and never shortens it, so
// pad("deck.dat", 20) gives the 8 letters followed by 12 blanks.
std::string pad(std::string s, std::size_t n) {
    s.resize(std::max(n, s.size()), ' ');
    return s;
}

// The report lines from the first line equal to `first`, `count` lines long.
std::vector<std::string> block_from(const std::string& report, const std::string& first, std::size_t count) {
    // Compares exact lines rather than substrings, so an assertion built on this fails on any
    // change of spacing.
    const auto all = lines_of(report);
    auto it = std::find(all.begin(), all.end(), first);
    // A missing first line comes back as a one-line block naming it, so the failed EXPECT_EQ shows
    // which heading was absent instead of an empty vector.
    if (it == all.end()) return {"<" + first + "> not found"};
    // The count is clipped to the lines left after the match, so a report that ends early yields a
    // shorter block rather than reading past the end.
    const auto n = std::min<std::size_t>(count, static_cast<std::size_t>(all.end() - it));
    return {it, it + static_cast<std::ptrdiff_t>(n)};
}

// True when any file in the folder starts with "NT" or "ELSA"; rfind(prefix, 0) == 0 is the prefix
// test. The plotting file qelout.txt does not match either prefix, so it never counts as scratch.
bool scratch_left(const TempDir& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("NT", 0) == 0 || name.rfind("ELSA", 0) == 0) return true;
    }
    return false;
}

// Four nodal points, no element types, one load case, NDYN 0 and MODEX 1 (data check). The first
// node card carries the C flag, and the second card, for node 4, has a generation increment of 1,
// so nodes 2 and 3 are generated between them. The DataCheck test and the console dialogue test
// both use this deck.
const char* kNodesDeck =
    "NODES ONLY\n"
    "    4    0    1    0    0    1\n"
    "C   1  -1    0    1    1    1    1       10.        0.       90.    0       20.\n"
    "    4    0    0    1    1    1    1        0.        6.        0.    1       50.\n"
    "\n"   // end of nodal loads
    "\n";  // multipliers of load case 1

TEST(Run, EmptyDeckWritesOnlyTheHeadingAndLeavesNoScratchFiles) {
    TempDir dir;
    const auto r = run_elsa(dir, "");
    EXPECT_EQ(r.status, 0);
    const auto lines = lines_of(r.report);
    // 1 heading line plus 5 empty lines plus 5 letter rows plus 4 empty lines is 15; an empty deck
    // still produces this whole banner.
    ASSERT_EQ(lines.size(), 15u);  // heading, 5 empty lines, 5 letter rows, 4 empty lines
    EXPECT_EQ(lines[0], " INPUT FILE: " + pad("deck.dat", 20) + std::string(20, ' ') + "OUTPUT FILE: " +
                            pad("report.out", 20));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");
    // Each letter row is checked only by its leading blanks and its total length: 14 + 56, 12 + 58
    // and 10 + 56 characters for rows 6, 8 and 10.
    EXPECT_EQ(lines[6].substr(0, 14), std::string(14, ' '));
    EXPECT_EQ(lines[6].size(), 14u + 56u);
    EXPECT_EQ(lines[8].size(), 12u + 58u);
    EXPECT_EQ(lines[10].size(), 10u + 56u);
    EXPECT_FALSE(scratch_left(dir));
    // The plotting file is created even when no problem is read.
    EXPECT_TRUE(std::filesystem::exists(dir / "qelout.txt"));
    EXPECT_NE(r.console.find("Welcome To"), std::string::npos);
    EXPECT_NE(r.console.find("STRUCTURAL ANALYSIS IS IN PROGRESS, PLEASE WAIT..."), std::string::npos);
}

// NNODE 0 on the control card ends the run, so the card after it is never parsed and the report
// matches the empty deck's 15 lines.
TEST(Run, ControlCardWithoutNodesEndsTheRun) {
    TempDir dir;
    const auto r = run_elsa(dir, "TITLE\n    0    3    1\nGARBAGE THAT IS NEVER READ\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_of(r.report).size(), 15u);
}

TEST(Run, DataCheckPrintsControlNodesAndEquationsExactly) {
    TempDir dir;
    const auto r = run_elsa(dir, kNodesDeck);
    ASSERT_EQ(r.status, 0) << r.console << r.report;

    // The title line is padded to 73 columns. The whole block, from the title through the equation
    // parameters, must match line for line.
    const std::vector<std::string> control = {
        pad(" NODES ONLY", 73),
        "",
        "",
        " C O N T R O L   I N F O R M A T I O N",
        "",
        "     NUMBER OF NODAL POINTS   =    4",
        "     NUMBER OF ELEMENT TYPES  =    0",
        "     NUMBER OF LOAD CASES     =    1",
        "     NUMBER OF FREQUENCIES    =    0",
        "     ANALYSIS CODE (NDYN)     =    0",
        "       EQ.0,  STATIC",
        "       EQ.1,  MODAL EXTRACTION",
        "       EQ.2,  FORCED RESPONSE",
        "       EQ.3,  RESPONSE SPECTRUM",
        "       EQ.4,  DIRECT INTEGRATION",
        "     SOLUTION MODE (MODEX)    =    1",
        "       EQ.0,  EXECUTION",
        "       EQ.1,  DATA CHECK",
        "     NUMBER OF SUBSPACE",
        "     ITERATION VECTORS (NAD)  =    0",
        "     EQUATIONS PER BLOCK      =    0",
        "     TAPE10 SAVE FLAG (N10SV) =    0",
        "     STORAGE CAPACITY (MTOT)  =248000001",
        "",
        "",
        "",
        " NODAL POINT INPUT DATA",
        " NODE   BOUNDARY CONDITION CODES           NODAL POINT COORDINATES",
        " NUMBER  X    Y    Z   XX   YY   ZZ            X            Y            Z            T",
        " C   1  -1    0    1    1    1    1       10.000        0.000       90.000    0       20.000",
        "     4   0    0    1    1    1    1        0.000        6.000        0.000    1       50.000",
        "",
        "",
        " GENERATED NODAL DATA",
        " NODE   BOUNDARY CONDITION CODES           NODAL POINT COORDINATES",
        " NUMBER  X    Y    Z   XX   YY   ZZ            X            Y            Z            T",
        // the cylindrical node lies at X = 10, Z = 0; nodes 2 and 3 are generated on
        // the straight line to node 4 and take node 1's codes; node 4 takes the
        // carried -1 in X
        "    1   -1    0    1    1    1    1       10.000        0.000        0.000       20.000",
        "    2   -1    0    1    1    1    1        6.667        2.000        0.000       30.000",
        "    3   -1    0    1    1    1    1        3.333        4.000        0.000       40.000",
        "    4   -1    0    1    1    1    1        0.000        6.000        0.000       50.000",
        "",
        "",
        " EQUATION NUMBERS",
        "    N    X    Y    Z   XX   YY   ZZ",
        "    1    0    1    0    0    0    0",
        "    2    0    2    0    0    0    0",
        "    3    0    3    0    0    0    0",
        "    4    0    4    0    0    0    0",
        " E Q U A T I O N   P A R A M E T E R S",
        "",
        "  TOTAL NUMBER OF EQUATIONS      =    4",
        "  BANDWIDTH                      =    0",
        "  NUMBER OF EQUATIONS IN A BLOCK =    4",
        "  NUMBER OF BLOCKS               =    1",
    };
    EXPECT_EQ(block_from(r.report, control[0], control.size()), control);

    // The plotting file holds only node number and the generated X, Y, Z, without codes or
    // temperature, in the same order as the generated nodal data.
    const std::vector<std::string> qel = {
        "    1       10.000        0.000        0.000",
        "    2        6.667        2.000        0.000",
        "    3        3.333        4.000        0.000",
        "    4        0.000        6.000        0.000",
    };
    EXPECT_EQ(lines_of(elsa::test::read_file(dir / "qelout.txt")), qel);
    // data check: no solution, but the overall time log closes the problem
    EXPECT_EQ(r.report.find("N O D E   D I S P L A C E M E N T S"), std::string::npos);
    // A data check still closes the problem with the overall time log, although no displacements
    // are printed.
    EXPECT_NE(r.report.find(" O V E R A L L   T I M E   L O G"), std::string::npos);
    EXPECT_FALSE(scratch_left(dir));
}

TEST(Run, ControlValuesPrintAsReadAndTwoProblemsRunInOneDeck) {
    TempDir dir;
    // MODEX 7 prints 1; NEQBIN 1 prints 1 but works as 99999; the second problem
    // uses print option C (no generated data, no equation table).
    std::string one = "FIRST\n    1    0    1    0    0    7    0    1\n"
                      "    1    0    0    0    0    0    0\n\n\n";
    // Node card "    1C" sets print option C in the second problem, so GENERATED NODAL DATA and
    // EQUATION NUMBERS are each counted once, from the first problem only.
    std::string two = "SECOND\n    1    0    1    0    0    1\n"
                      "    1C   0    0    0    0    0    0\n\n\n";
    const auto r = run_elsa(dir, one + two);
    ASSERT_EQ(r.status, 0) << r.report;
    const auto lines = lines_of(r.report);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " C O N T R O L   I N F O R M A T I O N"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " O V E R A L L   T I M E   L O G"), 2);
    // The file-name heading is printed once per run, not once per problem.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& s) { return s.find("INPUT FILE:") != std::string::npos; }), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "     SOLUTION MODE (MODEX)    =    1"), 2);
    // Only the first problem's NEQBIN of 1 prints as 1; the second leaves the field blank.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "     EQUATIONS PER BLOCK      =    1"), 1);
    // Each problem has one node with all six degrees of freedom free, hence six equations. Both
    // problems put all six in one block, including the first, whose NEQBIN of 1 works as 99999.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  NUMBER OF EQUATIONS IN A BLOCK =    6"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " GENERATED NODAL DATA"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " EQUATION NUMBERS"), 1);

    // The time log: nine phases and their sum.
    const auto log = block_from(r.report, " O V E R A L L   T I M E   L O G", 13);
    ASSERT_EQ(log.size(), 13u);
    EXPECT_EQ(log[2].substr(0, 35), "     NODAL POINT INPUT            =");
    // A data check solves nothing, so the analysis phases print a time of 0.000.
    EXPECT_EQ(log[6], "     STATIC ANALYSIS              =   0.000");
    EXPECT_EQ(log[10], "     STEP-BY-STEP INTEGRATION     =   0.000");
    EXPECT_EQ(log[12].substr(0, 35), "     TOTAL SOLUTION TIME          =");
}

// `name` becomes the test-name suffix, so it must stay a valid identifier. `status` is the
// expected exit code, `report_text` a substring the report must contain, and `scratch_kept`
// whether NT/ELSA files remain afterwards. In the table below, scratch files remain exactly in the
// cases with status 5.
struct StopCase {
    const char* name;
    std::string deck;
    int status;
    const char* report_text;
    bool scratch_kept;
};

class Stops : public ::testing::TestWithParam<StopCase> {};

// Every case expects control information in the report, so each deck must get past its control
// card before it stops.
TEST_P(Stops, MessageInReportAndOrderlyStop) {
    const StopCase& c = GetParam();
    TempDir dir;
    const auto r = run_elsa(dir, c.deck);
    EXPECT_EQ(r.status, c.status) << r.console;
    EXPECT_NE(r.report.find(c.report_text), std::string::npos) << r.report;
    EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos) << r.console;
    EXPECT_EQ(scratch_left(dir), c.scratch_kept);
    EXPECT_NE(r.report.find(" C O N T R O L   I N F O R M A T I O N"), std::string::npos);
}

// A nodal point card for node 1 with every degree of freedom free, appended where a deck needs
// exactly one node.
const std::string kNode1 = "    1    0    0    0    0    0    0\n";

INSTANTIATE_TEST_SUITE_P(
    Run, Stops,
    ::testing::Values(
        StopCase{"NoLoadCase", "T\n    1    0    0    0    0\n" + kNode1, 5,
                 "\n\n ** ERROR.  (AT LEAST ONE LOAD CASE IS REQUIRED)\n", true},
        StopCase{"BadAnalysisCode", "T\n    1    0    1    0    5\n" + kNode1, 5,
                 "\n\n ** ERROR.  ANALYSIS CODE (NDYN =  5) IS BAD.\n", true},
        StopCase{"BadNegativeAnalysisCode", "T\n    1    0    1    0   -5\n" + kNode1, 5,
                 " ** ERROR.  ANALYSIS CODE (NDYN = -5) IS BAD.", true},
        StopCase{"EndOfFileInsideProblem", "T\n    3    0    1\n" + kNode1, 2,
                 "THE INPUT DECK ENDS AFTER LINE 3 WHILE THE PROBLEM STILL NEEDS CARDS", false},
        StopCase{"UnreadableField", "T\n    1    0    1\n    1    0   x0    0    0    0    0\n", 2,
                 "CARD AT LINE 3, COLUMNS 11-15 (I5): FIELD '   x0' CANNOT BE READ", false},
        StopCase{"NodeAboveNNODE", "T\n    2    0    1\n    3    0    0    0    0    0    0\n", 2,
                 "NODE NUMBER 3 ON THE NODAL POINT CARD AT LINE 3 IS OUTSIDE 1 TO 2", false},
        StopCase{"NegativeModex", "T\n    1    0    1    0    0   -1\n" + kNode1, 2,
                 "SOLUTION MODE MODEX =-1 IS NOT VALID", false},
        StopCase{"StepRestartWithoutFactor", "T\n    1    0    1    2   -4\n", 2,
                 "RESTART WITH NDYN = -4 NEEDS THE FACTORED EFFECTIVE STIFFNESS OF A PRECEDING STEP-BY-STEP", false},
        StopCase{"RestartWithoutModes", "T\n    1    0    1    2   -2\n", 2,
                 "RESTART WITH NDYN =-2 NEEDS THE MODES OF A PRECEDING MODAL ANALYSIS OF THE SAME RUN; THERE ARE NONE",
                 false},
        StopCase{"LoadCaseAboveNLCASE", "T\n    1    0    1\n" + kNode1 + "    1    2        1.\n\n\n", 2,
                 "LOAD CASE 2 ON THE NODAL LOAD CARD AT LINE 4 IS ABOVE THE NUMBER OF LOAD CASES (1)", false},
        StopCase{"NoStiffness", "T\n    1    0    1\n" + kNode1 + "\n\n", 5,
                 " STRUCTURE WITH NO DEGREES OF FREEDOM  CHECK DATA  ", true}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Each of the three failures must exit non-zero and leave no scratch file in the folder.
TEST(Run, MissingFilesGiveAClearMessageAndStatus1) {
    TempDir dir;
    const std::string bin = ELSA_BINARY;
    const std::string cd = "cd '" + dir.str() + "' && ";
    // The program is started through the shell inside the temporary folder, with console output
    // captured in a file there.
    EXPECT_NE(std::system((cd + "'" + bin + "' nosuch.dat out.txt > c1.txt 2>&1").c_str()), 0);
    EXPECT_NE(elsa::test::read_file(dir / "c1.txt").find("cannot open the input file nosuch.dat"), std::string::npos);
    elsa::test::write_file(dir / "d.dat", "");
    // The output path names a folder that does not exist, so the report cannot be created even
    // though the input opens.
    EXPECT_NE(std::system((cd + "'" + bin + "' d.dat nodir/out.txt > c2.txt 2>&1").c_str()), 0);
    EXPECT_NE(elsa::test::read_file(dir / "c2.txt").find("cannot create the output file"), std::string::npos);
    // With no arguments the names come from standard input; the first piped line is empty, which
    // makes the input file name blank.
    EXPECT_NE(std::system((cd + "printf '\\nx\\n' | '" + bin + "' > c3.txt 2>&1").c_str()), 0);
    EXPECT_NE(elsa::test::read_file(dir / "c3.txt").find("input file name is blank"), std::string::npos);
    EXPECT_FALSE(scratch_left(dir));
}

TEST(Run, ConsoleDialogueTakesPipedAnswers) {
    TempDir dir;
    elsa::test::write_file(dir / "deck.dat", kNodesDeck);
    // No command-line arguments: the two printf lines answer the input and output file prompts in
    // turn.
    const std::string cmd = "cd '" + dir.str() + "' && printf 'deck.dat\\nrep.txt\\n' | '" + ELSA_BINARY +
                            "' > console.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string console = elsa::test::read_file(dir / "console.txt");
    // The first column of a console line is spacing control and is not shown.
    EXPECT_NE(console.find("\n* ENTER INPUT FILE NAME *\n"), std::string::npos) << console;
    EXPECT_NE(console.find("\n* ENTER OUTPUT FILE NAME *\n"), std::string::npos);
    EXPECT_NE(console.find("\n              STRUCTURAL ANALYSIS IS IN PROGRESS"), std::string::npos);
    const std::string report = elsa::test::read_file(dir / "rep.txt");
    // rfind(prefix, 0) == 0 checks that the report starts with the input-file heading.
    EXPECT_EQ(report.rfind(" INPUT FILE: deck.dat", 0), 0u);
    EXPECT_NE(report.find(" GENERATED NODAL DATA"), std::string::npos);
}

}  // namespace

namespace {

// A scratch unit that cannot be written (here: its file is the full device)
// ends the run with a message; the report written so far stays on disk.
TEST(Run, ScratchUnitThatCannotBeWrittenStopsTheRun) {
    TempDir dir;
    std::error_code ec;
    // NT4 is made a link to /dev/full, where every write fails for lack of space; the test is
    // skipped where such a link cannot be made.
    std::filesystem::create_symlink("/dev/full", dir / "NT4", ec);
    if (ec) GTEST_SKIP() << "no symbolic link to /dev/full here";
    const auto r = run_elsa(dir, elsa::test::read_file(std::string(ELSA_SOURCE_DIR) + "/examples/three_bar_truss.dat"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.report.find("scratch unit 4 (./NT4): cannot be written"), std::string::npos) << r.report;
    // The equation-parameter heading is already in the report, so the failing write to unit 4
    // comes after equation numbering, and the report up to that point survives.
    EXPECT_NE(r.report.find(" E Q U A T I O N   P A R A M E T E R S"), std::string::npos);
    EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos);
}

}  // namespace

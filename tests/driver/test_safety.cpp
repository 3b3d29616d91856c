// A user's files, results and time are safe: the program never writes over
// its deck or mixes its files, one run holds a working folder at a time, a
// failed analysis exits non-zero with its reason on the console, and slips
// in the deck are named. Every case runs the real program in a folder of
// its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using elsa::test::read_file;
using elsa::test::TempDir;
using elsa::test::write_file;

struct Shell {
    int status;
    std::string out;  // standard output and standard error
};

// Runs `args` of the program in `dir` (the command line after the binary).
Shell elsa_in(const TempDir& dir, const std::string& args, const std::string& input = "") {
    std::string cmd = "cd '";
    cmd += dir.str();
    cmd += "' && ";
    if (!input.empty()) {
        cmd += "printf '";
        cmd += input;
        cmd += "' | ";
    }
    cmd += "'";
    cmd += ELSA_BINARY;
    cmd += "' ";
    cmd += args;
    cmd += " > out.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    Shell r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(dir / "out.txt")};
    fs::remove(dir / "out.txt");
    return r;
}

int sh(const TempDir& dir, const std::string& script) {
    // "cd ... ;" apart, so that a job the script sends to the background
    // does not take the change of folder with it.
    std::string cmd = "cd '";
    cmd += dir.str();
    cmd += "' || exit 99; ";
    cmd += script;
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string example(const std::string& name) {
    return read_file(std::string(ELSA_SOURCE_DIR) + "/examples/" + name);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> names_in(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every way of naming the deck (or a file of the run) as the report is
// refused before anything is written: the deck keeps its bytes, the folder
// gets no file, the status is 1 and the console says why.
TEST(FileSafety, TheRunNeverWritesOverItsDeckOrItsOwnFiles) {
    struct Case {
        const char* name;
        const char* setup;     // shell commands run first in the folder
        const char* args;
        const char* message;   // on the console
    };
    const Case cases[] = {
        {"same name", "", "d.dat d.dat", "is the input file d.dat itself"},
        {"same file by another path", "", "d.dat ./d.dat", "is the input file d.dat itself"},
        {"same file through a link", "ln -s d.dat link.out", "d.dat link.out", "is the input file d.dat itself"},
        {"names swapped after a run", "cp d.dat d.out", "d.out d.dat", "exists and is not a report of this program"},
        {"report as the plotting file", "", "d.dat qelout.txt", "is the file ./qelout.txt that the run writes"},
        {"report as a scratch file", "", "d.dat NT2", "is the file ./NT2 that the run writes"},
        {"deck named as a scratch file", "cp d.dat NT4", "NT4 r.out", "the input file NT4 is the file ./NT4"},
        {"report as the viewer collection", "", "--vtk d.dat d.pvd", "is the file d.pvd that the run writes"},
        {"a file that is not a report", "echo notes >notes.txt", "d.dat notes.txt", "--overwrite to replace it"},
    };
    const std::string deck = example("three_bar_truss.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir / "d.dat", deck);
        if (*c.setup) {
            ASSERT_EQ(sh(dir, c.setup), 0);
        }
        const std::vector<std::string> before = names_in(dir);
        const std::string deck_file = has(c.args, "NT4 ") ? "NT4" : "d.dat";
        const Shell r = elsa_in(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
        EXPECT_TRUE(has(r.out, "Nothing was written")) << r.out;
        EXPECT_EQ(read_file(dir / deck_file), deck);
        EXPECT_EQ(names_in(dir), before);
    }
}

// An earlier report is replaced; a file that is not a report only with
// --overwrite.
TEST(FileSafety, ReportsAreReplacedOtherFilesOnlyWhenAskedFor) {
    TempDir dir;
    write_file(dir / "d.dat", example("three_bar_truss.dat"));
    write_file(dir / "notes.txt", "my notes\n");
    EXPECT_EQ(elsa_in(dir, "d.dat d.out").status, 0);
    const Shell again = elsa_in(dir, "d.dat d.out");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(elsa_in(dir, "d.dat notes.txt").status, 1);
    EXPECT_EQ(read_file(dir / "notes.txt"), "my notes\n");
    EXPECT_EQ(elsa_in(dir, "--overwrite d.dat notes.txt").status, 0);
    EXPECT_EQ(read_file(dir / "notes.txt").rfind(" INPUT FILE: d.dat", 0), 0u);
}

// Two real processes in one folder: the first holds the folder while it asks
// for its file names; the second refuses at once, naming the folder and the
// first one's process id; the first then runs to a normal end. A run killed
// while it holds the folder leaves no lock behind.
TEST(FolderLock, ASecondRunInTheSameFolderIsRefused) {
    TempDir dir;
    write_file(dir / "d.dat", example("three_bar_truss.dat"));
    std::string elsa = "'";
    elsa += ELSA_BINARY;
    elsa += "'";
    const std::string wait_lock =
        "i=0; until grep -q \"elsa process $p\" .elsa.lock 2>/dev/null; do sleep 0.05; i=$((i+1)); "
        "[ $i -gt 600 ] && break; done; ";
    const std::string script =
        "mkfifo names; " + elsa + " 0<>names >c1.txt 2>&1 & p=$!; " + wait_lock + "echo $p >pid1.txt; " + elsa +
        " d.dat r2.out >c2.txt 2>&1; echo $? >rc2.txt; printf 'd.dat\\nr1.out\\n' >names; wait $p; echo $? >rc1.txt";
    ASSERT_EQ(sh(dir, script), 0);
    const std::string pid = first_line(read_file(dir / "pid1.txt"));
    EXPECT_EQ(first_line(read_file(dir / "rc2.txt")), "7");
    const std::string c2 = read_file(dir / "c2.txt");
    EXPECT_TRUE(has(c2, "the working folder " + fs::canonical(dir.path()).string() + " is in use by another run (process " +
                            pid + ")"))
        << c2;
    EXPECT_FALSE(fs::exists(dir / "r2.out"));
    EXPECT_EQ(first_line(read_file(dir / "rc1.txt")), "0");
    EXPECT_TRUE(has(read_file(dir / "c1.txt"), "1 static analysis completed; report in r1.out, exit status 0"));
    EXPECT_FALSE(fs::exists(dir / ".elsa.lock"));

    // A run killed while it holds the folder: the system drops its lock.
    const std::string crash = elsa + " 0<>names >c3.txt 2>&1 & p=$!; " + wait_lock + "kill -9 $p; wait $p; " + elsa +
                              " d.dat r4.out >c4.txt 2>&1; echo $? >rc4.txt";
    ASSERT_EQ(sh(dir, crash), 0);
    EXPECT_EQ(first_line(read_file(dir / "rc4.txt")), "0") << read_file(dir / "c4.txt");
}

// A deck whose analysis stops (its message in the report, unchanged) or that
// a data error switches to data check exits with a status of its own and
// names the reason on the console in one line; the uniquely named scratch
// files go at every end, the named ones stay after a stop for inspection.
TEST(FailedAnalysis, ExitsNonZeroWithTheReasonOnTheConsole) {
    const std::string portal = example("portal_frame.dat");
    // One bar at 45 degrees from a fixed node to a node free in X and Y: its
    // stiffness is singular (exactly so, as cos = sin), a mechanism in the
    // direction across the bar.
    const std::string bar45 =
        "ONE BAR AT 45 DEGREES: A MECHANISM\n"
        "    2    1    1    0    0    0    0    0    0\n"
        "    1    1    1    1    1    1    1        0.        0.        0.    0\n"
        "    2    0    0    1    1    1    1        1.        1.        0.    0\n"
        "    1    1    1\n"
        "    1     2.0E8       0.0       0.0     0.001        0.\n" +
        std::string(4, ' ') + "\n" + std::string(4, ' ') + "\n" + std::string(4, ' ') + "\n" +
        std::string(4, ' ') + "\n"
        "    1    1    2    1        0.    0\n"
        "    2    1        0.      -10.\n"
        "\n"
        "        0.        0.        0.        0.\n"
        "\n";
    struct Case {
        const char* name;
        std::string deck;
        int status;
        const char* report;   // the stop message kept in the report
        const char* console;  // the reason on the console
        const char* closing;
    };
    const Case cases[] = {
        {"mechanism", bar45, 5, "   STOP  ***  ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION",
         "elsa: the analysis stopped: ZERO DIAGONAL ENCOUNTERED DURING EQUATION SOLUTION AT EQUATION 2 (NODE 2, Y "
         "TRANSLATION)",
         "1 problem: 1 static analysis stopped; report in report.out, exit status 5"},
        {"beam of zero length",
         replaced(portal, "    2    0    0    0    0    0    0        0.        4.",
                  "    2    0    0    0    0    0    0        0.        0."),
         5, " ELEMENT    1 HAS ZERO LENGTH. EXECUTION TERMINATED.", "elsa: the analysis stopped: ELEMENT 1 HAS ZERO LENGTH. EXECUTION TERMINATED.",
         "exit status 5"},
        {"K node on the beam axis",
         replaced(portal, "    1    1    2    6    1    1    0", "    1    1    2    7    1    1    0"), 5,
         "K NODE ON BEAM X-AXIS", "elsa: the analysis stopped: BEAM NO 1 K NODE ON BEAM X-AXIS", "exit status 5"},
        {"illegal material number",
         replaced(example("solid_cantilever.dat"), "    1   20    0    1    0    1       0.0   12",
                  "    1   20    0    2    0    1       0.0   12"),
         6, "ILLEGAL MATERIAL NUMBER",
         "elsa: a data error in element group 1 switched problem 1 to data check",
         "1 static analysis not solved (a data error switched it to data check); report in report.out, exit status 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = elsa::test::run_elsa(dir, c.deck);
        EXPECT_EQ(r.status, c.status) << r.console;
        EXPECT_TRUE(has(r.report, c.report)) << r.report;
        EXPECT_TRUE(has(r.console, c.console)) << r.console;
        EXPECT_TRUE(has(r.console, "elsa: end of run: ")) << r.console;
        EXPECT_TRUE(has(r.console, c.closing)) << r.console;
        for (const std::string& name : names_in(dir)) EXPECT_NE(name.rfind("ELSA", 0), 0u) << name;
        EXPECT_EQ(fs::exists(dir / "NT4"), c.status == 5);
    }
}

// Slips in the deck are named: digits without a point in a field with
// implied decimals (kept as read, noted on the console with the card line,
// columns, text and value, the first five and a count of the rest), a node
// given twice, a load on a fixed degree of freedom. The report stays the one
// the deck gives.
TEST(DeckSlips, AreNotedOnTheConsoleOnly) {
    const std::string deck = example("three_bar_truss.dat");
    TempDir plain;
    const auto base = elsa::test::run_elsa(plain, deck);
    ASSERT_EQ(base.status, 0);
    EXPECT_FALSE(has(base.console, "note:")) << base.console;

    // -10 in F10.4 reads -0.001, which is what "-.001" says with its point.
    TempDir dir;
    const auto r = elsa::test::run_elsa(dir, replaced(deck, "    3    1        0.      -10.", "    3    1        0.       -10"));
    TempDir same;
    const auto s = elsa::test::run_elsa(same, replaced(deck, "    3    1        0.      -10.", "    3    1        0.    -0.001"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.console, "elsa: note: line 15, columns 21-30 (F10.4): '       -10' has no decimal point and "
                               "reads -1.000000E-03"))
        << r.console;
    // The same report up to the time logs.
    const auto body = [](const std::string& report) {
        const auto from = report.find("NODAL POINT INPUT");
        return report.substr(from, report.find("T I M E   L O G") - from);
    };
    EXPECT_EQ(body(r.report), body(s.report));

    // Seven such fields: five notes and a count of the two others.
    std::string seven = replaced(deck, "    3    1        0.      -10.",
                                 "    3    1         1         2         3         4         5         6");
    seven = replaced(seven, "    3    2        6.", "    3    2         6");
    TempDir many;
    const auto m = elsa::test::run_elsa(many, seven);
    EXPECT_EQ(m.status, 0);
    EXPECT_TRUE(has(m.console, "elsa: note: line 15, columns 11-20 (F10.4): '         1' has no decimal point and "
                               "reads 1.000000E-04"))
        << m.console;
    EXPECT_TRUE(has(m.console, "columns 51-60 (F10.4): '         5'")) << m.console;
    EXPECT_FALSE(has(m.console, "'         6'")) << m.console;
    EXPECT_TRUE(has(m.console, "elsa: note: 2 more fields without a decimal point read with implied decimals"))
        << m.console;

    // Node 2 given twice (the second card moves it), a load on fixed node 1.
    std::string twice = replaced(deck, "    3    0    0    1    1    1    1        4.",
                                 "    2    0    1    1    1    1    1        8.        0.        0.    0       50.\n"
                                 "    3    0    0    1    1    1    1        4.");
    twice = replaced(twice, "    3    1        0.      -10.", "    1    1        5.        0.\n    3    1        0.      -10.");
    TempDir notes;
    const auto n = elsa::test::run_elsa(notes, twice);
    EXPECT_EQ(n.status, 0) << n.console;
    EXPECT_TRUE(has(n.console, "elsa: note: node 2 is given twice, by the card at line 4 and by the card at line 5; "
                               "the last card holds"))
        << n.console;
    EXPECT_TRUE(has(n.console, "elsa: note: the load of load case 1 on node 1, X FORCE (card at line 16) is on a "
                               "fixed degree of freedom (no equation) and has no effect"))
        << n.console;
    EXPECT_FALSE(has(n.report, "note")) << n.report;
}

// File names of any length on the console; a TAB in the title is a blank, a
// TAB in a number field is named; every deck error says what was being read.
TEST(DeckSlips, LongNamesTabsAndWhatWasBeingRead) {
    const std::string deck = example("three_bar_truss.dat");
    {
        TempDir dir;
        fs::create_directories(dir / "examples");
        write_file(dir / "examples/braced_panel.dat", example("braced_panel.dat"));
        const Shell r = elsa_in(dir, "", "examples/braced_panel.dat\\nreport_of_the_braced_panel.out\\n");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::exists(dir / "report_of_the_braced_panel.out"));
        EXPECT_TRUE(has(r.out, "report in report_of_the_braced_panel.out, exit status 0")) << r.out;
    }
    {
        TempDir dir;
        const auto r = elsa::test::run_elsa(dir, replaced(deck, "THREE-BAR TRUSS:", "THREE-BAR\tTRUSS:"));
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_TRUE(has(r.report, " THREE-BAR TRUSS: POINT LOADS")) << r.report;
    }
    struct Case {
        const char* name;
        std::string deck;
        const char* message;
        const char* reading;
    };
    const Case cases[] = {
        {"TAB in a load field", replaced(deck, "    3    1        0.      -10.", "    3    1        0.\t-10."),
         "CARD AT LINE 15, COLUMNS 21-30 (F10.4): FIELD '?-10.' CANNOT BE READ; A TAB CHARACTER IN COLUMN 21",
         "while reading the nodal load cards of problem 1"},
        {"group control card", replaced(deck, "    1    3    1\n", "    1    x    1\n"),
         "CARD AT LINE 6, COLUMNS 6-10 (I5): FIELD '    x' CANNOT BE READ",
         "while reading the element group control card of group 1 of problem 1"},
        {"element card", replaced(deck, "    2    1    3    1        0.    0", "    2    1    3    1        0.    x"),
         "CARD AT LINE 13", "while reading the cards of element group 1 (TRUSS) of problem 1"},
        {"node card", replaced(deck, "    2    0    1    1    1    1    1        8.", "    2    0    1    1    1    1    1        8x"),
         "CARD AT LINE 4", "while reading the nodal point cards of problem 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = elsa::test::run_elsa(dir, c.deck);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has(r.console, c.message)) << r.console;
        EXPECT_TRUE(has(r.console, c.reading)) << r.console;
        EXPECT_TRUE(has(r.console, "stopped by an error; report in report.out, exit status 2")) << r.console;
    }
}

}  // namespace

// Helpers shared by the tests: temporary folders and running the real program.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace elsa::test {

// A fresh folder under the system temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);

struct RunResult {
    int status = -1;
    std::string console;  // standard output and standard error
    std::string report;   // the output file
};

// Runs the elsa binary in `dir` on `deck` (written to dir/deck.dat) as
// `elsa OPTIONS deck.dat report.out`.
RunResult run_elsa(const TempDir& dir, const std::string& deck, const std::string& options = "");

// Lines of a text without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The six printed displacements and rotations of one node and load case.
struct Disp {
    double v[6];
};
using DispTable = std::map<std::pair<int, int>, Disp>;  // (node, load case)

// Reads the nodal displacement printout of the given problem (1 = first) of a
// report: the lines " NNNNNN LLLLLLLL 6E14.5" and the continuation lines of
// further load cases, up to the first line of another shape.
DispTable displacements(const std::string& report, int problem = 1);

// One card of a deck: printf-style fields, then the line end.
__attribute__((format(printf, 1, 2))) std::string card(const char* format, ...);

}  // namespace elsa::test

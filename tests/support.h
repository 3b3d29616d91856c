// Helpers shared by the tests: temporary folders and running the real program.
#pragma once

#include <filesystem>
#include <fstream>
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
// `elsa deck.dat report.out`.
RunResult run_elsa(const TempDir& dir, const std::string& deck);

// Lines of a text without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace elsa::test

/*
 * Implements the test helpers: each test gets its own temporary folder, `run_elsa` writes the deck
 * there and runs the binary through the shell with its output redirected to files, and the report
 * is read back as text. `lines_of` splits that text for the parsers, and `displacements` finds the
 * requested problem's printout and reads its fixed-width rows into a table keyed by node and load
 * case.
 */
#include "support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace elsa::test {

TempDir::TempDir() {
    // The process id and this counter together keep folder names apart, both between tests in one
    // process and between test processes running in parallel.
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    path_ = base / ("elsa_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clears any leftover folder of the same name before creating it.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

RunResult run_elsa(const TempDir& dir, const std::string& deck, const std::string& options) {
    write_file(dir / "deck.dat", deck);
    const std::string cmd = "cd '" + dir.str() + "' && '" + std::string(ELSA_BINARY) + "' " + options +
                            " deck.dat report.out > console.txt 2>&1";
    RunResult r;
    const int rc = std::system(cmd.c_str());
    // A shell ended by a signal gives status -1.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.console = read_file(dir / "console.txt");
    r.report = read_file(dir / "report.out");
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // A final line without a line end is kept; a trailing line end adds no empty line.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

DispTable displacements(const std::string& report, int problem) {
    DispTable t;
    const auto lines = lines_of(report);
    int seen = 0;
    std::size_t i = 0;
    for (; i < lines.size(); ++i)
        if (lines[i].find("N O D E   D I S P L A C E M E N T S") != std::string::npos && ++seen == problem) break;
    // 15 + 84 = 99 characters: the node field (columns 1-6), the load case (7-14), then six
    // 14-character values.
    constexpr std::size_t kWidth = 15 + 6 * 14;
    int node = 0;
    // Skips the heading lines; if the problem is never found, i is already at the end and the
    // table stays empty.
    for (i += 5; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find_first_not_of(' ') == std::string::npos) continue;  // spacing between nodes
        if (s.size() != kWidth) break;
        // Continuation lines leave the node field blank and keep the node of the line above.
        if (s[6] != ' ') node = std::stoi(s.substr(1, 6));
        Disp d{};
        const int lc = std::stoi(s.substr(7, 8));
        for (int k = 0; k < 6; ++k) d.v[k] = std::stod(s.substr(15 + 14 * static_cast<std::size_t>(k), 14));
        t[{node, lc}] = d;
    }
    return t;
}

std::string card(const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    // Cards longer than 255 characters are cut short.
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return std::string(buf) + "\n";
}

}  // namespace elsa::test

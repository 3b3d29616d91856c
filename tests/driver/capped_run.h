// Runs a deck in a child process whose address space is capped a margin above
// what it uses once its work array is mapped, so that a test can show what the
// program does when memory runs out inside the run.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "driver/driver.h"
#include "support.h"

namespace elsa::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;  // the sanitizers need more address space than a cap leaves
#else
inline constexpr bool kSanitized = false;
#endif

struct CappedRun {
    int status = -1;  // the exit status; -1 when the child did not exit
    std::string report;
};

// Runs `deck` in folder `dir` with a work array of `mtot` words, the report
// in dir/report.out, under a cap of `margin` bytes above the child's size
// after mapping; `before` is called on the job first (e.g. to write to the report).
inline CappedRun run_capped(const TempDir& dir, const std::string& deck, std::int64_t mtot, rlim_t margin,
                            const std::function<void(Job&)>& before = {}) {
    const std::string report = (dir / "report.out").string();
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        Job job(mtot);
        std::FILE* out = std::fopen(report.c_str(), "w");
        if (!out) ::_exit(90);
        job.report.attach(out, false);
        job.report.set_name("report file");
        job.deck = io::InUnit::from_text(deck);
        if (before) before(job);
        long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages == 0) ::_exit(91);
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + margin;
        const rlimit lim{cap, cap};
        if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(92);
        const int status = run_job(job, dir.str());
        job.report.flush_quietly();
        std::fclose(out);
        ::_exit(status);
    }
    int ws = 0;
    CappedRun r;
    if (::waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    r.report = read_file(report);
    return r;
}

}  // namespace elsa::test

/*
 * Holds the run-wide helpers that surround the analysis: processor and wall-clock timing, a
 * terminal progress line, and the ways a run ends. The progress functions share one lazily built
 * ProgressLine, so progress_end only clears what progress actually drew. Every stop path flushes
 * the report and the qel file before throwing RunStop, which main() turns into the exit status.
 * equation_name reads IDEQ back from the first record of the model unit to name an equation for a
 * message.
 */
#include "run/job.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace elsa {

double timer() {
    // Processor time in hundredths of a second, as the time logs print it.
    const auto hundredths = static_cast<long long>(static_cast<double>(std::clock()) * 100.0 / CLOCKS_PER_SEC);
    return static_cast<double>(hundredths) / 100.0;
}

void wall_mark(const char* stage) {
    using Clock = std::chrono::steady_clock;
    // Both statics are set on the first call, so times count from the first mark and the
    // environment variable is read only once.
    static const Clock::time_point start = Clock::now();
    static const bool enabled = std::getenv("ELSA_WALL_TIMES") != nullptr;
    if (!enabled) return;
    const std::chrono::duration<double> since = Clock::now() - start;
    std::fprintf(stderr, "elsa: wall %8.3f s  %s\n", since.count(), stage);
}

namespace {

struct ProgressLine {
    using Clock = std::chrono::steady_clock;
    bool terminal = ::isatty(STDERR_FILENO) == 1;
    Clock::time_point run_start = Clock::now();
    Clock::time_point phase_start = run_start;
    Clock::time_point last_shown{};
    std::string phase;
    bool shown = false;
};

ProgressLine& progress_line() {
    static ProgressLine line;
    return line;
}

}  // namespace

void progress(const char* phase, long done, long total) {
    ProgressLine& p = progress_line();
    if (!p.terminal) return;
    const auto now = ProgressLine::Clock::now();
    // The phase clock restarts on a change of name even when nothing is shown, so the estimate
    // measures only the current phase.
    if (p.phase != phase) {
        p.phase = phase;
        p.phase_start = now;
    }
    using seconds = std::chrono::duration<double>;
    // last_shown starts at the clock's epoch, so the first line appears as soon as the run is two
    // seconds old; after that, lines come at most every half second.
    if (seconds(now - p.run_start).count() < 2.0 || seconds(now - p.last_shown).count() < 0.5) return;
    p.last_shown = now;
    std::string line = "\r  " + p.phase;
    if (total > 0 && done > 0) {
        line += ": " + std::to_string(done) + " of " + std::to_string(total);
        // The estimate needs some of the phase behind it to mean anything.
        const double spent = seconds(now - p.phase_start).count();
        if (spent >= 1.0) {
            // Assumes a constant rate: 10 s spent on 25 of 100 steps gives 10 / 25 × 75 = 30 s
            // left.
            const double left = spent / static_cast<double>(done) * static_cast<double>(total - done);
            char est[48];
            std::snprintf(est, sizeof est, ", about %.0f s left", left);
            line += est;
        }
    }
    line += "\x1b[K";  // the rest of an older, longer line goes
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    p.shown = true;
}

void progress_end() {
    ProgressLine& p = progress_line();
    if (!p.shown) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    p.shown = false;
}

void stop_run(Job& job, std::string reason) {
    job.report.flush();
    job.qel.flush();
    // An empty reason falls back to the report's last text, which is the stop message the caller
    // has just written.
    if (reason.empty()) reason = job.report.last_text();
    throw RunStop{kExitStopped, 0, std::move(reason)};
}

std::string equation_name(Job& job, int eq) {
    const int nnode = job.ctl.nnode;
    // Without nodes or with an equation below 1 there is nothing to look up, and the empty name
    // tells the caller to show the number alone.
    if (nnode < 1 || eq < 1) return {};
    try {
        // IDEQ is the first record of unit 8, direction by direction.
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        std::vector<int> ideq(static_cast<std::size_t>(nnode) * 6);
        u8.rewind();
        u8.read({std::span<int>(ideq)});
        static constexpr const char* kDirection[6] = {"X TRANSLATION", "Y TRANSLATION", "Z TRANSLATION",
                                                      "X ROTATION",    "Y ROTATION",    "Z ROTATION"};
        // Directions are searched in the outer loop, so the first match in X…ZZ order, and within
        // it the lowest node, names the equation.
        for (std::size_t k = 0; k < 6; ++k)
            for (int n = 1; n <= nnode; ++n)
                if (ideq[k * static_cast<std::size_t>(nnode) + static_cast<std::size_t>(n - 1)] == eq)
                    return "NODE " + std::to_string(n) + ", " + kDirection[k];
    } catch (...) {
        // the run is stopping anyway; the equation number alone must do
    }
    return {};
}

void stop_code(Job& job, int code) {
    job.report.flush();
    job.qel.flush();
    // Code 300 or 0 exits with kExitLargeCode while RunStop.code still carries the code, so the
    // console can print it.
    throw RunStop{code >= 1 && code <= 255 ? code : kExitLargeCode, code, {}};
}

void memchk(Job& job, std::int64_t excess) {
    io::write(job.report, "(/,/,' STORAGE EXCEEDED BY',I6)", static_cast<long long>(excess));
    stop_run(job);
}

void check_storage(Job& job, std::int64_t word) {
    // Only a word strictly beyond MTOT stops the run; a word equal to MTOT still fits.
    if (word > job.mtot) memchk(job, word - job.mtot);
}

void deck_error(Job& job, const std::string& message) {
    io::write(job.report, "(/,/,' *** ERROR.  ',A)", std::string_view(message));
    io::write(job.console, "(1X,'*** ERROR.  ',A)", std::string_view(message));
    // The console names what was being read only when the caller has set job.reading.
    if (!job.reading.empty()) io::write(job.console, "(1X,'             while reading ',A)", std::string_view(job.reading));
    job.report.flush();
    job.qel.flush();
    job.console.flush();
    throw RunStop{kExitDeck, 0, {}};
}

}  // namespace elsa

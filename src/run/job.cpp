#include "run/job.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace elsa {

double timer() {
    // Processor time in hundredths of a second, as the time logs print it.
    const auto hundredths = static_cast<long long>(static_cast<double>(std::clock()) * 100.0 / CLOCKS_PER_SEC);
    return static_cast<double>(hundredths) / 100.0;
}

void wall_mark(const char* stage) {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    static const bool enabled = std::getenv("ELSA_WALL_TIMES") != nullptr;
    if (!enabled) return;
    const std::chrono::duration<double> since = Clock::now() - start;
    std::fprintf(stderr, "elsa: wall %8.3f s  %s\n", since.count(), stage);
}

void stop_run(Job& job) {
    job.report.flush();
    job.qel.flush();
    throw RunStop{0};
}

void stop_code(Job& job, int code) {
    job.report.flush();
    job.qel.flush();
    throw RunStop{code >= 1 && code <= 255 ? code : kExitLargeCode, code};
}

void memchk(Job& job, std::int64_t excess) {
    io::write(job.report, "(/,/,' STORAGE EXCEEDED BY',I6)", static_cast<long long>(excess));
    stop_run(job);
}

void check_storage(Job& job, std::int64_t word) {
    if (word > job.mtot) memchk(job, word - job.mtot);
}

void deck_error(Job& job, const std::string& message) {
    io::write(job.report, "(/,/,' *** ERROR.  ',A)", std::string_view(message));
    io::write(job.console, "(1X,'*** ERROR.  ',A)", std::string_view(message));
    job.report.flush();
    job.qel.flush();
    job.console.flush();
    throw RunStop{kExitDeck};
}

}  // namespace elsa

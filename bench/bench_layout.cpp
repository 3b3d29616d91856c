// Writes one million reals in E14.5 fields and one million in F13.3 fields
// through the layout engine, and the same lines through snprintf, both into an
// OutUnit on /dev/null. Prints the best of several runs and the ratio
// engine / snprintf.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "io/layout.h"
#include "io/units.h"

namespace io = elsa::io;

namespace {

// With a million values, run_e writes 166 666 lines of six (999 996 values) and run_f writes 333
// 333 lines of three (999 999 values).
constexpr std::size_t kValues = 1'000'000;
constexpr int kRuns = 5;

// A xorshift generator with a fixed seed gives the same values on every run. The top 53 bits of
// the state, scaled into [0, 1), pick the exponent uniformly between lo_exp and hi_exp, and the
// low bit picks the sign. For example, u = 0.5 with (-30, 30) gives e = 0, a magnitude of 1.
std::vector<double> make_values(double lo_exp, double hi_exp) {
    std::vector<double> v(kValues);
    std::uint64_t s = 88172645463325252ULL;
    for (double& x : v) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const double u = static_cast<double>(s >> 11) / 9007199254740992.0;  // [0, 1)
        const double e = lo_exp + (hi_exp - lo_exp) * u;
        x = std::pow(10.0, e) * ((s & 1) ? -1.0 : 1.0);
    }
    return v;
}

// Keeps the fastest of kRuns runs, so a slow first run does not count.
template <class F>
double best_seconds(F&& body) {
    double best = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        if (s < best) best = s;
    }
    return best;
}

// Seconds for the layout engine and for snprintf on the same lines.
struct Result {
    double engine, snp;
};

// Both timed bodies write to the same OutUnit and end with a flush, so buffered output is inside
// the time. i % 100000 keeps the counter within the five columns of I5.
Result run_e(std::FILE* sink, const std::vector<double>& v) {
    io::OutUnit u(sink, false);
    const std::size_t lines = kValues / 6;
    const double engine = best_seconds([&] {
        for (std::size_t i = 0; i < lines; ++i)
            io::write(u, "(I5,6E14.5)", static_cast<int>(i % 100000), std::span<const double>(v.data() + 6 * i, 6));
        u.flush();
    });
    const double snp = best_seconds([&] {
        char buf[128];
        for (std::size_t i = 0; i < lines; ++i) {
            const double* p = v.data() + 6 * i;
            // %5d and %14.5E follow I5 and E14.5. Each line is 5 + 6 x 14 = 89 characters, within
            // the 128-byte buffer.
            const int n = std::snprintf(buf, sizeof buf, "%5d%14.5E%14.5E%14.5E%14.5E%14.5E%14.5E", static_cast<int>(i % 100000),
                                        p[0], p[1], p[2], p[3], p[4], p[5]);
            u.put_line(std::string_view(buf, static_cast<std::size_t>(n)));
        }
        u.flush();
    });
    return {engine, snp};
}

// The values come from exponents in [-4, 6), so magnitudes stay below 10^6. A value such as
// -999999.999 takes 11 characters and fits F13.3.
Result run_f(std::FILE* sink, const std::vector<double>& v) {
    io::OutUnit u(sink, false);
    const std::size_t lines = kValues / 3;
    const double engine = best_seconds([&] {
        for (std::size_t i = 0; i < lines; ++i)
            io::write(u, "(I5,3F13.3)", static_cast<int>(i % 100000), std::span<const double>(v.data() + 3 * i, 3));
        u.flush();
    });
    const double snp = best_seconds([&] {
        char buf[128];
        for (std::size_t i = 0; i < lines; ++i) {
            const double* p = v.data() + 3 * i;
            const int n = std::snprintf(buf, sizeof buf, "%5d%13.3f%13.3f%13.3f", static_cast<int>(i % 100000), p[0], p[1], p[2]);
            u.put_line(std::string_view(buf, static_cast<std::size_t>(n)));
        }
        u.flush();
    });
    return {engine, snp};
}

}  // namespace

int main() {
    // The sink discards everything, so disk speed does not enter the timings.
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) {
        std::perror("/dev/null");
        return 1;
    }
    const std::vector<double> ev = make_values(-30.0, 30.0);
    const std::vector<double> fv = make_values(-4.0, 6.0);
    // Prints one line through io::format so the engine's output can be checked by eye.
    std::printf("sample E: %s\n", io::format("(I5,6E14.5)", 1, std::span<const double>(ev.data(), 6)).c_str());
    std::printf("sample F: %s\n", io::format("(I5,3F13.3)", 1, std::span<const double>(fv.data(), 3)).c_str());

    const Result e = run_e(sink, ev);
    const Result f = run_f(sink, fv);
    std::printf("%-22s %10s %10s %8s\n", "1e6 values", "engine s", "snprintf s", "ratio");
    std::printf("%-22s %10.4f %10.4f %8.3f\n", "(I5,6E14.5)", e.engine, e.snp, e.engine / e.snp);
    std::printf("%-22s %10.4f %10.4f %8.3f\n", "(I5,3F13.3)", f.engine, f.snp, f.engine / f.snp);
    // The combined ratio divides summed times, so each format weighs by its time rather than
    // equally.
    const double total = (e.engine + f.engine) / (e.snp + f.snp);
    std::printf("%-22s %10.4f %10.4f %8.3f\n", "both", e.engine + f.engine, e.snp + f.snp, total);
    std::fclose(sink);
    return 0;
}

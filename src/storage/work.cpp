#include "storage/work.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace elsa {

WorkArray::WorkArray(std::int64_t words) : words_(words) {
    bytes_ = static_cast<std::size_t>(words) * sizeof(double);
    // Anonymous private mapping: zero-filled pages are committed only on first
    // touch, so the resident size follows what the problem really uses.
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Transparent huge pages where the system allows them: one fault maps two
    // megabytes instead of four kilobytes while a large section is first filled.
#ifdef MADV_HUGEPAGE
    madvise(p, bytes_, MADV_HUGEPAGE);
#endif
    base_ = static_cast<double*>(p);
}

WorkArray::~WorkArray() {
    if (base_) munmap(base_, bytes_);
}

int worker_threads() {
    static const int count = [] {
        if (const char* env = std::getenv("ELSA_THREADS")) {
            const int v = std::atoi(env);
            if (v > 0) return v;
        }
        const unsigned hw = std::thread::hardware_concurrency();
        return hw > 0 ? static_cast<int>(hw) : 1;
    }();
    return count;
}

namespace {

void zero(double* p, std::int64_t n) {
    if (n > 0) std::memset(p, 0, static_cast<std::size_t>(n) * sizeof(double));
}

}  // namespace

void clear_words(double* p, std::int64_t n) {
    constexpr std::int64_t kShared = std::int64_t{8} << 20;  // words (64 MiB) worth sharing out
    constexpr std::int64_t kPage = std::int64_t{1} << 18;    // words of a 2 MiB page
    const int nt = static_cast<int>(std::min<std::int64_t>(worker_threads(), n / kShared));
    if (nt < 2) {
        zero(p, n);
        return;
    }
    // Parts of whole huge pages, so that no two threads fault on the same one.
    const std::int64_t part = (n / nt + kPage - 1) / kPage * kPage;
    std::vector<std::thread> helpers;
    for (int t = 1; t < nt; ++t) {
        const std::int64_t b = std::min(n, t * part), e = std::min(n, (t + 1) * part);
        try {
            helpers.emplace_back(zero, p + b, e - b);
        } catch (const std::system_error&) {
            zero(p + b, e - b);  // no thread to be had: this one does it
        }
    }
    zero(p, std::min(n, part));
    for (std::thread& h : helpers) h.join();
}

}  // namespace elsa

#include "storage/work.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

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

void WorkArray::clear(std::int64_t w, std::int64_t n) {
    if (n > 0) std::memset(real(w), 0, static_cast<std::size_t>(n) * sizeof(double));
}

}  // namespace elsa

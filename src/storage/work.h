// The work array: one array of 8-byte words, addressed by 1-based word indices,
// into which every phase lays out its sections. Pages that a problem never
// touches are never committed, so a small deck costs little resident memory
// even though the capacity is close to two gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace elsa {

// Threads of the run's parallel work (the solver's products, clearing):
// ELSA_THREADS when set to a positive count, else every core.
int worker_threads();

// Sets n words from p to zero. A large range is shared out among the cores
// (ELSA_THREADS, or all of them): clearing memory that is touched for the
// first time costs mostly the page faults, and each core takes its own.
void clear_words(double* p, std::int64_t n);

class WorkArray {
public:
    static constexpr std::int64_t kCapacity = 248000001;  // MTOT

    explicit WorkArray(std::int64_t words = kCapacity);
    ~WorkArray();
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;

    std::int64_t size() const { return words_; }

    // Real section starting at word `w` (1-based).
    double* real(std::int64_t w) { return base_ + (w - 1); }
    const double* real(std::int64_t w) const { return base_ + (w - 1); }
    // Integer section starting at word `w`: 4-byte integers packed from the
    // section's first byte (the layouts still reserve one word per entry).
    int* ints(std::int64_t w) { return reinterpret_cast<int*>(base_ + (w - 1)); }
    const int* ints(std::int64_t w) const { return reinterpret_cast<const int*>(base_ + (w - 1)); }

    // Sets `n` words from word `w` to zero.
    void clear(std::int64_t w, std::int64_t n) { clear_words(real(w), n); }

private:
    double* base_ = nullptr;
    std::int64_t words_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace elsa

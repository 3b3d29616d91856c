// Layouts of the work array: a phase lays out its sections one after the
// other from a starting word, P(k+1) = P(k) + size(k), and gets a typed view
// of each. The storage check is the caller's: it compares the word its own
// rule names (the word after the last section, or the last word of a given
// section, some rules being one word conservative on purpose) with the
// capacity, through excess().
//
//     WorkLayout lay(job.work, 1);
//     auto ablk = lay.reals(nta);
//     auto ltop = lay.ints(ncolb);
//     check_storage(job, lay.last());   // the last word laid out must fit
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#include "storage/work.h"

namespace elsa {

// A section of the work array: its first word and a typed view of its
// entries (reals one per word; integers packed four bytes each, though the
// layout reserves one word per entry). Entry access is bounds-checked in debug
// builds.
template <class T>
class Section {
public:
    Section() = default;
    Section(std::int64_t word, T* data, std::int64_t n) : word_(word), p_(data), n_(n) {}

    std::int64_t word() const { return word_; }   // first word (1-based)
    std::int64_t next() const { return word_ + n_; }  // first word after the section
    std::int64_t size() const { return n_; }
    T* data() const { return p_; }
    T& operator[](std::int64_t i) const {
        assert(i >= 0 && i < n_);
        return p_[i];
    }
    std::span<T> span() const { return {p_, static_cast<std::size_t>(n_)}; }
    // The first n entries.
    std::span<T> first(std::int64_t n) const {
        assert(n >= 0 && n <= n_);
        return {p_, static_cast<std::size_t>(n)};
    }
    operator std::span<T>() const { return span(); }

private:
    std::int64_t word_ = 0;
    T* p_ = nullptr;
    std::int64_t n_ = 0;
};

class WorkLayout {
public:
    explicit WorkLayout(WorkArray& work, std::int64_t first = 1) : work_(&work), next_(first) {}

    // The next n words as reals.
    Section<double> reals(std::int64_t n) {
        const std::int64_t w = take(n);
        return {w, fits(w, n) ? work_->real(w) : nullptr, n};
    }
    // The next n words as n integers.
    Section<int> ints(std::int64_t n) {
        const std::int64_t w = take(n);
        return {w, fits(w, n) ? work_->ints(w) : nullptr, n};
    }
    // Reserves n words without a view; returns their first word.
    std::int64_t skip(std::int64_t n) { return take(n); }

    std::int64_t next() const { return next_; }       // first word after the sections so far
    std::int64_t last() const { return next_ - 1; }   // last word laid out so far
    std::int64_t capacity() const { return work_->size(); }
    // Words by which `word` lies beyond the capacity; 0 when it fits.
    std::int64_t excess(std::int64_t word) const { return word > capacity() ? word - capacity() : 0; }

private:
    std::int64_t take(std::int64_t n) {
        assert(n >= 0);
        const std::int64_t w = next_;
        next_ += n;
        return w;
    }
    // A section past the capacity gets no view: the caller's storage check
    // stops the run before it is used.
    bool fits(std::int64_t w, std::int64_t n) const { return w >= 1 && w + n - 1 <= capacity(); }

    WorkArray* work_;
    std::int64_t next_;
};

}  // namespace elsa

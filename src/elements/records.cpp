/*
 * Packs and unpacks the two per-element scratch records and forms element stresses from one of
 * them. ElementRecord::write flattens the stiffness upper triangle (row by row), the four load
 * columns and the mass into one block of reals after NWORDS, NDOFE and LEQ. ElementRecord::read
 * takes the whole record as bytes, checks its sizes against each other, then splits it; copy_to
 * writes those bytes back out. StressRecord reads first take NDOFE and NSTR through read_sizes,
 * which checks them and backspaces the unit before the full read. element_stresses combines a read
 * record with a load case's multipliers and the displacements.
 */
#include "elements/records.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

namespace elsa {

void ElementRecord::write(io::ScratchUnit& u, std::span<const int> leq, linalg::ConstMatView estif,
                          linalg::ConstMatView eload, std::span<const double> emass) {
    const int ndofe = static_cast<int>(leq.size());
    assert(ndofe <= kMaxDof);
    // Sized for the largest element: with kMaxDof 63 that is 63 x 64 / 2 + 5 x 63 = 2331 reals.
    std::array<double, kMaxDof*(kMaxDof + 1) / 2 + 5 * kMaxDof> buf;
    std::size_t k = 0;
    for (int i = 0; i < ndofe; ++i)
        for (int j = i; j < ndofe; ++j) buf[k++] = estif(i, j);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < ndofe; ++i) buf[k++] = eload(i, c);
    for (int i = 0; i < ndofe; ++i) buf[k++] = emass[static_cast<std::size_t>(i)];
    // NWORDS is recomputed from NDOFE and equals k: for 8 degrees of freedom, 36 + 32 + 8 = 76.
    u.write({nwords_for(ndofe), ndofe, leq, std::span<const double>(buf.data(), k)});
}

bool ElementRecord::read(io::ScratchUnit& u) {
    const std::int64_t len = u.next_length();
    if (len < 0) return false;
    bytes.resize(static_cast<std::size_t>(len));
    u.read({std::span<char>(bytes.data(), bytes.size())});
    if (len < 8) throw io::ScratchError(u.number(), "element record too short");
    int nwords = 0;
    std::memcpy(&nwords, bytes.data(), 4);
    std::memcpy(&ndofe, bytes.data() + 4, 4);
    // Expected length is an 8-byte header, 4 bytes per LEQ and 8 per real: for NDOFE 8 and NWORDS
    // 76, 8 + 32 + 608 = 648.
    const std::int64_t want = 8 + 4 * static_cast<std::int64_t>(ndofe) + 8 * static_cast<std::int64_t>(nwords);
    // A negative or oversized NDOFE, an NWORDS that disagrees with NDOFE, or a length that
    // disagrees with both all mean a damaged record.
    if (ndofe < 0 || ndofe > kMaxDof || nwords != nwords_for(ndofe) || want != len)
        throw io::ScratchError(u.number(), "element record damaged");
    const std::size_t nd = static_cast<std::size_t>(ndofe);
    leq.resize(nd);
    reals.resize(static_cast<std::size_t>(nwords));
    std::memcpy(leq.data(), bytes.data() + 8, 4 * nd);
    std::memcpy(reals.data(), bytes.data() + 8 + 4 * nd, 8 * reals.size());
    return true;
}

// Writes exactly the bytes kept by the last read, so it is meaningful only after read returned
// true.
void ElementRecord::copy_to(io::ScratchUnit& u) const { u.write({std::span<const char>(bytes.data(), bytes.size())}); }

void StressRecord::write(io::ScratchUnit& u, std::span<const int> leq, linalg::ConstMatView strmat,
                         linalg::ConstMatView strld, std::span<const int> tail) {
    const int ndofe = static_cast<int>(leq.size());
    const int nstr = strmat.rows();
    assert(ndofe <= kMaxDof && nstr <= kMaxStr && strmat.cols() >= ndofe && strld.rows() == nstr);
    std::array<double, kMaxStr * kMaxDof> mat;
    std::array<double, kMaxStr * 4> ld;
    std::size_t k = 0;
    // Column q follows column q - 1, so the record's leading dimension is NSTR, as s(i, q)
    // expects.
    for (int q = 0; q < ndofe; ++q)
        for (int i = 0; i < nstr; ++i) mat[k++] = strmat(i, q);
    std::size_t m = 0;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < nstr; ++i) ld[m++] = strld(i, c);
    assert(tail.size() <= static_cast<std::size_t>(kMaxTail));
    u.write({ndofe, nstr, leq, std::span<const double>(mat.data(), k), std::span<const double>(ld.data(), m), tail});
}

void StressRecord::write_short(io::ScratchUnit& u, int nstr, std::span<const int> leq) {
    u.write({static_cast<int>(leq.size()), nstr, leq});
}

namespace {

// The sizes that lead a stress record, checked before the rest is read.
void read_sizes(io::ScratchUnit& u, int& ndofe, int& nstr) {
    u.read({ndofe, nstr});
    if (ndofe < 0 || ndofe > kMaxDof || nstr < 0 || nstr > kMaxStr)
        throw io::ScratchError(u.number(), "scratch unit " + std::to_string(u.number()) +
                                               ": element stress record with " + std::to_string(ndofe) +
                                               " degrees of freedom and " + std::to_string(nstr) +
                                               " stress components; the unit is out of step");
    u.backspace();
}

}  // namespace

void StressRecord::read(io::ScratchUnit& u) {
    int nd = 0, ns = 0;
    read_sizes(u, nd, ns);
    const auto ndz = static_cast<std::size_t>(nd);
    const auto nsz = static_cast<std::size_t>(ns);
    // Integers after STRLD are the element type's tail.
    const std::int64_t standard = 4 * (2 + static_cast<std::int64_t>(nd)) + 8 * static_cast<std::int64_t>(nsz * (ndz + 4));
    const std::int64_t extra = u.next_length() - standard;
    // At most kMaxTail tail integers are read into `tail`.
    ntail = extra > 0 ? static_cast<int>(std::min<std::int64_t>(extra / 4, kMaxTail)) : 0;
    u.read({ndofe, nstr, std::span<int>(leq.data(), ndz), std::span<double>(strmat.data(), nsz * ndz),
            std::span<double>(strld.data(), nsz * 4), std::span<int>(tail.data(), static_cast<std::size_t>(ntail))});
}

void StressRecord::read_short(io::ScratchUnit& u) {
    int nd = 0, ns = 0;
    read_sizes(u, nd, ns);
    // Only the sizes and LEQ are read.
    u.read({ndofe, nstr, std::span<int>(leq.data(), static_cast<std::size_t>(nd))});
}

void element_stresses(const StressRecord& rec, std::span<const double, 4> elmult, const double* u,
                      std::span<double> sigma) {
    for (int i = 0; i < rec.nstr; ++i) {
        double s = 0.0;
        for (int c = 0; c < 4; ++c) s += elmult[static_cast<std::size_t>(c)] * rec.l(i, c);
        for (int q = 0; q < rec.ndofe; ++q) {
            const int eq = rec.leq[static_cast<std::size_t>(q)];
            // A degree of freedom without an equation (LEQ not positive) adds nothing; equations
            // are numbered from 1, hence eq - 1.
            if (eq > 0) s += u[eq - 1] * rec.s(i, q);
        }
        sigma[static_cast<std::size_t>(i)] = s;
    }
}

}  // namespace elsa

// The scratch records an element leaves for the later phases, each with its
// write and its read side by side:
// - ElementRecord, unit 2: what the assembly adds into the structure matrices;
// - StressRecord, unit 1: what the stress output needs to form the element
//   stresses from the displacements (in a data check only its short form,
//   without the matrices).
// Integers are 4 bytes and reals 8 bytes, packed, one record per write.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "io/scratch.h"
#include "linalg/dense.h"

namespace elsa {

// Limits of an element record: degrees of freedom and stress components.
inline constexpr int kMaxDof = 63;
inline constexpr int kMaxStr = 42;

// Unit 2 record of one element:
//   NWORDS, NDOFE, LEQ(1..NDOFE)            integers
//   ESTIF upper triangle by rows            NDOFE (NDOFE + 1) / 2 reals
//   ELOAD by columns (cases A..D)           4 NDOFE reals
//   EMASS                                   NDOFE reals
// NWORDS = NDOFE (NDOFE + 1) / 2 + 5 NDOFE counts the reals.
struct ElementRecord {
    int ndofe = 0;
    std::vector<int> leq;
    std::vector<double> reals;  // the NWORDS reals in record order
    std::vector<char> bytes;    // the record as read, for an unchanged copy

    static int nwords_for(int ndofe) { return ndofe * (ndofe + 1) / 2 + 5 * ndofe; }

    // Writes the record of an element: `estif` (NDOFE x NDOFE, upper triangle
    // used), `eload` (NDOFE x 4) and `emass` (NDOFE).
    static void write(io::ScratchUnit& u, std::span<const int> leq, linalg::ConstMatView estif,
                      linalg::ConstMatView eload, std::span<const double> emass);
    // Reads the next record; false at the end of the data. A record whose
    // sizes do not agree with each other is a ScratchError.
    bool read(io::ScratchUnit& u);
    // Writes the record as it was read (the assembly's copy for later pairs).
    void copy_to(io::ScratchUnit& u) const;

    // Stiffness entry (i, j), 0-based, i <= j, from the packed upper triangle.
    double k(int i, int j) const {
        return reals[static_cast<std::size_t>(i * ndofe + j - i * (i + 1) / 2)];
    }
    const double* eload() const { return reals.data() + ndofe * (ndofe + 1) / 2; }  // (NDOFE, 4)
    const double* emass() const { return eload() + 4 * ndofe; }
};

// Unit 1 stress record of one element:
//   NDOFE, NSTR, LEQ(1..NDOFE)              integers
//   STRMAT by columns (q = 1..NDOFE)        NSTR x NDOFE reals
//   STRLD by columns (cases A..D)           NSTR x 4 reals
//   TAIL (0 to kMaxTail)                    integers an element type keeps
//                                           for its own stress printout
// In a data check the record stops after LEQ (the short record). Readers
// that take only the standard part skip the tail with the rest of the record.
inline constexpr int kMaxTail = 4;

struct StressRecord {
    int ndofe = 0;
    int nstr = 0;
    std::array<int, kMaxDof> leq{};
    std::array<double, kMaxStr * kMaxDof> strmat{};  // (NSTR, NDOFE), leading dimension NSTR
    std::array<double, kMaxStr * 4> strld{};         // (NSTR, 4), leading dimension NSTR
    int ntail = 0;
    std::array<int, kMaxTail> tail{};

    // Writes the full record from `strmat` (NSTR x NDOFE) and `strld` (NSTR x
    // 4), with the element type's `tail` integers after them.
    static void write(io::ScratchUnit& u, std::span<const int> leq, linalg::ConstMatView strmat,
                      linalg::ConstMatView strld, std::span<const int> tail = {});
    // Writes the short record of a data check.
    static void write_short(io::ScratchUnit& u, int nstr, std::span<const int> leq);
    // Reads the next full record; sizes beyond the limits mean the unit is out
    // of step (ScratchError).
    void read(io::ScratchUnit& u);
    // Reads the next short record.
    void read_short(io::ScratchUnit& u);

    double s(int i, int q) const { return strmat[static_cast<std::size_t>(i + q * nstr)]; }
    double l(int i, int c) const { return strld[static_cast<std::size_t>(i + c * nstr)]; }
};

// Element stresses of one load case, a pure function of the stress record:
//   SIGMA(i) = sum over c of ELMULT(c) STRLD(i, c)
//            + sum over q with LEQ(q) > 0 of U(LEQ(q)) STRMAT(i, q),
// the element load part first, then the displacements in degree-of-freedom
// order. `elmult` holds the four multipliers of the load case, `u` the
// displacements by equation (u[0] is equation 1), `sigma` NSTR values.
void element_stresses(const StressRecord& rec, std::span<const double, 4> elmult, const double* u,
                      std::span<double> sigma);

}  // namespace elsa

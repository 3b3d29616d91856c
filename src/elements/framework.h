// The toolkit of the element group routines, shared by every element type:
// - store_element: the one store operation for an element's matrices (the
//   assembly record, the stress record, the data-check branch, the band);
// - NodalView: the nodal coordinates, temperatures and equation numbers of
//   the model input;
// - check_range: the range check of a card or element value, naming the
//   element and the field;
// - GroupTables: the group's tables laid out from the free work array;
// - visit_stresses / print_stress_table: the stress phase of a group as a
//   visitor of (element, load case, stresses);
// - strrec: the stress recovery driver of a static analysis.
// Element dispatch by type code is in registry.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "elements/records.h"
#include "linalg/dense.h"
#include "run/job.h"
#include "storage/layout.h"

namespace elsa {

// What an element leaves for the assembly and for stress recovery. In a data
// check only the equation numbers and NSTR are used (the matrices may be
// empty views).
struct ElementOutput {
    std::span<const int> leq;     // LEQ(1..NDOFE); NDOFE = leq.size()
    int nstr = 0;                 // NSTR
    linalg::ConstMatView estif;   // NDOFE x NDOFE, upper triangle used
    linalg::ConstMatView eload;   // NDOFE x 4, element load cases A..D
    std::span<const double> emass;  // NDOFE lumped masses
    linalg::ConstMatView strmat;  // NSTR x NDOFE
    linalg::ConstMatView strld;   // NSTR x 4
    std::span<const int> tail{};  // integers kept after the stress record (at most kMaxTail)
    // Node and direction of each degree of freedom (NDOFE entries), for the
    // support reactions: a degree of freedom without an equation does not
    // say by its equation number where it lies.
    std::span<const NodeDof> at{};
};

// Stores one element: raises MHBAND to the element's half bandwidth MBANDE
// (returned; the element routines print it) and writes, in execution mode,
// the unit 2 element record and the unit 1 stress record, in a data check the
// short record on unit 1 only.
int store_element(Job& job, const ElementOutput& out);

// Half bandwidth of an element from its equation numbers: the largest nonzero
// entry (from 0) less the smallest (from 100000) plus one. Negative entries
// take part, so the slave entries of rigid links widen the band; an element
// without equations gets 0 - 100000 + 1, below any real band.
int element_band(std::span<const int> leq);

// The nodal points of the model input as the run driver lays them out: IDEQ
// at LSEC(1), X, Y, Z and T at LSEC(2..5). Node numbers are 1-based and
// checked in debug builds; the group routines check them with check_range.
class NodalView {
public:
    explicit NodalView(Job& job);

    int nnode() const { return nnode_; }
    std::array<double, 3> xyz(int n) const {
        check(n);
        return {x_[n - 1], y_[n - 1], z_[n - 1]};
    }
    double x(int n) const {
        check(n);
        return x_[n - 1];
    }
    double y(int n) const {
        check(n);
        return y_[n - 1];
    }
    double z(int n) const {
        check(n);
        return z_[n - 1];
    }
    double t(int n) const {
        check(n);
        return t_[n - 1];
    }
    // IDEQ(n, dof), dof 1..6 = X, Y, Z translations, XX, YY, ZZ rotations.
    int eq(int n, int dof) const {
        check(n);
        return ideq_[static_cast<std::ptrdiff_t>(dof - 1) * nnode_ + n - 1];
    }
    // Equation numbers of the degrees of freedom dof0..dof0+count-1 of node n into out.
    void equations(int n, int dof0, int count, int* out) const {
        for (int d = 0; d < count; ++d) out[d] = eq(n, dof0 + d);
    }
    // The same degrees of freedom as node and direction, for ElementOutput::at.
    static void places(int n, int dof0, int count, NodeDof* out) {
        for (int d = 0; d < count; ++d) out[d] = {n, dof0 + d};
    }

private:
    void check(int n) const;
    int nnode_;
    const int* ideq_;
    const double *x_, *y_, *z_, *t_;
};

// The range check of the element routines: when `value` lies outside lo..hi,
// stops the run with the deck error "<who>: <field> IS OUTSIDE <lo> TO
// <hi><note>", where "{}" in `field` stands for the value (for example
// who = "TRUSS MEMBER 4", field = "NODE I = {}").
void check_range(Job& job, const std::string& who, std::string_view field, int value, int lo, int hi,
                 std::string_view note = {});

// The tables of an element group, laid out one after the other from LFREE.
// check_and_clear() makes the storage check (the word after the last table
// must not pass MTOT) and clears the tables; take every table first.
class GroupTables {
public:
    explicit GroupTables(Job& job) : job_(job), lay_(job.work, job.model.lfree) {}
    Section<double> reals(std::int64_t n) { return lay_.reals(n); }
    Section<int> ints(std::int64_t n) { return lay_.ints(n); }
    std::int64_t next() const { return lay_.next(); }
    void check_and_clear();

private:
    Job& job_;
    WorkLayout lay_;
};

// Stress phase of a group of `numel` elements: for every element reads its
// stress record from unit 1 and calls `element(m, record)`, then for every
// load case LCASE = LCAS1..LCAS2 of the batch forms the stresses from the
// element load multipliers and the displacement batch of job.stress and calls
// `visit(m, lcase, sigma)`.
using StressVisitor = std::function<void(int element, int lcase, std::span<const double> sigma)>;
using ElementVisitor = std::function<void(int element, const StressRecord& record)>;
void visit_stresses(Job& job, int numel, const ElementVisitor& element, const StressVisitor& visit);

// Stress phase of a group whose elements each print one block per load case:
// prints `heading`, then for every element of the group leaves two empty lines
// and, for every load case of the batch, writes the line `line_layout` with
// the element number, the load case and SIGMA(1..nstr) (and, with N10SV = 1,
// the same values as one record on unit 10).
void print_stress_table(Job& job, std::string_view heading, std::string_view line_layout, int nstr);

// Stress recovery of a static analysis: gathers the displacements of each batch
// of NLB load cases and calls every element group again in its stress phase.
void strrec(Job& job, double* elmult, double* dblk, double* u, int neqblk, int nlb, int nlcase, int neqn,
            int nblks);

}  // namespace elsa

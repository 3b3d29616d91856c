// Element records and the element registry: the stress evaluation as a pure
// function of the stress record against hand sums, and the registry rows.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "elements/records.h"
#include "elements/registry.h"
#include "support.h"

namespace {

using namespace elsa;

// Two stress components, three degrees of freedom on equations 2, none and 5.
// SIGMA(i) = sum ELMULT(c) STRLD(i, c) + sum over LEQ > 0 of U(LEQ) STRMAT(i, q).
TEST(ElementStresses, LoadPartPlusDisplacementPart) {
    StressRecord rec;
    rec.ndofe = 3;
    rec.nstr = 2;
    rec.leq = {2, 0, 5};
    const double strmat[] = {1, 10, 2, 20, 3, 30};  // by columns: STRMAT(1..2, q)
    const double strld[] = {0.5, -1, 0, 0, 4, 8, 0, 0};
    std::copy(std::begin(strmat), std::end(strmat), rec.strmat.begin());
    std::copy(std::begin(strld), std::end(strld), rec.strld.begin());
    const double u[] = {100, 7, 100, 100, -2};  // equations 1..5
    const struct {
        std::array<double, 4> mult;
        double s1, s2;
    } cases[] = {
        // 7*1 + (-2)*3 = 1; 7*10 + (-2)*30 = 10
        {{0, 0, 0, 0}, 1.0, 10.0},
        // plus 2*0.5 + 0.25*4 = 2 and 2*(-1) + 0.25*8 = 0
        {{2, 0, 0.25, 0}, 3.0, 10.0},
    };
    for (const auto& c : cases) {
        std::array<double, 2> sigma{};
        element_stresses(rec, c.mult, u, sigma);
        EXPECT_DOUBLE_EQ(sigma[0], c.s1);
        EXPECT_DOUBLE_EQ(sigma[1], c.s2);
    }
}

// A stress record keeps the element type's tail integers after STRLD; a
// record without them reads back with an empty tail, and a reader of the
// standard part alone stays in step.
TEST(StressRecordTail, WrittenAndReadBack) {
    test::TempDir dir;
    io::ScratchUnit u;
    u.open(1, (dir / "unit1").string());
    const std::array<int, 2> leq{4, 7};
    const double mat[] = {1, 2, 3, 4};  // 2 x 2
    const double ld[] = {5, 6, 7, 8, 9, 10, 11, 12};
    const linalg::ConstMatView strmat(mat, 2, 2), strld(ld, 2, 4);
    const std::array<int, 2> codes{3, 5};
    StressRecord::write(u, leq, strmat, strld, codes);
    StressRecord::write(u, leq, strmat, strld);
    StressRecord::write(u, leq, strmat, strld, codes);
    u.rewind();
    StressRecord rec;
    rec.read(u);
    EXPECT_EQ(rec.ntail, 2);
    EXPECT_EQ(rec.tail[0], 3);
    EXPECT_EQ(rec.tail[1], 5);
    EXPECT_EQ(rec.l(1, 3), 12.0);
    rec.read(u);
    EXPECT_EQ(rec.ntail, 0);
    int ndofe = 0, nstr = 0;
    u.read({ndofe, nstr});  // the standard part only, as the dynamic analyses read it
    EXPECT_EQ(ndofe, 2);
    EXPECT_EQ(u.next_length(), -1);
    u.close(true);
}

TEST(ElementRegistry, RowsByTypeCode) {
    for (int code = 1; code <= 12; ++code) {
        SCOPED_TRACE(code);
        const ElementType* t = element_type(code);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->code, code);
        EXPECT_EQ(t->label.size(), 24u) << "four 6-character words";
        EXPECT_EQ(t->placeholder, code >= 9 && code <= 11);
        const bool built = !(code >= 9 && code <= 11);
        EXPECT_EQ(t->formation != nullptr, built);
        EXPECT_EQ(t->stresses != nullptr, built);
    }
    EXPECT_EQ(element_type(0), nullptr);
    EXPECT_EQ(element_type(13), nullptr);
    EXPECT_EQ(element_type(1)->label, "T R U S S               ");
    EXPECT_EQ(element_type(5)->label, "3/D   B R I C K         ");
    EXPECT_EQ(element_type(12)->label, "3/D   P I P E           ");
}

}  // namespace

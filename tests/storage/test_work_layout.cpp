// Work-array layouts: sections follow each other from the starting word, the
// views address the right words, and the excess is measured against the word
// the caller compares.
#include <gtest/gtest.h>

#include "storage/layout.h"
#include "storage/work.h"

namespace {

using elsa::WorkArray;
using elsa::WorkLayout;

TEST(WorkLayout, SectionsFollowFromTheStartingWord) {
    WorkArray work(100);
    WorkLayout lay(work, 7);
    auto a = lay.reals(10);  // words 7..16
    auto l = lay.ints(4);    // words 17..20, integers packed from word 17
    lay.skip(3);             // words 21..23
    auto b = lay.reals(5);   // words 24..28
    EXPECT_EQ(a.word(), 7);
    EXPECT_EQ(l.word(), 17);
    EXPECT_EQ(b.word(), 24);
    EXPECT_EQ(lay.next(), 29);
    EXPECT_EQ(lay.last(), 28);

    a[9] = 2.5;
    b[0] = -1.0;
    EXPECT_EQ(work.real(16)[0], 2.5);
    EXPECT_EQ(work.real(24)[0], -1.0);
    l[3] = 42;
    EXPECT_EQ(work.ints(17)[3], 42);
    EXPECT_EQ(l.span().size(), 4u);
    EXPECT_EQ(a.first(3).size(), 3u);
}

TEST(WorkLayout, ExcessOfTheComparedWord) {
    WorkArray work(50);
    WorkLayout lay(work, 1);
    lay.reals(50);
    EXPECT_EQ(lay.excess(lay.last()), 0);  // the last word is the capacity: it fits
    EXPECT_EQ(lay.excess(lay.next()), 1);  // a rule comparing the word after is one word stricter
    auto c = lay.reals(10);
    EXPECT_EQ(c.data(), nullptr) << "a section past the capacity gets no view";
    EXPECT_EQ(lay.excess(lay.last()), 10);
}

}  // namespace

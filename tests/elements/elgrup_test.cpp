// ELGRUP: which routine a type code reaches.
#include <gtest/gtest.h>

#include <string>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

// A one-member truss group: one type card, four blank multiplier cards, one member.
const char* const kOneMember =
    "    1     100.0                           1.0\n"
    "\n\n\n\n"
    "    1    1    2    1\n"
    "NEXT GROUP\n";

// Codes 9 to 11 only print a one-line notice, and the deck's single card must still be the next
// one read, so nothing was consumed.
TEST(Elgrup, CodesWithoutAnElementPrintAndReadNothing) {
    for (int code : {9, 10, 11}) {
        SCOPED_TRACE(code);
        ElementModel model;
        model.deck("NEXT GROUP\n");
        model.group({code, 3, 1});
        // The code is right-aligned in four columns: code 9 follows three spaces, 10 and 11 follow
        // two.
        EXPECT_EQ(model.report(), " ELEMENT" + std::string(code < 10 ? "   " : "  ") + std::to_string(code) +
                                      " IS NOT IMPLEMENTED YET\n");
        ASSERT_TRUE(model.job.deck.next_card());
        EXPECT_EQ(model.job.deck.card(), "NEXT GROUP");
    }
}

// Codes 0, -3 and 13 are expected to fall through to the truss routine and read a whole one-member
// group.
TEST(Elgrup, CodesOutsideTheTableAreTrusses) {
    for (int code : {0, -3, 13}) {
        SCOPED_TRACE(code);
        ElementModel model;
        // Two nodes 2 apart along X are enough for the single member from node 1 to node 2 in
        // kOneMember.
        model.nodes({{0, 0, 0, 0}, {2, 0, 0, 0}});
        model.deck(kOneMember);
        model.group({code, 1, 1});
        EXPECT_NE(model.report().find(" NUMBER OF TRUSS MEMBERS=    1\n"), std::string::npos) << model.report();
        EXPECT_NE(model.report().find("     1     1     2     1      0.00      6\n"), std::string::npos)
            << model.report();
        // NEXT GROUP being next shows the truss routine read exactly its own cards.
        ASSERT_TRUE(model.job.deck.next_card());
        EXPECT_EQ(model.job.deck.card(), "NEXT GROUP");
    }
}

}  // namespace
}  // namespace elsa::elem_test

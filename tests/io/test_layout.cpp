// Hand-worked cases of the layout engine: the behaviour the deck and report
// depend on, including the places where it departs from what gfortran does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/layout.h"
#include "io/units.h"

namespace io = elsa::io;

namespace {

// One row of the hand table: the text the engine produced, computed when the array below is built,
// beside the hand-worked text and a label that names the row when the two differ.
struct WriteCase {
    std::string got;
    std::string want;
    const char* what;
};

// Each row formats one layout with its items straight into a string; the wanted strings are worked
// by hand, e.g. (E12.3) of 12.5 is 0.125 times ten to the 2, which fills nine columns and is
// right-justified behind three blanks.
TEST(LayoutWrite, HandTable) {
    // The array holds the eight letters plus a terminating NUL; every CText below is given length
    // 8, so the NUL never belongs to the slot.
    const char title[] = "ABCDEFGH";  // one 8-byte slot
    const std::vector<double> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<int> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The integer slot gets the bytes of 'C' and three blanks, so that A1 through it must yield
    // the single letter C, as the row 'character in an integer slot' expects.
    int code = 0;
    std::memcpy(&code, "C   ", 4);

    // Every got is formatted while the array is initialized, so an exception thrown by any row
    // ends the whole test before a single comparison is made.
    const WriteCase cases[] = {
        {io::format("(I5)", 123456), "*****", "integer overflow"},
        {io::format("(I5)", -1234), "-1234", "negative integer fills the field"},
        {io::format("(I3)", -100), "***", "sign counts toward the width"},
        {io::format("(1P,E12.3)", 12.5), "   1.250E+01", "1P form"},
        {io::format("(E12.3)", 12.5), "   0.125E+02", "0.ddd form"},
        {io::format("(E12.3)", -12.5), "  -0.125E+02", "negative E"},
        {io::format("(E12.3)", 1e100), "   0.100+101", "three-digit exponent drops the E"},
        {io::format("(1P,E12.3)", 2e-100), "   2.000-100", "negative three-digit exponent"},
        {io::format("(E12.3)", 0.0), "   0.000E+00", "zero"},
        {io::format("(E9.3)", 0.5), "0.500E+00", "exact fit keeps the leading zero"},
        {io::format("(E9.3)", -0.5), "-.500E+00", "one column short drops the leading zero"},
        {io::format("(E8.3)", -0.5), "********", "does not fit"},
        {io::format("(F10.0)", 25.0), "       25.", "F with no decimals"},
        {io::format("(F8.3)", 3.14159), "   3.142", "rounded to nearest"},
        {io::format("(F4.2)", 0.5), "0.50", "leading zero when there is room"},
        {io::format("(F3.2)", 0.5), ".50", "no room for the leading zero"},
        {io::format("(F4.2)", -0.5), "-.50", "negative, no room for the zero"},
        {io::format("(F8.2)", -0.0001), "   -0.00", "negative value rounding to zero keeps its sign"},
        {io::format("(F8.3)", 1e5), "********", "F overflow"},
        {io::format("(F3.0)", 0.5), " 0.", "exact binary tie rounds to even"},
        {io::format("(F4.0)", 3.5), "  4.", "exact binary tie rounds to even"},
        {io::format("(1P,F8.3)", 1.5), "  15.000", "scale factor multiplies an F value"},
        {io::format("(I5)", 42L), "   42", "long item"},
        {io::format("(A6)", io::CText{title, 8}), "ABCDEF", "A6 of an 8-byte slot: leftmost six"},
        {io::format("(A10)", io::CText{title, 8}), "  ABCDEFGH", "wider field: blanks first"},
        {io::format("(A)", io::CText{title, 8}), "ABCDEFGH", "A without width: the slot"},
        {io::format("(A1)", code), "C", "character in an integer slot"},
        {io::format("(' IT''S',I2)", 5), " IT'S 5", "doubled apostrophe"},
        {io::format("(I3,' A',I3,' B')", 1), "  1 A", "stops at the first descriptor with no item"},
        {io::format("(I3,/)", 1), "  1\n", "layout ending in / writes one more empty line"},
        {io::format("(/)"), "\n", "(/) writes two empty lines"},
        {io::format("(' ',3X,'X')"), "    X", "no items: literals and X only"},
        // gfortran leaves trailing X columns unwritten; here nX always
        // writes n blanks.
        {io::format("(I3,2X)", 7), "  7  ", "trailing X writes blanks"},
        {io::format("('H',2(I2,'.'))", 1, 2, 3, 4, 5), "H 1. 2.\n 3. 4.\n 5.",
         "reversion to the last group with its repeat count"},
        {io::format("('X',I2)", 1, 2), "X 1\nX 2", "no group: reversion to the start"},
        {io::format("(I1,2(I1,(I1)),I1)", std::span<const int>(nine)), "123456\n789",
         "reversion to the last outer group, not an inner one"},
        {io::format("(' TIME',9X,1P,8E12.3)", ten),
         " TIME            1.000E+00   2.000E+00   3.000E+00   4.000E+00   5.000E+00   6.000E+00   7.000E+00   8.000E+00\n"
         " TIME            9.000E+00   1.000E+01",
         "second line repeats the literal and keeps 1P"},
        {io::format("(/,/'TEXT')"), "\n\nTEXT", "comma may be left out around /"},
        {io::format("(1X,1PE10.3)", 2.0), "  2.000E+00", "comma may be left out after P"},
        {io::format("( i 3 , f 5 . 1 )", 1, 2.25), "  1  2.2", "blanks and lower case"},
        {io::format("(I3,F6.1)", 1, 2), "  1   2.0", "integer item through F"},
        {io::format("(2I3)", std::vector<int>{}, 4, std::vector<int>{5}), "  4  5", "empty arrays add no items"},
    };
    // EXPECT rather than ASSERT, so every row that differs is reported with its label, not only
    // the first.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(LayoutWrite, TitleWordsInRealSlots) {
    // Titles live as six characters in 8-byte real slots.
    double words[2];
    // Each title word is six characters padded with blanks to eight bytes; A6 takes the leftmost
    // six of a slot, so 2A6 joins ELASTI and C BEAM into ELASTIC BEAM with no gap.
    std::memcpy(&words[0], "ELASTI  ", 8);
    std::memcpy(&words[1], "C BEAM  ", 8);
    EXPECT_EQ(io::format("(' ',2A6,'|')", std::span<const double>(words, 2)), " ELASTIC BEAM|");
    char slots[16];
    std::memcpy(slots, "ELASTI  C BEAM  ", 16);
    // The same two words held in a plain character buffer; the four-argument CText must lead to
    // the same line as the two real slots.
    EXPECT_EQ(io::format("(' ',2A6,'|')", io::CText{slots, 6, 2, 8}), " ELASTIC BEAM|");
}

// A capturing OutUnit collects the written lines as text. The first write gives the line N, then
// reverts to the group (I3) for each item, one line apiece; (/) then adds two empty lines, so the
// capture ends in three line ends.
TEST(LayoutWrite, LinesGoToTheUnitOneByOne) {
    io::OutUnit u;
    u.capture(true);
    io::write(u, "(' N',/,(I3))", std::vector<int>{1, 2});
    io::write(u, "(/)");
    EXPECT_EQ(u.captured(), " N\n  1\n  2\n\n\n");
}

// Free-form writes: each call makes one line that starts with a blank and puts one blank between
// items; reals always show a point (100 as 100.0), large and small ones take E with a two-digit
// exponent, and a vector adds its elements in order.
TEST(LayoutWrite, FreeForm) {
    io::OutUnit u;
    u.capture(true);
    io::write_free(u, std::string_view("STARTING NODE="), 5);
    io::write_free(u, 1.5, 0.1, 100.0, -2.5e10, 1e-5, 0.0, std::vector<int>{-3, 4});
    EXPECT_EQ(u.captured(), " STARTING NODE= 5\n 1.5 0.1 100.0 -2.5E+10 1.0E-05 0.0 -3 4\n");
}

TEST(LayoutWrite, Errors) {
    for (const char* bad : {"I5", "(I5", "(I5))", "(Q5)", "(F8)", "(E12)", "(0I5)", "(5'A')", "(I5,'A)", "(I)"})
        EXPECT_THROW(io::layout(bad), io::LayoutError) << bad;
    // These three layouts parse; the error comes only when an item meets a descriptor of the wrong
    // kind, or finds no descriptor that takes it.
    EXPECT_THROW(io::format("(I5)", 1.0), io::LayoutError);                       // real through I
    EXPECT_THROW(io::format("(F8.2)", std::string_view("AB")), io::LayoutError);  // text through F
    EXPECT_THROW(io::format("(' A')", 1), io::LayoutError);                        // nothing takes the item
}

// layout() hands back a reference to a parsed Layout it keeps; equal text must give the very same
// object even when it comes from another buffer.
TEST(Layout, ParsedOnceAndKeyedOnText) {
    const io::Layout& a = io::layout("(I5,F8.2)");
    std::string s = "(I5,F8.2)";
    EXPECT_EQ(&io::layout(s), &a);
    // Same buffer, new text: must not hand back the old layout.
    s = "(I6,F8.2)";
    EXPECT_NE(&io::layout(s), &a);
    // The result must come from the new I6 layout: 1 right-justified in six columns, then 2.00 in
    // eight.
    EXPECT_EQ(io::format(s, 1, 2.0), "     1    2.00");
}

// ---------------------------------------------------------------------------

struct ReadCase {
    const char* fmt;
    const char* card;
    // want is a double even for the integer rows; EXPECT_EQ compares the int read against it
    // exactly.
    double want;
    const char* what;
};

// Reads one card (the text plus a line end) through fmt into v; v starts at -999, so a read that
// leaves it untouched is told apart from one that reads zero.
double read_real(const char* fmt, const char* card) {
    auto u = io::InUnit::from_text(std::string(card) + "\n");
    double v = -999.0;
    io::read(u, fmt, v);
    return v;
}

// The integer counterpart of read_real, with the same -999 starting value.
int read_int(const char* fmt, const char* card) {
    auto u = io::InUnit::from_text(std::string(card) + "\n");
    int v = -999;
    io::read(u, fmt, v);
    return v;
}

TEST(LayoutRead, NumericFields) {
    const ReadCase ints[] = {
        {"(I5)", "12   ", 12, "left-justified"},
        {"(I5)", "   12", 12, "right-justified"},
        {"(I5)", "1 2", 12, "inner blank ignored"},
        {"(I5)", "", 0, "empty card"},
        {"(I5)", "  -3", -3, "sign"},
        {"(5X,I5)", "99999   42", 42, "X skips columns"},
        {"(I2)", "12345", 12, "field ends at its width"},
    };
    for (const auto& c : ints) EXPECT_EQ(read_int(c.fmt, c.card), c.want) << c.what;

    // Without a point, d digits go right of an implied point: 12345 in F10.2 is 123.45, and 100 in
    // F10.4 is 0.0100; a point in the field overrides d, and 1P with no exponent divides by ten,
    // so 1.5 reads 0.15.
    const ReadCase reals[] = {
        {"(F10.2)", "12345", 123.45, "implied decimals"},
        {"(F10.2)", "1.5", 1.5, "point overrides d"},
        {"(F10.0)", "25", 25.0, "no implied decimals"},
        {"(2I5,7F10.4)", "", 0.0, "blank card"},
        {"(F10.4)", "       100", 0.01, "100 with four implied decimals"},
        {"(F10.0)", "1.0D2", 100.0, "D exponent"},
        {"(F10.0)", "1.0+2", 100.0, "bare-sign exponent"},
        {"(F10.0)", "1.0e-2", 0.01, "lower-case e"},
        {"(F10.0)", "-3", -3.0, "negative"},
        {"(E10.3)", "12345", 12.345, "E input as F"},
        // With an exponent and no point the digits are taken as they stand;
        // gfortran would still apply the implied decimals (10.0 and
        // 12345.0 here).
        {"(F10.2)", "1E3", 1000.0, "exponent without point ignores d"},
        {"(F10.2)", "12345E2", 1234500.0, "exponent without point ignores d"},
        {"(1P,F10.2)", "1.5", 0.15, "scale factor divides when there is no exponent"},
        {"(1P,F10.2)", "1.5E1", 15.0, "scale factor ignored with an exponent"},
        {"(F10.0)", "1e-400", 0.0, "underflow reads zero"},
    };
    // Doubles are compared exactly, so each read must land on the same double as the decimal
    // literal beside it.
    for (const auto& c : reals) EXPECT_EQ(read_real(c.fmt, c.card), c.want) << c.fmt << " [" << c.card << "] " << c.what;
}

// Each deck must raise CardError locating the bad field: the card's line, the field's first column
// and width, the field's text and its descriptor.
TEST(LayoutRead, BadFields) {
    struct Bad {
        const char* fmt;
        const char* deck;
        long line;
        int column;
        int width;
        const char* field;
        const char* desc;
        char items;  // 'i': one integer, 'x': one real, 'b': integer and real
    };
    // The column counts skipped columns: with 5X the field starts in column 6. The field text is
    // the card's columns that fall within the field, so the short card "     abc" gives abc; in
    // the I5,/,E12.3 row the bad field sits on card 2, column 1.
    const Bad cases[] = {
        {"(I5)", "1.5", 1, 1, 5, "1.5", "I5", 'i'},
        {"(5X,F10.0)", "     abc", 1, 6, 10, "abc", "F10.0", 'x'},
        {"(F10.0)", "1.2.3", 1, 1, 10, "1.2.3", "F10.0", 'x'},
        {"(F10.0)", "1.5e", 1, 1, 10, "1.5e", "F10.0", 'x'},
        {"(F10.0)", "1.0Q2", 1, 1, 10, "1.0Q2", "F10.0", 'x'},  // only E and D mark an exponent
        {"(F10.0)", "1e400", 1, 1, 10, "1e400", "F10.0", 'x'},
        {"(I10)", "2147483648", 1, 1, 10, "2147483648", "I10", 'i'},
        {"(I5,/,E12.3)", "1\n  1,5", 2, 1, 12, "  1,5", "E12.3", 'b'},
        // Fields that hold no digit before the exponent are slips, not zeros.
        {"(F10.2)", "+-38368811", 1, 1, 10, "+-38368811", "F10.2", 'x'},  // two signs
        {"(F10.2)", ".E39084511", 1, 1, 10, ".E39084511", "F10.2", 'x'},  // point and exponent
        {"(F10.0)", "    E5", 1, 1, 10, "    E5", "F10.0", 'x'},          // exponent alone
        {"(F10.0)", "  +E", 1, 1, 10, "  +E", "F10.0", 'x'},              // exponent letter alone
        {"(E12.3)", "     .", 1, 1, 12, "     .", "E12.3", 'x'},          // point alone
        {"(F10.0)", "   - .", 1, 1, 10, "   - .", "F10.0", 'x'},          // sign and point
        {"(F10.0)", "-", 1, 1, 10, "-", "F10.0", 'x'},                    // sign alone
        {"(5X,F10.0)", "    3  --5", 1, 6, 10, "  --5", "F10.0", 'x'},
        {"(I5)", "  -  ", 1, 1, 5, "  -  ", "I5", 'i'},
        {"(I5)", "  +-3", 1, 1, 5, "  +-3", "I5", 'i'},
        {"(F10.0)", "1.5E+-2", 1, 1, 10, "1.5E+-2", "F10.0", 'x'},
        {"(F10.0)", "1.5-", 1, 1, 10, "1.5-", "F10.0", 'x'},  // exponent sign without digits
        {"(F10.0)", "1E+", 1, 1, 10, "1E+", "F10.0", 'x'},
    };
    for (const auto& c : cases) {
        // The decks have no closing line end; the last card must still be read.
        auto u = io::InUnit::from_text(c.deck);
        int i = 0;
        double x = 0;
        try {
            if (c.items == 'b') io::read(u, c.fmt, i, x);
            else if (c.items == 'i') io::read(u, c.fmt, i);
            else io::read(u, c.fmt, x);
            // Reaching this line means the read returned normally, which no row allows.
            ADD_FAILURE() << c.fmt << " [" << c.deck << "] read without error";
        } catch (const io::CardError& e) {
            EXPECT_EQ(e.line, c.line) << c.deck;
            EXPECT_EQ(e.column, c.column) << c.deck;
            EXPECT_EQ(e.width, c.width) << c.deck;
            EXPECT_EQ(e.field, c.field) << c.deck;
            EXPECT_EQ(e.descriptor, c.desc) << c.deck;
        }
    }
}

// A control character (NUL, tab, form feed, DEL) in a field makes the field
// unreadable, whatever its descriptor; the message shows it as '?'. Outside
// every field it does no harm.
TEST(LayoutRead, ControlCharactersInFields) {
    using namespace std::string_literals;
    // One card of the control-character table; a row with column 0 must read without error.
    struct Case {
        const char* fmt;
        std::string card;
        int column;  // of the bad field; 0: the card reads
        const char* field;
        const char* desc;
    };
    // The second card's literal is split after \0 so that the 1 is not taken into the octal
    // escape. In the first row F10.0 spans columns 6 to 15, two blanks, the tab, a blank and 2.5,
    // shown as "  ? 2.5".
    const Case cases[] = {
        {"(I5,F10.0)", "    1  \t 2.5"s, 6, "  ? 2.5", "F10.0"},
        {"(I5,F10.0)", "   \0""1"s, 1, "   ?1", "I5"},
        {"(I5,F10.0)", "    1      \f2.5"s, 6, "      ?2.5", "F10.0"},
        {"(I5,F10.0)", "    1\x7f"s, 6, "?", "F10.0"},
        {"(A4,I5)", "AB\0D    7"s, 1, "AB?D", "A4"},
        {"(A4,I5)", "ABCD    7\t"s, 0, "", ""},  // past the last field
        {"(I5,2X,F10.0)", "    1\t\t       2.5"s, 0, "", ""},  // in skipped columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        auto u = io::InUnit::from_text(c.card + "\n");
        // Four bytes for A4, matching Chars{text, 4}.
        char text[4];
        int i = 0;
        double x = 0.0;
        try {
            // The second character of the layout picks the item list: A4 first needs a character
            // slot, the others an integer and a real.
            if (c.fmt[1] == 'A') io::read(u, c.fmt, io::Chars{text, 4}, i);
            else io::read(u, c.fmt, i, x);
            // Only the rows that must read have column 0, so a row expecting an error fails here
            // if the read succeeded.
            EXPECT_EQ(c.column, 0) << "read without error";
        } catch (const io::CardError& e) {
            EXPECT_EQ(e.column, c.column);
            EXPECT_EQ(e.field, c.field);
            EXPECT_EQ(e.descriptor, c.desc);
        }
    }
}

// 12A6 cuts the 40 columns into six-character fields: six full fields take 36, the seventh gets
// abcd padded with blanks, and the remaining five are blank because the card ends.
TEST(LayoutRead, TitleCardIntoSixCharacterWords) {
    // 40 characters read by 12A6 into 8-byte slots.
    const std::string card = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    auto u = io::InUnit::from_text(card);
    char words[12 * 8];
    // The '?' fill shows any byte the read leaves unset; the two bytes after each six characters
    // must turn into blanks.
    std::memset(words, '?', sizeof words);
    io::read(u, "(12A6)", io::Chars{words, 8, 12});
    EXPECT_EQ(std::string(words, 8), "012345  ");
    EXPECT_EQ(std::string(words + 5 * 8, 8), "UVWXYZ  ");
    EXPECT_EQ(std::string(words + 6 * 8, 8), "abcd    ");
    for (int k = 7; k < 12; ++k) EXPECT_EQ(std::string(words + k * 8, 8), "        ") << k;

    // The same card into real slots, as the program keeps titles.
    auto u2 = io::InUnit::from_text(card);
    double title[12];
    // The same read into twelve 8-byte real slots, the form the program keeps titles in.
    io::read(u2, "(12A6)", std::span<double>(title, 12));
    EXPECT_EQ(std::memcmp(&title[6], "abcd    ", 8), 0);
    // Writing the slots back with 12A6 gives the 40 characters, then 2 blanks after abcd and 30
    // for the five blank words: 32 in all.
    EXPECT_EQ(io::format("(12A6)", std::span<const double>(title, 12)), card + std::string(32, ' '));
}

TEST(LayoutRead, CharacterSlots) {
    // A1 takes C, 2X skips two blanks, the first A10 takes ABCDEFGHIJ and the second the ten
    // columns "  name.dat".
    auto u = io::InUnit::from_text("C  ABCDEFGHIJ  name.dat");
    int code = 0;
    char eight[8];
    char name[20];
    io::read(u, "(A1,2X,A10,A10)", code, io::Chars{eight, 8}, io::Chars{name, 20});
    EXPECT_EQ(std::memcmp(&code, "C   ", 4), 0);           // A1 into an integer slot
    EXPECT_EQ(std::string(eight, 8), "CDEFGHIJ");           // w >= L: rightmost L
    EXPECT_EQ(std::string(name, 20), "  name.dat          "); // w < L: left-justified, blank-padded
}

TEST(LayoutRead, CardsAndReversion) {
    // 12 values a card for as many cards as needed; the rest of the last card
    // is skipped, so the next read starts on the following card.
    std::string deck;
    // Two cards of twelve 6-column fields holding 1 to 24, then a card with 7 in I5.
    for (int c = 0; c < 2; ++c) {
        for (int k = 1; k <= 12; ++k) {
            char f[8];
            std::snprintf(f, sizeof f, "%6d", c * 12 + k);
            deck += f;
        }
        deck += '\n';
    }
    deck += "    7\n";
    auto u = io::InUnit::from_text(deck);
    std::vector<double> v(15);
    // 15 values take all twelve of card 1 and three of card 2; the other nine on card 2 are
    // skipped, so the I5 read below gets the 7 and leaves the unit on card 3.
    io::read(u, "(12F6.0)", v);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(v[static_cast<std::size_t>(k)], k + 1.0);
    int n = 0;
    io::read(u, "(I5)", n);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(u.line_number(), 3);

    // '/' moves to the next card; a layout with a group reverts to it.
    auto u2 = io::InUnit::from_text("    1\nskip\n    2    3\n    4    5\n");
    int a = 0;
    int b[4] = {};
    io::read(u2, "(I5,/,/,(2I5))", a, std::span<int>(b, 4));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[3], 5);
}

// try_read returns false only when the deck is exhausted before the read takes its first card;
// read throws DeckEnd instead, carrying the line of the last card that was read.
TEST(LayoutRead, EndOfDeck) {
    auto u = io::InUnit::from_text("    1\n");
    int a = 0, b = 0;
    EXPECT_TRUE(io::try_read(u, "(I5)", a));
    EXPECT_FALSE(io::try_read(u, "(I5)", a));
    try {
        io::read(u, "(I5)", a);
        ADD_FAILURE() << "no DeckEnd";
    } catch (const io::DeckEnd& e) {
        EXPECT_EQ(e.line, 1);
    }
    // End of file on a later card of the same read throws even in try_read.
    auto u2 = io::InUnit::from_text("    1\n");
    // a is read from the only card; reversion for b needs a second card, and that end of file
    // throws even through try_read.
    EXPECT_THROW(io::try_read(u2, "(I5)", a, b), io::DeckEnd);
    auto u3 = io::InUnit::from_text("");
    // An empty text has no card at all, so the first read throws.
    EXPECT_THROW(io::read(u3, "(I5)", a), io::DeckEnd);
}

// ---------------------------------------------------------------------------

TEST(Units, CardsFromMemoryAndFile) {
    // The \r before the first line end must be dropped, so the first card reads as first; the
    // blank line is an empty card of its own.
    const char text[] = "first\r\n\nlast without newline";
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    // A card longer than any internal chunk must come through whole.
    const std::string longcard(1500, 'x');
    std::fprintf(f, "\n%s\n", longcard.c_str());
    std::rewind(f);
    // The same cards read from a stream must come out exactly as from memory.
    io::InUnit from_file(f, "deck");
    auto from_mem = io::InUnit::from_text(std::string(text) + "\n" + longcard + "\n");
    for (io::InUnit* u : {&from_mem, &from_file}) {
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), "first");
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), "");
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), "last without newline");
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), longcard);
        // line_number counts the cards read; a next_card that finds nothing leaves it at 4.
        EXPECT_EQ(u->line_number(), 4);
        EXPECT_FALSE(u->next_card());
        EXPECT_EQ(u->line_number(), 4);
    }
    std::fclose(f);
}

// A NUL byte is a byte of the card like any other: it never ends the card,
// so the line end after it still separates two cards.
TEST(Units, NulByteStaysInsideItsCard) {
    using namespace std::string_literals;
    // The first card has a NUL in column 6; the third card is a NUL alone.
    const std::string text = "    1\0   2\n    3\n\0\n"s;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    io::InUnit from_file(f, "deck");
    auto from_mem = io::InUnit::from_text(text);
    for (io::InUnit* u : {&from_mem, &from_file}) {
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), std::string_view("    1\0   2", 10));
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), "    3");
        ASSERT_TRUE(u->next_card());
        EXPECT_EQ(u->card(), std::string_view("\0", 1));
        EXPECT_FALSE(u->next_card());
        EXPECT_EQ(u->line_number(), 3);
    }
    // The stream is read again from the start for a formatted read.
    std::rewind(f);
    io::InUnit deck(f, "deck");
    int a = 0, b = 0;
    try {
        // The second I5 field, columns 6 to 10, begins with the NUL, so the error is at column 6
        // and shows the field as "?   2".
        io::read(deck, "(2I5)", a, b);
        ADD_FAILURE() << "the NUL was read as part of a number";
    } catch (const io::CardError& e) {
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ(e.column, 6);
        EXPECT_EQ(e.field, "?   2");
    }
    // The failed read still moved past card 1, so this read gets 3 from card 2.
    io::read(deck, "(I5)", a);
    EXPECT_EQ(a, 3);
    std::fclose(f);
}

// A file that cannot take the lines (the full device) fails the first flush
// with a message naming the unit; the unit then takes no more lines.
TEST(Units, FailedWriteIsReportedOnce) {
    // Every write to /dev/full fails with no space left, though opening it succeeds.
    std::FILE* f = std::fopen("/dev/full", "w");
    if (!f) GTEST_SKIP() << "no /dev/full here";
    io::OutUnit u(f, false);
    // The name set here appears in the message after 'the', as the expected prefix shows.
    u.set_name("report file r.out");
    io::write(u, "(' LINE')");
    try {
        // The write above is only buffered; the failure shows when the buffer is flushed.
        u.flush();
        ADD_FAILURE() << "the write to the full device succeeded";
    } catch (const io::WriteError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("the report file r.out cannot be written: ", 0), 0u) << e.what();
    }
    // After its first failure the unit is marked failed; later writes and flushes throw nothing.
    EXPECT_TRUE(u.failed());
    io::write(u, "(' LINE')");
    EXPECT_NO_THROW(u.flush());
    // A large report fails already while it is written, not only at the end.
    io::OutUnit big(f, false);
    // 10000 lines are far more than the one line above, and WriteError must come from within the
    // loop of writes.
    EXPECT_THROW(
        for (int k = 0; k < 10000; ++k) io::write(big, "(' LINE',I6)", k), io::WriteError);
    std::fclose(f);
}

TEST(Units, OutUnitBuffersAndDropsControlCharacter) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::string want;
    {
        io::OutUnit u(f, false);
        // Each line is 12 bytes, 240000 in all, more than one buffer chunk, so chunk boundaries
        // are crossed.
        for (int k = 0; k < 20000; ++k) {  // several buffer chunks
            io::write(u, "(' LINE',I6)", k);
            char b[32];
            std::snprintf(b, sizeof b, " LINE%6d\n", k);
            want += b;
        }
    }  // destructor flushes
    std::rewind(f);
    // Ten bytes of room beyond the expected size, so extra output shows as a length mismatch.
    std::string got(want.size() + 10, '\0');
    got.resize(std::fread(got.data(), 1, got.size(), f));
    EXPECT_EQ(got, want);
    std::fclose(f);

    io::OutUnit console;
    // With the flag true the unit drops the first character of each line: ' ENTER' becomes ENTER
    // and '1X' becomes X, and the trailing / still adds one empty line.
    console.attach(nullptr, true);
    console.capture(true);
    io::write(console, "(' ENTER',/,'1X',/)");
    EXPECT_EQ(console.captured(), "ENTER\nX\n\n");
}

}  // namespace

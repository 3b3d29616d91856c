// The layout engine against gfortran as an independent reference: a Fortran
// program is generated at test time that writes (and reads) the same items
// through the same layouts; its output must match ours line by line.
//
// Known departures (covered in test_layout.cpp instead, where our rules hold):
//  - F/E input with an exponent but no decimal point: gfortran still applies
//    the implied decimals, we take the digits as they stand ("1E3" in F10.2).
//  - Trailing nX on output: gfortran leaves the columns unwritten, we write blanks.
//  - A numeric field that is not blank but has no digit before its exponent (a
//    sign, a point or an exponent alone, two signs): gfortran reads some of
//    these as zero and rejects others; we reject them all. For these fields
//    the test asks that gfortran never made a nonzero value of them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/layout.h"

namespace io = elsa::io;
namespace fs = std::filesystem;

namespace {

// Streams every argument in order into one string with a fold expression; it builds the shell
// commands and failure messages.
template <class... A>
std::string cat(const A&... a) {
    std::ostringstream s;
    (s << ... << a);
    return s.str();
}

// True when the compiler runs and exits with status 0; both tests skip otherwise.
bool have_gfortran() { return std::system("gfortran --version >/dev/null 2>&1") == 0; }

// A scratch directory named by tag and process id under the system temporary directory, created at
// construction and removed with all its contents at destruction; the error_code overload keeps the
// destructor from throwing.
class TempDir {
public:
    explicit TempDir(const std::string& tag)
        : path_(fs::temp_directory_path() / ("elsa_layout_" + tag + "_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Compiles and runs `src`; returns its output split at "@@ k" marker lines.
std::map<int, std::vector<std::string>> run_fortran(const std::string& src, const std::string& tag) {
    // The directory holds the source, executable, output and compiler messages and is removed when
    // the function returns; the tag keeps the write and read programs apart within one process.
    TempDir dir(tag);
    const fs::path f90 = dir.path() / "cmp.f90", exe = dir.path() / "cmp", out = dir.path() / "out.txt";
    std::ofstream(f90) << src;
    const std::string compile =
        cat("gfortran -ffree-line-length-none -o '", exe.string(), "' '", f90.string(), "' 2>'", (dir.path() / "cc.txt").string(), "'");
    // On a compile failure the compiler's messages are reported and an empty map returned, so the
    // caller's size check fails too.
    if (std::system(compile.c_str()) != 0) {
        std::ifstream cc(dir.path() / "cc.txt");
        std::stringstream ss;
        ss << cc.rdbuf();
        ADD_FAILURE() << "gfortran failed:\n" << ss.str();
        return {};
    }
    const std::string run = cat("'", exe.string(), "' >'", out.string(), "'");
    EXPECT_EQ(std::system(run.c_str()), 0);
    std::map<int, std::vector<std::string>> cases;
    std::ifstream in(out);
    std::string line;
    // Lines before the first marker would be kept under key -1.
    int current = -1;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) == 0) {
            current = std::stoi(line.substr(3));
            // Creates the entry even if the case prints nothing after its marker, so every marker
            // counts toward the size check.
            cases[current];
        } else {
            cases[current].push_back(line);
        }
    }
    return cases;
}

// Splits at every line end and keeps the piece after the last one, so "  1\n" gives two lines, the
// second empty, and "\n" gives two empty lines, as gfortran prints for (/).
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> v;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = s.find('\n', start);
        // When no line end is left, nl - start wraps to a huge count and substr takes the rest of
        // the string.
        v.push_back(s.substr(start, nl - start));
        if (nl == std::string::npos) return v;
        start = nl + 1;
    }
}

// Wraps text in apostrophes and doubles each one inside, so AB'CD becomes 'AB''CD'.
std::string fortran_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

std::string fortran_int(long v) {
    // In Fortran the minus of -2147483648 applies to 2147483648, which does not fit a default
    // integer, so the lowest value is written as an expression.
    if (v == std::numeric_limits<std::int32_t>::min()) return "(-2147483647-1)";
    return std::to_string(v);
}

// The raw 64-bit pattern of a double, copied with memcpy.
std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Deterministic generator, so that a failure can be reproduced.
struct Lcg {
    // A fixed seed, so every run builds the same value lists on both sides.
    std::uint64_t s = 0x2545F4914F6CDD1DULL;
    std::uint64_t next() {
        // The state advances modulo 2 to the 64 through unsigned wraparound; next returns its top
        // 53 bits.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return s >> 11;
    }
};

// A fixed list of edges (signed zeros, rounding edges such as 9.9995, extremes, subnormals,
// infinities, NaN), then seeded random batches; the same vector feeds the Fortran program and our
// formatter.
std::vector<double> real_values() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.125, 0.375, -0.625, 2.5, 3.5, 12.5, -12.5, 0.1, 1.0 / 3.0, -2.0 / 3.0,
        9.9995, 9.99949999999, 99999.9995, 0.99995, 0.999995, 999.9995, 9999999.9, 1e10, 123456.789, -123456.789,
        1.23456789e-5, 0.0005, -0.0005, 0.00049999, 1e-300, -1e-300, 1e300, -1e300, 1e-100, 1e100, 9.99999e99,
        9.9999e-100, 5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), inf, -inf, std::numeric_limits<double>::quiet_NaN(), 25.0, 100.0,
        1234.5678, -98765.4321, 0.045, 1.03125, 2.71875,
    };
    Lcg g;
    // Exact binary ties: odd multiples of a power of two land halfway between
    // decimal neighbours at some digit.
    for (int k = 0; k < 40; ++k) {
        // odd runs from 1 to 8191, j from 1 to 14 and s from -8 to 21, so the power of two runs
        // from -22 to 20; odd 5 at power -1 gives 2.5, a tie at the units digit.
        const double odd = static_cast<double>(2 * (g.next() % 4096) + 1);
        const int j = static_cast<int>(g.next() % 14) + 1;
        const int s = static_cast<int>(g.next() % 30) - 8;
        v.push_back(std::ldexp(odd, s - j) * ((g.next() & 1) ? -1.0 : 1.0));
    }
    // Random values over the whole range 1e-300 .. 1e300.
    for (int k = 0; k < 80; ++k) {
        // m lies in [1, 2) with 52 random fraction bits; e from -995 to 994 spreads the magnitudes
        // over about 1e-300 to 1e300.
        const double m = 1.0 + static_cast<double>(g.next() % (1ULL << 52)) / 4503599627370496.0;
        const int e = static_cast<int>(g.next() % 1990) - 995;
        v.push_back(std::ldexp(m, e) * ((g.next() & 1) ? -1.0 : 1.0));
    }
    // And a denser band of ordinary magnitudes.
    for (int k = 0; k < 60; ++k) {
        const double m = 1.0 + static_cast<double>(g.next() % (1ULL << 52)) / 4503599627370496.0;
        // e from -30 to 29 keeps these values between about 1e-9 and 1e9.
        const int e = static_cast<int>(g.next() % 60) - 30;
        v.push_back(std::ldexp(m, e) * ((g.next() & 1) ? -1.0 : 1.0));
    }
    // Rounded left of the point under a negative scale factor: a last binary
    // digit that decides the decimal rounding, a value whose integer digits
    // outnumber the columns before it is scaled, and exact halves.
    for (double x : {-1.0000000000000001e18, 10000100000.0, 50.0, 150.0, -250.0, 5.0, 15.0, 0.5, 99999999.5, 1e22})
        v.push_back(x);
    return v;
}

// Edges around the field widths used (99999 and 100000 for I5, the int extremes), then 30 seeded
// values of up to eight digits with a random sign; digits 0 gives m of 1 and thus 0.
std::vector<int> int_values() {
    std::vector<int> v = {0,        1,         -1,        7,        42,       999,        -99,
                          -100,     99999,     -9999,     100000,   -10000,   123456,     999999,
                          -99999,   12345678,  99999999,  -9999999, 100000000, 2147483647, -2147483647 - 1};
    Lcg g;
    for (int k = 0; k < 30; ++k) {
        const auto digits = static_cast<int>(g.next() % 9);
        long m = 1;
        for (int d = 0; d < digits; ++d) m *= 10;
        v.push_back(static_cast<int>(static_cast<long>(g.next() % static_cast<std::uint64_t>(m)) * ((g.next() & 1) ? -1 : 1)));
    }
    return v;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

struct WItem {
    // Int is a single integer; Reals a slice of the real list given by off and cnt; AllInts the
    // whole integer list; Texts a run of character slots of one length.
    enum Kind { Int, Reals, AllInts, Texts } kind;
    long i = 0;
    std::size_t off = 0, cnt = 0;
    std::vector<std::string> texts;  // equal lengths
};
// Short builders, so the case table reads like a Fortran item list.
WItem I(long v) { return {WItem::Int, v, 0, 0, {}}; }
WItem R(std::size_t off, std::size_t cnt) { return {WItem::Reals, 0, off, cnt, {}}; }
WItem AllI() { return {WItem::AllInts, 0, 0, 0, {}}; }
WItem T(std::vector<std::string> t) { return {WItem::Texts, 0, 0, 0, std::move(t)}; }

// A layout and the items written through it, in order.
struct WCase {
    std::string fmt;
    std::vector<WItem> items;
};

TEST(LayoutGfortran, WritesLikeFortran) {
    if (!have_gfortran()) GTEST_SKIP() << "gfortran not on PATH";
    // Both lists are built here and fed unchanged to both sides, so the two sides format the same
    // values.
    const std::vector<double> v = real_values();
    const std::vector<int> iv = int_values();
    const std::size_t nv = v.size();

    std::vector<WCase> cases;
    // Each real layout takes the whole real list, repeating through reversion, including negative
    // scale factors, which round left of the point.
    for (const char* f : {"(F8.3)", "(F10.2)", "(F13.3)", "(F15.5)", "(F10.0)", "(F5.2)", "(F4.0)", "(F3.0)", "(F4.2)",
                          "(E14.5)", "(E15.5)", "(E15.7)", "(E12.3)", "(E20.8)", "(E22.14)", "(E10.1)", "(E9.3)",
                          "(1P,E12.3)", "(1P,E11.3)", "(1P,E12.2)", "(1P,E14.4)", "(1P,E10.1)", "(1P,8E12.3)",
                          "(2X,1P,E12.3,F12.3)", "(1X,1PE12.3,0P,E12.3)", "(3F13.3)", "(6E14.5)", "(-1P,F22.0)",
                          "(-2P,F10.0)", "(-1P,F8.0)", "(-3P,F14.1)", "(-2P,F12.1)", "(-1P,F5.0)"})
        cases.push_back({f, {R(0, nv)}});
    for (const char* f : {"(I5)", "(I6)", "(I8)", "(I3)", "(I12)", "(10I5)"}) cases.push_back({f, {AllI()}});
    // Mixed items whose reversion to (7X,I8,6E14.5) starts a new line; the R offsets pick distinct
    // slices of the real list.
    cases.push_back({"(' ',I6,I8,6E14.5,/,(7X,I8,6E14.5))", {I(12), I(345), R(0, 6), I(7), R(6, 6), I(8), R(12, 3)}});
    cases.push_back({"(/,/,' EQUATION NUMBERS',/,'    N    X    Y    Z   XX   YY   ZZ',/,(7I5))", {AllI()}});
    cases.push_back({"(' ',12A6)", {T({"ELASTI  ", "C FRAM  ", "E TEST  ", " CASE   ", "NUMBER  ", " 1      ", "        ",
                                       "        ", "        ", "        ", "        ", "        "})}});
    // A of 8-byte slots at several widths: A1 and A3 take the leftmost columns, A10 puts blanks
    // first, A alone writes the whole slot, and the apostrophe in AB'CD passes through
    // fortran_quote.
    cases.push_back({"(A1,A10,A3,A,A8)", {T({"C       ", "WORDWORD", "XYZ12345", "AB'CD   ", "FULLSLOT"})}});
    cases.push_back({"(' TIME',9X,1P,8E12.3)", {R(100, 10)}});
    cases.push_back({"(I5,3F13.3)", {I(1), R(20, 3), I(2), R(23, 3)}});
    cases.push_back({"(I5,6E14.5)", {I(1), R(30, 6), I(-22), R(36, 6)}});
    cases.push_back({"(I5,I4,1P,E11.3,5E12.3,/,8X,6E12.3,/)", {I(17), I(2), R(60, 12)}});
    cases.push_back({"(/)", {}});
    cases.push_back({"('HEAD',2(I3,F6.2),' END')", {I(1), R(0, 1), I(2), R(1, 1), I(3), R(2, 1)}});
    cases.push_back({"(1X,2(I2,2(F5.1)),(I4))", {I(1), R(2, 2), I(2), R(4, 2), I(3), I(4), I(5)}});
    cases.push_back({"(' IT''S',I3)", {I(9)}});
    cases.push_back({"(I3,/,/,I3)", {I(1), I(2)}});
    cases.push_back({"(/,/' TEXT'/)", {}});
    cases.push_back({"(I8,12X,I3,1P,2E14.4,7X,'NA')", {I(100), I(3), R(40, 2), I(101), I(4), R(42, 2)}});
    cases.push_back({"(F12.5,2X,1P,8E12.3)", {R(50, 9)}});
    // An empty literal or text first on a fresh line.
    cases.push_back({"('',I3)", {I(7)}});
    cases.push_back({"(A,I3,A)", {T({""}), I(8), T({""})}});

    // Fortran side.
    std::ostringstream src;
    // Reals go into the program as their 64-bit patterns and are turned back with transfer, so
    // gfortran sees exactly the same doubles, NaN and -0.0 included, with no decimal to parse.
    src << "program cmp\n  implicit none\n";
    src << "  integer(8), parameter :: rb(" << nv << ") = [ &\n";
    for (std::size_t k = 0; k < nv; ++k) {
        const auto b = static_cast<std::int64_t>(bits(v[k]));
        // The pattern of -0.0 is the lowest 64-bit integer, which cannot be written as a literal
        // for the same reason as in fortran_int.
        src << "    " << (b == std::numeric_limits<std::int64_t>::min() ? std::string("(-9223372036854775807_8-1_8)")
                                                                        : std::to_string(b) + "_8")
            << (k + 1 < nv ? ", &\n" : " ]\n");
    }
    src << "  integer, parameter :: iv(" << iv.size() << ") = [ &\n";
    for (std::size_t k = 0; k < iv.size(); ++k) src << "    " << fortran_int(iv[k]) << (k + 1 < iv.size() ? ", &\n" : " ]\n");
    src << "  real(8) :: v(" << nv << ")\n  v = transfer(rb, 1d0, " << nv << ")\n";
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // Each case first prints its marker on a line of its own; the layout goes in double
        // quotes, so its apostrophes stay as written.
        src << "  write(*,'(A)') '@@ " << c << "'\n  write(*,\"" << cases[c].fmt << "\")";
        const char* sep = " ";
        for (const WItem& it : cases[c].items) {
            src << sep;
            sep = ", ";
            switch (it.kind) {
            case WItem::Int: src << fortran_int(it.i); break;
            // Fortran sections are 1-based and inclusive: off 100 and cnt 10 become v(101:110).
            case WItem::Reals: src << "v(" << it.off + 1 << ":" << it.off + it.cnt << ")"; break;
            case WItem::AllInts: src << "iv"; break;
            case WItem::Texts:
                // The type spec in the array constructor gives every text the declared length.
                src << "[character(len=" << it.texts[0].size() << ") :: ";
                for (std::size_t k = 0; k < it.texts.size(); ++k) src << (k ? ", " : "") << fortran_quote(it.texts[k]);
                src << "]";
                break;
            }
        }
        src << "\n";
    }
    src << "end program\n";
    auto ref = run_fortran(src.str(), "write");
    // One map entry per case; a missing marker or run failure shows as a size mismatch.
    ASSERT_EQ(ref.size(), cases.size());

    // Our side.
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::vector<io::OutItem> items;
        // Reserved for at most one string per item, so push_back never reallocates; each CText
        // points into joined.back(), which a reallocation could move.
        std::vector<std::string> joined;  // text slots laid end to end
        joined.reserve(cases[c].items.size());
        for (const WItem& it : cases[c].items) {
            switch (it.kind) {
            case WItem::Int: items.emplace_back(it.i); break;
            case WItem::Reals: items.emplace_back(std::span<const double>(v.data() + it.off, it.cnt)); break;
            case WItem::AllInts: items.emplace_back(iv); break;
            case WItem::Texts: {
                std::string all;
                for (const auto& t : it.texts) {
                    // CText carries a single slot length, so every slot of one item must match the
                    // first.
                    ASSERT_EQ(t.size(), it.texts[0].size()) << "slots of one item have one length";
                    all += t;
                }
                joined.push_back(std::move(all));
                items.emplace_back(io::CText{joined.back().data(), static_cast<int>(it.texts[0].size()),
                                             static_cast<int>(it.texts.size())});
                break;
            }
            }
        }
        // Formats through the cached layout and splits into lines for a line-by-line comparison
        // with gfortran.
        const auto ours = split_lines(io::format_items(io::layout(cases[c].fmt), items.data(), items.size()));
        const auto& theirs = ref[static_cast<int>(c)];
        // ASSERT on the counts, so the loop below never indexes past either vector.
        ASSERT_EQ(ours.size(), theirs.size()) << cases[c].fmt;
        for (std::size_t k = 0; k < ours.size(); ++k)
            EXPECT_EQ(ours[k], theirs[k]) << cases[c].fmt << " line " << k + 1;
    }
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

struct RItem {
    // The element kind; count is the number of elements read into this item.
    char kind;      // 'i' integer, 'r' real, 't' character slot
    int count;
    int len = 0;    // slot length: 1, 4, 8 or 20
};

// A layout, the items it reads and the cards it reads from.
struct RCase {
    std::string fmt;
    std::vector<RItem> items;
    std::vector<std::string> cards;
};

// Values stored before each read on both sides, so an element the read leaves untouched prints the
// same on both; -7.25 is exact in binary.
constexpr int kSentinelInt = -7777;
constexpr double kSentinelReal = -7.25;

// What a read produced, one line per element.
std::vector<std::string> read_ours(const RCase& c) {
    // Reads the case with our reader and prints each element as the Fortran side does: %12d for
    // I12, sixteen uppercase hex digits of the bits for Z16.16, text in brackets for (3A); ERR and
    // END match the iostat branches.
    std::string deck;
    for (const auto& card : c.cards) deck += card + "\n";
    auto u = io::InUnit::from_text(deck);
    std::vector<std::vector<int>> ints;
    std::vector<std::vector<double>> reals;
    std::vector<std::string> texts;
    // Reserving keeps the outer vectors from reallocating while InItems are built from their
    // elements, so the storage each item refers to stays where it was.
    ints.reserve(c.items.size());
    reals.reserve(c.items.size());
    texts.reserve(c.items.size());
    std::vector<io::InItem> items;
    for (const RItem& it : c.items) {
        const auto n = static_cast<std::size_t>(it.count);
        // emplace_back returns a reference to the new vector, from which the InItem is built.
        if (it.kind == 'i') items.emplace_back(ints.emplace_back(n, kSentinelInt));
        else if (it.kind == 'r') items.emplace_back(reals.emplace_back(n, kSentinelReal));
        else items.emplace_back(io::Chars{texts.emplace_back(n * static_cast<std::size_t>(it.len), '~').data(), it.len, it.count});
    }
    try {
        io::read_items(u, io::layout(c.fmt), items.data(), items.size());
    } catch (const io::CardError&) {
        return {"ERR"};
    } catch (const io::DeckEnd&) {
        return {"END"};
    }
    std::vector<std::string> out;
    // One index per store, advanced in step with the items of the same kind below.
    std::size_t ii = 0, ri = 0, ti = 0;
    char buf[64];
    for (const RItem& it : c.items) {
        for (int k = 0; k < it.count; ++k) {
            const auto uk = static_cast<std::size_t>(k);
            if (it.kind == 'i') {
                std::snprintf(buf, sizeof buf, "%12d", ints[ii][uk]);
                out.emplace_back(buf);
            } else if (it.kind == 'r') {
                // The bit pattern makes -0.0 against 0.0 and any last-bit difference count as a
                // mismatch.
                std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(bits(reals[ri][uk])));
                out.emplace_back(buf);
            } else {
                out.push_back(cat("[", std::string_view(texts[ti]).substr(uk * static_cast<std::size_t>(it.len), static_cast<std::size_t>(it.len)), "]"));
            }
        }
        if (it.kind == 'i') ++ii;
        else if (it.kind == 'r') ++ri;
        else ++ti;
    }
    return out;
}

// True when the card has no point but an exponent: a letter E or D past the first column, or a
// sign right after a digit; 1E3 and 1-2 qualify, while "  -3" does not, as its sign follows a
// blank.
bool exponent_without_point(const std::string& card) {
    if (card.find('.') != std::string::npos) return false;
    for (std::size_t k = 1; k < card.size(); ++k) {
        const char c = card[k];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') return true;
        if ((c == '+' || c == '-') && card[k - 1] >= '0' && card[k - 1] <= '9') return true;
    }
    return false;
}

// Not blank, and no digit before the exponent part.
bool no_mantissa_digit(const std::string& field) {
    // Blanks are removed; a blank field reads zero and is not counted. After an optional sign, any
    // digit among the leading digits and points means a mantissa: 1E gives false, +-5 and .E5 give
    // true.
    std::string t;
    for (char c : field)
        if (c != ' ') t += c;
    if (t.empty()) return false;
    std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    for (; i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.'); ++i)
        if (t[i] != '.') return false;
    return true;
}

TEST(LayoutGfortran, ReadsLikeFortran) {
    if (!have_gfortran()) GTEST_SKIP() << "gfortran not on PATH";
    const std::vector<std::string> cards = {
        "12", "   12", "12   ", "1 2", "", "     ", "  -3", "+12", "- 12", "12345", "1.5", "-1.5", ".5", "5.", "+.5",
        "1E3", "1e3", "1.0D2", "1.0d-2", "1.0+2", "1.0-2", "1.5E+ 2", " 1.25E-3", "0.1", "0.3", "123456789",
        "1.7976931348623157e308", "2.5e-310", "4.9e-324", "1e-400", "3.14159265358979323846", "-0", "-0.0", "abc",
        "1.2.3", "1.5e", "1,2", "12345678901234567890", "E5", ".", "-", "+", "2147483647", "-2147483648", "2147483648",
        "   7.", "0.000000000000000000001234", "99999999999999999999.5",
        // No digit before the exponent, and other slips of the same kind.
        "+-38368811", ".E39084511", "+-5", "--5", "-+5", "E", ".E", "+E5", "-.E5", ".+5", "+.", "-.", "e5", "++",
        "1E", "1EE5", "1E+-5", "- 1", "1.5 E 2",
    };
    std::vector<RCase> cases;
    // One flag per case; the multi-item cases added after the single-field loop get false when it
    // is resized below.
    std::vector<bool> strict;  // our reader rejects the field, gfortran may read zero
    struct Single {
        const char* fmt;
        std::size_t skip;  // columns before the field
        bool implied;      // F/E field with implied decimals (d > 0)
    };
    // Each single-field layout with the columns skipped before its field and whether its d is
    // nonzero.
    for (const Single f : {Single{"(I5)", 0, false}, Single{"(I10)", 0, false}, Single{"(F10.2)", 0, true},
                           Single{"(F10.0)", 0, false}, Single{"(F30.0)", 0, false}, Single{"(E30.3)", 0, true},
                           Single{"(1P,F10.2)", 0, true}, Single{"(2X,F8.1)", 2, true}}) {
        const bool is_int = f.fmt[1] == 'I';
        for (const auto& card : cards) {
            // The field is the card after the skipped columns; std::min keeps substr in range when
            // the card is shorter than the skip.
            const std::string field = card.substr(std::min(f.skip, card.size()));
            if (f.implied && exponent_without_point(field)) continue;  // rules differ, see the top of the file
            cases.push_back({f.fmt, {{is_int ? 'i' : 'r', 1}}, {card}});
            strict.push_back(no_mantissa_digit(field));
        }
    }
    // Several items, cards, reversion and character slots.
    cases.push_back({"(12F6.0)", {{'r', 15}}, {"     1     2   3.5    -4     5     6     7     8     9    10    11    12",
                                                "    13  1.E1 99999 ignored"}});
    cases.push_back({"(2I5,7F10.4)", {{'i', 2}, {'r', 7}}, {"    1   -2       100     1.5       -.5   1.0E-3"}});
    cases.push_back({"(12A6)", {{'t', 12, 8}}, {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"}});
    cases.push_back({"(A1,A4,A10,A20,A3)", {{'t', 1, 1}, {'t', 1, 4}, {'t', 1, 8}, {'t', 1, 20}, {'t', 1, 4}},
                     {"CABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789xyz"}});
    cases.push_back({"(I5,/,/,(2I5))", {{'i', 5}}, {"    1", "skip", "    2    3", "    4    5"}});
    cases.push_back({"(2(A1,I4),5I5,3F10.0,I5,F10.0)", {{'t', 1, 4}, {'i', 1}, {'t', 1, 4}, {'i', 1}, {'i', 5}, {'r', 3}, {'i', 1}, {'r', 1}},
                     {"C  12X  13    1    0    1    1    1      10.5       -2.      1E-2    2       0.1"}});
    cases.push_back({"(I5)", {{'i', 2}}, {"    1"}});  // reversion past the last card
    // 5X skips the letters, so only the 42 is read.
    cases.push_back({"(5X,I5)", {{'i', 1}}, {"abcde   42"}});

    std::ostringstream src;
    // Arrays of 40 integers and reals, twenty slots of each length 1, 4, 8 and 20, and up to ten
    // 80-character cards; the internal read from cards(1:n) takes each element as one record.
    src << "program rd\n  implicit none\n  integer :: ia(40), ios, i\n  real(8) :: ra(40)\n"
        << "  character(len=1) :: t1(20)\n  character(len=4) :: t4(20)\n  character(len=8) :: t8(20)\n"
        << "  character(len=20) :: t20(20)\n  character(len=80) :: cards(10)\n";
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const RCase& rc = cases[c];
        // Every case first resets the arrays to the sentinels and the '~' fill.
        src << "  ia = " << kSentinelInt << "\n  ra = " << kSentinelReal << "d0\n"
            << "  t1 = '~'\n  t4 = '~~~~'\n  t8 = '~~~~~~~~'\n  t20 = repeat('~', 20)\n";
        for (std::size_t k = 0; k < rc.cards.size(); ++k) src << "  cards(" << k + 1 << ") = " << fortran_quote(rc.cards[k]) << "\n";
        // With iostat the Fortran read does not stop the program: a positive ios marks an error, a
        // negative one end of file.
        src << "  read(cards(1:" << rc.cards.size() << "), \"" << rc.fmt << "\", iostat=ios)";
        // Elements of each array come one after another, as on our side.
        struct Section {
            std::string arr;
            int a, b;
        };
        // next holds the last element used in each array, so items of one kind get consecutive
        // sections: in the 2(A1,I4) case the integers take ia(1:1), ia(2:2), ia(3:7) and ia(8:8).
        std::map<std::string, int> next;
        const char* sep = " ";
        std::vector<Section> secs;
        for (const RItem& it : rc.items) {
            // The character array is named t followed by the slot length: t1, t4, t8 or t20.
            const std::string arr = it.kind == 'i' ? std::string("ia") : it.kind == 'r' ? std::string("ra") : cat("t", it.len);
            secs.push_back({arr, next[arr] + 1, next[arr] + it.count});
            next[arr] = secs.back().b;
            src << sep << arr << "(" << secs.back().a << ":" << secs.back().b << ")";
            sep = ", ";
        }
        src << "\n  write(*,'(A)') '@@ " << c << "'\n"
            << "  if (ios > 0) then\n    write(*,'(A)') 'ERR'\n  else if (ios < 0) then\n    write(*,'(A)') 'END'\n  else\n";
        for (std::size_t k = 0; k < rc.items.size(); ++k) {
            const char kind = rc.items[k].kind;
            const Section& sc = secs[k];
            if (kind == 'i') src << "    write(*,'(I12)') ia(" << sc.a << ":" << sc.b << ")\n";
            else if (kind == 'r') src << "    write(*,'(Z16.16)') ra(" << sc.a << ":" << sc.b << ")\n";
            else src << "    write(*,'(3A)') ('[', " << sc.arr << "(i), ']', i = " << sc.a << ", " << sc.b << ")\n";
        }
        src << "  end if\n";
    }
    src << "end program\n";
    auto ref = run_fortran(src.str(), "read");
    ASSERT_EQ(ref.size(), cases.size());
    // The single-field cases come first and already have their flags; the rest are filled with
    // false.
    strict.resize(cases.size(), false);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const auto ours = read_ours(cases[c]);
        const auto& theirs = ref[static_cast<int>(c)];
        std::string deck;
        for (const auto& card : cases[c].cards) deck += cat("[", card, "]");
        // For fields without a mantissa digit our reader must reject; gfortran must print one line
        // that is ERR or a zero, the pattern of 0.0 or -0.0, or 0 in I12.
        if (strict[c]) {
            EXPECT_EQ(ours, std::vector<std::string>{"ERR"}) << cases[c].fmt << " " << deck;
            ASSERT_EQ(theirs.size(), 1u) << cases[c].fmt << " " << deck;
            EXPECT_TRUE(theirs[0] == "ERR" || theirs[0] == "0000000000000000" || theirs[0] == "8000000000000000" ||
                        theirs[0] == "           0")
                << cases[c].fmt << " " << deck << " gfortran: " << theirs[0];
            continue;
        }
        // The case is named by its layout and its cards in brackets, and our first line is shown
        // when the counts differ.
        ASSERT_EQ(ours.size(), theirs.size()) << cases[c].fmt << " " << deck << (ours.empty() ? "" : " ours: " + ours[0]);
        for (std::size_t k = 0; k < ours.size(); ++k) EXPECT_EQ(ours[k], theirs[k]) << cases[c].fmt << " " << deck << " item " << k + 1;
    }
}

}  // namespace

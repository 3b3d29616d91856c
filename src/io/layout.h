// The layout engine: every card of the deck is read, and every line of the
// report, the console and the plotting file is written, through a layout string
// such as "(2(A1,I4),5I5,3F10.0,I5,F10.0)". A layout is parsed once and cached;
// the items are given as plain arguments:
//
//     io::write(report, "(I5,3F13.3)", n, x, y, z);
//     io::write(report, "(' ',12A6)", io::CText{title, 6, 12, 8});
//     io::read(deck, "(2I5,7F10.4)", n, l, std::span<double>(f, 7));
//
// Arrays (std::span, std::vector) expand to their elements in order.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/units.h"

namespace elsa::io {

// Character slots for reading: `count` slots of `len` bytes, `stride` bytes apart
// (stride 0 means len). A6 into 8-byte slots: Chars{p, 8, 12}.
struct Chars {
    char* p;
    int len;
    int count = 1;
    int stride = 0;
};

// Character slots for writing; same shape as Chars.
struct CText {
    const char* p;
    int len;
    int count = 1;
    int stride = 0;
};

// End of file met while a read operation still needed a card.
struct DeckEnd : std::runtime_error {
    explicit DeckEnd(long line_no)
        : std::runtime_error("end of file in the input deck"), line(line_no) {}
    long line;  // number of the last line read (0 for an empty deck)
};

// A field that cannot be read with its descriptor (letters in a number, ...).
struct CardError : std::runtime_error {
    CardError(long line_no, int col, int w, std::string text, std::string desc)
        : std::runtime_error("bad field in card"),
          line(line_no), column(col), width(w), field(std::move(text)), descriptor(std::move(desc)) {}
    long line;          // deck line
    int column;         // first column of the field (1-based)
    int width;          // field width
    std::string field;  // the field's characters
    std::string descriptor;  // e.g. "I5"
    std::string note;        // what is wrong with the field, when the program can tell (a TAB)
};

// A layout string that cannot be parsed (a programming error, never deck data).
struct LayoutError : std::logic_error {
    using std::logic_error::logic_error;
};

class Layout;  // parsed form; opaque

// Parses `text` once; later calls with the same text return the cached form.
const Layout& layout(std::string_view text);

// One item of an output list.
struct OutItem {
    enum Kind : std::uint8_t { Int, Real, IntArr, RealArr, Text };
    Kind kind;
    union {
        std::int64_t iv;
        double dv;
        const int* ip;
        const double* dp;
        const char* cp;
    };
    std::size_t n = 1;   // elements of an array, slots of a text
    int len = 0;         // text slot length
    int stride = 0;      // text slot stride

    OutItem(int v) : kind(Int), iv(v) {}
    OutItem(long v) : kind(Int), iv(v) {}
    OutItem(long long v) : kind(Int), iv(v) {}
    OutItem(double v) : kind(Real), dv(v) {}
    OutItem(std::span<const int> s) : kind(IntArr), ip(s.data()), n(s.size()) {}
    OutItem(std::span<int> s) : kind(IntArr), ip(s.data()), n(s.size()) {}
    OutItem(std::span<const double> s) : kind(RealArr), dp(s.data()), n(s.size()) {}
    OutItem(std::span<double> s) : kind(RealArr), dp(s.data()), n(s.size()) {}
    OutItem(const std::vector<int>& v) : kind(IntArr), ip(v.data()), n(v.size()) {}
    OutItem(const std::vector<double>& v) : kind(RealArr), dp(v.data()), n(v.size()) {}
    OutItem(CText t) : kind(Text), cp(t.p), n(static_cast<std::size_t>(t.count)), len(t.len), stride(t.stride ? t.stride : t.len) {}
    // A string written as one slot of its own length.
    OutItem(std::string_view s) : kind(Text), cp(s.data()), n(1), len(static_cast<int>(s.size())), stride(static_cast<int>(s.size())) {}
    OutItem(const char*) = delete;  // say CText or std::string_view explicitly
};

// One item of an input list.
struct InItem {
    enum Kind : std::uint8_t { Int, Real, Text };
    Kind kind;
    union {
        int* ip;
        double* dp;
        char* cp;
    };
    std::size_t n = 1;
    int len = 0;
    int stride = 0;

    InItem(int& v) : kind(Int), ip(&v) {}
    InItem(double& v) : kind(Real), dp(&v) {}
    InItem(std::span<int> s) : kind(Int), ip(s.data()), n(s.size()) {}
    InItem(std::span<double> s) : kind(Real), dp(s.data()), n(s.size()) {}
    InItem(std::vector<int>& v) : kind(Int), ip(v.data()), n(v.size()) {}
    InItem(std::vector<double>& v) : kind(Real), dp(v.data()), n(v.size()) {}
    InItem(Chars c) : kind(Text), cp(c.p), n(static_cast<std::size_t>(c.count)), len(c.len), stride(c.stride ? c.stride : c.len) {}
};

// Writes the items through the layout; one or more lines go to `u`.
void write_items(OutUnit& u, const Layout& lay, const OutItem* items, std::size_t n);
// Reads the items through the layout, starting at the next card of `u`.
// Throws DeckEnd at end of file, CardError for an unreadable field.
void read_items(InUnit& u, const Layout& lay, const InItem* items, std::size_t n);
// As read_items, but returns false (and reads nothing) when end of file comes
// before the first card; end of file on a later card of the same read still throws.
bool try_read_items(InUnit& u, const Layout& lay, const InItem* items, std::size_t n);
// Free-form output: items in their natural form separated by blanks, one line
// beginning with a blank.
void write_free_items(OutUnit& u, const OutItem* items, std::size_t n);

// Formats through a layout into text (lines separated by '\n', none after the last).
std::string format_items(const Layout& lay, const OutItem* items, std::size_t n);

template <class... A>
void write(OutUnit& u, std::string_view fmt, const A&... a) {
    if constexpr (sizeof...(A) == 0) {
        write_items(u, layout(fmt), nullptr, 0);
    } else {
        const OutItem items[] = {OutItem(a)...};
        write_items(u, layout(fmt), items, sizeof...(A));
    }
}

template <class... A>
void read(InUnit& u, std::string_view fmt, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
        read_items(u, layout(fmt), nullptr, 0);
    } else {
        const InItem items[] = {InItem(a)...};
        read_items(u, layout(fmt), items, sizeof...(A));
    }
}

template <class... A>
bool try_read(InUnit& u, std::string_view fmt, A&&... a) {
    const InItem items[] = {InItem(a)...};
    return try_read_items(u, layout(fmt), items, sizeof...(A));
}

template <class... A>
void write_free(OutUnit& u, const A&... a) {
    if constexpr (sizeof...(A) == 0) {
        write_free_items(u, nullptr, 0);
    } else {
        const OutItem items[] = {OutItem(a)...};
        write_free_items(u, items, sizeof...(A));
    }
}

template <class... A>
std::string format(std::string_view fmt, const A&... a) {
    if constexpr (sizeof...(A) == 0) {
        return format_items(layout(fmt), nullptr, 0);
    } else {
        const OutItem items[] = {OutItem(a)...};
        return format_items(layout(fmt), items, sizeof...(A));
    }
}

}  // namespace elsa::io

// The input manual (docs/input.md) against the program: every layout string
// with which the program reads its input must be named in the manual, and
// every layout the manual names must be one the program reads with. The
// layouts are gathered from the sources themselves (the calls io::read and
// io::try_read), so a card whose layout changes in the code and not in the
// manual fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace fs = std::filesystem;

namespace {

// The text with its comments blanked out (string and character literals kept),
// so that an example in a comment is not taken for a read.
std::string without_comments(const std::string& s) {
    std::string out = s;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
            i = j + 1;
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') out[i++] = ' ';
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t e = s.find("*/", i + 2);
            const std::size_t end = e == std::string::npos ? s.size() : e + 2;
            for (; i < end; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::size_t skip_space(const std::string& s, std::size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// One or more adjacent string literals starting at s[i] (joined); npos when
// s[i] does not start a literal. `end` receives the position after them.
std::string literal_at(const std::string& s, std::size_t i, std::size_t& end, bool& ok) {
    std::string text;
    ok = false;
    while (i < s.size() && s[i] == '"') {
        const std::size_t close = s.find('"', i + 1);
        if (close == std::string::npos) return text;
        text += s.substr(i + 1, close - i - 1);
        ok = true;
        i = skip_space(s, close + 1);
    }
    end = i;
    return text;
}

struct Scan {
    std::vector<std::string> layouts;     // one per read call
    std::vector<std::string> unresolved;  // calls whose layout could not be found
};

// The layouts of the read calls of one source text: `read(` or `try_read(`
// called as a free function (plain or io::-qualified, not a member), whose
// first argument is a unit (a name or a member chain) and whose second is a
// string literal or a name defined in the same text as NAME = "...".
void scan_source(const std::string& source, const std::string& where, Scan& scan) {
    const std::string s = without_comments(source);
    for (std::size_t pos = s.find("read"); pos != std::string::npos; pos = s.find("read", pos + 4)) {
        std::size_t start = pos;
        if (start >= 4 && s.compare(start - 4, 4, "try_") == 0) start -= 4;
        if (pos + 4 < s.size() && ident_char(s[pos + 4])) continue;  // read_items, reader, ...
        if (start > 0 && ident_char(s[start - 1])) continue;          // tape_read, ...
        if (start > 0 && (s[start - 1] == '.' || s[start - 1] == '>')) continue;  // member call
        if (start >= 2 && s.compare(start - 2, 2, "::") == 0 && (start < 4 || s.compare(start - 4, 4, "io::") != 0))
            continue;  // another class's read
        std::size_t i = skip_space(s, pos + 4);
        if (i >= s.size() || s[i] != '(') continue;
        // First argument: the unit.
        i = skip_space(s, i + 1);
        const std::size_t unit = i;
        while (i < s.size() && (ident_char(s[i]) || s[i] == '.')) ++i;
        if (i == unit) continue;
        i = skip_space(s, i);
        if (i >= s.size() || s[i] != ',') continue;  // a declaration such as read(InUnit& u, ...)
        i = skip_space(s, i + 1);
        bool ok = false;
        std::size_t end = i;
        std::string layout = literal_at(s, i, end, ok);
        if (!ok) {
            std::size_t j = i;
            while (j < s.size() && ident_char(s[j])) ++j;
            const std::string name = s.substr(i, j - i);
            // Its definition in the same text: NAME = "..." (or NAME{"..."}).
            for (std::size_t d = s.find(name); d != std::string::npos && !ok; d = s.find(name, d + 1)) {
                if (name.empty() || (d > 0 && ident_char(s[d - 1])) || ident_char(s[d + name.size()])) continue;
                std::size_t k = skip_space(s, d + name.size());
                if (k < s.size() && (s[k] == '=' || s[k] == '{')) layout = literal_at(s, skip_space(s, k + 1), end, ok);
            }
            if (!ok) {
                const auto line = std::count(source.begin(), source.begin() + static_cast<long>(pos), '\n') + 1;
                scan.unresolved.push_back(where + ":" + std::to_string(line) + " layout '" + name + "'");
                continue;
            }
        }
        scan.layouts.push_back(layout);
    }
}

Scan scan_sources() {
    Scan scan;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ELSA_SOURCE_DIR) / "src")) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            scan_source(elsa::test::read_file(e.path()), e.path().lexically_relative(ELSA_SOURCE_DIR).string(),
                        scan);
    }
    return scan;
}

// The strings in backquotes in the manual that have the form of a layout:
// parentheses around descriptors, counts, commas and slashes only.
std::set<std::string> manual_layouts(const std::string& text) {
    std::set<std::string> out;
    for (std::size_t a = text.find('`'); a != std::string::npos; a = text.find('`', a + 1)) {
        const std::size_t b = text.find('`', a + 1);
        if (b == std::string::npos) break;
        const std::string span = text.substr(a + 1, b - a - 1);
        a = b;
        if (span.size() < 3 || span.front() != '(' || span.back() != ')') continue;
        if (span.find_first_not_of("0123456789IFAEDX.,/()") != std::string::npos) continue;
        out.insert(span);
    }
    return out;
}

std::string manual_text() { return elsa::test::read_file(fs::path(ELSA_SOURCE_DIR) / "docs" / "input.md"); }

// The layouts of `read` that the manual does not name.
std::set<std::string> missing_from(const std::set<std::string>& manual, const std::vector<std::string>& read) {
    std::set<std::string> out;
    for (const auto& l : read)
        if (!manual.count(l)) out.insert(l);
    return out;
}

std::string joined(const std::set<std::string>& s) {
    std::string out;
    for (const auto& x : s) out += "\n  " + x;
    return out;
}

}  // namespace

TEST(InputManual, NamesEveryLayoutTheProgramReadsWith) {
    const Scan scan = scan_sources();
    EXPECT_TRUE(scan.unresolved.empty()) << "read calls whose layout the test cannot find:" << [&] {
        std::string s;
        for (const auto& u : scan.unresolved) s += "\n  " + u;
        return s;
    }();
    // The deck has some seventy reads; far fewer means the scan has gone blind.
    ASSERT_GE(scan.layouts.size(), 60u);
    const auto missing = missing_from(manual_layouts(manual_text()), scan.layouts);
    EXPECT_TRUE(missing.empty()) << "layouts read by the program but not named in docs/input.md:" << joined(missing);
}

TEST(InputManual, NamesNoLayoutTheProgramDoesNotReadWith) {
    const Scan scan = scan_sources();
    const std::set<std::string> read(scan.layouts.begin(), scan.layouts.end());
    std::set<std::string> stale;
    for (const auto& l : manual_layouts(manual_text()))
        if (!read.count(l)) stale.insert(l);
    EXPECT_TRUE(stale.empty()) << "layouts named in docs/input.md that the program does not read with:"
                               << joined(stale);
}

// The scan on small sources: what counts as a read of a card and what not.
TEST(InputManual, ScanFindsTheReadsAndTheirLayouts) {
    struct Case {
        const char* source;
        std::vector<std::string> layouts;
        std::size_t unresolved;
    };
    const Case cases[] = {
        {R"src(io::read(job.deck, "(4F10.0)", std::span<double>(v));)src", {"(4F10.0)"}, 0},
        {R"src(if (!io::try_read(job.deck, "(12A6,/,"
                               "9I5)", a, b)) return;)src",
         {"(12A6,/,9I5)"}, 0},
        {R"src(constexpr std::string_view kCard = "(8I5,3F10.0)";
            void f() { io::read(job.deck, kCard, n); })src",
         {"(8I5,3F10.0)"}, 0},
        {R"src(read(keyboard, "(A20)", name);)src", {"(A20)"}, 0},
        {R"src(// io::read(deck, "(9I9)", n);
            /* io::read(deck, "(8I8)", n); */)src",
         {}, 0},
        {R"src(u.read({x}); tape.try_read({h}); rec.read(u); u3.read_items(rin); Header::read(u, true);)src", {}, 0},
        {R"src(void read(InUnit& u, std::string_view fmt, A&&... a);)src", {}, 0},
        {R"src(io::read(job.deck, kNowhere, n);)src", {}, 1},
    };
    for (const auto& c : cases) {
        Scan scan;
        scan_source(c.source, "case", scan);
        EXPECT_EQ(scan.layouts, c.layouts) << c.source;
        EXPECT_EQ(scan.unresolved.size(), c.unresolved) << c.source;
    }
}

// A card layout changed in the code and not in the manual is caught: the
// nodal point card and the boundary element card (a named layout) of the
// real sources, each with one descriptor changed.
TEST(InputManual, CatchesALayoutChangedInTheCodeOnly) {
    const std::set<std::string> manual = manual_layouts(manual_text());
    struct Change {
        const char* file;
        const char* from;
        const char* to;
    };
    const Change changes[] = {
        {"src/model/nodinp.cpp", "(2(A1,I4),5I5,3F10.0,I5,F10.0)", "(2(A1,I4),5I5,3F10.0,I5,F10.2)"},
        {"src/elements/boundary.cpp", "(8I5,3F10.0)", "(8I5,3F10.4)"},
        {"src/model/loads.cpp", "(2I5,7F10.4)", "(2I5,6F10.4)"},
    };
    for (const auto& c : changes) {
        std::string source = elsa::test::read_file(fs::path(ELSA_SOURCE_DIR) / c.file);
        Scan before;
        scan_source(source, c.file, before);
        EXPECT_TRUE(missing_from(manual, before.layouts).empty()) << c.file;

        const auto at = source.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.file << " no longer holds " << c.from;
        source.replace(at, std::string(c.from).size(), c.to);
        Scan after;
        scan_source(source, c.file, after);
        EXPECT_EQ(missing_from(manual, after.layouts), std::set<std::string>{c.to}) << c.file;
    }
}

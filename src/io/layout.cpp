#include "io/layout.h"

#include <cstdio>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace elsa::io {

// ---------------------------------------------------------------------------
// Parsed form
// ---------------------------------------------------------------------------
//
// A layout is flattened at parse time: repeat counts of descriptors and groups
// are expanded, so execution is a straight walk over `ins`. Reversion jumps to
// `revert`, the first instruction of the last outer-level group (all of its
// repeated copies follow it), or to 0 when the layout has no group.

namespace {

enum class Op : std::uint8_t { I, F, E, A, X, Slash, Lit, Scale };

struct Ins {
    Op op;
    int w;  // width; X: count; Lit: offset in the literal pool; Scale: k; A: -1 = slot length
    int d;  // F/E: decimals; Lit: length
};

constexpr int kMaxWidth = 999;
constexpr int kMaxRepeat = 9999;
constexpr std::size_t kMaxIns = 1u << 20;

}  // namespace

class Layout {
public:
    std::string text;
    std::vector<Ins> ins;
    std::string lits;
    std::size_t revert = 0;
    bool data_in_revert = false;  // the reverted part takes items
};

namespace {

std::string describe(const Ins& in) {
    char letter = 0;
    switch (in.op) {
    case Op::I: letter = 'I'; break;
    case Op::F: letter = 'F'; break;
    case Op::E: letter = 'E'; break;
    case Op::A: letter = 'A'; break;
    default: return {};
    }
    char buf[32];
    if (in.op == Op::F || in.op == Op::E)
        std::snprintf(buf, sizeof buf, "%c%d.%d", letter, in.w, in.d);
    else if (in.w >= 0)
        std::snprintf(buf, sizeof buf, "%c%d", letter, in.w);
    else
        std::snprintf(buf, sizeof buf, "%c", letter);
    return buf;
}

bool is_data(Op op) { return op == Op::I || op == Op::F || op == Op::E || op == Op::A; }

class Parser {
public:
    explicit Parser(std::string_view text) : orig_(text) {
        // Blanks are insignificant outside quoted literals.
        char quote = 0;
        for (char c : text) {
            if (quote) {
                s_.push_back(c);
                if (c == quote) quote = 0;  // a doubled quote reopens at once
            } else if (c == '\'' || c == '"') {
                quote = c;
                s_.push_back(c);
            } else if (c != ' ' && c != '\t') {
                s_.push_back(c);
            }
        }
    }

    std::unique_ptr<Layout> run() {
        auto lay = std::make_unique<Layout>();
        lay->text.assign(orig_);
        lits_ = &lay->lits;
        if (s_.empty() || s_[0] != '(') fail("a layout starts with '('");
        pos_ = 1;
        std::size_t last_group = kNone;
        lay->ins = list(0, &last_group);
        if (pos_ != s_.size()) fail("text after the closing parenthesis");
        lay->revert = last_group == kNone ? 0 : last_group;
        for (std::size_t i = lay->revert; i < lay->ins.size(); ++i)
            if (is_data(lay->ins[i].op)) lay->data_in_revert = true;
        return lay;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    [[noreturn]] void fail(const char* why) const {
        throw LayoutError("layout " + std::string(orig_) + ": " + why);
    }

    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Unsigned decimal number; -1 when there is none.
    int number(int limit) {
        if (!digit(peek())) return -1;
        long v = 0;
        while (digit(peek())) {
            v = v * 10 + (s_[pos_++] - '0');
            if (v > limit) fail("number too large");
        }
        return static_cast<int>(v);
    }

    void emit(std::vector<Ins>& out, const Ins& in, int times) {
        if (out.size() + static_cast<std::size_t>(times) > kMaxIns) fail("layout too long");
        out.insert(out.end(), static_cast<std::size_t>(times), in);
    }

    // Items of a group up to and including its closing parenthesis. At the
    // outer level `last_group` receives the start of the last group.
    std::vector<Ins> list(int depth, std::size_t* last_group) {
        std::vector<Ins> out;
        for (;;) {
            const char c0 = peek();
            if (c0 == '\0') fail("missing ')'");
            if (c0 == ',') { ++pos_; continue; }
            if (c0 == ')') { ++pos_; return out; }

            bool neg = false;
            if (c0 == '-' || c0 == '+') { neg = c0 == '-'; ++pos_; }
            const int n = number(kMaxRepeat);
            const char c = upper(peek());
            if ((neg || c0 == '+') && c != 'P') fail("sign only before P");
            if (n == 0 && c != 'P') fail("zero repeat count");
            const int rep = n < 0 ? 1 : n;

            if (c == '(') {
                ++pos_;
                if (depth > 50) fail("groups nested too deeply");
                std::vector<Ins> body = list(depth + 1, nullptr);
                if (last_group) *last_group = out.size();
                if (out.size() + body.size() * static_cast<std::size_t>(rep) > kMaxIns) fail("layout too long");
                for (int r = 0; r < rep; ++r) out.insert(out.end(), body.begin(), body.end());
            } else if (c == '\'' || c == '"') {
                if (n >= 0) fail("repeat count before a literal");
                ++pos_;
                const std::size_t start = lits_->size();
                for (;;) {
                    if (pos_ >= s_.size()) fail("unterminated literal");
                    const char ch = s_[pos_++];
                    if (ch == c) {
                        if (peek() == c) { lits_->push_back(c); ++pos_; continue; }
                        break;
                    }
                    lits_->push_back(ch);
                }
                emit(out, Ins{Op::Lit, static_cast<int>(start), static_cast<int>(lits_->size() - start)}, 1);
            } else if (c == '/') {
                ++pos_;
                emit(out, Ins{Op::Slash, 0, 0}, rep);
            } else if (c == 'P') {
                ++pos_;
                if (n < 0) fail("P needs a scale factor");
                if (n > 99) fail("scale factor out of range");
                emit(out, Ins{Op::Scale, neg ? -n : n, 0}, 1);
            } else if (c == 'X') {
                ++pos_;
                emit(out, Ins{Op::X, rep, 0}, 1);
            } else if (c == 'I' || c == 'F' || c == 'E' || c == 'A') {
                ++pos_;
                const int w = number(kMaxWidth);
                Ins in{c == 'I' ? Op::I : c == 'F' ? Op::F : c == 'E' ? Op::E : Op::A, w, 0};
                if (c == 'A') {
                    if (w == 0) fail("zero width");
                } else {
                    if (w <= 0) fail("descriptor needs a width");
                    if (c != 'I') {
                        if (peek() != '.') fail("F and E need a decimal count");
                        ++pos_;
                        in.d = number(kMaxWidth);
                        if (in.d < 0) fail("F and E need a decimal count");
                    }
                }
                emit(out, in, rep);
            } else {
                fail("unknown descriptor");
            }
        }
    }

    std::string_view orig_;
    std::string s_;
    std::size_t pos_ = 0;
    std::string* lits_ = nullptr;
};

// Layouts live for the whole run; pointers handed out stay valid.
struct Cache {
    std::mutex m;
    std::unordered_map<std::string, std::unique_ptr<Layout>> map;
};

Cache& cache() {
    static Cache c;
    return c;
}

const Layout& lookup(std::string_view text) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.m);
    auto it = c.map.find(std::string(text));
    if (it != c.map.end()) return *it->second;
    auto lay = Parser(text).run();
    const Layout& ref = *lay;
    c.map.emplace(std::string(text), std::move(lay));
    return ref;
}

}  // namespace

const Layout& layout(std::string_view text) {
    // Layouts are nearly always string literals: remember them by address and
    // check the text, which is cheaper than hashing it.
    struct Slot {
        const char* p = nullptr;
        std::size_t n = 0;
        const Layout* lay = nullptr;
    };
    thread_local std::array<Slot, 128> recent{};
    const auto addr = reinterpret_cast<std::uintptr_t>(text.data());
    Slot& s = recent[((addr >> 3) ^ (addr >> 11) ^ text.size()) & 127];
    if (s.p == text.data() && s.n == text.size() && s.lay->text == text) return *s.lay;
    const Layout& lay = lookup(text);
    s = Slot{text.data(), text.size(), &lay};
    return lay;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

// Growable line buffer without the zero-fill of std::string::resize.
class LineBuf {
public:
    char* grow(std::size_t n) {
        if (size_ + n > cap_) reserve(size_ + n);
        char* p = data_.get() + size_;
        size_ += n;
        return p;
    }
    // Nothing to add leaves even a fresh, unallocated line untouched (an empty
    // literal or text would otherwise copy to and from null pointers).
    void append(const char* p, std::size_t n) {
        if (n > 0) std::memcpy(grow(n), p, n);
    }
    void fill(char c, std::size_t n) {
        if (n > 0) std::memset(grow(n), c, n);
    }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    void reserve(std::size_t need) {
        std::size_t cap = cap_ ? cap_ : 256;
        while (cap < need) cap *= 2;
        auto nd = std::make_unique<char[]>(cap);
        if (size_) std::memcpy(nd.get(), data_.get(), size_);
        data_ = std::move(nd);
        cap_ = cap;
    }
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, cap_ = 0;
};

// Puts `len` characters right-justified in a field of w columns, or w
// asterisks when they do not fit.
inline void justify(LineBuf& line, int w, const char* p, std::size_t len) {
    const auto uw = static_cast<std::size_t>(w);
    char* out = line.grow(uw);
    if (len > uw) {
        std::memset(out, '*', uw);
    } else {
        std::memset(out, ' ', uw - len);
        std::memcpy(out + (uw - len), p, len);
    }
}

void put_int(LineBuf& line, int w, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    justify(line, w, buf, static_cast<std::size_t>(r.ptr - buf));
}

// Infinity and NaN: "Infinity" when the field has room for it, else "Inf".
void put_special(LineBuf& line, int w, double v) {
    if (std::isnan(v)) {
        justify(line, w, "NaN", 3);
        return;
    }
    const bool neg = std::signbit(v);
    const std::size_t full = neg ? 9 : 8;
    if (static_cast<std::size_t>(w) >= full)
        justify(line, w, neg ? "-Infinity" : "Infinity", full);
    else
        justify(line, w, neg ? "-Inf" : "Inf", neg ? 4 : 3);
}

// Sign, digits with a decimal point, and an optional leading zero that is
// dropped when the field is one column short.
inline void put_number(LineBuf& line, int w, bool neg, const char* body, std::size_t len, bool zero_optional) {
    const auto uw = static_cast<std::size_t>(w);
    std::size_t total = len + (neg ? 1 : 0);
    if (total > uw && zero_optional) {
        ++body;
        --len;
        --total;
    }
    char* out = line.grow(uw);
    if (total > uw) {
        std::memset(out, '*', uw);
        return;
    }
    std::memset(out, ' ', uw - total);
    out += uw - total;
    if (neg) *out++ = '-';
    std::memcpy(out, body, len);
}

constexpr std::array<double, 309> make_pow10() {
    std::array<double, 309> t{};
    double p = 1.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = p;
        if (i + 1 < t.size()) p *= 10.0;
    }
    return t;
}
constexpr std::array<double, 309> kPow10 = make_pow10();

// Big enough for any F or E field the parser accepts (w, d <= 999, |k| <= 99).
constexpr std::size_t kNumBuf = 2 * kMaxWidth + 256;

// The digits of a >= 0 rounded to a multiple of 10^m (m >= 1), without that
// power: 1234.5 with m = 2 gives "12". Decided on the exact value (its integer
// digits and whether a fraction follows them): a remainder above one half
// rounds up, one of exactly one half rounds to the even neighbour, as the
// fields rounded right of the point do. Writes at least one digit to `out`
// and returns the end.
char* round_left_of_point(double a, int m, char* out) {
    const double whole = std::floor(a);
    const bool fraction = a > whole;
    char idig[kNumBuf];
    const char* iend = std::to_chars(idig, idig + sizeof idig, whole, std::chars_format::fixed, 0).ptr;
    const auto n = static_cast<int>(iend - idig);
    const int kept = n - m;  // digits left of the rounding place
    // The dropped digits against one half of 10^m.
    int cmp = -1;  // below one half
    if (kept >= 0) {
        const char first = idig[kept];
        if (first > '5') {
            cmp = 1;
        } else if (first == '5') {
            cmp = fraction ? 1 : 0;
            for (int i = kept + 1; i < n && cmp == 0; ++i)
                if (idig[i] != '0') cmp = 1;
        }
    }
    char* o = out;
    *o++ = '0';  // room for a carry
    for (int i = 0; i < kept; ++i) *o++ = idig[i];
    const bool odd = kept > 0 && (idig[kept - 1] - '0') % 2 == 1;
    if (cmp > 0 || (cmp == 0 && odd)) {
        char* p = o - 1;
        while (*p == '9') *p-- = '0';
        ++*p;
    }
    // Drop the carry digit when it stayed zero and others follow.
    if (out[0] == '0' && o - out > 1) {
        std::memmove(out, out + 1, static_cast<std::size_t>(o - out - 1));
        --o;
    }
    return o;
}

void put_f(LineBuf& line, int w, int d, int k, double v) {
    if (!std::isfinite(v)) return put_special(line, w, v);
    const double a = std::fabs(v);
    // Values with more integer digits than columns cannot fit; this also
    // bounds the length of the conversion below.
    // A negative scale factor divides: the value may have up to w - k integer digits.
    const int digits_max = k >= 0 ? w : w - k;
    if (static_cast<std::size_t>(digits_max) < kPow10.size() &&
        a * (k >= 0 ? kPow10[static_cast<std::size_t>(k)] : 1.0) >= kPow10[static_cast<std::size_t>(digits_max)]) {
        line.fill('*', static_cast<std::size_t>(w));
        return;
    }
    char buf[kNumBuf];
    const bool neg = std::signbit(v);
    char* body;
    std::size_t len;
    if (k == 0) {
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::fixed, d);
        body = buf;
        len = static_cast<std::size_t>(r.ptr - buf);
    } else {
        // Scale factor: the value times 10^k, done on the decimal digits so
        // that no extra rounding happens.
        char tmp[kNumBuf];
        const int prec = d + k;
        int shift = k;
        const char* end;
        if (prec >= 0) {
            end = std::to_chars(tmp, tmp + sizeof tmp, a, std::chars_format::fixed, prec).ptr;
        } else {
            // The value is rounded left of its point, at 10^-prec: on the
            // decimal digits too, so that the field shows the value's own digits.
            end = round_left_of_point(a, -prec, tmp);
            shift = -d;
        }
        // Collect digits and the count of integer digits.
        char digits[kNumBuf];
        std::size_t nd = 0;
        int intlen = -1;
        for (const char* p = tmp; p < end; ++p) {
            if (*p == '.') intlen = static_cast<int>(nd);
            else digits[nd++] = *p;
        }
        if (intlen < 0) intlen = static_cast<int>(nd);
        intlen += shift;
        // Rebuild as [int digits].[d digits] with at least one integer digit.
        std::size_t o = 0;
        const std::size_t frac_start = intlen > 0 ? static_cast<std::size_t>(intlen) : 0;
        std::size_t i = 0;
        if (intlen <= 0) {
            buf[o++] = '0';
        } else {
            while (i + 1 < frac_start && digits[i] == '0') ++i;  // strip leading zeros
            for (; i < frac_start; ++i) buf[o++] = i < nd ? digits[i] : '0';
        }
        const std::size_t dot = o;
        buf[o++] = '.';
        for (int z = intlen; z < 0 && o < sizeof buf; ++z) buf[o++] = '0';
        for (i = frac_start; i < nd; ++i) buf[o++] = digits[i];
        // Exactly d decimals.
        const std::size_t want = dot + 1 + static_cast<std::size_t>(d);
        if (o > want) o = want;
        while (o < want) buf[o++] = '0';
        if (d == 0) --o;  // the '.' is added below
        body = buf;
        len = o;
    }
    if (d == 0) body[len++] = '.';
    const bool zero_optional = d > 0 && len >= 2 && body[0] == '0' && body[1] == '.';
    put_number(line, w, neg, body, len, zero_optional);
}

void put_e(LineBuf& line, int w, int d, int k, double v) {
    if (!std::isfinite(v)) return put_special(line, w, v);
    // Significant digits: d + k for k <= 0 (needs k > -d), d + 1 for 0 < k < d + 2.
    const int sig = k <= 0 ? d + k : d + 1;
    if (sig <= 0 || k >= d + 2) {
        line.fill('*', static_cast<std::size_t>(w));
        return;
    }
    const bool neg = std::signbit(v);
    const double a = std::fabs(v);
    char tmp[kNumBuf];
    char digits[kNumBuf];
    int exp10 = 0;
    if (a == 0.0) {
        std::memset(digits, '0', static_cast<std::size_t>(sig));
    } else {
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, a, std::chars_format::scientific, sig - 1);
        // tmp = "d.ddde+XX" or "de+XX"
        digits[0] = tmp[0];
        const char* p = tmp + 1;
        std::size_t nd = 1;
        if (*p == '.') {
            ++p;
            while (*p != 'e') digits[nd++] = *p++;
        }
        std::from_chars(p + 2, r.ptr, exp10);
        if (p[1] == '-') exp10 = -exp10;
        exp10 = exp10 + 1 - k;
    }
    char buf[kNumBuf];
    std::size_t o = 0;
    const auto usig = static_cast<std::size_t>(sig);
    if (k <= 0) {
        buf[o++] = '0';
        buf[o++] = '.';
        for (int z = 0; z < -k; ++z) buf[o++] = '0';
        std::memcpy(buf + o, digits, usig);
        o += usig;
    } else {
        const auto uk = static_cast<std::size_t>(k);
        std::memcpy(buf + o, digits, uk);
        o += uk;
        buf[o++] = '.';
        std::memcpy(buf + o, digits + uk, usig - uk);
        o += usig - uk;
    }
    const int ae = exp10 < 0 ? -exp10 : exp10;
    if (ae > 999) {
        line.fill('*', static_cast<std::size_t>(w));
        return;
    }
    if (ae <= 99) {
        buf[o++] = 'E';
        buf[o++] = exp10 < 0 ? '-' : '+';
    } else {
        buf[o++] = exp10 < 0 ? '-' : '+';
        buf[o++] = static_cast<char>('0' + ae / 100);
    }
    buf[o++] = static_cast<char>('0' + ae / 10 % 10);
    buf[o++] = static_cast<char>('0' + ae % 10);
    put_number(line, w, neg, buf, o, k <= 0);
}

void put_text(LineBuf& line, int w, const char* p, int len) {
    if (w < 0) w = len;
    if (w > len) {
        line.fill(' ', static_cast<std::size_t>(w - len));
        line.append(p, static_cast<std::size_t>(len));
    } else {
        line.append(p, static_cast<std::size_t>(w));
    }
}

// Walks the items of an input or output list element by element.
template <class Item>
class ItemCursor {
public:
    ItemCursor(const Item* items, std::size_t n) : it_(items), end_(items + n) { skip_empty(); }
    bool done() const { return it_ == end_; }
    const Item& item() const { return *it_; }
    std::size_t index() const { return k_; }
    void advance() {
        if (++k_ >= it_->n) {
            ++it_;
            k_ = 0;
            skip_empty();
        }
    }

private:
    void skip_empty() {
        while (it_ != end_ && it_->n == 0) ++it_;
    }
    const Item* it_;
    const Item* end_;
    std::size_t k_ = 0;
};
using OutCursor = ItemCursor<OutItem>;

[[noreturn]] void mismatch(const Layout& lay, const Ins& in, const char* what) {
    throw LayoutError("layout " + lay.text + ": " + describe(in) + " given " + what);
}

void put_item(LineBuf& line, const Layout& lay, const Ins& in, int scale, const OutItem& it, std::size_t k) {
    switch (it.kind) {
    case OutItem::Real:
    case OutItem::RealArr: {
        const double v = it.kind == OutItem::Real ? it.dv : it.dp[k];
        if (in.op == Op::E) return put_e(line, in.w, in.d, scale, v);
        if (in.op == Op::F) return put_f(line, in.w, in.d, scale, v);
        if (in.op == Op::A) {
            char b[sizeof(double)];
            std::memcpy(b, &v, sizeof b);
            return put_text(line, in.w, b, static_cast<int>(sizeof b));
        }
        return mismatch(lay, in, "a real");
    }
    case OutItem::Int:
    case OutItem::IntArr: {
        const std::int64_t v = it.kind == OutItem::Int ? it.iv : it.ip[k];
        if (in.op == Op::I) return put_int(line, in.w, v);
        if (in.op == Op::E) return put_e(line, in.w, in.d, scale, static_cast<double>(v));
        if (in.op == Op::F) return put_f(line, in.w, in.d, scale, static_cast<double>(v));
        // An integer slot holding characters: its four bytes.
        const auto v32 = static_cast<std::int32_t>(v);
        char b[sizeof v32];
        std::memcpy(b, &v32, sizeof b);
        return put_text(line, in.w, b, static_cast<int>(sizeof b));
    }
    case OutItem::Text:
        if (in.op != Op::A) return mismatch(lay, in, "text");
        return put_text(line, in.w, it.cp + k * static_cast<std::size_t>(it.stride), it.len);
    }
}

template <class Emit>
void run_write(const Layout& lay, const OutItem* items, std::size_t n, LineBuf& line, Emit&& emit) {
    OutCursor cur(items, n);
    const Ins* const first = lay.ins.data();
    const Ins* const last = first + lay.ins.size();
    const Ins* pc = first;
    int scale = 0;
    line.clear();
    for (;;) {
        if (pc == last) {
            if (cur.done()) break;
            if (!lay.data_in_revert) throw LayoutError("layout " + lay.text + ": items left but no descriptor to take them");
            emit(line.view());
            line.clear();
            pc = first + lay.revert;
            continue;
        }
        const Ins& in = *pc++;
        switch (in.op) {
        case Op::I:
        case Op::F:
        case Op::E:
        case Op::A:
            if (cur.done()) goto finish;
            put_item(line, lay, in, scale, cur.item(), cur.index());
            cur.advance();
            break;
        case Op::X: line.fill(' ', static_cast<std::size_t>(in.w)); break;
        case Op::Slash:
            emit(line.view());
            line.clear();
            break;
        case Op::Lit: line.append(lay.lits.data() + in.w, static_cast<std::size_t>(in.d)); break;
        case Op::Scale: scale = in.w; break;
        }
    }
finish:
    emit(line.view());
}

LineBuf& scratch_line() {
    thread_local LineBuf line;
    return line;
}

// Natural form of a real for free-form lines: shortest digits that read back
// to the same value; fixed notation for moderate magnitudes, else d.dddE+ee.
void put_free_real(LineBuf& line, double v) {
    if (!std::isfinite(v)) {
        line.append(std::isnan(v) ? "NaN" : v < 0 ? "-Infinity" : "Infinity", std::isnan(v) ? 3 : v < 0 ? 9 : 8);
        return;
    }
    if (std::signbit(v)) line.append("-", 1);
    const double a = std::fabs(v);
    if (a == 0.0) {
        line.append("0.0", 3);
        return;
    }
    char tmp[64];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, a, std::chars_format::scientific);
    char digits[32];
    std::size_t nd = 0;
    const char* p = tmp;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
    int e = 0;
    std::from_chars(p + 2, r.ptr, e);
    if (p[1] == '-') e = -e;
    const std::string_view dig(digits, nd);
    if (e >= -3 && e < 8) {
        if (e < 0) {
            line.append("0.", 2);
            line.fill('0', static_cast<std::size_t>(-e - 1));
            line.append(dig.data(), dig.size());
        } else {
            const auto ie = static_cast<std::size_t>(e) + 1;  // integer digits
            const std::string_view ip = dig.substr(0, ie), fp = dig.substr(std::min(ie, nd));
            line.append(ip.data(), ip.size());
            line.fill('0', ie - ip.size());
            line.append(".", 1);
            if (fp.empty()) line.append("0", 1);
            else line.append(fp.data(), fp.size());
        }
        return;
    }
    line.append(dig.data(), 1);
    line.append(".", 1);
    if (nd > 1) line.append(dig.data() + 1, nd - 1);
    else line.append("0", 1);
    char ex[8];
    std::size_t o = 0;
    ex[o++] = 'E';
    ex[o++] = e < 0 ? '-' : '+';
    const int ae = e < 0 ? -e : e;
    if (ae >= 100) ex[o++] = static_cast<char>('0' + ae / 100);
    ex[o++] = static_cast<char>('0' + ae / 10 % 10);
    ex[o++] = static_cast<char>('0' + ae % 10);
    line.append(ex, o);
}

}  // namespace

void write_items(OutUnit& u, const Layout& lay, const OutItem* items, std::size_t n) {
    run_write(lay, items, n, scratch_line(), [&u](std::string_view s) { u.put_line(s); });
}

std::string format_items(const Layout& lay, const OutItem* items, std::size_t n) {
    std::string out;
    bool first = true;
    LineBuf line;
    run_write(lay, items, n, line, [&](std::string_view s) {
        if (!first) out.push_back('\n');
        first = false;
        out.append(s);
    });
    return out;
}

void write_free_items(OutUnit& u, const OutItem* items, std::size_t n) {
    LineBuf& line = scratch_line();
    line.clear();
    if (n == 0) line.append(" ", 1);
    for (OutCursor cur(items, n); !cur.done(); cur.advance()) {
        line.append(" ", 1);
        const OutItem& it = cur.item();
        const std::size_t k = cur.index();
        switch (it.kind) {
        case OutItem::Int:
        case OutItem::IntArr: {
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, it.kind == OutItem::Int ? it.iv : it.ip[k]);
            line.append(buf, static_cast<std::size_t>(r.ptr - buf));
            break;
        }
        case OutItem::Real:
        case OutItem::RealArr: put_free_real(line, it.kind == OutItem::Real ? it.dv : it.dp[k]); break;
        case OutItem::Text:
            line.append(it.cp + k * static_cast<std::size_t>(it.stride), static_cast<std::size_t>(it.len));
            break;
        }
    }
    u.put_line(line.view());
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {

using InCursor = ItemCursor<InItem>;

// The part of the card under a field; columns past the card's end are blank.
std::string_view field_of(std::string_view card, std::size_t col, int w) {
    if (col >= card.size()) return {};
    return card.substr(col, static_cast<std::size_t>(w));
}

inline bool is_blank(char c) { return c == ' '; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Integer field: blanks anywhere, an optional sign, digits. A field that is
// not blank must hold at least one digit: a sign alone is a typing slip, not
// a zero.
bool parse_int(std::string_view f, std::int64_t& out) {
    std::size_t i = 0;
    const std::size_t n = f.size();
    auto skip = [&] { while (i < n && is_blank(f[i])) ++i; };
    skip();
    if (i == n) {
        out = 0;
        return true;
    }
    bool neg = false;
    if (f[i] == '+' || f[i] == '-') {
        neg = f[i] == '-';
        ++i;
    }
    std::int64_t v = 0;
    bool any = false;
    for (; i < n; ++i) {
        const char c = f[i];
        if (is_blank(c)) continue;
        if (!is_digit(c)) return false;
        any = true;
        v = v * 10 + (c - '0');
        if (v > std::int64_t{1} << 32) return false;
    }
    if (!any) return false;
    out = neg ? -v : v;
    return true;
}

// Real field. Blanks are ignored; a decimal point overrides `d`; without a
// point and without an exponent the digits carry d implied decimals. The
// scale factor divides by 10^k when there is no exponent. A field that is not
// blank needs a digit before its exponent: a sign, a point or an exponent
// alone ("-", ".", "E5", "+-38", ".E39") is a typing slip and cannot be read,
// where taking it as zero would silently lose a load or a coordinate.
bool parse_real(std::string_view f, int d, int k, double& out, bool& implied) {
    implied = false;
    std::size_t i = 0;
    const std::size_t n = f.size();
    auto skip = [&] { while (i < n && is_blank(f[i])) ++i; };
    skip();
    if (i == n) {
        out = 0.0;
        return true;
    }
    bool neg = false;
    if (f[i] == '+' || f[i] == '-') {
        neg = f[i] == '-';
        ++i;
    }
    // Significant digits (leading zeros dropped) and the decimal exponent of
    // the last one.
    char buf[kMaxWidth + 32];
    std::size_t nd = 0;
    long exp = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        const char c = f[i];
        if (is_blank(c)) continue;
        if (is_digit(c)) {
            any = true;
            if (point) --exp;
            if (c != '0' || nd > 0) buf[nd++] = c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return false;
    bool has_exp = false;
    if (i < n) {
        // Exponent: E or D (either case) with an optional sign, or a bare sign.
        char c = f[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++i;
            skip();
            c = i < n ? f[i] : '\0';
        } else if (c != '+' && c != '-') {
            return false;
        }
        bool eneg = false;
        if (c == '+' || c == '-') {
            eneg = c == '-';
            ++i;
        }
        long ev = 0;
        bool edig = false;
        for (; i < n; ++i) {
            const char ch = f[i];
            if (is_blank(ch)) continue;
            if (!is_digit(ch)) return false;
            edig = true;
            if (ev < 100000) ev = ev * 10 + (ch - '0');
        }
        if (!edig) return false;
        has_exp = true;
        exp += eneg ? -ev : ev;
    }
    if (!has_exp) {
        if (!point) exp -= d;
        implied = !point && d > 0;
        exp -= k;
    }
    if (nd == 0) {
        out = neg ? -0.0 : 0.0;
        return true;
    }
    const long lead = exp + static_cast<long>(nd) - 1;  // decimal exponent of the leading digit
    buf[nd] = 'e';
    const auto r = std::to_chars(buf + nd + 1, buf + sizeof buf, exp);
    double v = 0.0;
    const auto res = std::from_chars(buf, r.ptr, v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is not a usable value.
        if (lead > 0) return false;
        v = 0.0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    out = neg ? -v : v;
    return true;
}

// Control characters (NUL, tab, form feed, ...) have no place in a card
// image: a tab would shift every column after it, a NUL usually comes from a
// damaged file. Carriage returns at the line end are gone already.
inline bool is_control(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

bool has_control(std::string_view card, std::size_t col, std::size_t w) {
    if (col >= card.size()) return false;
    const std::string_view f = card.substr(col, w);
    return std::any_of(f.begin(), f.end(), is_control);
}

// The field as quoted in the message: control characters show as '?', so
// that the message itself stays a plain line; a TAB, the usual slip of an
// editor, is named with its column.
[[noreturn]] void bad_field(const InUnit& u, std::size_t col, int w, std::string_view f, const Ins& in) {
    std::string shown(f);
    std::replace_if(shown.begin(), shown.end(), is_control, '?');
    CardError e(u.line_number(), static_cast<int>(col) + 1, w, std::move(shown), describe(in));
    const auto tab = f.find('\t');
    if (tab != std::string_view::npos) {
        e.note = "A TAB CHARACTER IN COLUMN ";
        e.note += std::to_string(col + tab + 1);
        e.note += " (SHOWN AS ?): CARD FIELDS ARE COUNTED IN COLUMNS, TYPE BLANKS INSTEAD";
    }
    throw e;
}

// Aw into a slot of `len` bytes.
void get_text(std::string_view card, std::size_t col, int w, char* slot, int len) {
    if (w < 0) w = len;
    const auto uw = static_cast<std::size_t>(w);
    const auto ul = static_cast<std::size_t>(len);
    // Field characters, blank beyond the card.
    auto at = [&](std::size_t j) { return col + j < card.size() ? card[col + j] : ' '; };
    if (uw >= ul) {
        for (std::size_t j = 0; j < ul; ++j) slot[j] = at(uw - ul + j);
    } else {
        for (std::size_t j = 0; j < uw; ++j) slot[j] = at(j);
        std::memset(slot + uw, ' ', ul - uw);
    }
}

void get_item(InUnit& u, std::string_view card, std::size_t col, const Layout& lay, const Ins& in, int scale,
              const InItem& it, std::size_t k) {
    if (in.op == Op::A) {
        const int w = in.w >= 0 ? in.w
                      : it.kind == InItem::Text ? it.len
                      : it.kind == InItem::Int  ? static_cast<int>(sizeof(int))
                                                : static_cast<int>(sizeof(double));
        // A TAB in text (a title, a description) is read as one blank.
        std::string untabbed;
        if (card.find('\t') != std::string_view::npos) {
            untabbed.assign(card);
            std::replace(untabbed.begin(), untabbed.end(), '\t', ' ');
            card = untabbed;
        }
        if (has_control(card, col, static_cast<std::size_t>(w))) bad_field(u, col, w, field_of(card, col, w), in);
        switch (it.kind) {
        case InItem::Text: return get_text(card, col, in.w, it.cp + k * static_cast<std::size_t>(it.stride), it.len);
        case InItem::Int: {
            char b[sizeof(int)];
            get_text(card, col, in.w, b, static_cast<int>(sizeof b));
            std::memcpy(&it.ip[k], b, sizeof b);
            return;
        }
        case InItem::Real: {
            char b[sizeof(double)];
            get_text(card, col, in.w, b, static_cast<int>(sizeof b));
            std::memcpy(&it.dp[k], b, sizeof b);
            return;
        }
        }
    }
    const std::string_view f = field_of(card, col, in.w);
    if (it.kind == InItem::Text) mismatch(lay, in, "a character slot");
    if (std::any_of(f.begin(), f.end(), is_control)) bad_field(u, col, in.w, f, in);
    if (in.op == Op::I) {
        std::int64_t v = 0;
        if (!parse_int(f, v) || v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
            bad_field(u, col, in.w, f, in);
        if (it.kind == InItem::Int) it.ip[k] = static_cast<int>(v);
        else it.dp[k] = static_cast<double>(v);
        return;
    }
    if (it.kind != InItem::Real) mismatch(lay, in, "an integer");
    double v = 0.0;
    bool implied = false;
    if (!parse_real(f, in.d, scale, v, implied)) bad_field(u, col, in.w, f, in);
    it.dp[k] = v;
    // Digits without a point in a field with implied decimals are rescaled;
    // the reading stays, but the user hears of it (a zero is the same either way).
    if (implied && v != 0.0) u.note_implied(static_cast<int>(col) + 1, in.w, f, describe(in), v);
}

bool run_read(InUnit& u, const Layout& lay, const InItem* items, std::size_t n, bool optional) {
    if (!u.next_card()) {
        if (optional) return false;
        throw DeckEnd(u.line_number());
    }
    auto next_card = [&u] {
        if (!u.next_card()) throw DeckEnd(u.line_number());
    };
    InCursor cur(items, n);
    const Ins* const first = lay.ins.data();
    const Ins* const last = first + lay.ins.size();
    const Ins* pc = first;
    int scale = 0;
    std::size_t col = 0;
    for (;;) {
        if (pc == last) {
            if (cur.done()) break;
            if (!lay.data_in_revert) throw LayoutError("layout " + lay.text + ": items left but no descriptor to take them");
            next_card();
            col = 0;
            pc = first + lay.revert;
            continue;
        }
        const Ins& in = *pc++;
        switch (in.op) {
        case Op::I:
        case Op::F:
        case Op::E:
        case Op::A: {
            if (cur.done()) return true;
            const std::string_view card = u.card();
            get_item(u, card, col, lay, in, scale, cur.item(), cur.index());
            int w = in.w;
            if (w < 0) w = cur.item().kind == InItem::Text ? cur.item().len
                         : cur.item().kind == InItem::Int ? static_cast<int>(sizeof(int))
                                                          : static_cast<int>(sizeof(double));
            col += static_cast<std::size_t>(w);
            cur.advance();
            break;
        }
        case Op::X: col += static_cast<std::size_t>(in.w); break;
        case Op::Slash:
            next_card();
            col = 0;
            break;
        case Op::Lit: break;  // literals have no meaning on input
        case Op::Scale: scale = in.w; break;
        }
    }
    return true;
}

}  // namespace

void read_items(InUnit& u, const Layout& lay, const InItem* items, std::size_t n) {
    run_read(u, lay, items, n, false);
}

bool try_read_items(InUnit& u, const Layout& lay, const InItem* items, std::size_t n) {
    return run_read(u, lay, items, n, true);
}

}  // namespace elsa::io

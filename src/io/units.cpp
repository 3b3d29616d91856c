/*
 * Implements the deck reader and the line writers. InUnit gives one card per line, either from a
 * FILE or from its own copy of a text, counts lines, keeps implied-decimal notes and can mark a
 * place and come back to it. OutUnit gathers lines in a string and hands them to its FILE in
 * chunks of about 64 KiB, remembering the last line that was not blank. Capture and mute modes
 * never reach the file. A failed write marks the unit failed and throws; lines and flushes after
 * that are dropped.
 */
#include "io/units.h"

#include <cerrno>
#include <cstring>

namespace elsa::io {

namespace {
// Lines collect in memory and go to the file in chunks of about this size.
constexpr std::size_t kChunk = std::size_t{1} << 16;
}  // namespace

InUnit InUnit::from_text(std::string_view text, std::string name) {
    InUnit u;
    // The text is copied, so the caller's buffer need not outlive the unit.
    u.text_.assign(text);
    u.in_memory_ = true;
    u.name_ = std::move(name);
    return u;
}

bool InUnit::mark(Mark& m) const {
    if (in_memory_) {
        m.offset = static_cast<long>(text_pos_);
    } else {
        if (file_ == nullptr) return false;
        // ftell fails on a pipe, so a deck read from one cannot be marked.
        m.offset = std::ftell(file_);
        if (m.offset < 0) return false;
    }
    m.line = line_;
    // The notes are saved with the place, so a restore also undoes notes taken during the first
    // pass.
    m.implied = implied_;
    m.implied_count = implied_count_;
    return true;
}

bool InUnit::restore(const Mark& m) {
    if (m.offset < 0) return false;
    if (in_memory_) {
        text_pos_ = static_cast<std::size_t>(m.offset);
    } else {
        if (file_ == nullptr || std::fseek(file_, m.offset, SEEK_SET) != 0) return false;
    }
    line_ = m.line;
    implied_ = m.implied;
    implied_count_ = m.implied_count;
    // No card is current until next_card reads again.
    card_.clear();
    return true;
}

bool InUnit::next_card() {
    if (in_memory_) {
        if (text_pos_ >= text_.size()) return false;
        const std::size_t nl = text_.find('\n', text_pos_);
        const std::size_t stop = nl == std::string::npos ? text_.size() : nl;
        card_.assign(text_, text_pos_, stop - text_pos_);
        // A last line without a line end still makes a card. "A\nB" gives A and B, while "A\n"
        // gives only A.
        text_pos_ = nl == std::string::npos ? text_.size() : nl + 1;
    } else {
        if (file_ == nullptr) return false;
        // Byte by byte up to the line end: a NUL or any other byte is part of
        // the card (and makes its field unreadable), it never ends the card.
        // The deck is read by this thread alone, so the stream is not locked
        // for every byte.
        card_.clear();
        errno = 0;
        int c = getc_unlocked(file_);
        while (c != EOF && c != '\n') {
            card_.push_back(static_cast<char>(c));
            c = getc_unlocked(file_);
        }
        if (c == EOF && std::ferror(file_))
            throw ReadError("the input file " + name_ + " cannot be read: " + std::strerror(errno != 0 ? errno : EIO));
        // An unterminated last line is still a card; only a read that meets end of file at once
        // ends the deck.
        if (c == EOF && card_.empty()) return false;
    }
    if (!card_.empty() && card_.back() == '\r') card_.pop_back();
    ++line_;
    return true;
}

void InUnit::note_implied(int column, int width, std::string_view text, std::string descriptor, double value) {
    ++implied_count_;
    if (implied_.size() < kImpliedKept) implied_.push_back({line_, column, width, std::string(text), std::move(descriptor), value});
}

std::string OutUnit::last_text() const {
    std::string t;
    for (const char c : last_) {
        // Leading blanks and runs of blanks are dropped here; "  STOP   RUN  " becomes "STOP RUN
        // ".
        if (c == ' ' && (t.empty() || t.back() == ' ')) continue;
        t.push_back(c);
    }
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void OutUnit::put_line(std::string_view line) {
    if (muted_) return;
    // The spacing control is dropped before last_ is set, so last_text never shows it.
    if (cc_ && !line.empty()) line.remove_prefix(1);
    if (line.find_first_not_of(' ') != std::string_view::npos) last_.assign(line);
    if (capture_) {
        captured_.append(line);
        captured_.push_back('\n');
        return;
    }
    if (file_ == nullptr || failed_) return;
    if (buf_.capacity() < kChunk) buf_.reserve(kChunk + 256);
    buf_.append(line);
    buf_.push_back('\n');
    if (buf_.size() >= kChunk) {
        write_out(buf_.data(), buf_.size());
        buf_.clear();
    }
}

void OutUnit::fail(int err) {
    failed_ = true;
    // The buffer is dropped so that a later flush does not try again.
    buf_.clear();
    throw WriteError("the " + name_ + " cannot be written: " + std::strerror(err != 0 ? err : EIO));
}

void OutUnit::write_out(const char* p, std::size_t n) {
    // errno is cleared so that a stale value is not reported; fail turns 0 into EIO.
    errno = 0;
    if (std::fwrite(p, 1, n, file_) != n) fail(errno);
}

void OutUnit::flush() {
    if (file_ == nullptr || failed_) {
        buf_.clear();
        return;
    }
    if (!buf_.empty()) {
        write_out(buf_.data(), buf_.size());
        buf_.clear();
    }
    errno = 0;
    if (std::fflush(file_) != 0) fail(errno);
}

void OutUnit::flush_quietly() noexcept {
    try {
        flush();
    } catch (const WriteError&) {
        // already marked failed; the caller is ending the run
    }
}

}  // namespace elsa::io

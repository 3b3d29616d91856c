// Formatted units: the card reader (input deck) and the line writers (report,
// plotting file, console). The layout engine (layout.h) drives both.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace elsa::io {

// The input deck could not be read (a device error, a folder given as the deck).
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A formatted output file (report, plotting file, console) could not be
// written: disk full, device error, closed pipe.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sequential reader of card images. A card is one line of the deck without its
// line end (a trailing carriage return is dropped too). Line numbers count from 1
// so that error messages can point at the deck line.
class InUnit {
public:
    InUnit() = default;
    explicit InUnit(std::FILE* f, std::string name = {}) : file_(f), name_(std::move(name)) {}
    // Reads a deck from memory (used by tests and by the driver for small decks).
    static InUnit from_text(std::string_view text, std::string name = "deck");

    // Advances to the next card; false at end of file. Throws ReadError when
    // the file cannot be read.
    bool next_card();
    // The current card (valid after next_card() returned true).
    std::string_view card() const { return card_; }
    // Line number of the current card (0 before the first).
    long line_number() const { return line_; }
    const std::string& name() const { return name_; }

    // A field read with implied decimals: digits typed without a point in a
    // field whose layout gives decimals (-10 in F10.4 reads -0.001).
    struct ImpliedDecimal {
        long line;
        int column, width;
        std::string text, descriptor;
        double value;
    };
    static constexpr std::size_t kImpliedKept = 5;
    // Counts the field; the first kImpliedKept are kept for the notes.
    void note_implied(int column, int width, std::string_view text, std::string descriptor, double value);
    const std::vector<ImpliedDecimal>& implied() const { return implied_; }
    long implied_count() const { return implied_count_; }

    // A place in the deck to come back to (a first pass over cards that are
    // read again): the card position, the line count and the notes so far.
    struct Mark {
        long offset = -1;  // file offset, or position in the in-memory deck
        long line = 0;
        std::vector<ImpliedDecimal> implied;
        long implied_count = 0;
    };
    // False when the deck cannot be positioned (a pipe).
    bool mark(Mark& m) const;
    // Back to the mark; false when the deck cannot be positioned.
    bool restore(const Mark& m);

private:
    std::vector<ImpliedDecimal> implied_;
    long implied_count_ = 0;
    std::FILE* file_ = nullptr;
    std::string text_;          // in-memory deck
    std::size_t text_pos_ = 0;
    bool in_memory_ = false;
    std::string card_;
    long line_ = 0;
    std::string name_;
};

// Line-oriented writer with its own large buffer. When `carriage_control` is set
// (the console), the first character of every line is a spacing control and is
// not shown.
//
// Every write to the file is checked. The first one that fails throws
// WriteError naming the unit; from then on the unit is marked failed and takes
// no more lines, so that the run can end without tripping over it again.
class OutUnit {
public:
    OutUnit() = default;
    OutUnit(std::FILE* f, bool carriage_control) : file_(f), cc_(carriage_control) {}
    OutUnit(const OutUnit&) = delete;
    OutUnit& operator=(const OutUnit&) = delete;
    ~OutUnit() { flush_quietly(); }

    // Name used in the message of a failed write ("report file out.txt").
    void set_name(std::string name) { name_ = std::move(name); }
    bool failed() const { return failed_; }

    // Collects every line in memory instead of a file (tests).
    void capture(bool on) { capture_ = on; }
    const std::string& captured() const { return captured_; }
    void clear_captured() { captured_.clear(); }

    void put_line(std::string_view line);
    // The last line written that was not blank, its blanks at both ends
    // dropped and runs of blanks inside made one (a stop message for the
    // console).
    std::string last_text() const;
    // Hands the buffered lines to the file and flushes it.
    void flush();
    // As flush, but a failure only marks the unit failed (for ends of runs
    // that are already reporting another fault, and for the destructor).
    void flush_quietly() noexcept;
    // Takes another file; lines still buffered go to the old one first (call
    // flush() before when its failure must be seen).
    void attach(std::FILE* f, bool carriage_control) {
        flush_quietly();
        file_ = f;
        cc_ = carriage_control;
        failed_ = false;
    }
    std::FILE* file() const { return file_; }
    // A muted unit takes lines and drops them (a first pass whose output is
    // written again by the second).
    void mute(bool on) { muted_ = on; }

private:
    bool muted_ = false;
    void write_out(const char* p, std::size_t n);
    [[noreturn]] void fail(int err);

    std::FILE* file_ = nullptr;
    bool cc_ = false;
    bool failed_ = false;
    std::string name_ = "output file";
    bool capture_ = false;
    std::string buf_;
    std::string captured_;
    std::string last_;  // last line that was not blank
};

}  // namespace elsa::io

// Formatted units: the card reader (input deck) and the line writers (report,
// plotting file, console). The layout engine (layout.h) drives both.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace elsa::io {

// Sequential reader of card images. A card is one line of the deck without its
// line end (a trailing carriage return is dropped too). Line numbers count from 1
// so that error messages can point at the deck line.
class InUnit {
public:
    InUnit() = default;
    explicit InUnit(std::FILE* f, std::string name = {}) : file_(f), name_(std::move(name)) {}
    // Reads a deck from memory (used by tests and by the driver for small decks).
    static InUnit from_text(std::string_view text, std::string name = "deck");

    // Advances to the next card; false at end of file.
    bool next_card();
    // The current card (valid after next_card() returned true).
    std::string_view card() const { return card_; }
    // Line number of the current card (0 before the first).
    long line_number() const { return line_; }
    const std::string& name() const { return name_; }

private:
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
class OutUnit {
public:
    OutUnit() = default;
    OutUnit(std::FILE* f, bool carriage_control) : file_(f), cc_(carriage_control) {}
    OutUnit(const OutUnit&) = delete;
    OutUnit& operator=(const OutUnit&) = delete;
    ~OutUnit() { flush(); }

    // Collects every line in memory instead of a file (tests).
    void capture(bool on) { capture_ = on; }
    const std::string& captured() const { return captured_; }
    void clear_captured() { captured_.clear(); }

    void put_line(std::string_view line);
    void flush();
    void attach(std::FILE* f, bool carriage_control) { flush(); file_ = f; cc_ = carriage_control; }
    std::FILE* file() const { return file_; }

private:
    std::FILE* file_ = nullptr;
    bool cc_ = false;
    bool capture_ = false;
    std::string buf_;
    std::string captured_;
};

}  // namespace elsa::io

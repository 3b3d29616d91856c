// Scratch units: sequential unformatted record files that carry element
// matrices, load blocks, factor blocks and mode shapes from one phase to the
// next. One write makes one record; one read takes the listed items from the
// start of the next record and skips the rest of it. Records can be gigabytes
// in all, so reads and writes go through large buffers with pread/pwrite.
//
// Small records pass through the page cache. A large record (a band block of
// the stiffness or of its factor, hundreds of megabytes) goes between memory
// and the disk directly (O_DIRECT) in whole aligned blocks; only the partial
// blocks at its two ends pass through the page cache. Copying such a record
// into fresh page-cache pages costs more than the disk transfer, and the
// cached copy would double the memory the run holds. The file's contents are
// the same either way: the kernel keeps the two paths coherent.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace elsa::io {

// Unit numbers of the run, named by what they carry first in a problem
// (later phases reuse them; each phase's comments say what they hold then).
inline constexpr int kUnitStress = 1;     // element group records and element stress records
inline constexpr int kUnitElements = 2;   // element records for the assembly; displacements; eigen header
inline constexpr int kUnitLoads = 3;      // nodal load blocks; factor blocks of the static solver
inline constexpr int kUnitStiffness = 4;  // assembled stiffness and load blocks
inline constexpr int kUnitDeck = 5;       // the input deck (formatted)
inline constexpr int kUnitReport = 6;     // the report (formatted)
inline constexpr int kUnitModes = 7;      // assembly copies and solver blocks; frequencies and mode shapes
inline constexpr int kUnitModel = 8;      // IDEQ, ELMULT and the data-check records
inline constexpr int kUnitMasses = 9;     // lumped mass blocks
inline constexpr int kUnitTape10 = 10;    // saved stresses, eigen factor blocks and starting vectors, states
inline constexpr int kUnitStations = 11;  // station values of the response spectrum (formatted)
inline constexpr int kUnitPlot = 66;      // "qelout.txt" (formatted)

// A scratch unit could not be created, written or read as expected.
struct ScratchError : std::runtime_error {
    ScratchError(int unit_no, const std::string& what) : std::runtime_error(what), unit(unit_no) {}
    int unit;
};

// Items of a record being written (integers 4 bytes, reals 8 bytes, packed).
struct WItem {
    const void* p;
    std::size_t bytes;
    WItem(const int& v) : p(&v), bytes(sizeof(int)) {}
    WItem(const double& v) : p(&v), bytes(sizeof(double)) {}
    WItem(std::span<const int> s) : p(s.data()), bytes(s.size_bytes()) {}
    WItem(std::span<int> s) : p(s.data()), bytes(s.size_bytes()) {}
    WItem(std::span<const double> s) : p(s.data()), bytes(s.size_bytes()) {}
    WItem(std::span<double> s) : p(s.data()), bytes(s.size_bytes()) {}
    WItem(std::span<const char> s) : p(s.data()), bytes(s.size_bytes()) {}
};

// Items of a record being read.
struct RItem {
    void* p;
    std::size_t bytes;
    RItem(int& v) : p(&v), bytes(sizeof(int)) {}
    RItem(double& v) : p(&v), bytes(sizeof(double)) {}
    RItem(std::span<int> s) : p(s.data()), bytes(s.size_bytes()) {}
    RItem(std::span<double> s) : p(s.data()), bytes(s.size_bytes()) {}
    RItem(std::span<char> s) : p(s.data()), bytes(s.size_bytes()) {}
};

class ScratchUnit {
public:
    ScratchUnit() = default;
    ~ScratchUnit();
    ScratchUnit(const ScratchUnit&) = delete;
    ScratchUnit& operator=(const ScratchUnit&) = delete;

    // Creates (or truncates) the file and positions at its start.
    void open(int unit_no, const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // Closes the file; removes it when `remove` is set.
    void close(bool remove);
    int number() const { return unit_; }
    const std::string& path() const { return path_; }

    // One record from the items, in order. The record becomes the last of the
    // unit: anything that stood after it is gone.
    void write(std::initializer_list<WItem> items) { write_items(std::span<const WItem>(items.begin(), items.size())); }
    void write_items(std::span<const WItem> items);
    // As write, but the data stay where they are until something needs them
    // on the file: the unit takes the record at once, and the caller keeps the
    // items' memory unchanged until settle(), which writes them. Every later
    // operation on the unit that needs the file settles first, and so does an
    // orderly close; when the file is removed at the end of the run the data
    // are never written, as nothing can read them any more.
    void write_later(std::span<const WItem> items);
    // Writes a record held back by write_later.
    void settle();
    // Whether a record is held back.
    bool holds_back() const { return !later_.empty(); }
    // A record of `bytes` bytes of data that went to their one reader in
    // memory (a band block factorized where the assembly left it). The unit
    // takes its place and length as if it were written, and the file gets its
    // two length words, but not the data: a read of its data is refused.
    void write_in_memory(std::int64_t bytes);
    // Reads the next record into the items (their total size may be smaller
    // than the record; the rest is skipped). Throws ScratchError at the end of
    // the data or when the items need more than the record holds.
    void read(std::initializer_list<RItem> items) { read_items(std::span<const RItem>(items.begin(), items.size())); }
    // As read, but returns false at the end of the data.
    bool try_read(std::initializer_list<RItem> items) {
        return try_read_items(std::span<const RItem>(items.begin(), items.size()));
    }
    bool try_read_items(std::span<const RItem> items);
    void read_items(std::span<const RItem> items);
    // Skips the next record.
    void skip() { read({}); }
    // Length in bytes of the next record (-1 at the end of the data); the
    // position does not change.
    std::int64_t next_length();

    void rewind();
    // Goes back one record (no effect at the start).
    void backspace();
    // Marks the end of the data at the current position.
    void endfile();

    // Bytes of data the unit holds (for tests and statistics).
    std::int64_t data_end() const { return end_; }

    // Records of at least this many bytes take the direct path.
    static constexpr std::int64_t kDirectRecord = std::int64_t{8} << 20;
    // Whether large records take the direct path on this unit (a regular file
    // on a file system that allows it); set_direct(false) keeps every record
    // in the page cache.
    bool direct() const { return dfd_ >= 0; }
    void set_direct(bool on);

private:
    void flush_write();
    void raw_read(std::int64_t off, void* dst, std::size_t n);
    void raw_write(const void* src, std::size_t n);
    void write_direct(std::span<const WItem> items, std::int64_t len, std::int64_t start);
    void begin_record();  // before a record is written at pos_
    void read_direct(std::span<const RItem> items, std::int64_t off);
    void write_at(const void* src, std::size_t n, std::int64_t off);
    void read_at(void* dst, std::size_t n, std::int64_t off);
    bool direct_io(bool write, void* buf, std::size_t n, std::int64_t off);
    [[noreturn]] void fail(const std::string& what) const;

    int fd_ = -1;
    int dfd_ = -1;  // the same file opened for direct transfers; -1: none
    int unit_ = 0;
    std::string path_;
    std::int64_t pos_ = 0;  // logical position (byte offset of the next record)
    std::int64_t end_ = 0;  // end of the data
    // write buffer: bytes destined for file offset wstart_
    std::vector<char> wbuf_;
    std::int64_t wstart_ = 0;
    // read buffer: bytes of the file from rstart_
    std::unique_ptr<char[]> rbuf_;  // allocated on the first buffered read
    std::int64_t rstart_ = 0;
    std::size_t rlen_ = 0;
    // record held back by write_later: its items and its place
    std::vector<WItem> later_;
    std::int64_t later_start_ = 0, later_end_ = 0;
    // file offsets of the records whose data stayed in memory
    std::vector<std::int64_t> unwritten_;
};

// The eight scratch units of a run: 1 to 4 and 7 to 10.
class ScratchSet {
public:
    // Opens all units in `dir`: NT2, NT3, NT4, NT8, NT9, NT10 and unique names
    // for units 1 and 7.
    void open_all(const std::string& dir = ".");
    // Closes all units, deleting the files of units 1 and 7 always and the
    // named ones (NT2 ... NT10) when `remove` is set.
    void close_all(bool remove = true);
    // Writes every record held back.
    void settle_all();
    ScratchUnit& operator[](int unit_no);

private:
    ScratchUnit units_[11];
};

}  // namespace elsa::io

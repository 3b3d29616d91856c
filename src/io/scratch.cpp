#include "io/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace elsa::io {

namespace {
constexpr std::size_t kBuffer = std::size_t{1} << 20;  // 1 MiB per direction
using Len = std::int64_t;                              // record length field

// Direct transfers move whole blocks of kAlign bytes, at file offsets and
// memory addresses that are multiples of kAlign, through one staging buffer.
constexpr std::size_t kAlign = 4096;
constexpr std::size_t kStage = std::size_t{4} << 20;

// The staging buffer of the direct path, shared by the units that a thread
// works on (one at a time).
char* stage() {
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    thread_local const std::unique_ptr<char, Free> buf(static_cast<char*>(std::aligned_alloc(kAlign, kStage)));
    if (!buf) throw std::bad_alloc();
    return buf.get();
}

int open_direct(int fd, const std::string& path) {
    // ELSA_SCRATCH_CACHE=1 keeps every record in the page cache (a slow disk,
    // or a comparison of the two paths).
    static const bool cache_only = [] {
        const char* env = std::getenv("ELSA_SCRATCH_CACHE");
        return env && std::atoi(env) > 0;
    }();
    if (cache_only) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    // A file system without direct transfers refuses the flag; the unit then
    // keeps every record in the page cache.
    return ::open(path.c_str(), O_RDWR | O_DIRECT | O_CLOEXEC);
}

// Fills the items of a read one piece of the record after another.
class ItemFiller {
public:
    explicit ItemFiller(std::span<const RItem> items) : items_(items) {}
    void put(const char* p, std::size_t n) {
        while (n > 0 && i_ < items_.size()) {
            const RItem& it = items_[i_];
            const std::size_t k = std::min(n, it.bytes - at_);
            std::memcpy(static_cast<char*>(it.p) + at_, p, k);
            p += k;
            n -= k;
            at_ += k;
            if (at_ == it.bytes) {
                ++i_;
                at_ = 0;
            }
        }
    }

private:
    std::span<const RItem> items_;
    std::size_t i_ = 0, at_ = 0;
};

}  // namespace

ScratchUnit::~ScratchUnit() {
    if (dfd_ >= 0) ::close(dfd_);
    if (fd_ >= 0) ::close(fd_);
}

void ScratchUnit::set_direct(bool on) {
    settle();
    if (!on && dfd_ >= 0) {
        ::close(dfd_);
        dfd_ = -1;
    }
    if (on && dfd_ < 0 && fd_ >= 0) dfd_ = open_direct(fd_, path_);
}

void ScratchUnit::fail(const std::string& what) const {
    throw ScratchError(unit_, "scratch unit " + std::to_string(unit_) + " (" + path_ + "): " + what);
}

void ScratchUnit::open(int unit_no, const std::string& path) {
    if (fd_ >= 0) close(false);
    unwritten_.clear();
    unit_ = unit_no;
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) fail(std::string("cannot be created: ") + std::strerror(errno));
    dfd_ = open_direct(fd_, path);
    pos_ = end_ = 0;
    wbuf_.clear();
    wbuf_.reserve(kBuffer);
    wstart_ = 0;
    rstart_ = 0;
    rlen_ = 0;
}

void ScratchUnit::close(bool remove) {
    if (fd_ < 0) return;
    // A file that stays keeps every record; one that goes needs none.
    if (remove) later_.clear();
    try {
        settle();
    } catch (...) {
        // the run is ending: a record that cannot be written is lost with it
    }
    try {
        flush_write();
    } catch (const ScratchError&) {
        // the file is going away or the run is ending; nothing more to save
    }
    if (dfd_ >= 0) ::close(dfd_);
    dfd_ = -1;
    ::close(fd_);
    fd_ = -1;
    if (remove) ::unlink(path_.c_str());
}

void ScratchUnit::write_at(const void* src, std::size_t n, Len off) {
    const char* s = static_cast<const char*>(src);
    std::size_t done = 0;
    while (done < n) {
        ssize_t k = ::pwrite(fd_, s + done, n - done, off + static_cast<Len>(done));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) fail(std::string("cannot be written: ") + std::strerror(k < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(k);
    }
}

void ScratchUnit::read_at(void* dst, std::size_t n, Len off) {
    char* d = static_cast<char*>(dst);
    std::size_t done = 0;
    while (done < n) {
        ssize_t k = ::pread(fd_, d + done, n - done, off + static_cast<Len>(done));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) fail("record cut short on disk");
        done += static_cast<std::size_t>(k);
    }
}

// One direct transfer of whole blocks; false when the file system refuses it
// (the unit then stops using the direct path and the caller goes through the
// page cache).
bool ScratchUnit::direct_io(bool write, void* buf, std::size_t n, Len off) {
    char* b = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const Len at = off + static_cast<Len>(done);
        ssize_t k = write ? ::pwrite(dfd_, b + done, n - done, at) : ::pread(dfd_, b + done, n - done, at);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno == EINVAL) break;
        if (k < 0 && write) fail(std::string("cannot be written: ") + std::strerror(errno));
        if (k < 0) fail(std::string("cannot be read: ") + std::strerror(errno));
        if (k == 0 && write) fail(std::string("cannot be written: ") + std::strerror(ENOSPC));
        if (k == 0) fail("record cut short on disk");
        done += static_cast<std::size_t>(k);
        if (done % kAlign != 0) break;  // a partial block: the rest through the page cache
    }
    if (done == n) return true;
    // What the direct path did not move goes through the page cache.
    if (write)
        write_at(b + done, n - done, off + static_cast<Len>(done));
    else
        read_at(b + done, n - done, off + static_cast<Len>(done));
    set_direct(false);
    return false;
}

// The record [length, items, length] from pos_: the bytes before the first
// block boundary and after the last one through the page cache, the whole
// blocks between them directly from the staging buffer.
void ScratchUnit::write_direct(std::span<const WItem> items, Len len, Len start) {
    char* const buf = stage();
    Len off = start;        // file offset of the next byte to place
    std::size_t fill = 0;   // bytes in the staging buffer, which starts at file offset off - fill
    auto put = [&](const char* p, std::size_t n) {
        while (n > 0) {
            if (fill == 0 && off % static_cast<Len>(kAlign) != 0) {
                const std::size_t k = std::min(n, kAlign - static_cast<std::size_t>(off % static_cast<Len>(kAlign)));
                write_at(p, k, off);
                p += k;
                n -= k;
                off += static_cast<Len>(k);
                continue;
            }
            const std::size_t k = std::min(n, kStage - fill);
            std::memcpy(buf + fill, p, k);
            fill += k;
            p += k;
            n -= k;
            off += static_cast<Len>(k);
            if (fill == kStage) {
                if (dfd_ >= 0)
                    direct_io(true, buf, fill, off - static_cast<Len>(fill));
                else
                    write_at(buf, fill, off - static_cast<Len>(fill));
                fill = 0;
            }
        }
    };
    put(reinterpret_cast<const char*>(&len), sizeof len);
    for (const WItem& it : items) put(static_cast<const char*>(it.p), it.bytes);
    put(reinterpret_cast<const char*>(&len), sizeof len);
    const std::size_t whole = fill / kAlign * kAlign;
    const Len at = off - static_cast<Len>(fill);
    if (whole > 0 && dfd_ >= 0)
        direct_io(true, buf, whole, at);
    else if (whole > 0)
        write_at(buf, whole, at);
    if (fill > whole) write_at(buf + whole, fill - whole, at + static_cast<Len>(whole));
}

// Fills the items from file offset `off` on, the mirror of write_direct.
void ScratchUnit::read_direct(std::span<const RItem> items, Len off) {
    std::size_t want = 0;
    for (const RItem& it : items) want += it.bytes;
    ItemFiller to(items);
    char* const buf = stage();
    const Len end = off + static_cast<Len>(want);
    const Len a0 = std::min(end, (off + static_cast<Len>(kAlign) - 1) / static_cast<Len>(kAlign) * static_cast<Len>(kAlign));
    const Len a1 = std::max(a0, end / static_cast<Len>(kAlign) * static_cast<Len>(kAlign));
    for (Len at = off; at < end;) {
        // the head before a0 and the tail after a1 through the page cache
        const bool cached = at < a0 || at >= a1 || dfd_ < 0;
        const Len stop = at < a0 ? a0 : at >= a1 ? end : std::min(a1, at + static_cast<Len>(kStage));
        const std::size_t n = static_cast<std::size_t>(stop - at);
        if (cached)
            read_at(buf, n, at);
        else
            direct_io(false, buf, n, at);
        to.put(buf, n);
        at = stop;
    }
}

void ScratchUnit::flush_write() {
    std::size_t done = 0;
    while (done < wbuf_.size()) {
        ssize_t k = ::pwrite(fd_, wbuf_.data() + done, wbuf_.size() - done, wstart_ + static_cast<Len>(done));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) fail(std::string("cannot be written: ") + std::strerror(k < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(k);
    }
    wstart_ += static_cast<Len>(wbuf_.size());
    wbuf_.clear();
}

void ScratchUnit::raw_write(const void* src, std::size_t n) {
    if (wbuf_.size() + n > kBuffer) flush_write();
    if (n >= kBuffer) {
        write_at(src, n, wstart_);
        wstart_ += static_cast<Len>(n);
        return;
    }
    const char* s = static_cast<const char*>(src);
    wbuf_.insert(wbuf_.end(), s, s + n);
}

void ScratchUnit::raw_read(Len off, void* dst, std::size_t n) {
    char* d = static_cast<char*>(dst);
    if (n >= kBuffer / 2) {
        read_at(d, n, off);
        return;
    }
    if (off < rstart_ || off + static_cast<Len>(n) > rstart_ + static_cast<Len>(rlen_)) {
        if (!rbuf_) rbuf_.reset(new char[kBuffer]);
        std::size_t want = kBuffer;
        if (end_ - off < static_cast<Len>(want)) want = static_cast<std::size_t>(end_ - off);
        if (want < n) want = n;
        std::size_t got = 0;
        while (got < want) {
            ssize_t k = ::pread(fd_, rbuf_.get() + got, want - got, off + static_cast<Len>(got));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) break;
            got += static_cast<std::size_t>(k);
        }
        if (got < n) fail("record cut short on disk");
        rstart_ = off;
        rlen_ = got;
    }
    std::memcpy(d, rbuf_.get() + (off - rstart_), n);
}

void ScratchUnit::begin_record() {
    if (fd_ < 0) fail("not open");
    settle();
    rlen_ = 0;  // the read buffer may hold bytes this record replaces
    // the records from here on are replaced
    std::erase_if(unwritten_, [&](Len off) { return off >= pos_; });
}

void ScratchUnit::settle() {
    if (later_.empty()) return;
    const std::vector<WItem> items = std::move(later_);
    later_.clear();
    Len len = 0;
    for (const WItem& it : items) len += static_cast<Len>(it.bytes);
    write_direct(items, len, later_start_);
}

void ScratchUnit::write_later(std::span<const WItem> items) {
    Len len = 0;
    for (const WItem& it : items) len += static_cast<Len>(it.bytes);
    if (dfd_ < 0 || len < kDirectRecord) {
        write_items(items);
        return;
    }
    begin_record();
    flush_write();
    later_.assign(items.begin(), items.end());
    later_start_ = pos_;
    pos_ += len + 2 * static_cast<Len>(sizeof(Len));
    later_end_ = pos_;
    end_ = pos_;
    wstart_ = pos_;
}

void ScratchUnit::write_in_memory(std::int64_t bytes) {
    begin_record();
    flush_write();
    const Len len = bytes;
    write_at(&len, sizeof len, pos_);
    write_at(&len, sizeof len, pos_ + static_cast<Len>(sizeof len) + len);
    unwritten_.push_back(pos_);
    pos_ += len + 2 * static_cast<Len>(sizeof(Len));
    end_ = pos_;
    wstart_ = pos_;
}

void ScratchUnit::write_items(std::span<const WItem> items) {
    begin_record();
    Len len = 0;
    for (const WItem& it : items) len += static_cast<Len>(it.bytes);
    if (dfd_ >= 0 && len >= kDirectRecord) {
        flush_write();
        write_direct(items, len, pos_);
        pos_ += len + 2 * static_cast<Len>(sizeof(Len));
        end_ = pos_;
        wstart_ = pos_;
        return;
    }
    if (!wbuf_.empty() && wstart_ + static_cast<Len>(wbuf_.size()) != pos_) flush_write();
    if (wbuf_.empty()) wstart_ = pos_;
    raw_write(&len, sizeof len);
    for (const WItem& it : items)
        if (it.bytes) raw_write(it.p, it.bytes);
    raw_write(&len, sizeof len);
    pos_ += len + 2 * static_cast<Len>(sizeof(Len));
    end_ = pos_;
}

std::int64_t ScratchUnit::next_length() {
    if (fd_ < 0) fail("not open");
    if (pos_ >= end_) return -1;
    settle();
    flush_write();
    Len len = 0;
    raw_read(pos_, &len, sizeof len);
    return len;
}

bool ScratchUnit::try_read_items(std::span<const RItem> items) {
    if (fd_ < 0) fail("not open");
    if (pos_ >= end_) return false;
    settle();
    flush_write();
    Len len = 0;
    raw_read(pos_, &len, sizeof len);
    if (len < 0 || pos_ + len + 2 * static_cast<Len>(sizeof(Len)) > end_) fail("damaged record");
    Len want = 0;
    for (const RItem& it : items) want += static_cast<Len>(it.bytes);
    if (want > 0 && std::find(unwritten_.begin(), unwritten_.end(), pos_) != unwritten_.end())
        fail("a read asks for the data of a record that was used in memory and not written");
    if (want > len)
        fail("a read asks for " + std::to_string(want) + " bytes from a record of " + std::to_string(len));
    Len off = pos_ + static_cast<Len>(sizeof(Len));
    if (dfd_ >= 0 && len >= kDirectRecord) {
        read_direct(items, off);
    } else {
        for (const RItem& it : items) {
            if (it.bytes) raw_read(off, it.p, it.bytes);
            off += static_cast<Len>(it.bytes);
        }
    }
    pos_ += len + 2 * static_cast<Len>(sizeof(Len));
    return true;
}

void ScratchUnit::read_items(std::span<const RItem> items) {
    if (!try_read_items(items)) fail("end of data reached");
}

void ScratchUnit::rewind() {
    if (fd_ < 0) fail("not open");
    pos_ = 0;
}

void ScratchUnit::backspace() {
    if (fd_ < 0) fail("not open");
    if (pos_ <= 0) return;
    if (!later_.empty() && pos_ == later_end_) {
        pos_ = later_start_;  // over the record held back: its length is known
        return;
    }
    settle();
    flush_write();
    Len len = 0;
    raw_read(pos_ - static_cast<Len>(sizeof(Len)), &len, sizeof len);
    if (len < 0 || len + 2 * static_cast<Len>(sizeof(Len)) > pos_) fail("damaged record");
    pos_ -= len + 2 * static_cast<Len>(sizeof(Len));
}

void ScratchUnit::endfile() {
    if (fd_ < 0) fail("not open");
    end_ = pos_;
}

void ScratchSet::open_all(const std::string& dir) {
    const std::string d = dir.empty() ? std::string(".") : dir;
    const char* named[] = {nullptr, nullptr, "NT2", "NT3", "NT4", nullptr, nullptr, nullptr, "NT8", "NT9", "NT10"};
    for (int u : {1, 2, 3, 4, 7, 8, 9, 10}) {
        std::string path;
        if (named[u]) {
            path = d + "/" + named[u];
        } else {
            // Unique name for the unnamed units, so that nothing else is clobbered.
            std::string tmpl = d + "/ELSA" + std::to_string(u) + "_XXXXXX";
            std::vector<char> buf(tmpl.begin(), tmpl.end());
            buf.push_back('\0');
            int fd = ::mkstemp(buf.data());
            if (fd < 0) throw ScratchError(u, "scratch unit " + std::to_string(u) + " cannot be created in " + d + ": " + std::strerror(errno));
            ::close(fd);
            path = buf.data();
        }
        units_[u].open(u, path);
    }
}

void ScratchSet::close_all(bool remove) {
    // Units 1 and 7 have unique names that nothing else can use: they go at
    // every end of the run, or every stopped run would leave two more behind.
    for (int u : {1, 2, 3, 4, 7, 8, 9, 10}) units_[u].close(remove || u == 1 || u == 7);
}

void ScratchSet::settle_all() {
    for (int u : {1, 2, 3, 4, 7, 8, 9, 10}) units_[u].settle();
}

ScratchUnit& ScratchSet::operator[](int unit_no) {
    if (unit_no < 1 || unit_no > 10 || unit_no == 5 || unit_no == 6)
        throw ScratchError(unit_no, "no scratch unit " + std::to_string(unit_no));
    return units_[unit_no];
}

}  // namespace elsa::io

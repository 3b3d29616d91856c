#include "io/scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace elsa::io {

namespace {
constexpr std::size_t kBuffer = std::size_t{1} << 20;  // 1 MiB per direction
using Len = std::int64_t;                              // record length field
}  // namespace

ScratchUnit::~ScratchUnit() {
    if (fd_ >= 0) ::close(fd_);
}

void ScratchUnit::fail(const std::string& what) const {
    throw ScratchError(unit_, "scratch unit " + std::to_string(unit_) + " (" + path_ + "): " + what);
}

void ScratchUnit::open(int unit_no, const std::string& path) {
    if (fd_ >= 0) close(false);
    unit_ = unit_no;
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) fail(std::string("cannot be created: ") + std::strerror(errno));
    pos_ = end_ = 0;
    wbuf_.clear();
    wbuf_.reserve(kBuffer);
    wstart_ = 0;
    rstart_ = 0;
    rlen_ = 0;
}

void ScratchUnit::close(bool remove) {
    if (fd_ < 0) return;
    try {
        flush_write();
    } catch (const ScratchError&) {
        // the file is going away or the run is ending; nothing more to save
    }
    ::close(fd_);
    fd_ = -1;
    if (remove) ::unlink(path_.c_str());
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
        const char* s = static_cast<const char*>(src);
        std::size_t done = 0;
        while (done < n) {
            ssize_t k = ::pwrite(fd_, s + done, n - done, wstart_ + static_cast<Len>(done));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) fail(std::string("cannot be written: ") + std::strerror(k < 0 ? errno : ENOSPC));
            done += static_cast<std::size_t>(k);
        }
        wstart_ += static_cast<Len>(n);
        return;
    }
    const char* s = static_cast<const char*>(src);
    wbuf_.insert(wbuf_.end(), s, s + n);
}

void ScratchUnit::raw_read(Len off, void* dst, std::size_t n) {
    char* d = static_cast<char*>(dst);
    if (n >= kBuffer / 2) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t k = ::pread(fd_, d + done, n - done, off + static_cast<Len>(done));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) fail("record cut short on disk");
            done += static_cast<std::size_t>(k);
        }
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

void ScratchUnit::write_items(std::span<const WItem> items) {
    if (fd_ < 0) fail("not open");
    if (!wbuf_.empty() && wstart_ + static_cast<Len>(wbuf_.size()) != pos_) flush_write();
    if (wbuf_.empty()) wstart_ = pos_;
    rlen_ = 0;  // the read buffer may hold bytes this record replaces
    Len len = 0;
    for (const WItem& it : items) len += static_cast<Len>(it.bytes);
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
    flush_write();
    Len len = 0;
    raw_read(pos_, &len, sizeof len);
    return len;
}

bool ScratchUnit::try_read_items(std::span<const RItem> items) {
    if (fd_ < 0) fail("not open");
    if (pos_ >= end_) return false;
    flush_write();
    Len len = 0;
    raw_read(pos_, &len, sizeof len);
    if (len < 0 || pos_ + len + 2 * static_cast<Len>(sizeof(Len)) > end_) fail("damaged record");
    Len want = 0;
    for (const RItem& it : items) want += static_cast<Len>(it.bytes);
    if (want > len)
        fail("a read asks for " + std::to_string(want) + " bytes from a record of " + std::to_string(len));
    Len off = pos_ + static_cast<Len>(sizeof(Len));
    for (const RItem& it : items) {
        if (it.bytes) raw_read(off, it.p, it.bytes);
        off += static_cast<Len>(it.bytes);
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
    for (int u : {1, 2, 3, 4, 7, 8, 9, 10}) units_[u].close(remove);
}

ScratchUnit& ScratchSet::operator[](int unit_no) {
    if (unit_no < 1 || unit_no > 10 || unit_no == 5 || unit_no == 6)
        throw ScratchError(unit_no, "no scratch unit " + std::to_string(unit_no));
    return units_[unit_no];
}

}  // namespace elsa::io

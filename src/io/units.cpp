#include "io/units.h"

#include <cstring>

namespace elsa::io {

namespace {
// Lines collect in memory and go to the file in chunks of about this size.
constexpr std::size_t kChunk = std::size_t{1} << 16;
}  // namespace

InUnit InUnit::from_text(std::string_view text, std::string name) {
    InUnit u;
    u.text_.assign(text);
    u.in_memory_ = true;
    u.name_ = std::move(name);
    return u;
}

bool InUnit::next_card() {
    if (in_memory_) {
        if (text_pos_ >= text_.size()) return false;
        const std::size_t nl = text_.find('\n', text_pos_);
        const std::size_t stop = nl == std::string::npos ? text_.size() : nl;
        card_.assign(text_, text_pos_, stop - text_pos_);
        text_pos_ = nl == std::string::npos ? text_.size() : nl + 1;
    } else {
        if (file_ == nullptr) return false;
        card_.clear();
        char chunk[512];
        bool got = false;
        while (std::fgets(chunk, sizeof chunk, file_) != nullptr) {
            got = true;
            const std::size_t len = std::strlen(chunk);
            if (len > 0 && chunk[len - 1] == '\n') {
                card_.append(chunk, len - 1);
                break;
            }
            card_.append(chunk, len);
        }
        if (!got) return false;
    }
    if (!card_.empty() && card_.back() == '\r') card_.pop_back();
    ++line_;
    return true;
}

void OutUnit::put_line(std::string_view line) {
    if (cc_ && !line.empty()) line.remove_prefix(1);
    if (capture_) {
        captured_.append(line);
        captured_.push_back('\n');
        return;
    }
    if (file_ == nullptr) return;
    if (buf_.capacity() < kChunk) buf_.reserve(kChunk + 256);
    buf_.append(line);
    buf_.push_back('\n');
    if (buf_.size() >= kChunk) {
        std::fwrite(buf_.data(), 1, buf_.size(), file_);
        buf_.clear();
    }
}

void OutUnit::flush() {
    if (file_ == nullptr) {
        buf_.clear();
        return;
    }
    if (!buf_.empty()) {
        std::fwrite(buf_.data(), 1, buf_.size(), file_);
        buf_.clear();
    }
    std::fflush(file_);
}

}  // namespace elsa::io

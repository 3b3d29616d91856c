/*
 * Guards a run's files before anything is written, and keeps two runs out of one working folder.
 * file_id identifies a name by device and inode when stat succeeds, and by its absolute path
 * otherwise; same_file compares two such ids. check_run_files uses them to refuse an output that
 * is the input, or that matches a file listed by run_files, or that would overwrite a file not
 * starting with the report heading. FolderLock::acquire takes an exclusive non-blocking flock on a
 * lock file in the folder and writes the process id into it.
 */
#include "driver/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace elsa {

namespace fs = std::filesystem;

namespace {

// The first bytes of every report: its heading line.
constexpr std::string_view kReportHeading = " INPUT FILE: ";

// Returns the name unchanged when resolving it reports an error.
std::string absolute_name(const std::string& name) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec);
    if (ec) return name;
    return p.string();
}

}  // namespace

// path is always filled; exists, regular, dev, ino and size are set only when stat succeeds.
FileId file_id(const std::string& name) {
    FileId id;
    id.path = absolute_name(name);
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.dev = static_cast<unsigned long long>(st.st_dev);
        id.ino = static_cast<unsigned long long>(st.st_ino);
        id.size = static_cast<long long>(st.st_size);
    }
    return id;
}

// When both files exist, device and inode decide, so hard links and different spellings of one
// path match. If either is missing, as with a report not yet created, the absolute paths are
// compared instead.
bool same_file(const FileId& a, const FileId& b) {
    if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
    return a.path == b.path;
}

// A file that cannot be opened, or is shorter than the heading, fails the read and counts as not a
// report.
bool looks_like_report(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::string head(kReportHeading.size(), '\0');
    if (!f.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
    return head == kReportHeading;
}

// An empty dir means the current folder. The .pvd file is built from the stem alone and is not
// placed in dir.
std::vector<std::string> run_files(const std::string& dir, const std::string& viewer_stem) {
    const std::string d = dir.empty() ? std::string(".") : dir;
    std::vector<std::string> files;
    for (const char* name : {"qelout.txt", "NT2", "NT3", "NT4", "NT8", "NT9", "NT10", "stations.txt", FolderLock::kName})
        files.push_back(d + "/" + name);
    if (!viewer_stem.empty()) files.push_back(viewer_stem + ".pvd");
    return files;
}

// Returns an empty string when the run may go ahead, else a message for the first conflict found.
std::string check_run_files(const std::string& input, const std::string& report,
                            const std::vector<std::string>& others, bool overwrite) {
    const FileId in = file_id(input);
    const FileId out = file_id(report);
    if (same_file(in, out))
        return "elsa: the output file " + report + " is the input file " + input +
               " itself; the run would destroy the deck. Nothing was written: name another output file";
    std::vector<FileId> ids;
    for (const std::string& o : others) ids.push_back(file_id(o));
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (same_file(in, ids[i]))
            return "elsa: the input file " + input + " is the file " + others[i] +
                   " that the run writes for itself; the run would destroy the deck. Nothing was written: "
                   "copy the deck to another name";
        if (same_file(out, ids[i]))
            return "elsa: the output file " + report + " is the file " + others[i] +
                   " that the run writes for itself; the two would destroy each other. Nothing was written: "
                   "name another output file";
        // Each written file is compared only with those listed before it, and only when it exists,
        // so links among existing files are caught.
        for (std::size_t j = 0; j < i; ++j)
            if (ids[i].exists && same_file(ids[i], ids[j]))
                return "elsa: " + others[j] + " and " + others[i] +
                       " are one file (a link) but the run writes both. Nothing was written: remove the link";
    }
    // Only a non-empty regular file is guarded; an earlier report, starting with " INPUT FILE: ",
    // is replaced without --overwrite.
    if (!overwrite && out.exists && out.regular && out.size > 0 && !looks_like_report(report))
        return "elsa: the output file " + report +
               " exists and is not a report of this program. Nothing was written: name another output file, "
               "or give --overwrite to replace it";
    return {};
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    // Removed while still locked: a run that opened this file meanwhile finds
    // it gone once it has the lock and takes a fresh one.
    ::unlink(path_.c_str());
    ::close(fd_);
}

// Returns taken with fd_ holding the lock, busy when another process holds it, and failed
// otherwise; message is set for busy and failed.
FolderLock::Result FolderLock::acquire(const std::string& dir, std::string& message) {
    const std::string d = dir.empty() ? std::string(".") : dir;
    path_ = d + "/" + kName;
    const std::string folder = absolute_name(d);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            message = "elsa: the lock file " + path_ + " of the working folder " + folder +
                      " cannot be created: " + std::strerror(errno);
            return Result::failed;
        }
        // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            std::string text(64, '\0');
            // Reads up to 64 bytes of the holder's record before closing, so the message can name
            // its process.
            const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
            text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            ::close(fd);
            if (err != EWOULDBLOCK) {
                message = "elsa: the lock file " + path_ + " cannot be locked: " + std::strerror(err);
                return Result::failed;
            }
            // Takes the first run of digits, e.g. "elsa process 4211\n" gives "4211"; with no
            // digits the process is given as unknown.
            const auto digits = text.find_first_of("0123456789");
            const auto end = text.find_first_not_of("0123456789", digits);
            const std::string pid = digits == std::string::npos ? "unknown" : text.substr(digits, end - digits);
            message = "elsa: the working folder " + folder + " is in use by another run (process " + pid +
                      "); two runs in one folder would share their scratch files. Wait for it to end or run in "
                      "another folder";
            return Result::busy;
        }
        // The file may have been removed by the run that held it just before
        // the lock was had: then lock the file that now carries the name.
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || ::stat(path_.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        // A file of that name that is not a lock of this program is the user's.
        char head[16] = {};
        // An empty file, as one just created, passes; only content not starting with "elsa process
        // " is refused.
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        if (got > 0 && std::string_view(head, static_cast<std::size_t>(got)).rfind("elsa process ", 0) != 0) {
            ::close(fd);
            message = "elsa: the working folder " + folder + " holds a file " + kName +
                      " that is not a lock of this program; rename it";
            return Result::failed;
        }
        const std::string text = "elsa process " + std::to_string(static_cast<long long>(::getpid())) + "\n";
        // Truncating first drops any longer earlier record, so the file holds exactly the new
        // line.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            message = "elsa: the lock file " + path_ + " cannot be written: " + std::strerror(errno);
            ::unlink(path_.c_str());
            ::close(fd);
            return Result::failed;
        }
        // The object now owns the descriptor; the destructor unlinks the file and closes it.
        fd_ = fd;
        return Result::taken;
    }
    // Reached only when, after each of the 100 lockings, the name pointed at a different file.
    message = "elsa: the lock file " + path_ + " keeps changing; another program is at work in " + folder;
    return Result::failed;
}

}  // namespace elsa

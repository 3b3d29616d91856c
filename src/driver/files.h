// Safety of the user's files: before a run opens anything for writing, the
// files it will write are compared with its input deck and with each other by
// their identity on the disk; and a lock keeps one run per working folder,
// since every run of a folder shares its scratch files and qelout.txt.
#pragma once

#include <string>
#include <vector>

namespace elsa {

// A file as the system knows it: device and inode when it exists; otherwise
// its absolute path with the symbolic links of the part that exists resolved.
struct FileId {
    bool exists = false;
    bool regular = false;
    unsigned long long dev = 0, ino = 0;
    long long size = 0;
    std::string path;
};

FileId file_id(const std::string& name);
// Whether two names reach the same file (a link, "./", a path through a
// parent folder all count); two names of files that do not exist yet are the
// same when they resolve to one path.
bool same_file(const FileId& a, const FileId& b);

// Whether the file begins with the heading line of a report of this program.
bool looks_like_report(const std::string& name);

// The files the run writes besides the report, in `dir`: qelout.txt, the
// named scratch files, the station file and, with `viewer_stem` not empty,
// the viewer collection.
std::vector<std::string> run_files(const std::string& dir, const std::string& viewer_stem);

// Checks the files of a run before anything is written: the report, the
// files of the run and the input deck must all be distinct files, and an
// existing file that is not a report is only replaced when `overwrite` is
// set. Returns an empty string when the run may go on, otherwise the console
// message that says why not.
std::string check_run_files(const std::string& input, const std::string& report,
                            const std::vector<std::string>& others, bool overwrite);

// The lock of a working folder: the file .elsa.lock in it, locked for the
// life of the process (the system releases it when the process ends in any
// way, so no stale lock survives a crash) and holding the locking process id.
class FolderLock {
public:
    static constexpr const char* kName = ".elsa.lock";
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Releases the lock and removes the file.
    ~FolderLock();

    enum class Result { taken, busy, failed };
    // Takes the lock on `dir`; on busy or failed, `message` says why (the
    // folder and, when busy, the process id of the other run).
    Result acquire(const std::string& dir, std::string& message);

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace elsa

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <variant>

namespace velmor {

namespace {

std::mutex planMutex;
SaveFaultPlan plan;
int appendCalls = 0;  // appends since the plan was set

// Returns a copy, so a save keeps one plan from start to end even when another thread sets a new
// one meanwhile.
SaveFaultPlan currentPlan() {
    std::lock_guard lock(planMutex);
    return plan;
}

std::string errnoText(int err) { return std::strerror(err); }

std::string parentOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare name such as "data.txt" has no parent part; "." makes it usable for opendir, stat and
    // open.
    return dir.empty() ? std::string(".") : dir;
}

// The kernel's protected-symlink rule: in a sticky world-writable directory
// a link is followed only by its owner or when it belongs to the directory's
// owner.
bool mayFollow(const struct stat& link, const std::string& dir) {
    struct stat d {};
    // When the directory cannot be examined, the link is not followed.
    if (::stat(dir.c_str(), &d) != 0) return false;
    const bool shared = (d.st_mode & S_ISVTX) && (d.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == d.st_uid;
}

// The real file to replace: symbolic links are followed to their target.
std::variant<std::string, FileError> resolveTarget(const std::string& path) {
    std::string current = path;
    // Up to 40 links are followed; the last round only has to find that the path reached is no
    // link.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            const int err = errno;
            // A missing path on the first round is simply a file not yet made, but after a link
            // was followed it means that the link dangles.
            if (hops > 0 && err == ENOENT)
                return FileError{path,
                                 "the symbolic link leads to " + current + ", which does not exist",
                                 false, ENOENT};
            if (err == ENOENT) return current;  // a new file
            return FileError{path, errnoText(err), false, err};
        }
        if (!S_ISLNK(st.st_mode)) return current;
        const std::string dir = parentOf(current);
        if (!mayFollow(st, dir))
            return FileError{path,
                             "the symbolic link " + current +
                                 " belongs to another user in a shared directory and is not "
                                 "followed",
                             false, EACCES};
        // st_size is the length of the link's text, but some file systems, such as /proc, report
        // 0; then 255 is assumed. readlink writes no terminating zero, so the string is cut to n
        // afterwards.
        std::string next(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), next.data(), next.size());
        if (n < 0) return FileError{path, errnoText(errno), false, errno};
        next.resize(std::size_t(n));
        // A relative target counts from the link's own directory: /a/link leading to b/c gives
        // /a/b/c.
        if (!next.empty() && next.front() != '/')
            next = (std::filesystem::path(dir) / next).string();
        current = next;
    }
    return FileError{path, "the symbolic links lead round in a loop (" + errnoText(ELOOP) + ")",
                     false, ELOOP};
}

bool isTemporaryName(const std::string& entry, const std::string& base) {
    const std::string prefix = "." + base + ".";
    // For the base "a.ini" the prefix ".a.ini." has 7 characters, so only names of exactly 13
    // match. This must agree with the names that openTemporary and nameTemporary make.
    return entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0;
}

// Leftovers of saves of `base` that were killed before they finished.
void removeStaleTemporaries(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dirFd = ::dirfd(d);
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isTemporaryName(name, base)) continue;
        struct stat st {};
        // The entry itself is examined, so a symbolic link fails the ordinary-file test below and
        // is left alone.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // A younger file may belong to a save still under way in another process or thread.
        if (now - st.st_mtime < kStaleTemporarySeconds) continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(d);
}

std::string randomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 rng{std::random_device{}()};
    // sizeof counts the terminating zero, so 62 letters give 63 and the highest index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string s(6, 'x');
    for (char& c : s) c = letters[pick(rng)];
    return s;
}

// The temporary file: unnamed where the file system allows it (and /proc
// is there to give it a name at the end), else ".NAME.XXXXXX".
struct Temporary {
    int fd = -1;
    std::string name;  // empty while it has no name
};

Temporary openTemporary(const std::string& dir, const std::string& base, bool namedOnly) {
    Temporary t;
    // Without /proc/self/fd, nameTemporary could not link the unnamed file into the directory
    // later.
    if (!namedOnly && ::access("/proc/self/fd", X_OK) == 0) {
        t.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (t.fd >= 0) return t;
    }
    t.name = (std::filesystem::path(dir) / ("." + base + ".XXXXXX")).string();
    // mkstemp replaces the XXXXXX in t.name itself, so the name is then the real one. On failure
    // fd is -1 and callers read errno.
    t.fd = ::mkstemp(t.name.data());
    return t;
}

// Gives an unnamed temporary file a name beside the target.
int nameTemporary(Temporary& t, const std::string& dir, const std::string& base) {
    const std::string self = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            (std::filesystem::path(dir) / ("." + base + "." + randomSuffix())).string();
        // AT_SYMLINK_FOLLOW makes linkat go through the /proc entry to the open file. linkat never
        // replaces an existing name, so a collision gives EEXIST and another suffix is tried.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

std::optional<FileError> missingDirectory(const std::string& path, const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::nullopt;
        return FileError{path, dir + " is not a directory", false, ENOTDIR};
    }
    if (errno == ENOENT || errno == ENOTDIR)
        return FileError{path, "the directory " + dir + " does not exist", false, ENOENT};
    return std::nullopt;  // the create itself will say what is wrong
}

}  // namespace

void setSaveFaultPlan(const SaveFaultPlan& p) {
    std::lock_guard lock(planMutex);
    plan = p;
    appendCalls = 0;
}

void clearSaveFaultPlan() { setSaveFaultPlan(SaveFaultPlan{}); }

// Makes a real temporary file and drops it again, without touching anything at `path`. An unnamed
// one vanishes on close; a named one has to be unlinked.
std::optional<FileError> checkCanCreateFileFor(const std::string& path) {
    const std::string dir = parentOf(path);
    if (auto err = missingDirectory(path, dir)) return err;
    const std::string base = std::filesystem::path(path).filename().string();
    Temporary t = openTemporary(dir, base, false);
    if (t.fd < 0) {
        const int err = errno;
        return FileError{path, "no file can be created in " + dir + ": " + errnoText(err),
                         err == ENOSPC || err == EDQUOT, err};
    }
    ::close(t.fd);
    if (!t.name.empty()) ::unlink(t.name.c_str());
    return std::nullopt;
}

std::optional<FileError> saveFileAtomically(const std::string& path, std::string_view data) {
    return saveFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::optional<FileError> saveFileAtomically(const std::string& path,
                                            std::span<const std::uint8_t> data) {
    const SaveFaultPlan faults = currentPlan();
    auto resolved = resolveTarget(path);
    if (auto* err = std::get_if<FileError>(&resolved)) return *err;
    const std::string target = std::get<std::string>(resolved);
    const std::string dir = parentOf(target);
    const std::string base = std::filesystem::path(target).filename().string();

    auto fail = [&](int err) {
        return FileError{path, errnoText(err), err == ENOSPC || err == EDQUOT, err};
    };

    // Only an ordinary file is replaced: renaming over a device, a pipe or a
    // directory would remove it (as root even /dev/null).
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode))
        return FileError{path, S_ISDIR(old.st_mode) ? "this is a directory, not a file"
                                                    : "this is not an ordinary file"};
    if (auto err = missingDirectory(path, dir)) return err;

    removeStaleTemporaries(dir, base);
    Temporary tmp;
    // With failOpen set no file is made, and tmp.fd keeps its -1.
    if (!faults.failOpen) tmp = openTemporary(dir, base, faults.namedTemporary);
    if (tmp.fd < 0) return fail(faults.failOpen ? EACCES : errno);

    // The error number is passed in by value, so close and unlink cannot change what is reported.
    // It may be used only while tmp.fd is still open.
    auto abandon = [&](int err) {
        ::close(tmp.fd);
        if (!tmp.name.empty()) ::unlink(tmp.name.c_str());
        return fail(err);
    };

    // Keep the old file's access rights, but never setuid, setgid or sticky
    // on a file that was rewritten; as root keep its owner too. A new file
    // gets the usual 0666 & ~umask.
    if (hadOld) {
        ::fchmod(tmp.fd, old.st_mode & 0777);
        if (::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0))
            if (::fchown(tmp.fd, old.st_uid, old.st_gid) != 0) return abandon(errno);
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(tmp.fd, 0666 & ~mask);
    }

    int writeCall = 0;
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t chunk = std::min(kSaveChunkSize, data.size() - done);
        ++writeCall;
        // 10000 bytes take calls of 4096, 4096 and 1808 bytes, so failAtWrite 3 hits the last one.
        // A retry or the rest of a short write counts as a further call, and empty data makes
        // none.
        if (faults.failAtWrite == writeCall) {
            if (faults.killedAtWrite) {
                ::close(tmp.fd);  // what the kernel does for a killed process
                return fail(EINTR);
            }
            return abandon(faults.diskFull ? ENOSPC : EIO);
        }
        const ssize_t n = ::write(tmp.fd, data.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        // No progress is treated as a full disk; otherwise the loop might never end.
        if (n == 0) return abandon(ENOSPC);
        done += std::size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (faults.failSync || ::fsync(tmp.fd) != 0) return abandon(faults.failSync ? EIO : errno);
    if (tmp.name.empty()) {
        if (const int err = nameTemporary(tmp, dir, base)) return abandon(err);
    }
    // The descriptor is gone even when close fails, so abandon, which would close it again, is not
    // used from here on.
    if (::close(tmp.fd) != 0) {
        const int err = errno;
        ::unlink(tmp.name.c_str());
        return fail(err);
    }
    // Both names are in one directory, so the rename swaps the files in one step: other processes
    // see the old file or the new one.
    if (faults.failRename || ::rename(tmp.name.c_str(), target.c_str()) != 0) {
        const int err = faults.failRename ? EIO : errno;
        ::unlink(tmp.name.c_str());
        return fail(err);
    }
    // Syncing the directory makes the rename itself last through a crash. The target is already
    // replaced, so a failure here is not reported.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

std::variant<int, FileError> openAppendFile(const std::string& path) {
    // O_NONBLOCK: a FIFO put in the file's place must not hang the run.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP) return FileError{path, "this is a symbolic link, not a file", false, err};
        return FileError{path, errnoText(err), err == ENOSPC || err == EDQUOT, err};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError{path, "this is not an ordinary file", false, EINVAL};
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        const int err = errno;
        ::close(fd);
        return FileError{path, errnoText(err), err == ENOSPC || err == EDQUOT, err};
    }
    return fd;
}

std::optional<FileError> appendToFile(int& fd, const std::string& path,
                                      std::span<const std::uint8_t> data) {
    if (data.empty()) return std::nullopt;
    SaveFaultPlan faults;
    int call = 0;
    {
        std::lock_guard lock(planMutex);
        faults = plan;
        call = ++appendCalls;
    }
    ssize_t n;
    int err = 0;
    if (faults.failAppendsFrom > 0 && call >= faults.failAppendsFrom) {
        n = faults.shortAppend ? ::write(fd, data.data(), data.size() / 2) : -1;
        err = faults.diskFull ? ENOSPC : EIO;
    } else {
        n = ::write(fd, data.data(), data.size());
        err = n < 0 ? errno : ENOSPC;  // a short write: the disk is full
    }
    if (n == ssize_t(data.size())) return std::nullopt;
    // A part of a record would only be left out by a reader, but the next
    // append must not land behind it.
    // The descriptor appends (O_APPEND): its offset is now the end of the
    // part written, so the end before it is found without a seek per append.
    const off_t end = n > 0 ? ::lseek(fd, 0, SEEK_CUR) : 0;
    if (n > 0 && (end < n || ::ftruncate(fd, end - n) != 0)) {
        ::close(fd);
        fd = -1;
    }
    return FileError{path, errnoText(err), err == ENOSPC || err == EDQUOT, err};
}

}  // namespace velmor

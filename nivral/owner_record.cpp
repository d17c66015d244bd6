// SPDX-License-Identifier: GPL-3.0-or-later
#include "owner_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/process_info.h"

namespace nivral {

namespace {

// Longest record accepted, in bytes. openLocked() reads one byte more, so that a longer file shows
// itself and is refused.
constexpr std::size_t kMaxRecord = 1024;

// Creates each leading part of the path in turn: "/a/b" makes "/a", then "/a/b". The search starts
// after the first character, so the root is never passed to mkdir. Parts that exist already are
// accepted.
bool makeDirectories(const std::string& dir) {
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// An empty file means nobody owns the instrument; kOther makes openLocked() refuse the file, so
// foreign content is not overwritten.
enum class Parse { kEmpty, kRecord, kOther };

// "<pid> <start>\n<text>\n"
Parse parseRecord(std::string_view text, long& pid, unsigned long long& start, std::string& owner) {
    if (text.empty()) return Parse::kEmpty;
    const auto eol = text.find('\n');
    if (eol == std::string_view::npos) return Parse::kOther;
    const std::string head(text.substr(0, eol));
    pid = 0;
    start = 0;
    // The process id is required but the start time may be missing; it then stays 0, which
    // isSelf() takes as unknown.
    if (std::sscanf(head.c_str(), "%ld %llu", &pid, &start) < 1 || pid <= 0) return Parse::kOther;
    std::string_view rest = text.substr(eol + 1);
    if (const auto end = rest.find('\n'); end != std::string_view::npos) rest = rest.substr(0, end);
    owner = std::string(rest);
    return Parse::kRecord;
}

// Opens a file of the record without following a link or waiting on a FIFO,
// and checks that it is an ordinary file of this user; else -1 and `why`.
int openChecked(const std::string& path, int flags, std::string& why) {
    // O_CREAT makes a missing file empty, which reads as no owner. O_CLOEXEC keeps a started
    // program from inheriting the descriptor and with it the lock.
    const int fd = open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = path + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
        return -1;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so they hold for the very file that is
    // returned.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path + ": not an ordinary file";
    } else if (st.st_uid != geteuid()) {
        why = path + ": belongs to another user";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

// Why `dir` may not hold the record, empty when it is a real directory of
// this user (not a link) that nobody else may enter: another user who may
// write into it could replace the record or read the owner's text.
std::string privateDirectoryProblem(const std::string& dir) {
    // The directory itself is opened (never followed through a link) only
    // to ask for its owner and mode: nothing is read from it or written.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return dir + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = dir + ": not a directory";
    } else if (st.st_uid != geteuid()) {
        why = dir + ": belongs to another user";
    } else if ((st.st_mode & 0777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
        why = dir + ": mode " + mode + ", not this user's private directory (0700)";
    }
    close(fd);
    return why;
}

// The private directory for the record when the user has no runtime or
// cache directory: created with mode 0700, and used only when it is a real
// directory of this user that nobody else may enter.
std::string privateDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    const std::string dir = base + "/nivral-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return privateDirectoryProblem(dir).empty() ? dir : std::string{};
}

// Writes over the old record from offset 0 and then cuts the file to the new length. Without the
// cut, a 20-byte record written over a 30-byte one would leave 10 old bytes behind.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing counts as failure, or the loop might never end.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

}  // namespace

std::string OwnerRecord::defaultPath() {
    std::string why;
    return defaultPlace(why);
}

std::string OwnerRecord::defaultPlace(std::string& why) {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        struct stat st {};
        if (stat(run, &st) == 0 && S_ISDIR(st.st_mode)) return std::string(run) + "/nivral-owner";
    }
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c)
        cache = c;
    else if (const char* home = std::getenv("HOME"); home && *home)
        cache = std::string(home) + "/.cache";
    else if (const std::string dir = privateDirectory(); !dir.empty())
        return dir + "/owner";
    else
        return {};
    // The cache directory may not exist yet; nivral's own directory in it
    // must then be as private as the one under $TMPDIR.
    const std::string dir = cache + "/nivral";
    makeDirectories(dir);
    why = privateDirectoryProblem(dir);
    return why.empty() ? dir + "/owner" : std::string{};
}

std::string OwnerRecord::choosePath(const std::string& configured) {
    if (const char* env = std::getenv("NIVRAL_OWNER_FILE"); env && *env) return env;
    return configured;
}

OwnerRecord::OwnerRecord(std::string path) { setPath(std::move(path)); }

void OwnerRecord::setPath(std::string path) {
    watch_.disarm();
    std::string why;
    if (path.empty()) path = defaultPlace(why);
    if (path != path_) local_.reset();
    path_ = std::move(path);
    problem_.clear();
    if (path_.empty()) {
        refuse(why.empty() ? "no private directory for the owner record" : why);
        return;
    }
    // The cache directory (or a directory named in nivral.ini) may not exist
    // yet; without it the owner would silently stay in this process.
    if (const auto slash = path_.rfind('/'); slash != std::string::npos && slash > 0)
        makeDirectories(path_.substr(0, slash));
}

// Keeps the reason, but prints it only when it differs from the last one printed, since every
// access to the record may fail in the same way.
void OwnerRecord::refuse(std::string why) {
    problem_ = std::move(why);
    if (problem_ == reported_) return;
    reported_ = problem_;
    std::fprintf(stderr,
                 "nivral: the owner record is not used (%s); the owner is kept in this "
                 "process\n",
                 problem_.c_str());
}

// Takes the lock on a separate ".lock" file, then opens the record and checks its content. On
// success both descriptors must go to closeLocked(). On failure it returns -1 with lockFd also -1,
// nothing is left open, and callers fall back on local_.
int OwnerRecord::openLocked(Lock lock, int& lockFd) {
    lockFd = -1;
    if (path_.empty()) return -1;
    std::string why;
    lockFd = openChecked(path_ + ".lock", O_RDWR, why);
    if (lockFd < 0) {
        refuse(why);
        return -1;
    }
    // Waits until the lock is free; a signal only interrupts the wait, so EINTR tries again.
    while (flock(lockFd, lock == Lock::Exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            close(lockFd);
            lockFd = -1;
            return -1;
        }
    }
    // Read-write even for a shared lock: the file may have to be created.
    int fd = openChecked(path_, O_RDWR, why);
    if (fd >= 0) {
        char buf[kMaxRecord + 1];
        const ssize_t n = pread(fd, buf, sizeof buf, 0);
        long pid = 0;
        unsigned long long start = 0;
        std::string text;
        // A failed read is tested first, because -1 turned into a length would be enormous.
        if (n < 0 || std::size_t(n) > kMaxRecord ||
            parseRecord(std::string_view(buf, std::size_t(n)), pid, start, text) == Parse::kOther) {
            why = path_ + ": holds something other than an owner record";
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        refuse(why);
        flock(lockFd, LOCK_UN);
        close(lockFd);
        lockFd = -1;
        return -1;
    }
    problem_.clear();
    return fd;
}

// The record is closed while the lock still holds. LOCK_UN frees the lock even if a forked child
// has a copy of the descriptor.
void OwnerRecord::closeLocked(int recordFd, int lockFd) {
    close(recordFd);
    flock(lockFd, LOCK_UN);
    close(lockFd);
}

unsigned long long OwnerRecord::selfStart() {
    const long self = static_cast<long>(currentProcessId());
    if (selfPid_ != self) {  // a forked child has a start time of its own
        selfPid_ = self;
        selfStart_ = velmor::selfStartTime();
    }
    return selfStart_;
}

bool OwnerRecord::isSelf(const Owner& owner) {
    if (owner.pid != static_cast<long>(currentProcessId())) return false;
    return owner.start == 0 || owner.start == selfStart();
}

// A process id that now belongs to another process counts as gone.
bool OwnerRecord::alive(const Owner& owner) {
    return isSelf(owner) || velmor::processAlive(owner.pid, owner.start);
}

std::optional<OwnerRecord::Owner> OwnerRecord::recordedOwner(int recordFd) {
    char buf[kMaxRecord + 1];
    const ssize_t n = pread(recordFd, buf, kMaxRecord, 0);
    if (n <= 0) return std::nullopt;
    Owner owner;
    if (parseRecord(std::string_view(buf, static_cast<std::size_t>(n)), owner.pid, owner.start,
                    owner.text) != Parse::kRecord ||
        owner.text.empty())
        return std::nullopt;
    return owner;
}

std::optional<OwnerRecord::Owner> OwnerRecord::liveOwner(int recordFd) {
    auto owner = recordedOwner(recordFd);
    if (owner && !alive(*owner)) return std::nullopt;
    return owner;
}

const OwnerRecord::Seen& OwnerRecord::look() {
    if (watch_.unchanged()) return seen_;
    // Armed before the read: a change while reading is seen next time.
    watch_.arm(path_);
    seen_ = Seen{};
    int lockFd = -1;
    const int fd = openLocked(Lock::Shared, lockFd);
    if (fd < 0) {
        seen_.refused = true;
    } else {
        seen_.owner = recordedOwner(fd);
        closeLocked(fd, lockFd);
    }
    return seen_;
}

std::string OwnerRecord::ownerText() {
    const Seen& seen = look();
    if (seen.refused) return local_ ? local_->text : std::string{};
    return seen.owner && alive(*seen.owner) ? seen.owner->text : std::string{};
}

bool OwnerRecord::mayControl() {
    const Seen& seen = look();
    if (seen.refused) return true;  // the owner is then this process's own business
    return !seen.owner || isSelf(*seen.owner) || !alive(*seen.owner);
}

std::string OwnerRecord::claim(const std::string& wanted) {
    // The record keeps the text on one line.
    const std::string text = wanted.substr(0, wanted.find_first_of("\r\n"));
    if (text.empty()) return release() ? std::string{} : ownerText();
    watch_.disarm();  // the record is read now, and again at the next question
    int lockFd = -1;
    const int fd = openLocked(Lock::Exclusive, lockFd);
    if (fd < 0) {
        local_ = Owner{static_cast<long>(currentProcessId()), 0, text};
        return text;
    }
    const auto owner = liveOwner(fd);
    std::string result;
    if (owner && !isSelf(*owner)) {
        result = owner->text;  // another program holds the instrument
    } else {
        const std::string record = std::to_string(currentProcessId()) + " " +
                                   std::to_string(selfStart()) + "\n" + text + "\n";
        result = writeAll(fd, record) ? text : std::string{};
    }
    closeLocked(fd, lockFd);
    return result;
}

bool OwnerRecord::release() {
    watch_.disarm();
    int lockFd = -1;
    const int fd = openLocked(Lock::Exclusive, lockFd);
    if (fd < 0) {
        local_.reset();
        return true;
    }
    const auto owner = liveOwner(fd);
    bool released = true;
    if (owner && !isSelf(*owner))
        released = false;
    else
        released = ftruncate(fd, 0) == 0;
    closeLocked(fd, lockFd);
    return released;
}

}  // namespace nivral

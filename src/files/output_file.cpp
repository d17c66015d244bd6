// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/safe_file.h"
#include "files/free_space.h"

namespace velmor {

namespace {

FileError systemError(const std::string& path, int err) {
    // The last value marks a full disk. A used-up quota (EDQUOT) counts as one too.
    return FileError{path, std::strerror(err), err == ENOSPC || err == EDQUOT};
}

// Writes all of `data` into an open device or pipe. A pipe whose reader has
// gone gives EPIPE; the SIGPIPE that comes with it is held back and taken
// away again, so it cannot end the program.
std::optional<FileError> writeAll(const std::string& path, int fd,
                                  std::span<const std::uint8_t> data) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    // This must be asked before anything is written: a SIGPIPE that was already waiting belongs to
    // someone else and must not be taken away below.
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    // Only the calling thread's mask changes, which is enough because the SIGPIPE of a failed
    // write goes to the thread that wrote.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    int err = 0;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal that arrives before any byte is written is no failure, so the same write is
            // tried again.
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        // Without this a device that accepts nothing but reports no error would keep the loop
        // running for ever.
        if (n == 0) {
            err = ENOSPC;
            break;
        }
        // A write may take only part of the data; the next round goes on from here.
        done += std::size_t(n);
    }
    // The waiting SIGPIPE is removed while it is still blocked. If the old mask came back first,
    // the signal would be delivered at once and by default end the program. The zero timeout keeps
    // this from waiting when there is nothing to take.
    if (err == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (err == EPIPE) return FileError{path, "nothing reads from this pipe any more"};
    if (err != 0) return systemError(path, err);
    return std::nullopt;
}

std::optional<FileError> writeIntoDevice(const std::string& path,
                                         std::span<const std::uint8_t> data) {
    // Not blocking on open: a pipe nobody reads would hold the program for ever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // For a pipe opened for writing without blocking, ENXIO means that no reader has it open.
        if (errno == ENXIO) return FileError{path, "nothing reads from this pipe"};
        return systemError(path, errno);
    }
    // Blocking is switched back on once the open has succeeded. Otherwise a slow reader with a
    // full pipe would give EAGAIN, which writeAll() reports as an error.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto err = writeAll(path, fd, data);
    // A failed close can be the first sign of lost data, so it is reported, but it never replaces
    // an earlier error.
    if (::close(fd) != 0 && !err && errno != EINTR) err = systemError(path, errno);
    return err;
}

}  // namespace

std::optional<SaveError> writeOutputFile(const std::string& path,
                                         std::span<const std::uint8_t> data,
                                         std::uint64_t minFreeSpace) {
    struct stat info {};
    // stat follows symbolic links, so a link to a device is handled as the device. If stat fails,
    // as for a file that does not exist yet, the checks further down decide.
    if (::stat(path.c_str(), &info) == 0) {
        // Character devices and pipes are written in place and return before the free-space check,
        // which has no meaning for them.
        if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
            if (auto err = writeIntoDevice(path, data))
                return SaveError{SaveError::Kind::kWriteFailed, *err};
            return std::nullopt;
        }
        if (S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode))
            return SaveError{
                SaveError::Kind::kWriteFailed,
                FileError{path, S_ISBLK(info.st_mode) ? "this is a block device, not a file"
                                                      : "this is a socket, not a file"}};
    }
    // A missing directory (or one that takes no new file) is said as it is,
    // not as a full disk.
    if (auto err = checkCanCreateFileFor(path))
        return SaveError{err->diskFull ? SaveError::Kind::kLowSpace : SaveError::Kind::kWriteFailed,
                         *err};
    std::string why;
    const auto space = freeSpaceFor(path, &why);
    // An unknown amount of free space stops the save and is reported as low space, with the reason
    // from freeSpaceFor().
    if (!space)
        return SaveError{
            SaveError::Kind::kLowSpace,
            FileError{path, "the free space of its file system cannot be read: " + why, true}};
    // Having exactly the minimum free is enough.
    if (*space < minFreeSpace)
        return SaveError{SaveError::Kind::kLowSpace,
                         FileError{path,
                                   "not enough free space: " + std::to_string(*space) +
                                       " bytes free, " + std::to_string(minFreeSpace) + " needed",
                                   true}};
    // Reached only when all checks have passed. A failure from here on is always kWriteFailed,
    // while kLowSpace is kept for the checks before it.
    if (auto err = saveFileAtomically(path, data))
        return SaveError{SaveError::Kind::kWriteFailed, *err};
    return std::nullopt;
}

}  // namespace velmor

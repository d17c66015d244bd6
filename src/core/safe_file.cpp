#include "core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace velmor {

namespace {

std::mutex planMutex;
SaveFaultPlan plan;

SaveFaultPlan currentPlan() {
    std::lock_guard lock(planMutex);
    return plan;
}

std::string errnoText(int err) { return std::strerror(err); }

// The real file to replace: a symbolic link is followed to its target.
std::string resolveTarget(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        auto target = std::filesystem::canonical(path, ec);
        if (!ec) return target.string();
        // A dangling link: write where it points.
        auto link = std::filesystem::read_symlink(path, ec);
        if (!ec) {
            if (link.is_relative()) link = std::filesystem::path(path).parent_path() / link;
            return link.string();
        }
    }
    return path;
}

}  // namespace

void setSaveFaultPlan(const SaveFaultPlan& p) {
    std::lock_guard lock(planMutex);
    plan = p;
}

void clearSaveFaultPlan() { setSaveFaultPlan(SaveFaultPlan{}); }

std::optional<FileError> saveFileAtomically(const std::string& path, std::string_view data) {
    return saveFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::optional<FileError> saveFileAtomically(const std::string& path,
                                            std::span<const std::uint8_t> data) {
    const SaveFaultPlan faults = currentPlan();
    const std::string target = resolveTarget(path);
    std::filesystem::path dir = std::filesystem::path(target).parent_path();
    if (dir.empty()) dir = ".";
    const std::string base = std::filesystem::path(target).filename().string();

    auto fail = [&](int err) {
        return FileError{path, errnoText(err), err == ENOSPC || err == EDQUOT};
    };

    // Only an ordinary file is replaced: renaming over a device, a pipe or a
    // directory would remove it (as root even /dev/null).
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return FileError{path, S_ISDIR(existing.st_mode) ? "this is a directory, not a file"
                                                         : "this is not an ordinary file"};

    std::string tmp = (dir / ("." + base + ".XXXXXX")).string();
    int fd = faults.failOpen ? -1 : ::mkstemp(tmp.data());
    if (fd < 0) return fail(faults.failOpen ? EACCES : errno);

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(err);
    };

    // Keep the old file's access rights; a new file gets the usual 0666 & ~umask.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    int writeCall = 0;
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t chunk = std::min(kSaveChunkSize, data.size() - done);
        ++writeCall;
        if (faults.failAtWrite == writeCall) return abandon(faults.diskFull ? ENOSPC : EIO);
        const ssize_t n = ::write(fd, data.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) return abandon(ENOSPC);
        done += std::size_t(n);
    }
    if (faults.failSync || ::fsync(fd) != 0) return abandon(faults.failSync ? EIO : errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(err);
    }
    if (faults.failRename || ::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = faults.failRename ? EIO : errno;
        ::unlink(tmp.c_str());
        return fail(err);
    }
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

}  // namespace velmor

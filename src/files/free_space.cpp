// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/free_space.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace velmor {

namespace {

// Guards the two variables below, which must change together.
std::mutex overrideMutex;
// A separate flag is needed because an empty overrideBytes has a meaning of its own: the file
// system cannot be read.
bool overridden = false;
std::optional<std::uint64_t> overrideBytes;

}  // namespace

void setFreeSpaceOverride(std::optional<std::uint64_t> bytes) {
    std::lock_guard lock(overrideMutex);
    overridden = true;
    overrideBytes = bytes;
}

void clearFreeSpaceOverride() {
    std::lock_guard lock(overrideMutex);
    overridden = false;
    overrideBytes.reset();
}

std::optional<std::uint64_t> freeSpaceFor(const std::string& path, std::string* reason) {
    {
        std::lock_guard lock(overrideMutex);
        if (overridden) {
            // An override without a value plays a failing disk, so it needs a reason text just as
            // a real failure does.
            if (!overrideBytes && reason) *reason = std::strerror(EIO);
            return overrideBytes;
        }
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir(path);
    // The file itself may not exist yet, so its directory is asked. A bare name such as "run.vlm"
    // has an empty parent, which becomes ".". The error_code form keeps a failed lookup from
    // throwing; it then counts as not a directory.
    if (!fs::is_directory(dir, ec)) dir = dir.parent_path();
    if (dir.empty()) dir = ".";
    struct statvfs info {};
    if (::statvfs(dir.c_str(), &info) != 0) {
        if (reason) *reason = std::strerror(errno);
        return std::nullopt;
    }
    // What an ordinary user may still write; the blocks kept for root do
    // not count.
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

}  // namespace velmor

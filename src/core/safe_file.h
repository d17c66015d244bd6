// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file over an older one without ever losing the older one: a
// temporary file in the same directory, written, flushed and synced, then
// renamed over the target and the directory synced. Any failure removes the
// temporary file and leaves the old file untouched. Every file Velmor writes
// goes through here.
//
// The temporary file has no name (O_TMPFILE) until it is complete, so a
// process killed while writing leaves nothing behind; where the file system
// cannot do that, it is ".NAME.XXXXXX", and such leftovers older than a
// minute are removed at the next save of NAME into that directory.
//
// A symbolic link is written through to its target only where the kernel's
// protected-symlink rule would follow it (a link owned by the caller, or by
// the directory's owner, or one outside a sticky world-writable directory);
// a dangling link or a loop is refused with its reason. A target that exists
// but is not an ordinary file (a device, a pipe, a directory) is refused and
// left as it is. The new file keeps the old one's permission bits, without
// setuid, setgid and sticky, and (when the caller is root) its owner.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace velmor {

struct FileError {
    std::string path;    // the file concerned, as given
    std::string reason;  // what went wrong, for a person ("No space left on device")
    bool diskFull = false;
    int errorNumber = 0;  // the system's error number when there is one (ENOENT, ELOOP)
    std::string message() const { return path + ": " + reason; }
};

std::optional<FileError> saveFileAtomically(const std::string& path,
                                            std::span<const std::uint8_t> data);
std::optional<FileError> saveFileAtomically(const std::string& path, std::string_view data);

// Whether a file could be created at `path` now: its directory exists (else
// "the directory D does not exist") and a file can be made in it.
std::optional<FileError> checkCanCreateFileFor(const std::string& path);

// The test seam: makes the next saves fail at a chosen step, as a full disk
// or a failing device would. Tests run as root, so permissions cannot.
struct SaveFaultPlan {
    int failAtWrite = 0;   // 1-based index of the write call that fails; 0 = none
    bool diskFull = true;  // the failing write reports ENOSPC (else EIO)
    bool failOpen = false;
    bool failSync = false;
    bool failRename = false;
    bool killedAtWrite = false;   // at failAtWrite, stop as a killed process would: no clean-up
    bool namedTemporary = false;  // as on a file system without unnamed temporary files
    // The appends of a growing file (below): from the n-th append (counted
    // from the plan's setting) on, every one fails until the plan changes;
    // 0 = none. With shortAppend the failing append first writes half of
    // its bytes, as a disk that fills in the middle of a write.
    int failAppendsFrom = 0;
    bool shortAppend = false;
};
void setSaveFaultPlan(const SaveFaultPlan& plan);
void clearSaveFaultPlan();

// The one kind of file that is not replaced but grows by appends (the
// recovery journal of a run). openAppendFile creates or empties the file at
// `path` with mode 0600 and opens it for appending (close-on-exec); it never
// follows a symbolic link and refuses anything but an ordinary file (a pipe
// there does not block it). appendToFile writes all of `data` at the end
// with one write() call; a part written by a failing call is cut off again,
// and when that fails too the descriptor is closed and set to -1.
std::variant<int, FileError> openAppendFile(const std::string& path);
std::optional<FileError> appendToFile(int& fd, const std::string& path,
                                      std::span<const std::uint8_t> data);

// Size of each write call the helper makes (so a plan can hit the n-th).
inline constexpr std::size_t kSaveChunkSize = 4096;
// A named temporary file older than this is a leftover of a killed save.
inline constexpr int kStaleTemporarySeconds = 60;

}  // namespace velmor

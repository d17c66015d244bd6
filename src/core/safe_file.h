// Writing a file over an older one without ever losing the older one: a
// temporary file in the same directory, written, flushed and synced, then
// renamed over the target and the directory synced. Any failure removes the
// temporary file and leaves the old file untouched. Every file Velmor writes
// goes through here. A symbolic link is written through to its target; a
// target that exists but is not an ordinary file (a device, a pipe, a
// directory) is refused and left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmor {

struct FileError {
    std::string path;    // the file concerned, as given
    std::string reason;  // what went wrong, for a person ("No space left on device")
    bool diskFull = false;
    std::string message() const { return path + ": " + reason; }
};

std::optional<FileError> saveFileAtomically(const std::string& path,
                                            std::span<const std::uint8_t> data);
std::optional<FileError> saveFileAtomically(const std::string& path, std::string_view data);

// The test seam: makes the next saves fail at a chosen step, as a full disk
// or a failing device would. Tests run as root, so permissions cannot.
struct SaveFaultPlan {
    int failAtWrite = 0;   // 1-based index of the write call that fails; 0 = none
    bool diskFull = true;  // the failing write reports ENOSPC (else EIO)
    bool failOpen = false;
    bool failSync = false;
    bool failRename = false;
};
void setSaveFaultPlan(const SaveFaultPlan& plan);
void clearSaveFaultPlan();

// Size of each write call the helper makes (so a plan can hit the n-th).
inline constexpr std::size_t kSaveChunkSize = 4096;

}  // namespace velmor

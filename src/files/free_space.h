// SPDX-License-Identifier: GPL-3.0-or-later
// The free space of the file system that holds (or will hold) a file, as
// the save commands check it before they write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmor {

// Bytes available on the file system of `path`'s directory (the directory
// itself when `path` names one); nullopt when it cannot be asked, and then
// `reason` (when given) says why, for a person ("No such file or directory").
std::optional<std::uint64_t> freeSpaceFor(const std::string& path, std::string* reason = nullptr);

// Test seam: every later freeSpaceFor() answers `bytes` (nullopt = the
// file system cannot be read) until clearFreeSpaceOverride().
void setFreeSpaceOverride(std::optional<std::uint64_t> bytes);
void clearFreeSpaceOverride();

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// The file systems of the running system (/proc, /sys, /dev) are no place
// for Velmor's files: which of them a path lies in.
#pragma once

#include <string>

namespace velmor {

// "/proc", "/sys" or "/dev" when `path` (absolute or from the working
// directory) lies in one of them, also through a link; empty otherwise.
std::string pseudoFileSystemOf(const std::string& path);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a measuring-data file or a text export to the path a user named.
// A plain file (new or old) goes through the save helper after the
// free-space check, so an older file is never lost. An existing character
// device or pipe ("/dev/null", a FIFO) is written into directly: the save
// helper would rename a plain file over it, and the device would be gone.
// A block device or a socket is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "files/save_error.h"

namespace velmor {

std::optional<SaveError> writeOutputFile(const std::string& path,
                                         std::span<const std::uint8_t> data,
                                         std::uint64_t minFreeSpace);

}  // namespace velmor

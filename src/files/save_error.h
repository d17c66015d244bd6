// SPDX-License-Identifier: GPL-3.0-or-later
// SaveError: why a measuring-data file or a text export was not written.
// The window shows "Cannot write. Full disk." for kLowSpace and a message
// naming the file and the reason for the others.
#pragma once

#include <string>

#include "core/safe_file.h"

namespace velmor {

struct SaveError {
    enum class Kind {
        kLowSpace,       // the free-space check before writing failed
        kTooManyPoints,  // the store holds more samples than a file may
        kWriteFailed,    // creating, writing, syncing or renaming failed
    };
    Kind kind = Kind::kWriteFailed;
    FileError file;  // the file concerned and the reason, for a person
    std::string message() const { return file.message(); }
};

}  // namespace velmor

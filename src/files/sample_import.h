// SPDX-License-Identifier: GPL-3.0-or-later
// The samples of a two-column text of another instrument: time in seconds
// and current in amperes per line, separated by blanks, tabs or one comma;
// blank lines and lines starting with '#' are skipped.
#pragma once

#include <optional>
#include <streambuf>
#include <string>

#include "files/point_collection.h"

namespace velmor {

struct ImportError {
    long line = 0;  // 0: not tied to a line
    std::string reason;
};

// Reads line by line into `points` and stops at the first line it refuses.
std::optional<ImportError> parseSamples(std::streambuf& in, PointCollection& points);

}  // namespace velmor

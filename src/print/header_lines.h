// SPDX-License-Identifier: GPL-3.0-or-later
// The seventeen header lines of the graph printout: the data file, the
// description and the measurement parameters of the working method.
#pragma once

#include <string>
#include <string_view>

#include "core/method_params.h"
#include "core/units.h"

namespace velmor {

inline constexpr int kPageHeaderLines = 17;

// Header line k (0..16; empty for any other k). `fileName` is the data
// file's name and extension without its directory; while `untitled` the
// first line is "File:" alone. `current` gives the unit and decimals of the
// current shift.
std::string headerLineText(int k, const MethodParams& params, const AxisRange& current,
                           bool untitled, std::string_view fileName);

}  // namespace velmor

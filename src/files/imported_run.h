// SPDX-License-Identifier: GPL-3.0-or-later
// A run read from another program's file (an ANDI chromatography file, a
// CSV table): its samples and the parameters that go with them, and the
// steps every import shares (the axes that hold the trace, the period).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/method_params.h"
#include "files/point_collection.h"

namespace velmor {

struct ImportedRun {
    PointCollection points;
    MethodParams params;
};

// The time axis from 0 and the current axis (from 0, or symmetric about 0
// when the trace goes below 0) in the unit that shows the largest |current|
// between 1 and 1000, each ending at a round value at or beyond the trace.
// An empty trace, or one that is 0 throughout, keeps the axes of `params`.
void fitAxesToTrace(MethodParams& params, const PointCollection& points);

// The median spacing of the sample times; nothing for fewer than two
// samples or a spacing of 0.
std::optional<double> medianSpacing(const PointCollection& points);

// A value read from another program's file as a stored sample holds it
// (Real6); nothing when it is not finite or too large for a Real6.
std::optional<double> storedValue(double value);

// Clears the ten description fields, then puts UTF-8 `text` (converted to
// single-byte text, "?" for what has no such form, cut to 63 characters)
// into each field named.
void clearDescription(MethodParams& params);
void setDescriptionText(MethodParams& params, int field, std::string_view utf8);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// A run as an ANDI chromatography file: its samples and parameters with the
// peak table of exactly the report's analysis (the report settings, the
// run's current shift and current axis).
#pragma once

#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "core/method_params.h"
#include "files/andi_file.h"
#include "report/peak_analysis.h"

namespace velmor {

struct AndiRun {
    AndiExport file;
    // Why the file has no peak table though the run has samples (the
    // "Calculated" height found no parabola top), for a person.
    std::optional<std::string> peakProblem;
};

AndiRun andiRunOf(const PointCollection& points, const MethodParams& params,
                  const PeakSettings& settings, std::time_t now);

}  // namespace velmor

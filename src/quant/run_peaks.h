// SPDX-License-Identifier: GPL-3.0-or-later
// The peaks of one run, found exactly as the peak report finds them: the
// report's settings (velmor.ini or the defaults), the run's own current
// shift and current axis.
#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/method_params.h"
#include "files/data_point.h"
#include "report/peak_analysis.h"

namespace velmor {

// The peaks in time order (none for an empty run), or the reason there are
// none to give ("Calculated" found no parabola top). The current axis is the
// one the report would use (its magnitude sets the thresholds).
std::variant<std::vector<PeakResult>, std::string> runPeaks(std::span<const DataPoint> points,
                                                            double currentShift,
                                                            double currentMagnitude,
                                                            const PeakSettings& settings);
// The same with the shift and the current axis of a run's parameters.
std::variant<std::vector<PeakResult>, std::string> runPeaks(std::span<const DataPoint> points,
                                                            const MethodParams& params,
                                                            const PeakSettings& settings);

// How many of `peaks` (found in `points` with these settings), counted from
// the first, have ended in a run that is still measuring. A peak has ended
// once the current fell below the cut-off after its top or its width has
// passed (the recording reaches the end of its area window); for the area
// the window must have passed in any case, or the area would still grow.
// Until then its height or area is not the one the finished run will give.
std::size_t endedPeakCount(std::span<const DataPoint> points, double currentShift,
                           double currentMagnitude, const PeakSettings& settings,
                           std::span<const PeakResult> peaks, bool areaResponse);

// Reads a measuring-data file and finds its peaks; the error names the file.
std::variant<std::vector<PeakResult>, std::string> filePeaks(const std::string& path,
                                                             const PeakSettings& settings);

// The report settings of velmor.ini in `directory`, the defaults when there
// is none; the error names the file when it cannot be read.
std::variant<PeakSettings, std::string> reportSettings(const std::string& directory);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// The peak report: the text the report box shows and velmor-tool report
// prints, three header lines and one tab-separated line per peak, each ending
// with carriage return and line feed, at most 2500 characters in all.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "core/units.h"
#include "files/data_point.h"
#include "report/peak_analysis.h"

namespace velmor {

inline constexpr std::size_t kReportLimit = 2500;
inline constexpr const char* kReportNoData = "No data for analysis";
inline constexpr const char* kReportCalculationError = "Calculation error";

// The axes the report shows its values in (copies taken when the dialog opened).
struct ReportAxes {
    AxisRange time;
    AxisRange current;
};

// The three header lines, with the units of the axes and the charge unit.
std::string reportHeader(const ReportAxes& axes, std::size_t chargeUnit);

// One peak's line: number, time and height in the axis units with the axis
// decimals, area in the charge unit with 4 to 0 decimals as it grows.
std::string reportLine(const PeakResult& peak, const ReportAxes& axes, std::size_t chargeUnit);

// The last line when peaks are left out: "... and 12 more peaks not listed".
std::string reportOmittedLine(std::size_t omitted);

// Analyses the samples and builds the report. When the lines of all peaks
// would pass kReportLimit, the lines that fit whole are kept and one line
// says how many peaks were left out (that line counts within the limit).
std::string analysePeaks(std::span<const DataPoint> points, double currentShift,
                         const ReportAxes& axes, const PeakSettings& settings);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/andi_peak_table.h"

#include <cstdio>

#include "core/units.h"
#include "report/peak_report.h"

namespace velmor {

namespace {

// Six significant digits: the settings are Real6 values a person typed.
std::string shortest(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

}  // namespace

AndiRun andiRunOf(const PointCollection& points, const MethodParams& params,
                  const PeakSettings& settings, std::time_t now) {
    const double magnitude = currentAxisOrDefault(params).magnitude;
    AndiRun run{AndiExport{points, params, {}, andiDateTimeStamp(now), {}}, std::nullopt};
    const PeakFindings findings =
        findPeaks(points.points(), params.currentShift(), magnitude, settings);
    if (findings.status == PeakStatus::calculationError)
        run.peakProblem = std::string(kReportCalculationError) +
                          ": a peak has no parabola top for the calculated peak height";
    for (const PeakResult& p : findings.peaks)
        run.file.peaks.push_back(AndiPeak{p.time, p.height, p.area, p.startTime, p.endTime});
    run.file.peakMethodComment =
        "peak width " + shortest(settings.peakWidth) + " s, cut-off level " +
        shortest(settings.cutOffLevel) + " % of " + shortest(magnitude) + " A, height " +
        (settings.heightMethod == GlobalSettings::kHeightCalculated ? "calculated (parabola top)"
                                                                    : "maximum") +
        "; areas in A*s";
    return run;
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/run_peaks.h"

#include <cmath>

#include "core/configuration.h"
#include "core/real6.h"
#include "core/units.h"
#include "files/data_file.h"
#include "report/peak_report.h"

namespace velmor {

std::variant<std::vector<PeakResult>, std::string> runPeaks(std::span<const DataPoint> points,
                                                            double currentShift,
                                                            double currentMagnitude,
                                                            const PeakSettings& settings) {
    PeakFindings findings = findPeaks(points, currentShift, currentMagnitude, settings);
    switch (findings.status) {
        case PeakStatus::ok:
            return std::move(findings.peaks);
        case PeakStatus::noData:
            return std::vector<PeakResult>{};
        case PeakStatus::calculationError:
            break;
    }
    return std::string(kReportCalculationError) +
           ": a peak has no parabola top for the calculated peak height";
}

std::variant<std::vector<PeakResult>, std::string> runPeaks(std::span<const DataPoint> points,
                                                            const MethodParams& params,
                                                            const PeakSettings& settings) {
    return runPeaks(points, params.currentShift(), currentAxisOrDefault(params).magnitude,
                    settings);
}

std::size_t endedPeakCount(std::span<const DataPoint> points, double currentShift,
                           double currentMagnitude, const PeakSettings& settings,
                           std::span<const PeakResult> peaks, bool areaResponse) {
    if (points.empty()) return 0;
    const SampleReader reader(points, currentShift);
    const double lo = peakThresholds(settings.cutOffLevel, currentMagnitude).lo;
    const double lastTime = points.back().time;
    std::size_t ended = 0;
    for (const PeakResult& peak : peaks) {
        // The area window's end as the analysis computes it.
        const bool widthPassed = lastTime >= roundReal6(peak.time + settings.peakWidth / 2);
        bool fellBelow = false;
        for (std::size_t k = peak.topIndex + 1; k < reader.size() && !fellBelow; ++k)
            fellBelow = std::fabs(reader.readSample(k).y) < lo;
        if (!(areaResponse ? widthPassed : widthPassed || fellBelow)) break;
        ++ended;
    }
    return ended;
}

std::variant<std::vector<PeakResult>, std::string> filePeaks(const std::string& path,
                                                             const PeakSettings& settings) {
    // Each thread reads its files into the same memory, file after file
    // (about half a megabyte, kept while the thread lives).
    thread_local DataFileReader reader;
    thread_local DataFileContents contents;
    if (auto err = reader.read(path, contents)) return err->message();
    auto peaks = runPeaks(contents.points.points(), contents.method.params, settings);
    if (auto* message = std::get_if<std::string>(&peaks)) return path + ": " + *message;
    return peaks;
}

std::variant<PeakSettings, std::string> reportSettings(const std::string& directory) {
    auto loaded = loadConfiguration(directory);
    if (auto* err = std::get_if<ConfigLoadError>(&loaded)) return err->message();
    return PeakSettings::fromGlobal(std::get<Configuration>(loaded).settings);
}

}  // namespace velmor

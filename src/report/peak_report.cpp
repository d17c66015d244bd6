// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/peak_report.h"

#include <cmath>
#include <vector>

#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {

namespace {

// Each test overrides the one before, so the largest bound passed decides: 250 passes 1, 10 and
// 100 and gets 1 decimal. The bounds are strict, so exactly 10 keeps 3 decimals. Testing the
// magnitude gives a negative peak as many decimals as a positive one.
int areaDecimals(double area) {
    const double a = std::fabs(area);
    int d = 4;
    if (a > 1) d = 3;
    if (a > 10) d = 2;
    if (a > 100) d = 1;
    if (a > 1000) d = 0;
    return d;
}

}  // namespace

// The index is used unchecked, so it must be a valid position in chargeUnits(). Pass the same one
// to reportLine, or the heading names a different unit from the values below it.
std::string reportHeader(const ReportAxes& axes, std::size_t chargeUnit) {
    std::string text = "Peak\tTime\tHeight\tArea\r\n";
    text += "number\t[" + axes.time.unitText + "]\t[" + axes.current.unitText + "]\t[" +
            std::string(chargeUnits()[chargeUnit].text) + "]\r\n";
    text += "---------\t---------\t---------\t---------\r\n";
    return text;
}

std::string reportLine(const PeakResult& peak, const ReportAxes& axes, std::size_t chargeUnit) {
    // Rounding comes first so that areaDecimals and formatNumber both work from the same value,
    // already in the charge unit.
    const double area = roundReal6(peak.area / chargeUnits()[chargeUnit].factor);
    std::string line = formatInteger(peak.number);
    line += '\t';
    line += formatNumber(peak.time / axes.time.unitFactor, 0, axes.time.decimals);
    line += '\t';
    line += formatNumber(peak.height / axes.current.unitFactor, 0, axes.current.decimals);
    line += '\t';
    line += formatNumber(area, 0, areaDecimals(area));
    line += "\r\n";
    return line;
}

std::string reportOmittedLine(std::size_t omitted) {
    return "... and " + formatInteger(std::int64_t(omitted)) +
           (omitted == 1 ? " more peak not listed\r\n" : " more peaks not listed\r\n");
}

std::string analysePeaks(std::span<const DataPoint> points, double currentShift,
                         const ReportAxes& axes, const PeakSettings& settings) {
    const PeakFindings findings = findPeaks(points, currentShift, axes.current.magnitude, settings);
    // Both failures return their bare sentence, without header lines.
    if (findings.status == PeakStatus::noData) return kReportNoData;
    if (findings.status == PeakStatus::calculationError) return kReportCalculationError;

    const std::size_t unit = chargeUnitIndex(axes.current.magnitude);
    std::string text = reportHeader(axes, unit);
    std::vector<std::string> lines;
    lines.reserve(findings.peaks.size());
    // The header counts towards the limit, so the sum starts with it.
    std::size_t total = text.size();
    for (const PeakResult& peak : findings.peaks) {
        lines.push_back(reportLine(peak, axes, unit));
        total += lines.back().size();
    }

    std::size_t kept = lines.size();
    if (total > kReportLimit) {
        // Keep as many whole lines as leave room for the closing note.
        std::size_t length = text.size();
        kept = 0;
        // The note is sized for the peaks left over if this line is taken: with 100 lines and kept
        // at 59, it is measured for 40 omitted. The loop stops at the first line that does not
        // fit, so the listed peaks are an unbroken run from the start. It cannot take every line,
        // because all of them together already passed the limit.
        while (kept < lines.size() &&
               length + lines[kept].size() + reportOmittedLine(lines.size() - kept - 1).size() <=
                   kReportLimit) {
            length += lines[kept].size();
            ++kept;
        }
    }
    for (std::size_t k = 0; k < kept; ++k) text += lines[k];
    if (kept < lines.size()) text += reportOmittedLine(lines.size() - kept);
    return text;
}

}  // namespace velmor

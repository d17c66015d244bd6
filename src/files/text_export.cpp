// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_export.h"

#include "core/number_text.h"
#include "files/output_file.h"

namespace velmor {

namespace {

constexpr const char* kEol = "\r\n";

}  // namespace

std::uint64_t textExportMinFreeSpace(std::size_t points) { return std::uint64_t(points) + 1000; }

std::string formatTextExport(const PointCollection& points, const MethodParams& params,
                             const AxisRange& timeAxis, const AxisRange& currentAxis) {
    std::string out;
    out.reserve(400 + points.size() * 20);
    auto line = [&out](std::string_view text) {
        out += text;
        out += kEol;
    };
    line("Velmor");
    line("Date: " + params.descriptionLine(0));
    line("Time: " + params.descriptionLine(1));
    line("Name: " + params.descriptionLine(2));
    line("Operator: " + params.descriptionLine(3));
    for (int i = 4; i < MethodParams::kDescriptionLines; ++i) line(params.descriptionLine(i));
    line("Output voltage: " + params.voltageText());
    const double shift = params.currentShift();
    line("Current shift: " + formatNumber(shift / currentAxis.unitFactor, 0, currentAxis.decimals) +
         " " + currentAxis.unitText);
    line("Damping:  " + formatInteger(params.damping()));
    line("Period:   " + formatNumber(params.period(), 0, 1));
    line("");
    line("Time\tCurrent");
    line("[" + timeAxis.unitText + "]\t[" + currentAxis.unitText + "]");
    const int timeDecimals = timeAxis.decimals + 2;
    for (const DataPoint& p : points) {
        out += formatNumber(p.time / timeAxis.unitFactor, 7, timeDecimals);
        out += '\t';
        out += formatNumber((p.current + shift) / currentAxis.unitFactor, 9, currentAxis.decimals);
        out += kEol;
    }
    return out;
}

std::optional<SaveError> exportText(const std::string& path, const PointCollection& points,
                                    const MethodParams& params, const AxisRange& timeAxis,
                                    const AxisRange& currentAxis) {
    const std::string text = formatTextExport(points, params, timeAxis, currentAxis);
    return writeOutputFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        textExportMinFreeSpace(points.size()));
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/imported_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/real6.h"
#include "core/text_encoding.h"
#include "core/units.h"
#include "files/measurement_description.h"

namespace velmor {

namespace {

// The smallest multiple of a 1-2-5 step (about a tenth of `value`) at or
// above `value` (> 0), as a text with as many decimals as the step needs.
std::string roundUpText(double value) {
    const int exponent = int(std::floor(std::log10(value / 10)));
    double base = std::pow(10.0, exponent);
    double step = base;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * base;
        if (step * 10 >= value) break;
    }
    const double multiple = std::ceil(value / step * (1 - 1e-12));
    const int decimals = std::max(0, -exponent);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, multiple * step);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

void fitAxesToTrace(MethodParams& params, const PointCollection& points) {
    if (points.empty()) return;
    double lowest = 0.0, highest = 0.0;
    for (const DataPoint& p : points) {
        const double y = roundReal6(p.current + params.currentShift());
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    const double lastTime = points.back().time;
    if (lastTime > 0) {
        params.setTimeMinText("0");
        params.setTimeMaxText(roundUpText(lastTime) + " s");
    }
    const double largest = std::max(-lowest, highest);
    if (!(largest > 0)) return;
    // The unit in which the largest value reads 1 or more (pA for anything smaller).
    const UnitTable units = currentUnits();  // A mA uA nA pA
    std::size_t unit = units.size() - 1;
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (largest >= units[u].factor) {
            unit = u;
            break;
        }
    }
    const std::string top = roundUpText(largest / units[unit].factor);
    params.setCurrentMinText(lowest < 0 ? "-" + top : "0");
    params.setCurrentMaxText(top + " " + std::string(units[unit].text));
}

std::optional<double> medianSpacing(const PointCollection& points) {
    if (points.size() < 2) return std::nullopt;
    std::vector<double> gaps;
    gaps.reserve(points.size() - 1);
    for (std::size_t k = 1; k < points.size(); ++k)
        gaps.push_back(points[k].time - points[k - 1].time);
    const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    const double median = roundReal6(*middle);
    if (!(median > 0)) return std::nullopt;
    return median;
}

std::optional<double> storedValue(double value) {
    if (!std::isfinite(value) || std::fabs(value) > Real6::maxValue()) return std::nullopt;
    return roundReal6(value);
}

void clearDescription(MethodParams& params) {
    for (int i = 0; i < MeasurementDescription::kFields; ++i) params.setDescriptionLine(i, "");
}

void setDescriptionText(MethodParams& params, int field, std::string_view utf8) {
    std::string text = utf8ToCp1252Lossy(utf8);
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (text.size() > MeasurementDescription::kMaxLength)
        text.resize(MeasurementDescription::kMaxLength);
    params.setDescriptionLine(field, text);
}

}  // namespace velmor

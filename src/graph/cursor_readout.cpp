// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/cursor_readout.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/real6.h"
#include "core/units.h"

namespace velmor {

namespace {

constexpr int kHalvings = 14;

double distance(const DataPoint& p, double t) { return std::fabs(t - p.time); }

}  // namespace

std::size_t findNearestPoint(std::span<const DataPoint> points, double tc) {
    const std::size_t n = points.size();
    if (n <= 1) return 0;
    const std::size_t last = n - 1;

    // Halve the step fourteen times, moving towards the column's time.
    double pos = double(last);
    double step = double(last);
    double direction = -1.0;
    std::size_t k = last;
    for (int round = 0; round < kHalvings; ++round) {
        step = roundReal6(step / 2.0);
        pos = roundReal6(pos + direction * step);
        const std::int64_t r = roundHalfEven(pos);
        k = std::size_t(std::clamp<std::int64_t>(r, 0, std::int64_t(last)));
        direction = points[k].time < tc ? 1.0 : -1.0;
    }

    // One neighbour on each side, both against the point the search found.
    const double e = distance(points[k], tc);
    if (k > 0 && distance(points[k - 1], tc) < e) {
        --k;
    } else if (k < last && distance(points[k + 1], tc) < e) {
        // Up to the last point: a click on the final sample must find it.
        ++k;
    }
    // A collection beyond the search's reach (or with times out of order)
    // may leave the search more than one point away; walk on while a
    // neighbour is strictly nearer.
    while (k > 0 && distance(points[k - 1], tc) < distance(points[k], tc)) --k;
    while (k < last && distance(points[k + 1], tc) < distance(points[k], tc)) ++k;
    return k;
}

std::size_t findNearestPoint(std::span<const DataPoint> points, const GraphMapping& mapping,
                             int column) {
    return findNearestPoint(points, mapping.timeAt(column));
}

CursorPosition cursorPosition(const GraphMapping& mapping, const DataPoint& point) {
    return CursorPosition{std::clamp(mapping.x(point.time), -kCursorClamp, kCursorClamp),
                          std::clamp(mapping.y(point.current), -kCursorClamp, kCursorClamp)};
}

CursorTexts cursorTexts(const DataPoint& point, std::size_t index, const AxisRange& timeAxis,
                        const AxisRange& currentAxis, double currentShift) {
    return CursorTexts{formatAxisValue(point.time, timeAxis),
                       formatAxisValue(roundReal6(point.current + currentShift), currentAxis),
                       std::to_string(index)};
}

double chargeBetween(std::span<const DataPoint> points, std::size_t a, std::size_t b,
                     double currentShift) {
    if (points.empty()) return 0.0;
    const std::size_t last = points.size() - 1;
    a = std::min(a, last);
    b = std::min(b, last);
    if (a > b) std::swap(a, b);
    double q = 0.0;
    for (std::size_t j = a; j < b; ++j) {
        const DataPoint& p = points[j];
        const DataPoint& next = points[j + 1];
        q = roundReal6(q + (next.time - p.time) * (p.current + next.current + 2.0 * currentShift) /
                               2.0);
    }
    return q;
}

std::string chargeText(double charge) {
    const UnitTable units = chargeUnitsSpaced();
    const double magnitude = std::fabs(charge);
    std::size_t n = 0;
    while (n + 1 < units.size() && units[n].factor > magnitude) ++n;
    const double scaled = roundReal6(charge / units[n].factor);
    int decimals = 3;
    if (std::fabs(scaled) > 10.0) decimals = 2;
    if (std::fabs(scaled) > 100.0) decimals = 1;
    return "Charge  " + formatNumber(scaled, 0, decimals) + std::string(units[n].text);
}

}  // namespace velmor

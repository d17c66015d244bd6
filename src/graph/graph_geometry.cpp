// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {

namespace {

// Converts samples to pixels of a plot rectangle and back. computeScales() gives the pixels per
// unit that x() and y() multiply by, whereas timeAt() and displayedCurrentAt() interpolate between
// the axis limits and ignore the stored scales. Forward results pass through roundToPixel() and
// then addClamped(), so a far-off sample stops at the 32-bit limits.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

int clampInt16(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

Rect plotRectForClient(int clientWidth, int clientHeight) {
    Rect r;
    r.left = 70;
    r.top = 100;
    r.right = clampInt16(clientWidth - 20);
    r.bottom = clampInt16(clientHeight - 25);
    // A client 90 pixels high gives 65, raised to 80. That is still above top = 100, so users of
    // the rectangle must expect a negative height; the width stays at least 30.
    if (r.bottom < 80) r.bottom = 80;
    if (r.right < 100) r.right = 100;
    return r;
}

GraphScales computeScales(const Rect& rect, const AxisRange& time, const AxisRange& current) {
    // The parser refuses min = max, so the divisions are defined for every
    // parsed axis; a zero range (never parsed) gives a zero scale, not inf.
    GraphScales s;
    const double dt = time.max - time.min;
    const double di = current.max - current.min;
    s.timeScale = dt != 0.0 ? roundReal6(double(rect.right - rect.left) / dt) : 0.0;
    s.currentScale = di != 0.0 ? roundReal6(double(rect.bottom - rect.top) / di) : 0.0;
    return s;
}

std::int64_t roundToPixel(double value) {
    constexpr std::int64_t kLimit = std::int64_t(1) << 40;
    return std::clamp(roundHalfEven(value), -kLimit, kLimit);
}

std::int32_t addClamped(std::int64_t a, std::int64_t b) {
    return std::int32_t(std::clamp(a + b, kInt32Min, kInt32Max));
}

GraphMapping GraphMapping::fromAxes(const Rect& rect, const AxisRange& time,
                                    const AxisRange& current, double currentShift) {
    return withScales(rect, time, current, computeScales(rect, time, current), currentShift);
}

GraphMapping GraphMapping::withScales(const Rect& rect, const AxisRange& time,
                                      const AxisRange& current, GraphScales scales,
                                      double currentShift) {
    GraphMapping m;
    m.rect = rect;
    m.tmin = time.min;
    m.tmax = time.max;
    m.imin = current.min;
    m.imax = current.max;
    m.scales = scales;
    m.currentShift = currentShift;
    return m;
}

std::int32_t GraphMapping::x(double t) const {
    // With left 70, tmin 0 and 50 pixels per second, t = 2.5 lands on column 70 + 125 = 195.
    return addClamped(rect.left, roundToPixel((t - tmin) * scales.timeScale));
}

std::int32_t GraphMapping::y(double storedCurrent) const {
    // The shift is added here, so callers pass the current as stored. Bottom 400, imin -1, shift
    // 0.5 and scale 100 put a stored 0.5 at row 400 - 200 = 200.
    return addClamped(rect.bottom,
                      -(roundToPixel((storedCurrent + currentShift - imin) * scales.currentScale)));
}

double GraphMapping::timeAt(int column) const {
    const int w = rect.right - rect.left;
    if (w == 0) return roundReal6(tmin);
    return roundReal6(tmin + double(column - rect.left) / double(w) * (tmax - tmin));
}

double GraphMapping::displayedCurrentAt(int row) const {
    const int h = rect.bottom - rect.top;
    if (h == 0) return roundReal6(imax);
    // Counts down from imax at the top row. The result already includes the shift, unlike the
    // argument of y().
    return roundReal6(imax - double(row - rect.top) / double(h) * (imax - imin));
}

}  // namespace velmor

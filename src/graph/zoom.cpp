// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/zoom.h"

#include <algorithm>
#include <charconv>

#include "core/method_params.h"
#include "core/number_text.h"
#include "core/real6.h"
#include "core/units.h"

namespace velmor {

namespace {

// v limited to lo .. hi (lo wins when the plot has no extent).
int limit(int v, int lo, int hi) { return v > hi ? hi : (v < lo ? lo : v); }

// value in exponent notation with `digits` digits after the point: "1.25E+30".
std::string exponentText(double value, int digits) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

// The fraction of the way from `from` to `to` that `at` lies, times `span`,
// from `base`; stored as Real6.
double interpolate(double base, int at, int from, int to, double span) {
    return roundReal6(base + double(at - from) / double(to - from) * span);
}

}  // namespace

Rect zoomAnchor(const Rect& plot, int x, int y) {
    return Rect{std::max(x, plot.left), std::max(y, plot.top), std::min(x, plot.right),
                std::min(y, plot.bottom)};
}

void dragZoomTo(Rect& zoom, const Rect& plot, int x, int y) {
    zoom.right = limit(x, plot.left, plot.right);
    zoom.bottom = limit(y, plot.top, plot.bottom);
}

Rect zoomFeedbackArea(const Rect& zoom, const Rect& plot) {
    const Rect normal{std::min(zoom.left, zoom.right), std::min(zoom.top, zoom.bottom),
                      std::max(zoom.left, zoom.right), std::max(zoom.top, zoom.bottom)};
    return normal.intersected(plot);
}

std::string zoomValueText(double value, const AxisRange& axis, bool withUnit) {
    const double factor = axis.unitFactor != 0.0 ? axis.unitFactor : 1.0;
    const double scaled = value / factor;
    const std::string unit = withUnit ? " " + axis.unitText : std::string();
    std::string text = formatNumber(scaled, 0, axis.decimals) + unit;
    if (text.size() <= kAxisTextChars) return text;
    for (int digits = 11; digits >= 0; --digits) {
        text = exponentText(scaled, digits) + unit;
        if (text.size() <= kAxisTextChars) return text;
    }
    return text.substr(0, kAxisTextChars);
}

AxisTexts zoomTexts(const Rect& plot, const Rect& zoom, const AxisRange& time,
                    const AxisRange& current) {
    const double tspan = time.max - time.min;
    const double ispan = current.max - current.min;
    const double tA = interpolate(time.min, zoom.left, plot.left, plot.right, tspan);
    const double tB = interpolate(time.min, zoom.right, plot.left, plot.right, tspan);
    // Rows count downwards, currents upwards.
    const double iA =
        interpolate(current.min, plot.bottom - zoom.bottom, 0, plot.bottom - plot.top, ispan);
    const double iB =
        interpolate(current.min, plot.bottom - zoom.top, 0, plot.bottom - plot.top, ispan);
    return AxisTexts{zoomValueText(tA, time, false), zoomValueText(tB, time, true),
                     zoomValueText(iA, current, false), zoomValueText(iB, current, true)};
}

AxesApplied applyZoomTexts(const AxisTexts& texts, MethodParams& method, AxisRange& time,
                           AxisRange& current) {
    AxesApplied applied;
    if (auto axis = parseRange(texts.timeMin, texts.timeMax, timeUnits())) {
        method.setTimeMinText(texts.timeMin);
        method.setTimeMaxText(texts.timeMax);
        time = *axis;
        applied.time = true;
    }
    if (auto axis = parseRange(texts.currentMin, texts.currentMax, currentUnits())) {
        method.setCurrentMinText(texts.currentMin);
        method.setCurrentMaxText(texts.currentMax);
        current = *axis;
        applied.current = true;
    }
    return applied;
}

AxesApplied restoreAxisTexts(const AxisTexts& texts, MethodParams& method, AxisRange& time,
                             AxisRange& current) {
    method.setTimeMinText(texts.timeMin);
    method.setTimeMaxText(texts.timeMax);
    method.setCurrentMinText(texts.currentMin);
    method.setCurrentMaxText(texts.currentMax);
    AxesApplied applied;
    if (auto axis = parseTimeRange(method)) {
        time = *axis;
        applied.time = true;
    }
    if (auto axis = parseCurrentRange(method)) {
        current = *axis;
        applied.current = true;
    }
    return applied;
}

std::optional<double> shiftForRow(const Rect& plot, const AxisRange& current, double currentShift,
                                  int row) {
    if (plot.height() <= 0) return std::nullopt;
    const double f = roundReal6(double(row - plot.top) / double(plot.height()));
    const double v = roundReal6(current.max - f * (current.max - current.min));
    return roundReal6(currentShift - v);
}

void ZoomState::zoomed(const AxisTexts& before) {
    if (!active_) saved_ = before;
    active_ = true;
}

bool ZoomState::restore(MethodParams& method, AxisRange& time, AxisRange& current) {
    if (!active_) return false;
    restoreAxisTexts(saved_, method, time, current);
    active_ = false;
    return true;
}

void ZoomState::endForRun(MethodParams& method) {
    if (auto timeMax = endForRun()) method.setTimeMaxText(*timeMax);
}

std::optional<std::string> ZoomState::endForRun() {
    if (!active_) return std::nullopt;
    active_ = false;
    return saved_.timeMax;
}

bool zoomGraph(ZoomState& state, const Rect& plot, const Rect& zoom, MethodParams& method,
               AxisRange& time, AxisRange& current) {
    if (zoom.left == zoom.right || zoom.top == zoom.bottom) return false;
    if (plot.width() <= 0 || plot.height() <= 0) return false;
    const AxisTexts before = AxisTexts::of(method);
    const AxisTexts texts = zoomTexts(plot, zoom, time, current);
    const AxesApplied applied = applyZoomTexts(texts, method, time, current);
    if (!applied.time && !applied.current) return false;
    state.zoomed(before);
    return true;
}

}  // namespace velmor

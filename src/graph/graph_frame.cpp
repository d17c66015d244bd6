// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph_frame.h"

#include <algorithm>

#include "core/method_params.h"
#include "core/real6.h"

namespace velmor {

// Computes the frame as plain numbers. layoutFrame() derives the scales first, places the zero
// lines with them and hands these, or a plot edge, to gridPositions() as the anchor to step
// outwards from. The partition passes through drawablePartition() before it divides a side, so the
// divisor is at least 2.
int drawablePartition(int axisPartition) {
    return std::clamp(axisPartition, kMinPartition, kMaxPartition);
}

AxisTexts AxisTexts::of(const MethodParams& params) {
    return AxisTexts{params.timeMinText(), params.timeMaxText(), params.currentMinText(),
                     params.currentMaxText()};
}

std::vector<int> gridPositions(int nearEdge, int farEdge, int anchor, double step) {
    std::vector<int> out;
    // A step that does not move forward would never reach an edge.
    if (!(step > 0.0) || farEdge <= nearEdge) return out;
    auto push = [&out](int v) {
        if (out.empty() || out.back() != v) out.push_back(v);
    };
    // Multiplying k by the step, rather than adding up rounded steps, keeps rounding errors from
    // piling up. Edges 70 and 100, anchor 80 and step 7.5 give 88 and 95, then 72 from the second
    // loop; the anchor itself is not listed.
    for (long k = 1;; ++k) {
        const int v = addClamped(anchor, roundToPixel(double(k) * step));
        if (v >= farEdge) break;
        push(v);
    }
    for (long k = 1;; ++k) {
        const int v = addClamped(anchor, -(roundToPixel(double(k) * step)));
        if (v <= nearEdge) break;
        push(v);
    }
    return out;
}

FrameLayout layoutFrame(const Rect& plot, const AxisRange& time, const AxisRange& current,
                        int axisPartition, const AxisTexts& texts) {
    FrameLayout f;
    f.scales = computeScales(plot, time, current);

    const int x0 = addClamped(plot.left, -(roundToPixel(time.min * f.scales.timeScale)));
    // Rows grow downwards, so a negative minimum moves the zero row up: -5 at 10 pixels per ampere
    // puts it 50 rows above the bottom.
    const int y0 = addClamped(plot.bottom, roundToPixel(current.min * f.scales.currentScale));
    if (plot.left < x0 && x0 < plot.right) f.zeroColumn = x0;
    if (plot.top < y0 && y0 < plot.bottom) f.zeroRow = y0;

    const int parts = drawablePartition(axisPartition);
    if (plot.bottom > plot.top) {
        const int ax = plot.left <= x0 && x0 <= plot.right ? x0 : plot.left;
        const double stepX = roundReal6(double(plot.right - plot.left) / parts);
        f.gridColumns = gridPositions(plot.left, plot.right, ax, stepX);

        // The column step is kept as a Real6 value, the row step is not.
        const int ay = plot.top <= y0 && y0 <= plot.bottom ? y0 : plot.top;
        const double stepY = double(plot.bottom - plot.top) / parts;
        f.gridRows = gridPositions(plot.top, plot.bottom, ay, stepY);
    }

    // The blanks trail the left-aligned label and lead the right-aligned ones, so the padding
    // never pushes a text away from its aligned edge.
    const std::string fourteen(14, ' '), thirteen(13, ' ');
    const int l = plot.left, r = plot.right, t = plot.top, b = plot.bottom;
    f.labels[0] = {texts.timeMin + fourteen, {l, b, l + 60, b + 20}, false};
    f.labels[1] = {thirteen + texts.timeMax, {r - 60, b, r, b + 20}, true};
    f.labels[2] = {thirteen + texts.currentMin, {0, b - 10, l - 2, b + 10}, true};
    f.labels[3] = {thirteen + texts.currentMax, {0, t - 10, l - 2, t + 10}, true};
    return f;
}

}  // namespace velmor

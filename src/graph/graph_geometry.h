// SPDX-License-Identifier: GPL-3.0-or-later
// The graph mapping: where a (time, current) sample lands in pixels of a
// plot rectangle, and back. The screen, the cursors and the printout share it.
#pragma once

#include <cstdint>

#include "core/rect.h"
#include "core/units.h"

namespace velmor {

// The plot rectangle of a client area: 70 pixels left for the current
// labels, 100 on top for the status, button and valve rows, 20 right and 25
// below for the time labels; never narrower than right = 100 or bottom = 80.
// The fields are 16-bit in the window state, so huge sizes are clamped.
Rect plotRectForClient(int clientWidth, int clientHeight);

// Pixels per second and per ampere, each kept as a Real6 value.
struct GraphScales {
    double timeScale = 0.0;
    double currentScale = 0.0;
    friend bool operator==(const GraphScales&, const GraphScales&) = default;
};

GraphScales computeScales(const Rect& rect, const AxisRange& time, const AxisRange& current);

// Round half to even, kept within +-2^40 so that sums stay exact in 64 bits
// (an axis range so narrow that a sample lands billions of pixels away must
// not wrap around).
std::int64_t roundToPixel(double value);
// a + b, clamped into the 32-bit range of a pixel coordinate.
std::int32_t addClamped(std::int64_t a, std::int64_t b);

// Rows of the curve are clamped to this before they are drawn (the drawing
// layer's coordinates are 16-bit).
inline constexpr int kRowClamp = 32000;

// The mapping as the window uses it: the rectangle and axes of now, with the
// scales last computed when the frame was drawn (they lag an axis change
// until the next repaint, exactly like the picture on the screen).
struct GraphMapping {
    Rect rect;
    double tmin = 0.0, tmax = 0.0;
    double imin = 0.0, imax = 0.0;
    GraphScales scales;
    double currentShift = 0.0;  // added to every stored current

    // Scales computed from the rectangle and axes (the frame and the printout).
    static GraphMapping fromAxes(const Rect& rect, const AxisRange& time, const AxisRange& current,
                                 double currentShift);
    static GraphMapping withScales(const Rect& rect, const AxisRange& time,
                                   const AxisRange& current, GraphScales scales,
                                   double currentShift);

    // Column of time t: left + Round((t - tmin) x TimeScale).
    std::int32_t x(double t) const;
    // Row of the stored current i: bottom - Round((i + shift - imin) x CurrentScale).
    std::int32_t y(double storedCurrent) const;

    // The inverse mapping of the mouse tools: the time under column X and the
    // displayed current at row Y (stored as Real6).
    double timeAt(int column) const;
    double displayedCurrentAt(int row) const;
};

}  // namespace velmor

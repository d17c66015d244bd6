// SPDX-License-Identifier: GPL-3.0-or-later
// The read-out of the graph cursors: which stored point lies under a column,
// where its cross goes, the texts of fields 903 to 905, and the charge
// between two points (the trapezoid rule over the displayed current) with
// the text of field 906.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "files/data_point.h"
#include "graph/graph_geometry.h"

namespace velmor {

struct AxisRange;

// Cross centres are kept as 16-bit pixels; a point far off the plot is
// clamped to this, so its cross stays off the plot instead of wrapping round.
inline constexpr int kCursorClamp = 32000;

// The index of the stored point whose time is nearest to `columnTime` (the
// time under the pointer's column, stored as Real6). The points are in
// ascending time; `points` must not be empty. Fourteen halvings of the index
// range find the neighbourhood, then the neighbours on both sides are
// compared; ties keep the point the search found.
std::size_t findNearestPoint(std::span<const DataPoint> points, double columnTime);

// The same for the column of the pointer on the graph mapping.
std::size_t findNearestPoint(std::span<const DataPoint> points, const GraphMapping& mapping,
                             int column);

struct CursorPosition {
    int x = -1, y = -1;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Where the cross of a point goes (shift included), clamped to +-kCursorClamp.
CursorPosition cursorPosition(const GraphMapping& mapping, const DataPoint& point);

// Fields 903, 904, 905 for the point `index`.
struct CursorTexts {
    std::string time;     // FormatAxisValue of t with the time axis
    std::string current;  // FormatAxisValue of i + shift with the current axis
    std::string index;    // decimal, no padding
};
CursorTexts cursorTexts(const DataPoint& point, std::size_t index, const AxisRange& timeAxis,
                        const AxisRange& currentAxis, double currentShift);

// The charge in coulombs between the points a and b (either order), the
// displayed current integrated by the trapezoid rule, the sum stored as
// Real6 after every step. Indexes past the end are clamped to the last point.
double chargeBetween(std::span<const DataPoint> points, std::size_t a, std::size_t b,
                     double currentShift);

// "Charge  " + the charge in the largest unit of " C", " mC", " uC", " nC",
// " pC" not above it (pC for anything smaller), with 3 decimals, 2 above 10
// and 1 above 100: 2.5E-7 C is "Charge  250.0 nC".
std::string chargeText(double charge);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// Where the frame of the graph goes: the two zero lines, the grid lines and
// the four corner labels, as numbers for the drawing code to paint.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "graph/graph_geometry.h"

namespace velmor {

class MethodParams;

// The grid divides each plot side into 2..255 parts; a value outside that
// (only a damaged velmor.ini holds one) is clamped before it is used.
inline constexpr int kMinPartition = 2, kMaxPartition = 255;
int drawablePartition(int axisPartition);

// The button-face box right of the command buttons, drawn with every frame.
inline constexpr Rect kButtonRowBox{600, 22, 1300, 47};

struct GraphLabel {
    std::string text;  // single-byte text, padded with blanks
    Rect rect;         // drawn once into it, clipped to it, at its top
    bool alignRight = false;
};

struct FrameLayout {
    GraphScales scales;
    // The zero lines, present only when strictly inside the plot.
    std::optional<int> zeroColumn;  // time 0, from top to bottom
    std::optional<int> zeroRow;     // displayed current 0, from left to right
    // Grid lines in drawing order: columns from top to bottom, rows from
    // left to right. Consecutive repeats (a step below one pixel) are dropped;
    // drawing them again would change no pixel.
    std::vector<int> gridColumns;
    std::vector<int> gridRows;
    // Time min, time max, current min, current max.
    std::array<GraphLabel, 4> labels;
};

// The four texts of the corner labels: the axis texts as typed.
struct AxisTexts {
    std::string timeMin, timeMax, currentMin, currentMax;
    static AxisTexts of(const MethodParams& params);
};

// The frame of a plot rectangle. The grid is anchored at the zero line when
// it lies on the plot (edges included), otherwise at the left or top edge.
// A plot without height (a client area under 125 pixels) gets no grid.
FrameLayout layoutFrame(const Rect& plot, const AxisRange& time, const AxisRange& current,
                        int axisPartition, const AxisTexts& texts);

// The grid positions of one side from an anchor, as the frame draws them:
// anchor + Round(k x step) until the far edge, then anchor - Round(k x step)
// until the near edge (both edges excluded).
std::vector<int> gridPositions(int nearEdge, int farEdge, int anchor, double step);

}  // namespace velmor

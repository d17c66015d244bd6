// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/curve_plotter.h"

#include <algorithm>

namespace velmor {

// Tests the column before it maps the row, so a skipped sample leaves a pending MoveTo to the next
// sample that falls strictly between the left and right edges.
CurveStep plotStep(const GraphMapping& mapping, bool& startNewLine, double time,
                   double storedCurrent) {
    const int x = mapping.x(time);
    if (x <= mapping.rect.left || x >= mapping.rect.right) return {};
    const int y = std::clamp(int(mapping.y(storedCurrent)), -kRowClamp, kRowClamp);
    if (startNewLine) {
        startNewLine = false;
        return {CurveStep::Kind::MoveTo, x, y};
    }
    return {CurveStep::Kind::LineTo, x, y};
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// One sample of the curve: whether it is drawn, where, and whether it starts
// a new polyline. The drawing code turns the step into a move or a line.
#pragma once

#include "graph/graph_geometry.h"

namespace velmor {

struct CurveStep {
    enum class Kind { Skip, MoveTo, LineTo };
    Kind kind = Kind::Skip;
    int x = 0, y = 0;
};

// Samples whose column lies on or outside the left or right edge are skipped
// and leave `startNewLine` alone; the row is clamped to +-32000; the first
// drawn sample after `startNewLine` moves the pen and clears the flag.
CurveStep plotStep(const GraphMapping& mapping, bool& startNewLine, double time,
                   double storedCurrent);

}  // namespace velmor

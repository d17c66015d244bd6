// SPDX-License-Identifier: GPL-3.0-or-later
// The graph printout's page in numbers: the lines of the frame with its
// rules, zero lines and ticks, where the header lines and the title stand,
// and the path of the curve, all in printer pixels. The drawing itself
// (drawing/graph_printout) only hands these to a Canvas.
#pragma once

#include <vector>

#include "core/rect.h"
#include "core/units.h"

namespace velmor {

struct PageLine {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const PageLine&, const PageLine&) = default;
};

struct PageFrame {
    Rect frame;                   // drawn as a rectangle
    std::vector<PageLine> lines;  // then these, in drawing order
    bool currentZeroLine = false;
    int y0 = 0;  // row of the current zero line (when there is one)
    bool timeZeroLine = false;
    int x0 = 0;  // column of the time zero line (when there is one)
};

// The frame, title rule, middle rule, zero lines and the ten ticks in each
// direction (aligned to the zero lines when an axis spans zero).
PageFrame pageFrame(const Rect& page, const AxisRange& time, const AxisRange& current);

// The band of the title "Velmor": the top twelfth of the frame.
Rect pageTitleBand(const Rect& page);
// The graph area: the lower half of the frame.
Rect pageGraphArea(const Rect& page);
// Left end and top of header line k (0..16).
int pageHeaderX(const Rect& page);
int pageHeaderTop(const Rect& page, int k);

// The curve: each sample mapped into the graph area; the first one moves,
// each later one draws a line to it. A line with an end far outside the
// graph area (an axis range much smaller than the data) is cut to the area
// grown by a few pixels first, so no coordinate leaves the printer's range;
// samples that are not numbers break the line.
struct PagePathStep {
    bool move = false;  // true: move to (x, y); false: line to (x, y)
    int x = 0, y = 0;
    friend bool operator==(const PagePathStep&, const PagePathStep&) = default;
};

class PageCurvePath {
  public:
    PageCurvePath(const Rect& page, const AxisRange& time, const AxisRange& current,
                  double currentShift);
    // The steps for one more sample (stored current, without the shift).
    void add(double time, double storedCurrent, std::vector<PagePathStep>& out);

  private:
    struct Point {
        double x, y;
    };
    bool inside(Point p) const;

    double left_, bottom_, sx_, sy_, timeMin_, currentMin_, shift_;
    double boxLeft_, boxTop_, boxRight_, boxBottom_;
    bool havePrevious_ = false;
    bool penAtPrevious_ = false;
    Point previous_{0, 0};
};

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom of the graph and the shift of the current zero: the rectangle a
// right drag spans, the axis texts a zoom writes, the saved texts that a
// double-click or a fresh run brings back, and the shift that puts the level
// under the pointer on the zero line.
#pragma once

#include <optional>
#include <string>

#include "core/rect.h"
#include "graph/graph_frame.h"

namespace velmor {

class MethodParams;
struct AxisRange;

// The axis text fields hold at most this many characters.
inline constexpr std::size_t kAxisTextChars = 20;

// The rectangle of a right press at (x, y): the press point limited to the
// plot, with no area yet. Left and top stay this anchor during the drag.
Rect zoomAnchor(const Rect& plot, int x, int y);
// The drag: right := x limited to the plot's columns, bottom := y limited to
// its rows. The rectangle may end left of or above its anchor.
void dragZoomTo(Rect& zoom, const Rect& plot, int x, int y);
// The pixels a zoom rectangle covers on the screen, whichever way it was
// dragged, within the plot.
Rect zoomFeedbackArea(const Rect& zoom, const Rect& plot);

// A zoom value as an axis text: value / unitFactor with the axis' decimals,
// and with a blank and the unit for a maximum. A text longer than the field
// is written in exponent notation with as many digits as fit, so it still
// parses to (nearly) the same value instead of being cut off.
std::string zoomValueText(double value, const AxisRange& axis, bool withUnit);

// The four texts of a zoom into `zoom` on the present axes. A rectangle
// dragged to the left or upwards gives a minimum above the maximum (a
// mirrored axis).
AxisTexts zoomTexts(const Rect& plot, const Rect& zoom, const AxisRange& time,
                    const AxisRange& current);

// Which axes a change of the axis texts reached.
struct AxesApplied {
    bool time = false;
    bool current = false;
};

// The zoom texts into the working method and the two axes. A pair that does
// not parse (two bounds that became equal at the axis' decimals) leaves both
// its texts and its axis as they were, so the labels keep naming what the
// graph shows.
AxesApplied applyZoomTexts(const AxisTexts& texts, MethodParams& method, AxisRange& time,
                           AxisRange& current);

// All four texts back into the method (the end of a zoom): each pair is
// parsed again; an axis whose pair does not parse keeps its range.
AxesApplied restoreAxisTexts(const AxisTexts& texts, MethodParams& method, AxisRange& time,
                             AxisRange& current);

// The new CurrentShift after a Shift release at row y: the displayed
// current at that row becomes zero. Rows above or below the plot
// extrapolate. Empty for a plot without height.
std::optional<double> shiftForRow(const Rect& plot, const AxisRange& current, double currentShift,
                                  int row);

// ZoomActive and SavedAxisTexts.
class ZoomState {
  public:
    bool active() const { return active_; }
    const AxisTexts& saved() const { return saved_; }

    // A zoom begins or goes on: `before` (the texts the zoom replaced) is
    // kept only by the first zoom.
    void zoomed(const AxisTexts& before);
    // The double-click on the plot: the saved texts back into the method and
    // the axes; false (nothing changed) when not zoomed.
    bool restore(MethodParams& method, AxisRange& time, AxisRange& current);
    // A fresh run: the saved time maximum back (the run sets the time
    // minimum to 0 itself), the current axis stays as it is.
    void endForRun(MethodParams& method);
    // The same as the text to put back (nothing when not zoomed).
    std::optional<std::string> endForRun();

  private:
    bool active_ = false;
    AxisTexts saved_;
};

// The right release over `zoom` on `plot`: a rectangle without width or
// height (or a plot without area) does nothing; otherwise the zoom texts go
// into the method and the axes, and the zoom state remembers the texts of
// before the first zoom. False when no axis changed.
bool zoomGraph(ZoomState& state, const Rect& plot, const Rect& zoom, MethodParams& method,
               AxisRange& time, AxisRange& current);

}  // namespace velmor

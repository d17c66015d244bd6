// The graph printout: one page with a frame, the title band, seventeen
// header lines and the curve with its ticks and zero lines, drawn on any
// Canvas in printer pixels (a QPrinter page, or a QImage in tests).
#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <string>

#include "core/method_params.h"
#include "core/rect.h"
#include "core/units.h"
#include "print/header_lines.h"

namespace velmor {

class Canvas;
class PointCollection;
class Session;

// Frame, rules, zero lines and ticks with a solid black pen one pixel wide.
void drawPageFrame(Canvas& canvas, const Rect& page, const AxisRange& time,
                   const AxisRange& current);
// Title "Velmor" in its band, then the drawing limited to the frame and the
// header lines (single-byte texts) in the print font and text colour.
void drawPageHeader(Canvas& canvas, const Rect& page, const QFont& font, QColor textColor,
                    const std::array<std::string, kPageHeaderLines>& lines);
// Every sample in store order, limited to the graph area (the lower half).
void drawPageCurve(Canvas& canvas, const Rect& page, const AxisRange& time,
                   const AxisRange& current, double currentShift, QColor lineColor,
                   const PointCollection& points);

// The header lines of the session's data: file, description, parameters.
std::array<std::string, kPageHeaderLines> pageHeaderLines(Session& session);

// The whole page of the session's data at the given pixels per inch, with
// the page set-up of its settings; `curveOnly` (the selection print range)
// leaves out frame, title and header and puts the curve where it would
// stand on a full page.
void drawGraphPage(Canvas& canvas, Session& session, int dpiX, int dpiY, bool curveOnly);

}  // namespace velmor

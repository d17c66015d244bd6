// SPDX-License-Identifier: GPL-3.0-or-later
// The graph printout: one page with a frame, the title band, seventeen
// header lines and the curve with its ticks and zero lines, drawn on any
// Canvas in printer pixels (a QPrinter page, or a QImage in tests).
#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <string>

#include "core/global_settings.h"
#include "core/method_params.h"
#include "core/rect.h"
#include "core/units.h"
#include "print/header_lines.h"

namespace velmor {

class Canvas;
class PointCollection;
class Session;

// Frame, rules, zero lines and ticks with a solid black pen `penWidth`
// pixels wide (pagePenWidth of the printer's resolution).
void drawPageFrame(Canvas& canvas, const Rect& page, const AxisRange& time,
                   const AxisRange& current, int penWidth = 1);
// Title "Velmor" in its band, then the drawing limited to the frame and the
// header lines (single-byte texts) in the print font and text colour.
void drawPageHeader(Canvas& canvas, const Rect& page, const QFont& font, QColor textColor,
                    const std::array<std::string, kPageHeaderLines>& lines);
// Every sample in store order, limited to the graph area (the lower half),
// with a pen `penWidth` pixels wide.
void drawPageCurve(Canvas& canvas, const Rect& page, const AxisRange& time,
                   const AxisRange& current, double currentShift, QColor lineColor,
                   const PointCollection& points, int penWidth = 1);

// What the graph printout and the graph exports show: the samples, the
// working parameters and settings, the two axes and the data file's name
// (single-byte text, without directory; unused while `untitled`). It only
// refers to what the caller keeps, for the length of one call.
struct GraphData {
    const PointCollection& points;
    const MethodParams& method;
    const GlobalSettings& settings;
    const AxisRange& time;
    const AxisRange& current;
    bool untitled = true;
    std::string fileName;
};

// The session's data as the print and export commands use it.
GraphData graphDataOf(Session& session);

// The header lines of the data: file, description, parameters.
std::array<std::string, kPageHeaderLines> pageHeaderLines(const GraphData& data);
std::array<std::string, kPageHeaderLines> pageHeaderLines(Session& session);

// The whole page at the given pixels per inch, with the page set-up of the
// settings and lines of pagePenWidth; `curveOnly` (the selection print
// range) leaves out frame, title and header and puts the curve where it
// would stand on a full page.
void drawGraphPage(Canvas& canvas, const GraphData& data, int dpiX, int dpiY, bool curveOnly);
void drawGraphPage(Canvas& canvas, Session& session, int dpiX, int dpiY, bool curveOnly);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/graph_printout.h"

#include <QFileInfo>

#include "files/point_collection.h"
#include "platform/canvas.h"
#include "print/page_geometry.h"
#include "print/page_layout.h"
#include "print/page_setup_data.h"
#include "session/session.h"

namespace velmor {

void drawPageFrame(Canvas& canvas, const Rect& page, const AxisRange& time,
                   const AxisRange& current, int penWidth) {
    const PageFrame f = pageFrame(page, time, current);
    const Pen oldPen = canvas.setPen(Pen::solid(Qt::black, penWidth));
    const Brush oldBrush = canvas.setBrush(Brush::hollowBrush());
    canvas.rectangle(f.frame);
    for (const PageLine& l : f.lines) {
        canvas.moveTo(l.x0, l.y0);
        canvas.lineTo(l.x1, l.y1);
    }
    canvas.setBrush(oldBrush);
    canvas.setPen(oldPen);
}

void drawPageHeader(Canvas& canvas, const Rect& page, const QFont& font, QColor textColor,
                    const std::array<std::string, kPageHeaderLines>& lines) {
    const QFont oldFont = canvas.setFont(font);
    const QColor oldColor = canvas.setTextColor(textColor);
    canvas.drawText(QStringLiteral("Velmor"), pageTitleBand(page),
                    dt::kCenter | dt::kVCenter | dt::kSingleLine);
    canvas.intersectClipRect(page);
    const int x = pageHeaderX(page);
    for (int k = 0; k < kPageHeaderLines; ++k)
        canvas.textOut(x, pageHeaderTop(page, k), std::string_view(lines[std::size_t(k)]));
    canvas.setTextColor(oldColor);
    canvas.setFont(oldFont);
}

void drawPageCurve(Canvas& canvas, const Rect& page, const AxisRange& time,
                   const AxisRange& current, double currentShift, QColor lineColor,
                   const PointCollection& points, int penWidth) {
    canvas.intersectClipRect(pageGraphArea(page));
    const Pen oldPen = canvas.setPen(Pen::solid(lineColor, penWidth));
    PageCurvePath path(page, time, current, currentShift);
    std::vector<PagePathStep> steps;
    for (const DataPoint& p : points) {
        steps.clear();
        path.add(p.time, p.current, steps);
        for (const PagePathStep& s : steps) {
            if (s.move)
                canvas.moveTo(s.x, s.y);
            else
                canvas.lineTo(s.x, s.y);
        }
    }
    canvas.setPen(oldPen);
}

GraphData graphDataOf(Session& s) {
    return GraphData{s.points(),
                     s.method(),
                     s.settings(),
                     s.timeAxis(),
                     s.currentAxis(),
                     s.untitled(),
                     toAnsi(QFileInfo(QString::fromStdString(s.dataFile().path)).fileName())};
}

std::array<std::string, kPageHeaderLines> pageHeaderLines(const GraphData& d) {
    std::array<std::string, kPageHeaderLines> lines;
    for (int k = 0; k < kPageHeaderLines; ++k)
        lines[std::size_t(k)] = headerLineText(k, d.method, d.current, d.untitled, d.fileName);
    return lines;
}

std::array<std::string, kPageHeaderLines> pageHeaderLines(Session& w) {
    return pageHeaderLines(graphDataOf(w));
}

void drawGraphPage(Canvas& canvas, const GraphData& d, int dpiX, int dpiY, bool curveOnly) {
    const PageSetupData setup = PageSetupData::of(d.settings);
    const Rect page = pageRect(setup, dpiX, dpiY);
    const int penWidth = pagePenWidth(dpiX, dpiY);
    if (!curveOnly) {
        drawPageFrame(canvas, page, d.time, d.current, penWidth);
        drawPageHeader(canvas, page, fontFromRecord(printerFont(setup.printFont(), dpiY)),
                       toQColor(setup.printTextColor()), pageHeaderLines(d));
    }
    drawPageCurve(canvas, page, d.time, d.current, d.method.currentShift(),
                  toQColor(setup.printLineColor()), d.points, penWidth);
}

void drawGraphPage(Canvas& canvas, Session& w, int dpiX, int dpiY, bool curveOnly) {
    drawGraphPage(canvas, graphDataOf(w), dpiX, dpiY, curveOnly);
}

}  // namespace velmor

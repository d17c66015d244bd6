// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/graph_view.h"

#include <algorithm>

#include "core/control_ids.h"
#include "core/global_settings.h"
#include "core/method_params.h"
#include "core/units.h"
#include "files/point_collection.h"
#include "graph/curve_plotter.h"
#include "platform/system_colors.h"

namespace velmor {

QColor graphButtonFaceColor() { return systemColor(SysColor::ButtonFace); }
// The labels blend with the client area nothing has drawn on.
QColor graphWindowColor() { return systemColor(SysColor::Window); }

// The canvas a run draws on. The window surface is re-made when the window
// is resized, so the canvas is re-made too whenever the image or the plot
// rectangle changed; pen position and pen carry over.
struct GraphView::RunSurface {
    std::unique_ptr<Canvas> canvas;
    const uchar* bits = nullptr;
    QSize size;
    Rect clip;
};

GraphView::GraphView(GraphHost& host) : host_(host) { recreateCurvePen(); }

GraphView::~GraphView() = default;

void GraphView::resize(int clientWidth, int clientHeight) {
    plotRect_ = plotRectForClient(clientWidth, clientHeight);
    // A size change invalidates the whole client area: the next repaint
    // erases it, so nothing of the picture at the old size stays beside or
    // below the new plot.
    eraseOnRepaint_ = true;
    resizedInRun_ = run_ != nullptr;
}

GraphMapping GraphView::mapping() const {
    return GraphMapping::withScales(plotRect_, host_.graphTimeAxis(), host_.graphCurrentAxis(),
                                    scales_, host_.graphMethod().currentShift());
}

void GraphView::recreateCurvePen() {
    curvePen_ = Pen::solid(toQColor(host_.graphSettings().lineColor()), 1);
    if (run_ && run_->canvas) run_->canvas->setPen(curvePen_);
}

void GraphView::drawGraphFrame() {
    const GlobalSettings& settings = host_.graphSettings();
    const MethodParams& method = host_.graphMethod();
    const FrameLayout frame =
        layoutFrame(plotRect_, host_.graphTimeAxis(), host_.graphCurrentAxis(),
                    settings.axisPartition(), AxisTexts::of(method));
    scales_ = frame.scales;

    const QColor background = toQColor(settings.backgroundColor());
    const QColor mark = toQColor(settings.markColor());
    const Pen blackPen = Pen::solid(Qt::black);
    const Pen markPen = Pen::solid(mark);
    const Pen gridPen = Pen::styled(penStyleFromMarkType(settings.markType()), mark);

    QImage& surface = host_.graphSurface();
    {
        Canvas c(surface);
        // The gaps of dotted and dashed grid lines show the plot background.
        c.setBackgroundColor(background);
        c.setPen(blackPen);
        c.setBrush(Brush::solid(graphButtonFaceColor()));
        c.rectangle(kButtonRowBox);
        c.setBrush(Brush::solid(background));
        c.rectangle(plotRect_);

        const Rect& p = plotRect_;
        c.setPen(markPen);
        if (frame.zeroColumn) {
            c.moveTo(*frame.zeroColumn, p.top);
            c.lineTo(*frame.zeroColumn, p.bottom);
        }
        if (frame.zeroRow) {
            c.moveTo(p.left, *frame.zeroRow);
            c.lineTo(p.right, *frame.zeroRow);
        }
        c.setPen(gridPen);
        for (int x : frame.gridColumns) {
            c.moveTo(x, p.top);
            c.lineTo(x, p.bottom);
        }
        for (int y : frame.gridRows) {
            c.moveTo(p.left, y);
            c.lineTo(p.right, y);
        }

        // The labels: black system font on the window colour, opaque, so the
        // padding blanks wipe what a longer earlier text left behind. The
        // blanks of this proportional font are narrower than the rectangle
        // (13 blanks and "0" leave its first column), so the rectangle is
        // cleared to the window colour first.
        c.setBackgroundColor(graphWindowColor());
        c.setBackgroundMode(BackgroundMode::Opaque);
        for (const GraphLabel& label : frame.labels) {
            c.fillRect(label.rect, graphWindowColor());
            c.drawText(fromAnsi(label.text), label.rect,
                       (label.alignRight ? dt::kRight : dt::kLeft) | dt::kTop);
        }
    }

    host_.setGraphStatusField(status_field::kVoltage, method.voltageText());
    for (int id = status_field::kTime; id <= status_field::kReadout; ++id)
        host_.setGraphStatusField(id, std::string());
    host_.forgetGraphCursors();
    host_.showGraphSurface(Rect{0, 0, surface.width(), surface.height()}, false);
}

void GraphView::plotPoint(double time, double storedCurrent, Canvas& surface) {
    const CurveStep step = plotStep(mapping(), startNewLine_, time, storedCurrent);
    switch (step.kind) {
        case CurveStep::Kind::Skip:
            break;
        case CurveStep::Kind::MoveTo:
            surface.moveTo(step.x, step.y);
            break;
        case CurveStep::Kind::LineTo:
            surface.lineTo(step.x, step.y);
            break;
    }
}

void GraphView::paint(Canvas& paintSurface) {
    startNewLine_ = true;
    drawGraphFrame();
    paintSurface.intersectClipRect(plotRect_);
    paintSurface.setPen(curvePen_);
    // The mapping is fixed for the whole curve; build it once.
    const GraphMapping m = mapping();
    for (const DataPoint& point : host_.graphPoints()) {
        const CurveStep step = plotStep(m, startNewLine_, point.time, point.current);
        if (step.kind == CurveStep::Kind::MoveTo)
            paintSurface.moveTo(step.x, step.y);
        else if (step.kind == CurveStep::Kind::LineTo)
            paintSurface.lineTo(step.x, step.y);
    }
    curveDrawn_ = !startNewLine_;
    startNewLine_ = true;
}

void GraphView::repaintGraph() {
    QImage& surface = host_.graphSurface();
    {
        Canvas c(surface);
        if (eraseOnRepaint_) {
            c.fillRect(Rect{0, 0, surface.width(), surface.height()}, graphWindowColor());
            eraseOnRepaint_ = false;
        }
        paint(c);
        // After a size change during a run the live line goes on from the
        // last sample this redraw drew, at its place in the new plot: the
        // next sample joins it as the full redraw would join them, instead
        // of leaving the step between the samples around the resize out.
        if (resizedInRun_ && run_) {
            runCanvas().moveTo(c.position());
            run_->bits = surface.constBits();
            startNewLine_ = !curveDrawn_;
        }
        resizedInRun_ = false;
    }
    host_.showGraphSurface(Rect{0, 0, surface.width(), surface.height()}, true);
}

Canvas& GraphView::runCanvas() {
    QImage& surface = host_.graphSurface();
    RunSurface& r = *run_;
    if (!r.canvas || r.bits != surface.constBits() || r.size != surface.size() ||
        r.clip != plotRect_) {
        const QPoint position = r.canvas ? r.canvas->position() : QPoint(0, 0);
        r.canvas.reset();
        r.canvas = std::make_unique<Canvas>(surface);
        r.canvas->setPen(curvePen_);
        r.canvas->intersectClipRect(plotRect_);
        r.canvas->moveTo(position);
        r.clip = plotRect_;
        r.size = surface.size();
    }
    return *r.canvas;
}

void GraphView::beginRunDrawing() {
    endRunDrawing();
    startNewLine_ = true;
    drawGraphFrame();
    run_ = std::make_unique<RunSurface>();
    runCanvas();
    run_->bits = host_.graphSurface().constBits();
}

void GraphView::runPlotPoint(double time, double storedCurrent) {
    if (!run_) return;
    Canvas& c = runCanvas();
    const QPoint from = c.position();
    plotPoint(time, storedCurrent, c);
    run_->bits = host_.graphSurface().constBits();
    const QPoint to = c.position();
    if (from == to) return;
    const Rect changed = Rect{std::min(from.x(), to.x()), std::min(from.y(), to.y()),
                              std::max(from.x(), to.x()) + 1, std::max(from.y(), to.y()) + 1}
                             .intersected(plotRect_);
    if (!changed.isEmpty()) host_.showGraphSurface(changed, false);
}

void GraphView::endRunDrawing() {
    run_.reset();
    resizedInRun_ = false;
}

}  // namespace velmor

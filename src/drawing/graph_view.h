// SPDX-License-Identifier: GPL-3.0-or-later
// GraphView: the graph of the measurement window — its plot rectangle and
// scales, the curve pen, the frame, the curve and the full redraw — and the
// run surface on which an acquisition draws each sample the moment it is
// taken. Everything is drawn through Canvas on the window surface.
#pragma once

#include <QColor>
#include <QImage>
#include <memory>

#include "drawing/graph_host.h"
#include "graph/graph_frame.h"
#include "graph/graph_geometry.h"
#include "platform/canvas.h"

namespace velmor {

// The colours of the window that the frame uses besides the settings.
QColor graphButtonFaceColor();
QColor graphWindowColor();

class GraphView {
  public:
    explicit GraphView(GraphHost& host);
    ~GraphView();
    GraphView(const GraphView&) = delete;
    GraphView& operator=(const GraphView&) = delete;

    // The size handler: a new client size gives a new plot rectangle (and
    // the next repaintGraph erases the whole client area first).
    void resize(int clientWidth, int clientHeight);
    const Rect& plotRect() const { return plotRect_; }
    // The scales of the last frame drawing.
    const GraphScales& scales() const { return scales_; }
    // The mapping with the present rectangle, axes and shift and the scales
    // of the last frame drawing (what the cursors and PlotPoint use).
    GraphMapping mapping() const;

    bool startNewLine() const { return startNewLine_; }
    void setStartNewLine(bool on) { startNewLine_ = on; }

    // The curve pen: solid, width 1, the line colour of the settings.
    void recreateCurvePen();
    const Pen& curvePen() const { return curvePen_; }

    // Scales, button-row box, plot, zero lines, grid, labels, status fields
    // 902..906, cursors forgotten. Draws on its own canvas of the surface.
    void drawGraphFrame();
    // One sample on `surface` (its pen and clip are the caller's).
    void plotPoint(double time, double storedCurrent, Canvas& surface);
    // The whole graph: frame, then every sample on `paintSurface`.
    void paint(Canvas& paintSurface);
    // The immediate full redraw of the whole graph (after a size change
    // the whole client area is erased to the window colour first, and a
    // run's live line then goes on from the last sample drawn).
    void repaintGraph();

    // The run surface, from run start to Stop: set StartNewLine, draw the
    // frame, take a canvas of the window with the curve pen, clipped to the
    // plot rectangle. runPlotPoint draws one sample on it and shows it.
    void beginRunDrawing();
    void runPlotPoint(double time, double storedCurrent);
    void endRunDrawing();
    bool holdsRunSurface() const { return run_ != nullptr; }

  private:
    struct RunSurface;
    Canvas& runCanvas();

    GraphHost& host_;
    Rect plotRect_{70, 100, 100, 80};
    GraphScales scales_;
    bool startNewLine_ = true;
    bool eraseOnRepaint_ = true;  // the client area was resized since the last repaint
    bool resizedInRun_ = false;   // ... while a run was drawing
    bool curveDrawn_ = false;     // the last paint drew at least one sample
    Pen curvePen_;
    std::unique_ptr<RunSurface> run_;
};

}  // namespace velmor

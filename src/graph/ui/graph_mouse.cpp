// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/ui/graph_mouse.h"

#include <memory>

#include "core/command_ids.h"
#include "core/control_ids.h"
#include "drawing/graph_view.h"
#include "graph/ui/graph_commands.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

constexpr int kCrossArm = 10;

// The voltage field 902 and the area around it that a double-click opens
// the output-voltage dialog from.
constexpr int kVoltageLeft = 90, kVoltageRight = 170, kVoltageBottom = 24;

bool shiftHeld(const SurfaceMouse& m) { return m.modifiers.testFlag(Qt::ShiftModifier); }
bool ctrlHeld(const SurfaceMouse& m) { return m.modifiers.testFlag(Qt::ControlModifier); }

// The window canvas of one gesture: pixels are inverted, within the plot.
// The changed plot is shown when the gesture is done.
class InvertingCanvas {
  public:
    InvertingCanvas(WindowServices& w, const Rect& plot)
        : w_(w), plot_(plot), canvas_(std::make_unique<Canvas>(w.surface.image())) {
        canvas_->setRasterOp(RasterOp::Not);
        canvas_->intersectClipRect(plot);
    }
    ~InvertingCanvas() {
        canvas_.reset();
        if (drawn_) w_.surface.showChanged(plot_, false);
    }
    InvertingCanvas(const InvertingCanvas&) = delete;
    InvertingCanvas& operator=(const InvertingCanvas&) = delete;

    // Two strokes of the default pen, each without its end pixel; the centre
    // belongs to both and so is inverted twice.
    void cross(const CursorPosition& p) {
        canvas_->moveTo(p.x - kCrossArm, p.y);
        canvas_->lineTo(p.x + kCrossArm, p.y);
        canvas_->moveTo(p.x, p.y + kCrossArm);
        canvas_->lineTo(p.x, p.y - kCrossArm);
        drawn_ = true;
    }
    void area(const Rect& r) {
        canvas_->invertRect(r);
        drawn_ = true;
    }

  private:
    WindowServices& w_;
    Rect plot_;
    std::unique_ptr<Canvas> canvas_;
    bool drawn_ = false;
};

}  // namespace

GraphMouse::GraphMouse(Session& session, WindowServices& window, GraphView& view)
    : s_(session), w_(window), view_(view) {
    s_.addObserver(this);
}

GraphMouse::~GraphMouse() { s_.removeObserver(this); }

GraphView* GraphMouse::view() const { return &view_; }

bool GraphMouse::idle() const { return s_.runState() == RunState::Idle; }

void GraphMouse::handle(const SurfaceMouse& m) {
    if (!view()) return;
    switch (m.kind) {
        case SurfaceMouse::Kind::DoubleClick:
            // Only the left button has a double-click gesture; the right
            // button's second press of a double-click starts nothing.
            if (m.button == Qt::LeftButton) leftDoubleClick(m.x, m.y);
            break;
        case SurfaceMouse::Kind::Press:
            if (m.button == Qt::LeftButton) leftPress(m);
            if (m.button == Qt::RightButton && idle()) rightPress(m.x, m.y);
            break;
        case SurfaceMouse::Kind::Release:
            if (m.button == Qt::LeftButton) leftRelease(m);
            if (m.button == Qt::RightButton && idle() && zoomDrag_) rightRelease();
            break;
        case SurfaceMouse::Kind::Move:
            if (idle()) move(m);
            break;
    }
}

void GraphMouse::forgetCursors() {
    first_.position = second_.position = CursorPosition{};
    first_.shown = second_.shown = false;
    // The frame covers the plot, so no inverted guide is left on it.
    shiftShown_ = false;
    zoomShown_ = false;
}

std::optional<std::string> GraphMouse::endZoomForRun() { return zoom_.endForRun(); }

void GraphMouse::leftDoubleClick(int x, int y) {
    const Rect plot = view()->plotRect();
    // An axis dialog stores the method whether it ended with OK or Cancel.
    if (x < plot.left && y >= plot.top && y <= plot.bottom) editCurrentAxis(s_, w_);
    if (x >= plot.left && x <= plot.right && y >= plot.bottom) editTimeAxis(s_, w_);
    if (x >= kVoltageLeft && x <= kVoltageRight && y <= kVoltageBottom) {
        w_.commands.command(cmd::kOutputVoltage);
        s_.storeMethod();
        return;
    }
    if (x > plot.right || y < plot.top) return;
    // The end of a zoom; after an axis dialog too, so while zoomed the
    // dialog's values reach the method slot but the graph returns to the
    // axes of before the zoom.
    MethodParams method = s_.method();
    AxisRange time = s_.timeAxis(), current = s_.currentAxis();
    zoom_.restore(method, time, current);
    s_.zoomAxes(method, time, current);
}

void GraphMouse::leftPress(const SurfaceMouse& m) {
    const Rect plot = view()->plotRect();
    if (!idle() || s_.points().empty()) return;
    if (!(plot.left < m.x && m.x < plot.right && plot.top < m.y && m.y < plot.bottom)) return;

    if (shiftHeld(m)) {
        InvertingCanvas c(w_, plot);
        // A guide left by an earlier drag (Shift let go first) goes now.
        if (shiftShown_) c.area(shiftRow_);
        shiftRow_ = Rect{plot.left, m.y, plot.right, m.y + 1};
        c.area(shiftRow_);
        shiftShown_ = true;
        return;
    }
    // The second cursor needs a first one on a point that still exists.
    if (ctrlHeld(m) && first_.shown && first_.index < s_.points().size())
        placeSecondCursor(m.x);
    else
        placeFirstCursor(m.x);
}

void GraphMouse::placeFirstCursor(int x) {
    const std::span<const DataPoint> points = s_.points().points();
    const GraphMapping mapping = view()->mapping();
    const std::size_t k = findNearestPoint(points, mapping, x);
    {
        InvertingCanvas c(w_, view()->plotRect());
        if (first_.shown) c.cross(first_.position);
        if (second_.shown) c.cross(second_.position);
        first_.position = cursorPosition(mapping, points[k]);
        first_.index = k;
        c.cross(first_.position);
    }
    showReadout(k);
    w_.status.set(status_field::kReadout, std::string());
    first_.shown = true;
    second_.shown = false;
    second_.position = CursorPosition{};
}

void GraphMouse::placeSecondCursor(int x) {
    const std::span<const DataPoint> points = s_.points().points();
    const GraphMapping mapping = view()->mapping();
    const std::size_t k = findNearestPoint(points, mapping, x);
    second_.index = k;
    {
        InvertingCanvas c(w_, view()->plotRect());
        if (second_.shown) c.cross(second_.position);
        second_.position = cursorPosition(mapping, points[k]);
        c.cross(second_.position);
    }
    showReadout(k);
    second_.shown = true;
    const double q = chargeBetween(points, first_.index, second_.index, s_.method().currentShift());
    w_.status.set(status_field::kReadout, chargeText(q));
}

void GraphMouse::showReadout(std::size_t index) {
    const CursorTexts texts = cursorTexts(s_.points()[index], index, s_.timeAxis(),
                                          s_.currentAxis(), s_.method().currentShift());
    w_.status.set(status_field::kTime, texts.time);
    w_.status.set(status_field::kCurrent, texts.current);
    w_.status.set(status_field::kPoints, texts.index);
}

void GraphMouse::leftRelease(const SurfaceMouse& m) {
    if (!shiftHeld(m)) return;
    const Rect plot = view()->plotRect();
    std::optional<double> shift;
    if (m.x > plot.left && m.x < plot.right)
        shift = shiftForRow(plot, s_.currentAxis(), s_.method().currentShift(), m.y);
    // Not stored: the method slot keeps the shift of before the drag.
    s_.setShiftByDrag(shift.value_or(s_.method().currentShift()));
}

void GraphMouse::rightPress(int x, int y) {
    const Rect plot = view()->plotRect();
    InvertingCanvas c(w_, plot);
    // A rectangle left by a drag whose release was not seen goes now.
    if (zoomShown_) c.area(zoomFeedbackArea(zoomRect_, plot));
    zoomRect_ = zoomAnchor(plot, x, y);
    zoomDrag_ = true;
    c.area(zoomFeedbackArea(zoomRect_, plot));
    zoomShown_ = true;
}

void GraphMouse::move(const SurfaceMouse& m) {
    const Rect plot = view()->plotRect();
    const bool zoomPart = m.buttons.testFlag(Qt::RightButton) && zoomDrag_;
    const bool shiftPart = m.buttons.testFlag(Qt::LeftButton) && shiftHeld(m);
    if (!zoomPart && !shiftPart) return;
    InvertingCanvas c(w_, plot);
    if (zoomPart) {
        if (zoomShown_) c.area(zoomFeedbackArea(zoomRect_, plot));
        dragZoomTo(zoomRect_, plot, m.x, m.y);
        c.area(zoomFeedbackArea(zoomRect_, plot));
        zoomShown_ = true;
    }
    if (shiftPart) {
        if (shiftShown_) c.area(shiftRow_);
        shiftRow_ = Rect{plot.left, m.y, plot.right, m.y + 1};
        shiftShown_ = plot.top < m.y && m.y + 1 < plot.bottom;
        if (shiftShown_) c.area(shiftRow_);
    }
}

void GraphMouse::rightRelease() {
    zoomDrag_ = false;
    const Rect plot = view()->plotRect();
    if (zoomRect_.left == zoomRect_.right || zoomRect_.top == zoomRect_.bottom) {
        // Nothing to zoom into; the press left no visible rectangle.
        return;
    }
    MethodParams method = s_.method();
    AxisRange time = s_.timeAxis(), current = s_.currentAxis();
    zoomGraph(zoom_, plot, zoomRect_, method, time, current);
    // The repaint also removes the inverted rectangle.
    s_.zoomAxes(method, time, current);
}

}  // namespace velmor

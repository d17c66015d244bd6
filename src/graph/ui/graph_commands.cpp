// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/ui/graph_commands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/command_ids.h"
#include "drawing/graph_view.h"
#include "graph/activation_click.h"
#include "graph/ui/axis_dialogs.h"
#include "graph/ui/graph_setup_dialog.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

// Repaints the graph when the window was activated by a mouse click. Qt
// does not tell how a window became active, so every mouse press and key
// press of the window's widgets (the buttons too) is watched: a press close
// to the activation is the click that activated it. The press is seen here
// before the widget handles it, so the repaint comes first, as the
// activation message did before the click's button-down message.
class ActivationRepaint : public QObject {
  public:
    explicit ActivationRepaint(WindowServices& window) : window_(window), widget_(window.owner) {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~ActivationRepaint() override {
        if (qApp) qApp->removeEventFilter(this);
    }

    void activationChanged(bool active, bool byMouse) {
        if (!active) {
            click_.deactivated();
            return;
        }
        const bool click = click_.activated(clock_.elapsed());
        if (byMouse) click_.clickHandled();
        if (byMouse || click) window_.repaintGraph();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window's widget is kept: it may be going (or gone) while other
        // widgets still have events, and then it cannot be asked.
        if (!widget || !widget_ || widget->window() != widget_) return false;
        if (type == QEvent::KeyPress) {
            click_.keyPressed();
        } else if (click_.mousePressed(clock_.elapsed())) {
            window_.repaintGraph();
        }
        return false;
    }

  private:
    WindowServices& window_;
    QPointer<QWidget> widget_;
    ActivationClick click_;
    QElapsedTimer clock_;
};

const MethodParams& SessionGraphHost::graphMethod() const { return session_.method(); }
const GlobalSettings& SessionGraphHost::graphSettings() const { return session_.settings(); }
const AxisRange& SessionGraphHost::graphTimeAxis() const { return session_.timeAxis(); }
const AxisRange& SessionGraphHost::graphCurrentAxis() const { return session_.currentAxis(); }
const PointCollection& SessionGraphHost::graphPoints() const { return session_.points(); }
QImage& SessionGraphHost::graphSurface() { return window_.surface.image(); }
void SessionGraphHost::setGraphStatusField(int id, const std::string& text) {
    window_.status.set(id, text);
}
void SessionGraphHost::forgetGraphCursors() {
    WindowEvents::send(window_.events.resetGraphCursors);
}
void SessionGraphHost::showGraphSurface(const Rect& changed, bool immediately) {
    window_.surface.showChanged(changed, immediately);
}

GraphCommands::GraphCommands(Session& session, WindowServices& window)
    : session_(session),
      host_(session, window),
      view_(host_),
      activation_(std::make_unique<ActivationRepaint>(window)) {
    WindowEvents& events = window.events;
    GraphView& view = view_;
    events.resize.push_back([&view](int width, int height) { view.resize(width, height); });
    events.repaint.push_back([&view] { view.repaintGraph(); });
    events.drawGraphFrame.push_back([&view] { view.drawGraphFrame(); });
    events.createCurvePen.push_back([&view] { view.recreateCurvePen(); });
    events.activate.push_back([a = activation_.get()](bool active, bool byMouse) {
        a->activationChanged(active, byMouse);
    });
    events.onClose.push_back([&view] { view.endRunDrawing(); });
    // The run surface comes straight from the session.
    session_.addObserver(this);
}

GraphCommands::~GraphCommands() { session_.removeObserver(this); }

// At run start StartNewLine, the empty frame and a canvas with the curve pen
// clipped to the plot; one sample per tick.
void GraphCommands::runStarted() { view_.beginRunDrawing(); }
void GraphCommands::samplePlotted(double time, double current) {
    view_.runPlotPoint(time, current);
}
void GraphCommands::runEnded() { view_.endRunDrawing(); }

void editTimeAxis(Session& s, WindowServices& w) {
    MethodParams method = s.method();
    AxisRange time = s.timeAxis();
    editTimeAxis(w.dialogs, w.prompts, w.owner, method, time);
    s.setAxes(method, time, s.currentAxis());
}

void editCurrentAxis(Session& s, WindowServices& w) {
    MethodParams method = s.method();
    AxisRange current = s.currentAxis();
    editCurrentAxis(w.dialogs, w.prompts, w.owner, method, current);
    s.setAxes(method, s.timeAxis(), current);
}

std::unique_ptr<GraphCommands> installGraphCommands(Session& session, WindowServices& window) {
    auto graph = std::make_unique<GraphCommands>(session, window);
    Session* s = &session;
    WindowServices* w = &window;
    // The axis commands store the method whether the dialog ended with OK
    // or Cancel, then repaint.
    window.commands.set(cmd::kTimeAxis, [s, w] { editTimeAxis(*s, *w); });
    window.commands.set(cmd::kCurrentAxis, [s, w] { editCurrentAxis(*s, *w); });
    // Graph setup: the curve pen is made again and the graph repainted
    // whatever the dialog's result.
    window.commands.set(cmd::kGraphSetup, [s, w] {
        GlobalSettings settings = s->settings();
        runGraphSetup(w->dialogs, w->prompts, w->owner, settings);
        s->setGraphSetup(settings);
    });
    return graph;
}

}  // namespace velmor

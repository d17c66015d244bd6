#include "graph/ui/graph_commands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <memory>

#include "graph/activation_click.h"
#include "graph/ui/axis_dialogs.h"
#include "graph/ui/graph_setup_dialog.h"
#include "graph/ui/graph_view.h"
#include "measure/ui/measurement_window.h"

namespace velmor {

namespace {

constexpr int kTimeAxisCommand = 301, kCurrentAxisCommand = 302, kGraphSetupCommand = 601;

// Repaints the graph when the window was activated by a mouse click. Qt
// does not tell how a window became active, so every mouse press and key
// press of the window's widgets (the buttons too) is watched: a press close
// to the activation is the click that activated it. The press is seen here
// before the widget handles it, so the repaint comes first, as the
// activation message did before the click's button-down message.
class ActivationRepaint : public QObject {
  public:
    explicit ActivationRepaint(MeasurementWindow& window) : window_(window) {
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
        if (!widget || widget->window() != &window_) return false;
        if (type == QEvent::KeyPress) {
            click_.keyPressed();
        } else if (click_.mousePressed(clock_.elapsed())) {
            window_.repaintGraph();
        }
        return false;
    }

  private:
    MeasurementWindow& window_;
    ActivationClick click_;
    QElapsedTimer clock_;
};

}  // namespace

bool editTimeAxis(MeasurementWindow& w) {
    return editTimeAxis(w.dialogs(), w.prompts(), &w, w.method(), w.timeAxis());
}

bool editCurrentAxis(MeasurementWindow& w) {
    return editCurrentAxis(w.dialogs(), w.prompts(), &w, w.method(), w.currentAxis());
}

void installGraphCommands(MeasurementWindow& w) {
    GraphView& view = w.attach(std::make_shared<GraphView>(w));
    auto activation = std::make_shared<ActivationRepaint>(w);
    w.attach(activation);

    WindowHooks& hooks = w.hooks();
    hooks.resize = [&view](int width, int height) { view.resize(width, height); };
    hooks.repaintGraph = [&view] { view.repaintGraph(); };
    hooks.drawGraphFrame = [&view] { view.drawGraphFrame(); };
    hooks.createCurvePen = [&view] { view.recreateCurvePen(); };
    hooks.activate = [a = activation.get()](bool active, bool byMouse) {
        a->activationChanged(active, byMouse);
    };
    // The run surface: at run start StartNewLine, the empty frame and a
    // canvas with the curve pen clipped to the plot; one sample per tick.
    hooks.beginRunDrawing = [&view] { view.beginRunDrawing(); };
    hooks.plotPoint = [&view](double t, double i) { view.runPlotPoint(t, i); };
    hooks.endRunDrawing = [&view] { view.endRunDrawing(); };
    hooks.onClose.push_back([&view] { view.endRunDrawing(); });

    // The axis commands store the method whether the dialog ended with OK
    // or Cancel, then repaint.
    w.setCommandHandler(kTimeAxisCommand, [&w] {
        editTimeAxis(w);
        w.configuration().storeCurrentMethod();
        w.repaintGraph();
    });
    w.setCommandHandler(kCurrentAxisCommand, [&w] {
        editCurrentAxis(w);
        w.configuration().storeCurrentMethod();
        w.repaintGraph();
    });
    // Graph setup: the curve pen is made again and the graph repainted
    // whatever the dialog's result.
    w.setCommandHandler(kGraphSetupCommand, [&w, &view] {
        runGraphSetup(w.dialogs(), w.prompts(), &w, w.settings());
        view.recreateCurvePen();
        w.repaintGraph();
    });
}

}  // namespace velmor

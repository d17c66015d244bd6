// SPDX-License-Identifier: GPL-3.0-or-later
// The graph of the main window: painting, the axis dialogs and the graph
// set-up, plugged into the window's command table and graph area.
#pragma once

#include <memory>

#include "drawing/graph_host.h"
#include "drawing/graph_view.h"
#include "session/session_observer.h"

namespace velmor {

class Session;
class WindowServices;
class ActivationRepaint;

// What the graph draws, from the session, on the window's surface.
class SessionGraphHost final : public GraphHost {
  public:
    SessionGraphHost(Session& session, WindowServices& window)
        : session_(session), window_(window) {}
    const MethodParams& graphMethod() const override;
    const GlobalSettings& graphSettings() const override;
    const AxisRange& graphTimeAxis() const override;
    const AxisRange& graphCurrentAxis() const override;
    const PointCollection& graphPoints() const override;
    QImage& graphSurface() override;
    void setGraphStatusField(int id, const std::string& text) override;
    void forgetGraphCursors() override;
    void showGraphSurface(const Rect& changed, bool immediately) override;

  private:
    Session& session_;
    WindowServices& window_;
};

// The graph module: the view, and the repaint on an activating click. The
// view draws the run as the session tells it.
class GraphCommands : public SessionObserver {
  public:
    GraphCommands(Session& session, WindowServices& window);
    ~GraphCommands() override;
    GraphCommands(const GraphCommands&) = delete;
    GraphCommands& operator=(const GraphCommands&) = delete;
    GraphView& view() { return view_; }

    // SessionObserver
    void runStarted() override;
    void samplePlotted(double time, double current) override;
    void runEnded() override;

  private:
    Session& session_;
    SessionGraphHost host_;
    GraphView view_;
    std::unique_ptr<ActivationRepaint> activation_;
};

// Installs the command handlers (301, 302, 601) and fills the window's graph
// area; the composition keeps what it returns.
std::unique_ptr<GraphCommands> installGraphCommands(Session& session, WindowServices& window);

// EditTimeAxis and EditCurrentAxis on the session's working method and
// axes: the dialog, then the axes it leaves (OK or Cancel) into the session,
// which stores the method and repaints.
void editTimeAxis(Session& session, WindowServices& window);
void editCurrentAxis(Session& session, WindowServices& window);

}  // namespace velmor

#include "graph/ui/mouse_commands.h"

#include <memory>

#include "graph/ui/graph_mouse.h"
#include "measure/ui/measurement_window.h"

namespace velmor {

void installMouseCommands(MeasurementWindow& w) {
    GraphMouse& mouse = w.attach(std::make_shared<GraphMouse>(w));
    WindowHooks& hooks = w.hooks();
    hooks.mouse = [&mouse](const SurfaceMouse& m) { mouse.handle(m); };
    // Every frame drawing (and the window's set-up) forgets the cursors.
    hooks.resetGraphCursors = [&mouse] { mouse.forgetCursors(); };
    // A fresh run ends the zoom before it parses the time axis again.
    hooks.endZoomForRun = [&mouse](MethodParams& method) { mouse.endZoomForRun(method); };
}

}  // namespace velmor

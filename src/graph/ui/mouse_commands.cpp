// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/ui/mouse_commands.h"

#include <memory>

#include "graph/ui/graph_mouse.h"
#include "platform/window_services.h"

namespace velmor {

std::unique_ptr<GraphMouse> installMouseCommands(Session& session, WindowServices& window,
                                                 GraphView& view) {
    auto owned = std::make_unique<GraphMouse>(session, window, view);
    GraphMouse& mouse = *owned;
    WindowEvents& events = window.events;
    events.mouse.push_back([&mouse](const SurfaceMouse& m) { mouse.handle(m); });
    // Every frame drawing (and the window's set-up) forgets the cursors.
    events.resetGraphCursors.push_back([&mouse] { mouse.forgetCursors(); });
    return owned;
}

}  // namespace velmor

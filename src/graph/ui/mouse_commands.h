// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on the graph: the two cursors and their read-out, the charge
// between two points, the shift of the current zero and the zoom.
#pragma once

#include <memory>

#include "graph/ui/graph_mouse.h"

namespace velmor {

class Session;
class WindowServices;
class GraphView;

// A GraphMouse on `view`, following the window's mouse and frame drawings
// (and the session's fresh runs); the composition keeps what it returns.
std::unique_ptr<GraphMouse> installMouseCommands(Session& session, WindowServices& window,
                                                 GraphView& view);

}  // namespace velmor

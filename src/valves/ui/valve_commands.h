// SPDX-License-Identifier: GPL-3.0-or-later
// The valve and method commands of the main window: valve dialog, options, manual valves, methods.
#pragma once

namespace velmor {

class Session;
class WindowServices;

// Installs the command handlers of this subsystem (the composition calls it once).
void installValveCommands(Session& session, WindowServices& window);

}  // namespace velmor

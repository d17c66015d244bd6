// SPDX-License-Identifier: GPL-3.0-or-later
// The run commands of the main window: Run, Pause, Stop (the session's),
// the options 401 to 403, the calibration editor (603) and the module
// information (702).
#pragma once

namespace velmor {

class Session;
class WindowServices;

// Installs the command handlers of this subsystem (the composition calls it once).
void installRunCommands(Session& session, WindowServices& window);

// Menu 603 and 702, callable on their own (tests, other menus).
void calibrationEditorCommand(Session& session, WindowServices& window);
void moduleInfoCommand(Session& session, WindowServices& window);

}  // namespace velmor

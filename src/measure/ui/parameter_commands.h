// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement parameter commands: the "Measurement parameters" dialog
// (204), output voltage, current shift, damping, period (303..306) and the
// voltage set-up (602). Each works on the working MethodParams or
// GlobalSettings, hands a change to a running acquisition through the
// session and repaints.
#pragma once

namespace velmor {

class Session;
class WindowServices;

// Installs the command handlers of this subsystem (the composition calls it once).
void installParameterCommands(Session& session, WindowServices& window);

// The commands on their own (tests, other menus).
void measurementParametersCommand(Session& session, WindowServices& window);  // 204
void outputVoltageCommand(Session& session, WindowServices& window);          // 303
void currentShiftCommand(Session& session, WindowServices& window);           // 304
void dampingCommand(Session& session, WindowServices& window);                // 305
void periodCommand(Session& session, WindowServices& window);                 // 306
void voltageSetupCommand(Session& session, WindowServices& window);           // 602

}  // namespace velmor

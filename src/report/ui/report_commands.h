// SPDX-License-Identifier: GPL-3.0-or-later
// The peak report dialog (107) with its printout, the help index (701) and the about box (703).
#pragma once

namespace velmor {

class PrintSystemChoice;
class Session;
class WindowServices;

// Installs the command handlers of this subsystem (the composition calls it
// once); the report prints on `printSystem`.
void installReportCommands(Session& session, WindowServices& window,
                           PrintSystemChoice& printSystem);

}  // namespace velmor

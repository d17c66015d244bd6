// The graph printout (106) and the page set-up (105).
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installPrintCommands(MeasurementWindow& window);

}  // namespace velmor

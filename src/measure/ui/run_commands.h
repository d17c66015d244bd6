// The run commands of the main window: Run, Pause, Stop, the sampling tick, the parameter dialogs.
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installRunCommands(MeasurementWindow& window);

}  // namespace velmor

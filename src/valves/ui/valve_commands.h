// The valve and method commands of the main window: valve dialog, options, manual valves, methods.
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installValveCommands(MeasurementWindow& window);

}  // namespace velmor

// The file commands of the main window: New, Open, Save, Save as (101..104).
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installFileCommands(MeasurementWindow& window);

}  // namespace velmor

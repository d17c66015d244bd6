// The measurement parameter commands: the "Measurement parameters" dialog (204), output voltage, current shift, damping, period (303..306) and the voltage set-up (602).
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installParameterCommands(MeasurementWindow& window);

}  // namespace velmor

// The measurement parameter commands: the "Measurement parameters" dialog
// (204), output voltage, current shift, damping, period (303..306) and the
// voltage set-up (602). Each works on the working MethodParams or
// GlobalSettings, hands a change to a running acquisition through the
// window's AcquisitionEngine and repaints.
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installParameterCommands(MeasurementWindow& window);

// The commands on their own (tests, other menus).
void measurementParametersCommand(MeasurementWindow& window);  // 204
void outputVoltageCommand(MeasurementWindow& window);          // 303
void currentShiftCommand(MeasurementWindow& window);           // 304
void dampingCommand(MeasurementWindow& window);                // 305
void periodCommand(MeasurementWindow& window);                 // 306
void voltageSetupCommand(MeasurementWindow& window);           // 602

}  // namespace velmor

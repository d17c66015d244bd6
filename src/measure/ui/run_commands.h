// The run commands of the main window: Run, Pause, Stop and the sampling
// tick (through the AcquisitionEngine the window keeps), the options 401 to
// 403, the calibration editor (603) and the module information (702).
#pragma once

namespace velmor {

class AcquisitionEngine;
class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installRunCommands(MeasurementWindow& window);

// The window's engine (nullptr before installRunCommands). Other commands
// use it where a parameter change must reach a run: applyOutputVoltage()
// after the output voltage changed, applyPeriod() after the period changed,
// computeDampingWeights() after the damping changed.
AcquisitionEngine* acquisitionEngine(MeasurementWindow& window);

// Menu 603 and 702, callable on their own (tests, other menus).
void calibrationEditorCommand(MeasurementWindow& window);
void moduleInfoCommand(MeasurementWindow& window);

}  // namespace velmor

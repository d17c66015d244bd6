// The run commands of the main window: Run, Pause, Stop (the session's),
// the options 401 to 403, the calibration editor (603) and the module
// information (702).
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installRunCommands(MeasurementWindow& window);

// Menu 603 and 702, callable on their own (tests, other menus).
void calibrationEditorCommand(MeasurementWindow& window);
void moduleInfoCommand(MeasurementWindow& window);

}  // namespace velmor

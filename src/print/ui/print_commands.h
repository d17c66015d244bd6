// The graph printout (106) and the page set-up (105).
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installPrintCommands(MeasurementWindow& window);

// Command 106: the print dialog on the window's printer settings, then the
// graph page on the chosen printer (only the curve for the selection range).
void printGraphCommand(MeasurementWindow& window);

}  // namespace velmor

// The peak report dialog (107) with its printout, the help index (701) and the about box (703).
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installReportCommands(MeasurementWindow& window);

}  // namespace velmor

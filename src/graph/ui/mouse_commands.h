// The mouse on the graph: the two cursors, the read-out of field 906, the charge between two points and the zoom.
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installMouseCommands(MeasurementWindow& window);

}  // namespace velmor

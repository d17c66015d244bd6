// The mouse on the graph: the two cursors and their read-out, the charge
// between two points, the shift of the current zero and the zoom.
#pragma once

namespace velmor {

class MeasurementWindow;

// Keeps a GraphMouse with the window and fills the mouse, resetGraphCursors
// and endZoomForRun hooks; called once by the MeasurementWindow constructor.
void installMouseCommands(MeasurementWindow& window);

}  // namespace velmor

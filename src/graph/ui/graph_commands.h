// The graph of the main window: painting, the axis dialogs and the graph
// set-up, plugged into the MeasurementWindow's command table and hooks.
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers (301, 302, 601) and window hooks of this
// subsystem; called once by the MeasurementWindow constructor after its own
// set-up. Keeps a GraphView with the window (w.attachment<GraphView>()).
void installGraphCommands(MeasurementWindow& window);

// EditTimeAxis and EditCurrentAxis on the window's working method and axes:
// the dialog only (the callers store the method and repaint).
bool editTimeAxis(MeasurementWindow& window);
bool editCurrentAxis(MeasurementWindow& window);

}  // namespace velmor

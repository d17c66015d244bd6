// The graph of the main window: painting, axes dialogs, mouse tools, graph setup.
#pragma once

namespace velmor {

class MeasurementWindow;

// Installs the command handlers and window hooks of this subsystem; called
// once by the MeasurementWindow constructor after its own set-up.
void installGraphCommands(MeasurementWindow& window);

}  // namespace velmor

#include "graph/ui/mouse_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installMouseCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

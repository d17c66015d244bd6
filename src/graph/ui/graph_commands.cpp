#include "graph/ui/graph_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installGraphCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

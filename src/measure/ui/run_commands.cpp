#include "measure/ui/run_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installRunCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

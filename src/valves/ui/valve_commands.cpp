#include "valves/ui/valve_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installValveCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

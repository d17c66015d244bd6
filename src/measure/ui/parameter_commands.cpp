#include "measure/ui/parameter_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installParameterCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

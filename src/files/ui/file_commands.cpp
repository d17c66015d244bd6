#include "files/ui/file_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installFileCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

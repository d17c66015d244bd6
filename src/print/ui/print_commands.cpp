#include "print/ui/print_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installPrintCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

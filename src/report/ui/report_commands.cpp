#include "report/ui/report_commands.h"

#include "measure/ui/measurement_window.h"

namespace velmor {

void installReportCommands(MeasurementWindow& /*window*/) {}

}  // namespace velmor

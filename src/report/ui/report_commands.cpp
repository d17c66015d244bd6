#include "report/ui/report_commands.h"

#include "measure/ui/measurement_window.h"
#include "platform/dialog_runner.h"
#include "platform/template_dialog.h"
#include "report/ui/help_viewer.h"
#include "report/ui/report_dialog.h"
#include "report_dialogs.h"

namespace velmor {

namespace {

constexpr int kReportCommand = 107;
constexpr int kHelpIndexCommand = 701;
constexpr int kAboutCommand = 703;

void helpIndexCommand(MeasurementWindow& w) {
    openHelpIndex(&w, QString::fromLatin1(kProgramHelpFile));
    w.repaintGraph();
}

void aboutCommand(MeasurementWindow& w) {
    {
        TemplateDialog about(aboutTemplate(), &w);
        w.dialogs().run(about);
    }
    w.repaintGraph();
}

}  // namespace

void installReportCommands(MeasurementWindow& w) {
    w.setCommandHandler(kReportCommand, [&w] { reportCommand(w); });
    w.setCommandHandler(kHelpIndexCommand, [&w] { helpIndexCommand(w); });
    w.setCommandHandler(kAboutCommand, [&w] { aboutCommand(w); });
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "files/ui/andi_export_command.h"
#include "files/ui/csv_export_command.h"
#include "files/ui/file_commands.h"
#include "files/ui/recent_files.h"
#include "graph/ui/graph_commands.h"
#include "graph/ui/mouse_commands.h"
#include "measure/ui/parameter_commands.h"
#include "measure/ui/run_commands.h"
#include "print/ui/graph_export_command.h"
#include "print/ui/print_commands.h"
#include "quant/ui/quantitation_command.h"
#include "report/ui/report_commands.h"
#include "valves/ui/valve_commands.h"

namespace velmor {

Program::Program(const ProgramSeams& seams)
    : session_(SessionSeams{seams.instrument, seams.clock, seams.wallClock, seams.startupDirectory,
                            seams.journalDirectory}),
      prompts_(seams.prompts, session_),
      dialogs_(seams.dialogs, session_) {
    window_ = std::make_unique<MeasurementWindow>(session_, WindowSeams{prompts_, dialogs_});
    // velmor.ini and the state that follows from the working method; a file
    // that cannot be read leaves the defaults, and main ends the program.
    if (session_.loadConfiguration()) return;

    // Every module gets the session and the window's services, nothing more.
    Session& s = session_;
    WindowServices& w = *window_;
    installFileCommands(s, w);
    if (!seams.recentFilesPath.isEmpty()) installRecentFiles(s, w, seams.recentFilesPath);
    installRunCommands(s, w);
    graph_ = installGraphCommands(s, w);
    installValveCommands(s, w);
    installParameterCommands(s, w);
    mouse_ = installMouseCommands(s, w, graph_->view());
    installReportCommands(s, w, printSystem_);
    graphPrint_ = installPrintCommands(s, w, printSystem_);
    installGraphExportCommand(s, w);
    installCsvExportCommand(s, w);
    installAndiExportCommand(s, w);
    quantitation_ = installQuantitationCommand(s, w);
    sequence_ = installSequenceCommand(s, w, *quantitation_);
    window_->setupWindow();
}

Program::~Program() {
    // The window goes first (it may still have a run surface of the graph),
    // then what its hooks point to.
    window_.reset();
}

}  // namespace velmor

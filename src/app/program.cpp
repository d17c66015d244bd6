// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QApplication>

#include "core/command_ids.h"
#include "core/control_ids.h"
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

namespace {

// Config write: velmor.ini into the start-up directory.
void writeConfigurationCommand(Session& s, WindowServices& w) {
    const std::string previous = w.status.text(status_field::kStatus);
    w.status.set(status_field::kStatus, "  Writting");
    std::optional<FileError> err = s.writeConfiguration();
    w.status.set(status_field::kStatus, previous);
    if (err) {
        // The program goes on; the old velmor.ini (if any) is untouched.
        QString text =
            QStringLiteral("Cannot write the configuration file\n%1\n\n%2")
                .arg(QString::fromStdString(err->path), QString::fromStdString(err->reason));
        w.prompts.messageBox(w.owner, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                             MessageButtons::Ok);
    }
    w.repaintGraph();
}

}  // namespace

Program::Program(const ProgramSeams& seams)
    : session_(SessionSeams{seams.instrument, seams.clock, seams.wallClock, seams.startupDirectory,
                            seams.journalDirectory}),
      prompts_(seams.prompts, session_),
      dialogs_(seams.dialogs, session_),
      commands_([this](CommandTable::Job job) { session_.deliver(std::move(job)); },
                [this](int id) {
                    // For the views that follow the document (the Quantitation window).
                    WindowEvents::send(services_->events.afterCommand, id);
                }) {
    window_ = std::make_unique<MeasurementWindow>(session_, WindowSeams{prompts_, commands_});
    MeasurementWindow& window = *window_;
    messages_ = std::make_unique<MessageTable>(prompts_, &window);
    fileDialogs_ = std::make_unique<FileDialogs>(prompts_, &window);
    methodsMenu_ = std::make_unique<MethodsMenu>(session_, window.menu());
    services_ = std::make_unique<WindowServices>(WindowServices{
        &window, prompts_, dialogs_, *messages_, *fileDialogs_, commands_, window.menu(),
        *methodsMenu_, window.controls().status(), window.surface(), window.events()});
    installWindowCommands();
    // velmor.ini and the state that follows from the working method; a file
    // that cannot be read leaves the defaults, and main ends the program.
    if (session_.loadConfiguration()) return;

    // Every module gets the session and the window's services, nothing more.
    Session& s = session_;
    WindowServices& w = *services_;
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
    setUpWindow();
}

void Program::installWindowCommands() {
    // The buttons 201..204 and 206 and their menu items share one handler,
    // so the table holds one entry per number.
    commands_.set(cmd::kConfigWrite, [this] { writeConfigurationCommand(session_, *services_); });
    commands_.set(cmd::kExit, [window = window_.get()] { window->close(); });
    methodsMenu_->installCommands(commands_);
}

void Program::setUpWindow() {
    MeasurementWindow& window = *window_;
    WindowEvents& events = window.events();
    // The accelerators ("MAIN_ACCEL") are seen before any child control.
    qApp->installEventFilter(&window);
    // 1. The child windows exist; the first size message sets the plot.
    WindowEvents::send(events.resize, window.surface().width(), window.surface().height());
    // 2. The run state is Idle, the data saved and untitled (a new
    // session's).
    fileDialogs_->reset();
    // 3. The curve pen.
    WindowEvents::send(events.createCurvePen);
    // 4. Option check marks.
    window.menu().setChecked(cmd::kVoltageOnIfPause, session_.settings().voltageOnIfPause());
    window.menu().setChecked(cmd::kStopIfMaxTime, session_.settings().stopIfMaxTime());
    window.menu().setChecked(cmd::kUsingValves, session_.settings().usingValves());
    // 5. The print dialog's data belong to the printout.
    // 6. One Methods item per further slot.
    methodsMenu_->build();
    // 7. The current method.
    methodsMenu_->select();
    // 8. No graph cursors.
    WindowEvents::send(events.resetGraphCursors);
    // 9. The voltage field.
    window.controls().status().set(status_field::kVoltage, session_.method().voltageText());
    // 10. The stop pattern.
    session_.setValves(session_.valveProgram().stopPattern);
}

Program::~Program() {
    // The window goes first (it may still have a run surface of the graph),
    // then what its events point to.
    window_.reset();
}

}  // namespace velmor

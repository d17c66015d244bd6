// SPDX-License-Identifier: GPL-3.0-or-later
// Program: the composition of velmor, the one place that says which parts
// exist. It makes the Session, the window that shows it, the services the
// command modules get (the command table, the dialogs and message boxes,
// the data files' file dialogs, the Methods menu, and the window's menu,
// status fields and surface), installs every subsystem's commands and sets
// the window up.
#pragma once

#include <memory>
#include <string>

#include "app/settling_seams.h"
#include "graph/ui/graph_commands.h"
#include "graph/ui/graph_mouse.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/ui/measurement_window.h"
#include "platform/command_table.h"
#include "platform/file_dialogs.h"
#include "platform/message_table.h"
#include "platform/window_services.h"
#include "print/ui/print_commands.h"
#include "print/ui/printer_job.h"
#include "quant/ui/quantitation_command.h"
#include "quant/ui/sequence_command.h"
#include "session/session.h"
#include "valves/ui/methods_menu.h"

namespace velmor {

struct ProgramSeams {
    Instrument& instrument;
    Clock& clock;
    WallClock& wallClock;
    Prompts& prompts;
    DialogRunner& dialogs;
    std::string startupDirectory;  // velmor.ini is read from and written to here
    // The list of File > Recent files; empty: no such submenu.
    QString recentFilesPath = {};
    // Where the run's recovery journal is kept; empty: no journal.
    std::string journalDirectory = {};
};

class Program {
  public:
    explicit Program(const ProgramSeams& seams);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Session& session() { return session_; }
    MeasurementWindow& window() { return *window_; }
    // What the modules got: the command table, the menu, the dialogs, ...
    WindowServices& services() { return *services_; }
    // Hands the window to a caller that destroys it before the program.
    std::unique_ptr<MeasurementWindow> releaseWindow() { return std::move(window_); }

    // The parts the modules keep (null when velmor.ini could not be read).
    GraphView* graphView() { return graph_ ? &graph_->view() : nullptr; }
    GraphMouse* graphMouse() { return mouse_.get(); }
    PrintSystemChoice& printSystem() { return printSystem_; }
    QuantitationCommand& quantitation() { return *quantitation_; }
    SequenceCommand& sequence() { return *sequence_; }

  private:
    void installWindowCommands();
    void setUpWindow();

    Session session_;
    SettlingPrompts prompts_;
    SettlingDialogRunner dialogs_;
    PrintSystemChoice printSystem_;
    CommandTable commands_;
    std::unique_ptr<MeasurementWindow> window_;
    std::unique_ptr<MessageTable> messages_;
    std::unique_ptr<FileDialogs> fileDialogs_;
    std::unique_ptr<MethodsMenu> methodsMenu_;
    std::unique_ptr<WindowServices> services_;
    std::unique_ptr<GraphCommands> graph_;
    std::unique_ptr<GraphMouse> mouse_;
    std::unique_ptr<GraphPrintSettings> graphPrint_;
    std::unique_ptr<QuantitationCommand> quantitation_;
    std::unique_ptr<SequenceCommand> sequence_;
};

}  // namespace velmor

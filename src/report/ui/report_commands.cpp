// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ui/report_commands.h"

#include "core/command_ids.h"
#include "platform/dialog_runner.h"
#include "platform/template_dialog.h"
#include "platform/window_services.h"
#include "print/ui/printer_job.h"
#include "report/ui/help_viewer.h"
#include "report/ui/report_dialog.h"
#include "report_dialogs.h"

namespace velmor {

namespace {

void helpIndexCommand(WindowServices& w) {
    openHelpIndex(w.owner, QString::fromLatin1(kProgramHelpFile));
    w.repaintGraph();
}

void aboutCommand(WindowServices& w) {
    {
        TemplateDialog about(aboutTemplate(), w.owner);
        w.dialogs.run(about);
    }
    w.repaintGraph();
}

}  // namespace

void installReportCommands(Session& session, WindowServices& window,
                           PrintSystemChoice& printSystem) {
    Session* s = &session;
    WindowServices* w = &window;
    PrintSystemChoice* p = &printSystem;
    window.commands.set(cmd::kReport, [s, w, p] { reportCommand(*s, *w, p->get()); });
    window.commands.set(cmd::kHelpIndex, [w] { helpIndexCommand(*w); });
    window.commands.set(cmd::kAbout, [w] { aboutCommand(*w); });
}

}  // namespace velmor

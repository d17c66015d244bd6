// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/ui/valve_commands.h"

#include "core/command_ids.h"
#include "core/control_ids.h"
#include "platform/dialog_runner.h"
#include "platform/window_services.h"
#include "session/session.h"
#include "valves/methods.h"
#include "valves/ui/method_dialogs.h"
#include "valves/ui/methods_menu.h"
#include "valves/ui/valve_dialog.h"

namespace velmor {

namespace {

// Command 205. The run keeps stepping through the program in force while
// the dialog is open; the new one takes over only after OK, followed by Stop.
void valveDialogCommand(Session& s, WindowServices& w) {
    ValveDialog dialog(s.method().valveSetup(), w.prompts, w.owner);
    const int result = w.dialogs.run(dialog.dialog());
    if (result == kIdOk && dialog.result())
        s.setValveProgram(std::pair{*dialog.result(), dialog.setup()});
    else
        s.setValveProgram(std::nullopt);
}

// Command 501.
void insertMethodCommand(Session& s, WindowServices& w) {
    if (!canInsertMethod(s.configuration().image)) return;
    const auto name = askNewMethodName(w.dialogs, w.owner);
    if (!name) return;
    const auto added = s.insertMethod(*name);
    if (!added) return;
    w.menu.insertItem(*added, QStringLiteral(" "), *added + 1);
    w.methods.select();
}

// Command 502.
void deleteMethodCommand(Session& s, WindowServices& w) {
    if (!canDeleteMethod(s.configuration().image)) return;
    const auto text = askMethodNumberToDelete(w.dialogs, w.owner);
    if (!text) return;
    const auto removed = s.deleteMethod(*text);
    if (!removed) return;
    w.menu.removeItem(*removed);
    w.methods.select();
}

}  // namespace

void installValveCommands(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.commands.set(cmd::kValves, [s, w] { valveDialogCommand(*s, *w); });
    window.commands.set(cmd::kInsertMethod, [s, w] { insertMethodCommand(*s, *w); });
    window.commands.set(cmd::kDeleteMethod, [s, w] { deleteMethodCommand(*s, *w); });
    // A valve's check box inverts that valve's bit of the byte last sent
    // and writes the whole byte, whatever the option and the run state say.
    for (int valve = 1; valve <= valve_box::kCount; ++valve)
        window.commands.set(valve_box::id(valve - 1), [s, valve] { s->switchValveByHand(valve); });
}

}  // namespace velmor

#include "valves/ui/valve_commands.h"

#include "measure/ui/measurement_window.h"
#include "platform/dialog_runner.h"
#include "valves/methods.h"
#include "valves/ui/method_dialogs.h"
#include "valves/ui/valve_dialog.h"

namespace velmor {

namespace {

constexpr int kValvesCommand = 205;
constexpr int kFirstValveBox = 801;

// Command 205. The run keeps stepping through the program in force while
// the dialog is open; the new one takes over only after OK, followed by Stop.
void valveDialogCommand(MeasurementWindow& w) {
    ValveDialog dialog(w.method().valveSetup(), w.prompts(), &w);
    const int result = w.dialogs().run(dialog.dialog());
    if (result == kIdOk && dialog.result()) {
        w.valveProgram() = *dialog.result();
        w.method().setValveSetup(dialog.setup());
        w.stopRun();
    }
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

// Command 501.
void insertMethodCommand(MeasurementWindow& w) {
    if (!canInsertMethod(w.configuration().image)) return;
    const auto name = askNewMethodName(w.dialogs(), &w);
    if (!name) return;
    const auto added = insertMethod(w.configuration(), *name);
    if (!added) return;
    w.insertMenuItem(*added, QStringLiteral(" "), *added + 1);
    w.selectMethod();
}

// Command 502.
void deleteMethodCommand(MeasurementWindow& w) {
    if (!canDeleteMethod(w.configuration().image)) return;
    const auto text = askMethodNumberToDelete(w.dialogs(), &w);
    if (!text) return;
    const auto removed = deleteMethod(w.configuration(), std::string_view(*text));
    if (!removed) return;
    w.removeMenuItem(*removed);
    w.selectMethod();
}

// Check box 800 + valve: inverts that valve's bit of the byte last sent and
// writes the whole byte, whatever the option and the run state say.
void switchValveByHand(MeasurementWindow& w, int valve) { w.session().switchValveByHand(valve); }

}  // namespace

void installValveCommands(MeasurementWindow& w) {
    w.setCommandHandler(kValvesCommand, [&w] { valveDialogCommand(w); });
    w.setCommandHandler(kInsertMethodCommand, [&w] { insertMethodCommand(w); });
    w.setCommandHandler(kDeleteMethodCommand, [&w] { deleteMethodCommand(w); });
    for (int valve = 1; valve <= 4; ++valve) {
        w.setCommandHandler(kFirstValveBox + valve - 1,
                            [&w, valve] { switchValveByHand(w, valve); });
    }
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ui/parameter_commands.h"

#include <array>
#include <string>

#include "core/command_ids.h"
#include "core/message_codes.h"
#include "core/number_text.h"
#include "core/units.h"
#include "measure/acquisition_engine.h"
#include "measure/parameter_values.h"
#include "parameter_dialogs.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

// Runs the modal parameter dialogs: each is filled from the working method or the global settings,
// and what was typed reaches the session through one of its setters. Three commands (all
// parameters, shift, voltage set-up) let OK close the dialog and parse the fields afterwards. The
// other three (voltage, damping, period) parse inside their OK handler and end the dialog only for
// an accepted value. Those three call the session after Cancel too, with the value in force. The
// handlers capture locals by reference, so the run of a dialog must return before its command
// does.
std::string editText(const TemplateDialog& dialog, int id) {
    return dialog.itemTextAnsi(id, kParameterTextChars);
}

// The message box of a dialog that refuses its OK and stays open.
void refuse(WindowServices& w, TemplateDialog& dialog, const char* text, const char* caption) {
    // The dialog itself is the parent, not `w.owner`, because it is still open underneath and the
    // user goes back to it.
    w.prompts.messageBox(&dialog, QString::fromUtf8(text), QString::fromUtf8(caption),
                         MessageIcon::Exclamation, MessageButtons::Ok);
}

}  // namespace

// No OK handler is installed, so the dialog is already closed when the fields are parsed and a
// refused entry cannot be corrected in place. Whatever parses is collected in one edit and handed
// over together.
void measurementParametersCommand(Session& s, WindowServices& w) {
    const MethodParams& m = s.method();
    const GlobalSettings& settings = s.settings();
    TemplateDialog dialog(parametersDialogResource(), w.owner);
    dialog.setSetupHandler([&] {
        dialog.setItemText(kParamTimeMin, std::string_view(m.timeMinText()));
        dialog.setItemText(kParamTimeMax, std::string_view(m.timeMaxText()));
        dialog.setItemText(kParamCurrentMin, std::string_view(m.currentMinText()));
        dialog.setItemText(kParamCurrentMax, std::string_view(m.currentMaxText()));
        dialog.setItemText(kParamVoltage, std::string_view(m.voltageText()));
        // Unlike the other entries, this text also depends on the current axis, so the axis is
        // passed along with the number.
        dialog.setItemText(kParamShift,
                           std::string_view(shiftText(m.currentShift(), s.currentAxis())));
        dialog.setItemText(kParamDamping, std::string_view(dampingText(m.damping())));
        dialog.setItemText(kParamPeriod, std::string_view(periodText(m.period())));
        dialog.setItemText(kParamVoltageOnIfPause, optionText(settings.voltageOnIfPause()));
        dialog.setItemText(kParamStopIfMaxTime, optionText(settings.stopIfMaxTime()));
        dialog.setItemText(kParamUsingValves, optionText(settings.usingValves()));
    });
    if (w.dialogs.run(dialog) != kIdOk) return;  // Cancel: nothing changes

    // Every field is taken over on its own: a refused one keeps its old
    // value and the session shows its message; the next ones still apply.
    Session::ParameterEdit edit;
    const std::string timeMin = editText(dialog, kParamTimeMin);
    const std::string timeMax = editText(dialog, kParamTimeMax);
    // The two limits stand or fall together. If parseRange gives nothing for the pair, neither
    // limit enters the edit, even when only one of them was changed.
    if (auto axis = parseRange(timeMin, timeMax, timeUnits()))
        edit.time = Session::ParameterEdit::Range{timeMin, timeMax, *axis};
    const std::string currentMin = editText(dialog, kParamCurrentMin);
    const std::string currentMax = editText(dialog, kParamCurrentMax);
    if (auto axis = parseRange(currentMin, currentMax, currentUnits()))
        edit.current = Session::ParameterEdit::Range{currentMin, currentMax, *axis};
    const std::string voltage = editText(dialog, kParamVoltage);
    // The typed text travels with the parsed number, as it does for the two ranges.
    if (auto volts = parseVoltage(voltage))
        edit.voltage = Session::ParameterEdit::Voltage{voltage, *volts};
    // Shift, damping and period have no text in the edit. editedValue gets the parse result and
    // the value in force, and an empty result goes into the edit as it is, for the session to deal
    // with.
    edit.shift = editedValue(dialog, kParamShift, parseCurrent(editText(dialog, kParamShift)),
                             m.currentShift());
    // This dialog parses with parseDampingNumber, while dampingCommand uses parseDampingInteger. A
    // change to what counts as a valid damping has to consider both.
    edit.damping = editedValue(dialog, kParamDamping,
                               parseDampingNumber(editText(dialog, kParamDamping)), m.damping());
    edit.period =
        editedValue(dialog, kParamPeriod, parsePeriod(editText(dialog, kParamPeriod)), m.period());
    // An option has no refused state: whatever optionFromText makes of the field is stored, and
    // the same value sets the menu mark below.
    edit.voltageOnIfPause = optionFromText(editText(dialog, kParamVoltageOnIfPause));
    edit.stopIfMaxTime = optionFromText(editText(dialog, kParamStopIfMaxTime));
    edit.usingValves = optionFromText(editText(dialog, kParamUsingValves));
    s.setParameters(edit);
    // The same three options can be toggled from the menu, so their marks have to follow a change
    // made in this dialog.
    w.menu.setChecked(cmd::kVoltageOnIfPause, edit.voltageOnIfPause);
    w.menu.setChecked(cmd::kStopIfMaxTime, edit.stopIfMaxTime);
    w.menu.setChecked(cmd::kUsingValves, edit.usingValves);
}

void outputVoltageCommand(Session& s, WindowServices& w) {
    const MethodParams& m = s.method();
    // Filled only by an OK that passed the check, so after the run it tells acceptance from Cancel
    // and the dialog's return value is not needed.
    std::optional<std::pair<std::string, double>> accepted;
    TemplateDialog dialog(voltageDialogResource(), w.owner);
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(m.voltageText())); });
    dialog.setCommandHandler(kIdOk, [&] {
        const std::string text = editText(dialog, kSingleEdit);
        const auto volts = parseVoltage(text);
        // Returning before endDialog is what keeps the dialog open with the typed text in place.
        if (!volts) return refuse(w, dialog, "Invalid value of voltage", "Voltage");
        accepted.emplace(text, *volts);
        dialog.endDialog(kIdOk);
    });
    w.dialogs.run(dialog);
    // OK or Cancel: the field and the DAC show the voltage in force.
    if (accepted)
        s.setVoltage(accepted->first, accepted->second);
    else
        s.setVoltage(m.voltageText(), s.outputVoltage());
}

// The number is parsed after the dialog has closed, so a refused one brings a message and not a
// second try.
void currentShiftCommand(Session& s, WindowServices& w) {
    const MethodParams& m = s.method();
    const AxisRange& axis = s.currentAxis();
    TemplateDialog dialog(shiftDialogResource(), w.owner);
    dialog.setSetupHandler([&] {
        // The unit is shown apart from the number: with a unit text of "nA" this field reads
        // "[nA]" and the edit holds the bare number.
        dialog.setItemText(kShiftUnit, std::string_view("[" + axis.unitText + "]"));
        dialog.setItemText(kShiftEdit, std::string_view(shiftNumberText(m.currentShift(), axis)));
    });
    if (w.dialogs.run(dialog) != kIdOk) return;  // Cancel: no repaint either
    // A plain number in the unit shown; a unit typed with it is refused.
    const auto shift = editedValue(
        dialog, kShiftEdit, shiftFromNumber(editText(dialog, kShiftEdit), axis), m.currentShift());
    // The message does not end the command; setShift is still called, with an empty value.
    if (!shift) w.messages.show(message_code::kInvalidCurrent);
    s.setShift(shift);
}

// With 5 in force, typing 8 and pressing OK calls setDamping(8), while Cancel calls setDamping(5).
// A refused entry followed by Cancel also gives 5, because `accepted` is set only after the check.
void dampingCommand(Session& s, WindowServices& w) {
    const MethodParams& m = s.method();
    std::optional<std::int16_t> accepted;
    TemplateDialog dialog(dampingDialogResource(), w.owner);
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(dampingText(m.damping()))); });
    dialog.setCommandHandler(kIdOk, [&] {
        const auto damping = editedValue(
            dialog, kSingleEdit, parseDampingInteger(editText(dialog, kSingleEdit)), m.damping());
        if (!damping) return refuse(w, dialog, "Invalid value of damping", "Damping");
        accepted = *damping;
        dialog.endDialog(kIdOk);
    });
    w.dialogs.run(dialog);
    // OK or Cancel: the weights follow the damping in force.
    s.setDamping(accepted.value_or(m.damping()));
}

// Works like dampingCommand: the check runs while the dialog is open, and setPeriod is called once
// whichever way it closes.
void periodCommand(Session& s, WindowServices& w) {
    const MethodParams& m = s.method();
    std::optional<double> accepted;
    TemplateDialog dialog(periodDialogResource(), w.owner);
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(periodText(m.period()))); });
    dialog.setCommandHandler(kIdOk, [&] {
        const auto period = editedValue(dialog, kSingleEdit,
                                        parsePeriod(editText(dialog, kSingleEdit)), m.period());
        if (!period) return refuse(w, dialog, "Invalid value of period", "Measurement period");
        accepted = *period;
        dialog.endDialog(kIdOk);
    });
    w.dialogs.run(dialog);
    // OK or Cancel: the period in force is at least 0.055 s (also one from
    // a damaged file).
    s.setPeriod(accepted.value_or(m.period()));
}

// Each way out calls setVoltageSetup exactly once, with nullopt in place of a value that is not to
// change.
void voltageSetupCommand(Session& s, WindowServices& w) {
    const GlobalSettings& settings = s.settings();
    TemplateDialog dialog(voltageSetupDialogResource(), w.owner);
    dialog.setSetupHandler([&] {
        dialog.setItemText(kSetupMaxVoltage,
                           std::string_view(fittedNumber(settings.maxOutputVoltage(), 1)));
        dialog.setItemText(kSetupGain, std::string_view(fittedNumber(settings.amplifierGain(), 2)));
    });
    if (w.dialogs.run(dialog) != kIdOk) return s.setVoltageSetup(std::nullopt, std::nullopt);
    // The two values are taken in turn; a refused gain keeps the new
    // maximum. They reach the modules at the next run or pause; a gain of 0
    // is kept, and every DAC write then sends 0 V instead of dividing by it.
    const auto maximum =
        editedValue(dialog, kSetupMaxVoltage, parseNumber(editText(dialog, kSetupMaxVoltage)),
                    settings.maxOutputVoltage());
    // A refused maximum ends the command before the gain is read, so a good gain typed with it is
    // dropped. The maximum must therefore stay the first of the two checks.
    if (!maximum) {
        w.messages.show(message_code::kInvalidCurrent);
        return s.setVoltageSetup(std::nullopt, std::nullopt);
    }
    const auto gain = editedValue(dialog, kSetupGain, parseNumber(editText(dialog, kSetupGain)),
                                  settings.amplifierGain());
    // Only the gain is empty here; the accepted maximum still goes to the session in the call
    // below.
    if (!gain) w.messages.show(message_code::kInvalidCurrent);
    s.setVoltageSetup(maximum, gain);
}

// The handlers outlive this call, so they hold copies of the two pointers. The session and the
// window services must exist for as long as a command can be triggered.
void installParameterCommands(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.commands.set(cmd::kParameters, [s, w] { measurementParametersCommand(*s, *w); });
    window.commands.set(cmd::kOutputVoltage, [s, w] { outputVoltageCommand(*s, *w); });
    window.commands.set(cmd::kCurrentShift, [s, w] { currentShiftCommand(*s, *w); });
    window.commands.set(cmd::kDamping, [s, w] { dampingCommand(*s, *w); });
    window.commands.set(cmd::kPeriod, [s, w] { periodCommand(*s, *w); });
    window.commands.set(cmd::kVoltageSetup, [s, w] { voltageSetupCommand(*s, *w); });
}

}  // namespace velmor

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

std::string editText(const TemplateDialog& dialog, int id) {
    return dialog.itemTextAnsi(id, kParameterTextChars);
}

// The message box of a dialog that refuses its OK and stays open.
void refuse(WindowServices& w, TemplateDialog& dialog, const char* text, const char* caption) {
    w.prompts().messageBox(&dialog, QString::fromUtf8(text), QString::fromUtf8(caption),
                           MessageIcon::Exclamation, MessageButtons::Ok);
}

// The output voltage reaches the DAC unless the run state is Idle (the
// engine divides by the amplifier gain, a gain of 0 giving 0 V).
void applyOutputVoltage(Session& s) { s.applyOutputVoltage(); }

// A changed period restarts the sampling timer when Measuring. A period
// that gives the interval the timer already has leaves it running, so that
// looking at the period does not put off the next sample.
void applyPeriod(Session& s) { s.applyPeriod(); }

void computeDampingWeights(Session& s) { s.computeDampingWeights(); }

void setOption(Session& s, WindowServices& w, int command, bool on) {
    GlobalSettings& settings = s.settings();
    switch (command) {
        case cmd::kVoltageOnIfPause:
            settings.setVoltageOnIfPause(on);
            break;
        case cmd::kStopIfMaxTime:
            settings.setStopIfMaxTime(on);
            break;
        case cmd::kUsingValves:
            settings.setUsingValves(on);
            break;
        default:
            return;
    }
    w.setMenuChecked(command, on);
}

}  // namespace

void measurementParametersCommand(Session& s, WindowServices& w) {
    MethodParams& m = s.method();
    const GlobalSettings& settings = s.settings();
    TemplateDialog dialog(parametersDialogResource(), w.widget());
    dialog.setSetupHandler([&] {
        dialog.setItemText(kParamTimeMin, std::string_view(m.timeMinText()));
        dialog.setItemText(kParamTimeMax, std::string_view(m.timeMaxText()));
        dialog.setItemText(kParamCurrentMin, std::string_view(m.currentMinText()));
        dialog.setItemText(kParamCurrentMax, std::string_view(m.currentMaxText()));
        dialog.setItemText(kParamVoltage, std::string_view(m.voltageText()));
        dialog.setItemText(kParamShift,
                           std::string_view(shiftText(m.currentShift(), s.currentAxis())));
        dialog.setItemText(kParamDamping, std::string_view(dampingText(m.damping())));
        dialog.setItemText(kParamPeriod, std::string_view(periodText(m.period())));
        dialog.setItemText(kParamVoltageOnIfPause, optionText(settings.voltageOnIfPause()));
        dialog.setItemText(kParamStopIfMaxTime, optionText(settings.stopIfMaxTime()));
        dialog.setItemText(kParamUsingValves, optionText(settings.usingValves()));
    });
    if (w.dialogs().run(dialog) != kIdOk) return;  // Cancel: nothing changes

    // Every field is taken over on its own: a refused one keeps its old
    // value and shows its message, and the next ones still apply.
    const std::string timeMin = editText(dialog, kParamTimeMin);
    const std::string timeMax = editText(dialog, kParamTimeMax);
    if (auto axis = parseRange(timeMin, timeMax, timeUnits())) {
        m.setTimeMinText(timeMin);
        m.setTimeMaxText(timeMax);
        s.timeAxis() = *axis;
    } else {
        w.showMessageCode(message_code::kInvalidTime);
    }

    // An invalid current axis is kept without a message.
    const std::string currentMin = editText(dialog, kParamCurrentMin);
    const std::string currentMax = editText(dialog, kParamCurrentMax);
    if (auto axis = parseRange(currentMin, currentMax, currentUnits())) {
        m.setCurrentMinText(currentMin);
        m.setCurrentMaxText(currentMax);
        s.currentAxis() = *axis;
    }

    const std::string voltage = editText(dialog, kParamVoltage);
    if (auto volts = parseVoltage(voltage)) {
        m.setVoltageText(voltage);
        s.outputVoltage() = *volts;
        w.setStatusField(status_field::kVoltage, m.voltageText());
        applyOutputVoltage(s);
    } else {
        w.showMessageCode(message_code::kInvalidVoltage);
    }

    if (auto shift = editedValue(dialog, kParamShift, parseCurrent(editText(dialog, kParamShift)),
                                 m.currentShift()))
        m.setCurrentShift(*shift);
    else
        w.showMessageCode(message_code::kInvalidCurrent);

    if (auto damping =
            editedValue(dialog, kParamDamping, parseDampingNumber(editText(dialog, kParamDamping)),
                        m.damping())) {
        m.setDamping(*damping);
        computeDampingWeights(s);
    } else {
        w.showMessageCode(message_code::kInvalidDamping);
    }

    if (auto period = editedValue(dialog, kParamPeriod, parsePeriod(editText(dialog, kParamPeriod)),
                                  m.period())) {
        m.setPeriod(raisePeriod(*period));
        applyPeriod(s);
    } else {
        w.showMessageCode(message_code::kInvalidPeriod);
    }

    setOption(s, w, cmd::kVoltageOnIfPause,
              optionFromText(editText(dialog, kParamVoltageOnIfPause)));
    setOption(s, w, cmd::kStopIfMaxTime, optionFromText(editText(dialog, kParamStopIfMaxTime)));
    setOption(s, w, cmd::kUsingValves, optionFromText(editText(dialog, kParamUsingValves)));

    s.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void outputVoltageCommand(Session& s, WindowServices& w) {
    MethodParams& m = s.method();
    TemplateDialog dialog(voltageDialogResource(), w.widget());
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(m.voltageText())); });
    dialog.setCommandHandler(kIdOk, [&] {
        const std::string text = editText(dialog, kSingleEdit);
        const auto volts = parseVoltage(text);
        if (!volts) return refuse(w, dialog, "Invalid value of voltage", "Voltage");
        m.setVoltageText(text);
        s.outputVoltage() = *volts;
        dialog.endDialog(kIdOk);
    });
    w.dialogs().run(dialog);
    // OK or Cancel: the field and the DAC show the voltage in force.
    w.setStatusField(status_field::kVoltage, m.voltageText());
    applyOutputVoltage(s);
    s.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void currentShiftCommand(Session& s, WindowServices& w) {
    MethodParams& m = s.method();
    const AxisRange& axis = s.currentAxis();
    TemplateDialog dialog(shiftDialogResource(), w.widget());
    dialog.setSetupHandler([&] {
        dialog.setItemText(kShiftUnit, std::string_view("[" + axis.unitText + "]"));
        dialog.setItemText(kShiftEdit, std::string_view(shiftNumberText(m.currentShift(), axis)));
    });
    if (w.dialogs().run(dialog) != kIdOk) return;  // Cancel: no repaint either
    // A plain number in the unit shown; a unit typed with it is refused.
    const auto shift = editedValue(
        dialog, kShiftEdit, shiftFromNumber(editText(dialog, kShiftEdit), axis), m.currentShift());
    if (!shift) {
        w.showMessageCode(message_code::kInvalidCurrent);
        w.repaintGraph();
        return;
    }
    m.setCurrentShift(*shift);
    s.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void dampingCommand(Session& s, WindowServices& w) {
    MethodParams& m = s.method();
    TemplateDialog dialog(dampingDialogResource(), w.widget());
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(dampingText(m.damping()))); });
    dialog.setCommandHandler(kIdOk, [&] {
        const auto damping = editedValue(
            dialog, kSingleEdit, parseDampingInteger(editText(dialog, kSingleEdit)), m.damping());
        if (!damping) return refuse(w, dialog, "Invalid value of damping", "Damping");
        m.setDamping(*damping);
        dialog.endDialog(kIdOk);
    });
    w.dialogs().run(dialog);
    computeDampingWeights(s);
    s.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void periodCommand(Session& s, WindowServices& w) {
    MethodParams& m = s.method();
    TemplateDialog dialog(periodDialogResource(), w.widget());
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(periodText(m.period()))); });
    dialog.setCommandHandler(kIdOk, [&] {
        const auto period = editedValue(dialog, kSingleEdit,
                                        parsePeriod(editText(dialog, kSingleEdit)), m.period());
        if (!period) return refuse(w, dialog, "Invalid value of period", "Measurement period");
        m.setPeriod(*period);
        dialog.endDialog(kIdOk);
    });
    w.dialogs().run(dialog);
    // OK or Cancel: the period in force is at least 0.055 s (also one from
    // a damaged file).
    m.setPeriod(raisePeriod(m.period()));
    applyPeriod(s);
    s.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void voltageSetupCommand(Session& s, WindowServices& w) {
    GlobalSettings& settings = s.settings();
    TemplateDialog dialog(voltageSetupDialogResource(), w.widget());
    dialog.setSetupHandler([&] {
        dialog.setItemText(kSetupMaxVoltage,
                           std::string_view(fittedNumber(settings.maxOutputVoltage(), 1)));
        dialog.setItemText(kSetupGain, std::string_view(fittedNumber(settings.amplifierGain(), 2)));
    });
    if (w.dialogs().run(dialog) != kIdOk) {
        w.repaintGraph();
        return;
    }
    // The two values are taken in turn; a refused gain keeps the new
    // maximum. They reach the modules at the next run or pause; a gain of 0
    // is kept, and every DAC write then sends 0 V instead of dividing by it.
    const auto maximum =
        editedValue(dialog, kSetupMaxVoltage, parseNumber(editText(dialog, kSetupMaxVoltage)),
                    settings.maxOutputVoltage());
    if (!maximum) {
        w.showMessageCode(message_code::kInvalidCurrent);
        w.repaintGraph();
        return;
    }
    settings.setMaxOutputVoltage(*maximum);
    const auto gain = editedValue(dialog, kSetupGain, parseNumber(editText(dialog, kSetupGain)),
                                  settings.amplifierGain());
    if (!gain) {
        w.showMessageCode(message_code::kInvalidCurrent);
        w.repaintGraph();
        return;
    }
    settings.setAmplifierGain(*gain);
    w.repaintGraph();
}

void installParameterCommands(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.setCommandHandler(cmd::kParameters, [s, w] { measurementParametersCommand(*s, *w); });
    window.setCommandHandler(cmd::kOutputVoltage, [s, w] { outputVoltageCommand(*s, *w); });
    window.setCommandHandler(cmd::kCurrentShift, [s, w] { currentShiftCommand(*s, *w); });
    window.setCommandHandler(cmd::kDamping, [s, w] { dampingCommand(*s, *w); });
    window.setCommandHandler(cmd::kPeriod, [s, w] { periodCommand(*s, *w); });
    window.setCommandHandler(cmd::kVoltageSetup, [s, w] { voltageSetupCommand(*s, *w); });
}

}  // namespace velmor

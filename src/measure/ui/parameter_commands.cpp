#include "measure/ui/parameter_commands.h"

#include <array>
#include <string>

#include "core/number_text.h"
#include "core/units.h"
#include "measure/acquisition_engine.h"
#include "measure/parameter_values.h"
#include "measure/ui/measurement_window.h"
#include "parameter_dialogs.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"

namespace velmor {

namespace {

constexpr int kParametersCommand = 204, kVoltageCommand = 303, kShiftCommand = 304,
              kDampingCommand = 305, kPeriodCommand = 306, kVoltageSetupCommand = 602;

constexpr int kMessageInvalidCurrent = 5, kMessageInvalidTime = 7, kMessageInvalidPeriod = 8,
              kMessageInvalidVoltage = 9, kMessageInvalidDamping = 10;

std::string editText(const TemplateDialog& dialog, int id) {
    return dialog.itemTextAnsi(id, kParameterTextChars);
}

// The message box of a dialog that refuses its OK and stays open.
void refuse(MeasurementWindow& w, TemplateDialog& dialog, const char* text, const char* caption) {
    w.prompts().messageBox(&dialog, QString::fromUtf8(text), QString::fromUtf8(caption),
                           MessageIcon::Exclamation, MessageButtons::Ok);
}

// The output voltage reaches the DAC unless the run state is Idle (the
// engine divides by the amplifier gain, a gain of 0 giving 0 V).
void applyOutputVoltage(MeasurementWindow& w) { w.session().applyOutputVoltage(); }

// A changed period restarts the sampling timer when Measuring. A period
// that gives the interval the timer already has leaves it running, so that
// looking at the period does not put off the next sample.
void applyPeriod(MeasurementWindow& w) { w.session().applyPeriod(); }

void computeDampingWeights(MeasurementWindow& w) { w.session().computeDampingWeights(); }

void setOption(MeasurementWindow& w, int command, bool on) {
    GlobalSettings& s = w.settings();
    switch (command) {
        case kCommandVoltageOnIfPause:
            s.setVoltageOnIfPause(on);
            break;
        case kCommandStopIfMaxTime:
            s.setStopIfMaxTime(on);
            break;
        case kCommandUsingValves:
            s.setUsingValves(on);
            break;
        default:
            return;
    }
    w.setMenuChecked(command, on);
}

}  // namespace

void measurementParametersCommand(MeasurementWindow& w) {
    MethodParams& m = w.method();
    const GlobalSettings& s = w.settings();
    TemplateDialog dialog(parametersDialogResource(), &w);
    dialog.setSetupHandler([&] {
        dialog.setItemText(kParamTimeMin, std::string_view(m.timeMinText()));
        dialog.setItemText(kParamTimeMax, std::string_view(m.timeMaxText()));
        dialog.setItemText(kParamCurrentMin, std::string_view(m.currentMinText()));
        dialog.setItemText(kParamCurrentMax, std::string_view(m.currentMaxText()));
        dialog.setItemText(kParamVoltage, std::string_view(m.voltageText()));
        dialog.setItemText(kParamShift,
                           std::string_view(shiftText(m.currentShift(), w.currentAxis())));
        dialog.setItemText(kParamDamping, std::string_view(dampingText(m.damping())));
        dialog.setItemText(kParamPeriod, std::string_view(periodText(m.period())));
        dialog.setItemText(kParamVoltageOnIfPause, optionText(s.voltageOnIfPause()));
        dialog.setItemText(kParamStopIfMaxTime, optionText(s.stopIfMaxTime()));
        dialog.setItemText(kParamUsingValves, optionText(s.usingValves()));
    });
    if (w.dialogs().run(dialog) != kIdOk) return;  // Cancel: nothing changes

    // Every field is taken over on its own: a refused one keeps its old
    // value and shows its message, and the next ones still apply.
    const std::string timeMin = editText(dialog, kParamTimeMin);
    const std::string timeMax = editText(dialog, kParamTimeMax);
    if (auto axis = parseRange(timeMin, timeMax, timeUnits())) {
        m.setTimeMinText(timeMin);
        m.setTimeMaxText(timeMax);
        w.timeAxis() = *axis;
    } else {
        w.showMessageCode(kMessageInvalidTime);
    }

    // An invalid current axis is kept without a message.
    const std::string currentMin = editText(dialog, kParamCurrentMin);
    const std::string currentMax = editText(dialog, kParamCurrentMax);
    if (auto axis = parseRange(currentMin, currentMax, currentUnits())) {
        m.setCurrentMinText(currentMin);
        m.setCurrentMaxText(currentMax);
        w.currentAxis() = *axis;
    }

    const std::string voltage = editText(dialog, kParamVoltage);
    if (auto volts = parseVoltage(voltage)) {
        m.setVoltageText(voltage);
        w.outputVoltage() = *volts;
        w.setStatusField(status_field::kVoltage, m.voltageText());
        applyOutputVoltage(w);
    } else {
        w.showMessageCode(kMessageInvalidVoltage);
    }

    if (auto shift = parseCurrent(editText(dialog, kParamShift)))
        m.setCurrentShift(*shift);
    else
        w.showMessageCode(kMessageInvalidCurrent);

    if (auto damping = parseDampingNumber(editText(dialog, kParamDamping))) {
        m.setDamping(*damping);
        computeDampingWeights(w);
    } else {
        w.showMessageCode(kMessageInvalidDamping);
    }

    if (auto period = parsePeriod(editText(dialog, kParamPeriod))) {
        m.setPeriod(raisePeriod(*period));
        applyPeriod(w);
    } else {
        w.showMessageCode(kMessageInvalidPeriod);
    }

    setOption(w, kCommandVoltageOnIfPause,
              optionFromText(editText(dialog, kParamVoltageOnIfPause)));
    setOption(w, kCommandStopIfMaxTime, optionFromText(editText(dialog, kParamStopIfMaxTime)));
    setOption(w, kCommandUsingValves, optionFromText(editText(dialog, kParamUsingValves)));

    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void outputVoltageCommand(MeasurementWindow& w) {
    MethodParams& m = w.method();
    TemplateDialog dialog(voltageDialogResource(), &w);
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(m.voltageText())); });
    dialog.setCommandHandler(kIdOk, [&] {
        const std::string text = editText(dialog, kSingleEdit);
        const auto volts = parseVoltage(text);
        if (!volts) return refuse(w, dialog, "Invalid value of voltage", "Voltage");
        m.setVoltageText(text);
        w.outputVoltage() = *volts;
        dialog.endDialog(kIdOk);
    });
    w.dialogs().run(dialog);
    // OK or Cancel: the field and the DAC show the voltage in force.
    w.setStatusField(status_field::kVoltage, m.voltageText());
    applyOutputVoltage(w);
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void currentShiftCommand(MeasurementWindow& w) {
    MethodParams& m = w.method();
    const AxisRange& axis = w.currentAxis();
    TemplateDialog dialog(shiftDialogResource(), &w);
    dialog.setSetupHandler([&] {
        dialog.setItemText(kShiftUnit, std::string_view("[" + axis.unitText + "]"));
        dialog.setItemText(kShiftEdit, std::string_view(shiftNumberText(m.currentShift(), axis)));
    });
    if (w.dialogs().run(dialog) != kIdOk) return;  // Cancel: no repaint either
    // A plain number in the unit shown; a unit typed with it is refused.
    const auto shift = shiftFromNumber(editText(dialog, kShiftEdit), axis);
    if (!shift) {
        w.showMessageCode(kMessageInvalidCurrent);
        w.repaintGraph();
        return;
    }
    m.setCurrentShift(*shift);
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void dampingCommand(MeasurementWindow& w) {
    MethodParams& m = w.method();
    TemplateDialog dialog(dampingDialogResource(), &w);
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(dampingText(m.damping()))); });
    dialog.setCommandHandler(kIdOk, [&] {
        const auto damping = parseDampingInteger(editText(dialog, kSingleEdit));
        if (!damping) return refuse(w, dialog, "Invalid value of damping", "Damping");
        m.setDamping(*damping);
        dialog.endDialog(kIdOk);
    });
    w.dialogs().run(dialog);
    computeDampingWeights(w);
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void periodCommand(MeasurementWindow& w) {
    MethodParams& m = w.method();
    TemplateDialog dialog(periodDialogResource(), &w);
    dialog.setSetupHandler(
        [&] { dialog.setItemText(kSingleEdit, std::string_view(periodText(m.period()))); });
    dialog.setCommandHandler(kIdOk, [&] {
        const auto period = parsePeriod(editText(dialog, kSingleEdit));
        if (!period) return refuse(w, dialog, "Invalid value of period", "Measurement period");
        m.setPeriod(*period);
        dialog.endDialog(kIdOk);
    });
    w.dialogs().run(dialog);
    // OK or Cancel: the period in force is at least 0.055 s (also one from
    // a damaged file).
    m.setPeriod(raisePeriod(m.period()));
    applyPeriod(w);
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

void voltageSetupCommand(MeasurementWindow& w) {
    GlobalSettings& s = w.settings();
    TemplateDialog dialog(voltageSetupDialogResource(), &w);
    dialog.setSetupHandler([&] {
        dialog.setItemText(kSetupMaxVoltage,
                           std::string_view(fittedNumber(s.maxOutputVoltage(), 1)));
        dialog.setItemText(kSetupGain, std::string_view(fittedNumber(s.amplifierGain(), 2)));
    });
    if (w.dialogs().run(dialog) != kIdOk) {
        w.repaintGraph();
        return;
    }
    // The two values are taken in turn; a refused gain keeps the new
    // maximum. They reach the modules at the next run or pause; a gain of 0
    // is kept, and every DAC write then sends 0 V instead of dividing by it.
    const auto maximum = parseNumber(editText(dialog, kSetupMaxVoltage));
    if (!maximum) {
        w.showMessageCode(kMessageInvalidCurrent);
        w.repaintGraph();
        return;
    }
    s.setMaxOutputVoltage(*maximum);
    const auto gain = parseNumber(editText(dialog, kSetupGain));
    if (!gain) {
        w.showMessageCode(kMessageInvalidCurrent);
        w.repaintGraph();
        return;
    }
    s.setAmplifierGain(*gain);
    w.repaintGraph();
}

void installParameterCommands(MeasurementWindow& w) {
    w.setCommandHandler(kParametersCommand, [&w] { measurementParametersCommand(w); });
    w.setCommandHandler(kVoltageCommand, [&w] { outputVoltageCommand(w); });
    w.setCommandHandler(kShiftCommand, [&w] { currentShiftCommand(w); });
    w.setCommandHandler(kDampingCommand, [&w] { dampingCommand(w); });
    w.setCommandHandler(kPeriodCommand, [&w] { periodCommand(w); });
    w.setCommandHandler(kVoltageSetupCommand, [&w] { voltageSetupCommand(w); });
}

}  // namespace velmor

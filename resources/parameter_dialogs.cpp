// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameter_dialogs.h"

namespace velmor {

namespace {

using K = ControlKind;

// Every edit of these dialogs takes at most 20 characters.
constexpr int kEditChars = 20;

ControlTemplate edit(int id, int x, int y, int w) {
    return makeControl(K::Edit, id, "", x, y, w, 12, cs::kEdit, kEditChars);
}

ControlTemplate label(const char* text, int x, int y, int w, unsigned style = 0) {
    return makeControl(K::StaticText, -1, text, x, y, w, 8, style);
}

// OK (default) and Cancel, one above the other.
void addButtons(DialogTemplate& t, int x, int y) {
    t.controls.push_back(makeControl(K::DefPushButton, kIdOk, "&OK", x, y, 38, 14, cs::kTabStop));
    t.controls.push_back(
        makeControl(K::PushButton, kIdCancel, "&Cancel", x, y + 18, 38, 14, cs::kTabStop));
}

DialogTemplate makeParameters() {
    DialogTemplate t;
    t.name = "PARAMETERS";
    t.caption = "Measurement parameters";
    t.x = 16, t.y = 16, t.width = 300, t.height = 146;
    t.controls = {
        makeControl(K::GroupBox, -1, "Axes", 6, 4, 132, 72, cs::kGroup),
        label("Time min:", 12, 18, 58),
        edit(kParamTimeMin, 72, 16, 60),
        label("Time max:", 12, 32, 58),
        edit(kParamTimeMax, 72, 30, 60),
        label("Current min:", 12, 46, 58),
        edit(kParamCurrentMin, 72, 44, 60),
        label("Current max:", 12, 60, 58),
        edit(kParamCurrentMax, 72, 58, 60),
        makeControl(K::GroupBox, -1, "Measurement", 144, 4, 150, 72, cs::kGroup),
        label("Voltage:", 150, 18, 64),
        edit(kParamVoltage, 216, 16, 72),
        label("Current shift:", 150, 32, 64),
        edit(kParamShift, 216, 30, 72),
        label("Damping [%]:", 150, 46, 64),
        edit(kParamDamping, 216, 44, 72),
        label("Period [s]:", 150, 60, 64),
        edit(kParamPeriod, 216, 58, 72),
        makeControl(K::GroupBox, -1, "Options", 6, 82, 190, 58, cs::kGroup),
        label("Voltage on if pause:", 12, 96, 110),
        edit(kParamVoltageOnIfPause, 126, 94, 60),
        label("Stop if max time:", 12, 110, 110),
        edit(kParamStopIfMaxTime, 126, 108, 60),
        label("Using solenoid valves:", 12, 124, 110),
        edit(kParamUsingValves, 126, 122, 60),
    };
    addButtons(t, 236, 96);
    return t;
}

DialogTemplate makeVoltage() {
    DialogTemplate t;
    t.name = "VOLTAGE";
    t.caption = "Voltage";
    t.x = 18, t.y = 18, t.width = 130, t.height = 56;
    t.controls = {
        label("Supply voltage", 8, 8, 70),
        label("[mV,V,kV]", 8, 18, 70),
        edit(kSingleEdit, 8, 32, 70),
    };
    addButtons(t, 86, 8);
    return t;
}

DialogTemplate makeShift() {
    DialogTemplate t;
    t.name = "SHIFT";
    t.caption = "Current shift";
    t.x = 18, t.y = 18, t.width = 130, t.height = 56;
    t.controls = {
        label("Value of  shift", 8, 8, 70),
        makeControl(K::StaticText, kShiftUnit, "", 8, 18, 70, 8, cs::kNoPrefix),
        edit(kShiftEdit, 8, 32, 70),
    };
    addButtons(t, 86, 8);
    return t;
}

DialogTemplate makeDamping() {
    DialogTemplate t;
    t.name = "DAMPING";
    t.caption = "Damping";
    t.x = 18, t.y = 18, t.width = 130, t.height = 56;
    t.controls = {
        label("Value of damping:", 8, 8, 74),
        edit(kSingleEdit, 8, 24, 50),
        label("[%]", 62, 26, 16),
    };
    addButtons(t, 86, 8);
    return t;
}

DialogTemplate makePeriod() {
    DialogTemplate t;
    t.name = "PERIOD";
    t.caption = "Measurement period";
    t.x = 18, t.y = 18, t.width = 130, t.height = 56;
    t.controls = {
        label("Period [s]:", 8, 8, 70),
        label("(0.05 .. 100)", 8, 18, 70),
        edit(kSingleEdit, 8, 32, 70),
    };
    addButtons(t, 86, 8);
    return t;
}

DialogTemplate makeVoltageSetup() {
    DialogTemplate t;
    t.name = "VOLTAGE_SETUP";
    t.caption = "External hardware setup";
    t.x = 18, t.y = 18, t.width = 196, t.height = 64;
    t.controls = {
        makeControl(K::GroupBox, -1, "Output voltage", 6, 4, 138, 54, cs::kGroup),
        label("Maximum:", 12, 20, 58),
        edit(kSetupMaxVoltage, 72, 18, 44),
        label("[V]", 120, 20, 20),
        label("Amplification:", 12, 38, 58),
        edit(kSetupGain, 72, 36, 44),
        label("[V/V]", 120, 38, 22),
    };
    addButtons(t, 152, 8);
    return t;
}

}  // namespace

const DialogTemplate& parametersDialogResource() {
    static const DialogTemplate t = makeParameters();
    return t;
}

const DialogTemplate& voltageDialogResource() {
    static const DialogTemplate t = makeVoltage();
    return t;
}

const DialogTemplate& shiftDialogResource() {
    static const DialogTemplate t = makeShift();
    return t;
}

const DialogTemplate& dampingDialogResource() {
    static const DialogTemplate t = makeDamping();
    return t;
}

const DialogTemplate& periodDialogResource() {
    static const DialogTemplate t = makePeriod();
    return t;
}

const DialogTemplate& voltageSetupDialogResource() {
    static const DialogTemplate t = makeVoltageSetup();
    return t;
}

}  // namespace velmor

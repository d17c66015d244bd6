// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the measurement parameters: "PARAMETERS",
// "VOLTAGE", "SHIFT", "DAMPING", "PERIOD" and "VOLTAGE_SETUP".
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

// Edits of "PARAMETERS".
inline constexpr int kParamTimeMin = 101, kParamTimeMax = 102, kParamCurrentMin = 103,
                     kParamCurrentMax = 104, kParamVoltage = 105, kParamShift = 106,
                     kParamDamping = 107, kParamPeriod = 108, kParamVoltageOnIfPause = 109,
                     kParamStopIfMaxTime = 110, kParamUsingValves = 111;
// "SHIFT": the unit text and the edit.
inline constexpr int kShiftUnit = 101, kShiftEdit = 102;
// "VOLTAGE", "DAMPING", "PERIOD": the one edit.
inline constexpr int kSingleEdit = 101;
// "VOLTAGE_SETUP".
inline constexpr int kSetupMaxVoltage = 101, kSetupGain = 102;

const DialogTemplate& parametersDialogResource();
const DialogTemplate& voltageDialogResource();
const DialogTemplate& shiftDialogResource();
const DialogTemplate& dampingDialogResource();
const DialogTemplate& periodDialogResource();
const DialogTemplate& voltageSetupDialogResource();

}  // namespace velmor

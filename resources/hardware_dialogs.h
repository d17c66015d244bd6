// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the instrument set-up: "MODULES" (the module
// information) and "CALIBRATION" (the editor of nivral.ini).
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

// "MODULES": name and status of the current meter (101, 102), the DAC
// (103, 104), the timer (105, 106) and the valve controller (107, 108).
inline constexpr int kModulesFirstField = 101;
// "CALIBRATION": the multi-line edit of the text.
inline constexpr int kCalibrationEdit = 101;
inline constexpr int kCalibrationMaxLength = 2000;

const DialogTemplate& modulesDialogResource();
// "MODULES" with a line more per module under the table (111 to 114, in the
// order of the rows) for the identity and port of a lab device.
inline constexpr int kModulesFirstDeviceLine = 111;
const DialogTemplate& modulesWithDevicesDialogResource();
const DialogTemplate& calibrationDialogResource();

}  // namespace velmor

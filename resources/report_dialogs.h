// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the peak report: "REPORT" (the three analysis
// settings, the report box and its buttons) and "ABOUT" (the about box).
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

// Controls of "REPORT".
namespace report_dialog {
inline constexpr int kPeakWidth = 101;    // edit: width of peak in seconds
inline constexpr int kCutOff = 102;       // edit: cut-off level in percent
inline constexpr int kHeightGroup = 103;  // group box "Peak height"
inline constexpr int kMaximum = 104;      // radio: height of the largest sample
inline constexpr int kCalculated = 105;   // radio: top of the fitted parabola
inline constexpr int kReportBox = 106;    // the editable report text
inline constexpr int kRemake = 110;
inline constexpr int kPrint = 111;
inline constexpr int kHelp = 112;
inline constexpr int kSavePdf = 113;  // the printed page as a PDF file
inline constexpr int kPreview = 114;  // the print preview of that page
inline constexpr int kClose = kIdOk;  // "&Close" stores the settings
}  // namespace report_dialog

const DialogTemplate& reportTemplate();
const DialogTemplate& aboutTemplate();

}  // namespace velmor

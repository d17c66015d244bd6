// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_menu.h"

#include <Qt>

#include "core/command_ids.h"

namespace velmor {

const std::vector<MenuPopupResource>& mainMenuResource() {
    static const std::vector<MenuPopupResource> menu = {
        {"&File",
         {{cmd::kNew, "&New"},
          {cmd::kOpen, "&Open              F2"},
          {cmd::kSave, "&Save              F3"},
          {cmd::kSaveAs, "Save &as..."},
          {0, ""},
          {cmd::kPageSetup, "Page set&up"},
          {cmd::kPrint, "&Print               F5"},
          {cmd::kPrintPreview, "Print pre&view\u2026"},
          {cmd::kReport, "&Report"},
          {0, ""},
          {cmd::kExportGraph, "Export &graph\u2026"},
          {cmd::kExportCsv, "&Export CSV\u2026"},
          {cmd::kExportAndi, "Export AN&DI\u2026"},
          {0, ""},
          {cmd::kConfigWrite, "&Config write"},
          {0, ""},
          {cmd::kExit, "E&xit"}}},
        {"&Work",
         {{cmd::kRun, "&Run              R"},
          {cmd::kPause, "&Pause          P"},
          {cmd::kStop, "&Stop             S"},
          {0, ""},
          {cmd::kParameters, "&Measurement"},
          {cmd::kValves, "&Valves"},
          {cmd::kDescription, "&Description"},
          {0, ""},
          {cmd::kQuantitation, "&Quantitation"},
          {cmd::kSequence, "S&equence\u2026"}}},
        {"&Range",
         {{cmd::kTimeAxis, "&X axis               X"},
          {cmd::kCurrentAxis, "&Y axis               Y"},
          {0, ""},
          {cmd::kOutputVoltage, "Output &voltage"},
          {cmd::kCurrentShift, "&Current shift      C"},
          {0, ""},
          {cmd::kDamping, "&Damping"},
          {cmd::kPeriod, "&Measurement period"}}},
        {"&Options",
         {{cmd::kVoltageOnIfPause, "&Voltage on if pause"},
          {cmd::kStopIfMaxTime, "&Stop if max time"},
          {cmd::kUsingValves, "&Using solenoid valves"}}},
        {"Methods",
         {{cmd::kInsertMethod, "&Insert method"},
          {cmd::kDeleteMethod, "&Delete method"},
          {0, ""},
          {cmd::kLastMethod, "Item"}}},
        {"&Setup",
         {{cmd::kGraphSetup, "&Graph setup"},
          {cmd::kVoltageSetup, "&Voltage setup"},
          {0, ""},
          {cmd::kCalibration, "&Hardware calibration"}}},
        {"&Help",
         {{cmd::kHelpIndex, "&Help index       F1"},
          {cmd::kModuleInfo, "&Module info"},
          {cmd::kAbout, "&About..."}}},
    };
    return menu;
}

const std::vector<AcceleratorResource>& mainAcceleratorResource() {
    static const std::vector<AcceleratorResource> accel = {
        {Qt::Key_R, cmd::kRun},          {Qt::Key_P, cmd::kPause},
        {Qt::Key_S, cmd::kStop},         {Qt::Key_M, cmd::kParameters},
        {Qt::Key_L, cmd::kValves},       {Qt::Key_D, cmd::kDescription},
        {Qt::Key_Escape, cmd::kStop},    {Qt::Key_X, cmd::kTimeAxis},
        {Qt::Key_Y, cmd::kCurrentAxis},  {Qt::Key_V, cmd::kOutputVoltage},
        {Qt::Key_C, cmd::kCurrentShift}, {Qt::Key_F1, cmd::kHelpIndex},
        {Qt::Key_F2, cmd::kOpen},        {Qt::Key_F3, cmd::kSave},
        {Qt::Key_F5, cmd::kPrint},
    };
    return accel;
}

}  // namespace velmor

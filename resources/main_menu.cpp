// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_menu.h"

#include <Qt>

namespace velmor {

const std::vector<MenuPopupResource>& mainMenuResource() {
    static const std::vector<MenuPopupResource> menu = {
        {"&File",
         {{101, "&New"},
          {102, "&Open              F2"},
          {103, "&Save              F3"},
          {104, "Save &as..."},
          {0, ""},
          {105, "Page set&up"},
          {106, "&Print               F5"},
          {112, "Print pre&view\u2026"},
          {107, "&Report"},
          {0, ""},
          {110, "Export &graph\u2026"},
          {111, "&Export CSV\u2026"},
          {113, "Export AN&DI\u2026"},
          {0, ""},
          {108, "&Config write"},
          {0, ""},
          {109, "E&xit"}}},
        {"&Work",
         {{201, "&Run              R"},
          {202, "&Pause          P"},
          {203, "&Stop             S"},
          {0, ""},
          {204, "&Measurement"},
          {205, "&Valves"},
          {206, "&Description"},
          {0, ""},
          {207, "&Quantitation"},
          {208, "S&equence\u2026"}}},
        {"&Range",
         {{301, "&X axis               X"},
          {302, "&Y axis               Y"},
          {0, ""},
          {303, "Output &voltage"},
          {304, "&Current shift      C"},
          {0, ""},
          {305, "&Damping"},
          {306, "&Measurement period"}}},
        {"&Options",
         {{401, "&Voltage on if pause"},
          {402, "&Stop if max time"},
          {403, "&Using solenoid valves"}}},
        {"Methods", {{501, "&Insert method"}, {502, "&Delete method"}, {0, ""}, {519, "Item"}}},
        {"&Setup",
         {{601, "&Graph setup"}, {602, "&Voltage setup"}, {0, ""}, {603, "&Hardware calibration"}}},
        {"&Help", {{701, "&Help index       F1"}, {702, "&Module info"}, {703, "&About..."}}},
    };
    return menu;
}

const std::vector<AcceleratorResource>& mainAcceleratorResource() {
    static const std::vector<AcceleratorResource> accel = {
        {Qt::Key_R, 201},  {Qt::Key_P, 202},  {Qt::Key_S, 203},      {Qt::Key_M, 204},
        {Qt::Key_L, 205},  {Qt::Key_D, 206},  {Qt::Key_Escape, 203}, {Qt::Key_X, 301},
        {Qt::Key_Y, 302},  {Qt::Key_V, 303},  {Qt::Key_C, 304},      {Qt::Key_F1, 701},
        {Qt::Key_F2, 102}, {Qt::Key_F3, 103}, {Qt::Key_F5, 106},
    };
    return accel;
}

}  // namespace velmor

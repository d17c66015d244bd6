// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware_dialogs.h"

#include <string>

namespace velmor {

namespace {

DialogTemplate makeModules() {
    DialogTemplate t;
    t.name = "MODULES";
    t.caption = "Hardware info";
    t.x = 30, t.y = 30, t.width = 224, t.height = 92;
    using K = ControlKind;
    const char* labels[] = {"Current meter:", "DAC module:", "Timer module:", "Valve controller:"};
    for (int row = 0; row < 4; ++row) {
        const int y = 10 + 15 * row;
        t.controls.push_back(makeControl(K::StaticText, -1, labels[row], 8, y, 66, 10));
        t.controls.push_back(makeControl(K::StaticText, kModulesFirstField + 2 * row, "", 76, y, 92,
                                         10, cs::kNoPrefix));
        t.controls.push_back(makeControl(K::StaticText, kModulesFirstField + 2 * row + 1, "", 172,
                                         y, 46, 10, cs::kNoPrefix));
    }
    t.controls.push_back(makeControl(K::DefPushButton, kIdOk, "&OK", 92, 72, 40, 14, cs::kTabStop));
    return t;
}

DialogTemplate makeModulesWithDevices() {
    DialogTemplate t = makeModules();
    t.width = 320;
    t.height = 92 + 4 * 11 + 4;
    const char* labels[] = {"Current meter:", "DAC module:", "Timer module:", "Valve controller:"};
    for (ControlTemplate& c : t.controls)
        if (c.id == kIdOk) c.y += 4 * 11 + 4, c.x = 140;
    for (int row = 0; row < 4; ++row) {
        const int y = 72 + 11 * row;
        t.controls.push_back(makeControl(ControlKind::StaticText, -1, labels[row], 8, y, 66, 10));
        t.controls.push_back(makeControl(ControlKind::StaticText, kModulesFirstDeviceLine + row, "",
                                         76, y, 236, 10, cs::kNoPrefix));
    }
    return t;
}

DialogTemplate makeCalibration() {
    DialogTemplate t;
    t.name = "CALIBRATION";
    t.caption = "Hardware calibration";
    t.x = 20, t.y = 20, t.width = 280, t.height = 190;
    using K = ControlKind;
    t.controls = {
        makeControl(K::StaticText, -1, "If you aren't sure, don't change these data !!!", 8, 6, 264,
                    10, cs::kCenter),
        makeControl(K::Edit, kCalibrationEdit, "", 8, 20, 264, 132,
                    cs::kBorder | cs::kTabStop | cs::kMultiline | cs::kVScroll | cs::kAutoHScroll |
                        cs::kWantReturn,
                    kCalibrationMaxLength),
        makeControl(K::StaticText, -1, "File: NIVRAL.INI", 8, 158, 100, 10),
        makeControl(K::PushButton, kIdOk, "&Save and exit", 140, 170, 64, 14, cs::kTabStop),
        makeControl(K::DefPushButton, kIdCancel, "&Cancel", 212, 170, 60, 14, cs::kTabStop),
    };
    return t;
}

}  // namespace

const DialogTemplate& modulesDialogResource() {
    static const DialogTemplate t = makeModules();
    return t;
}

const DialogTemplate& modulesWithDevicesDialogResource() {
    static const DialogTemplate t = makeModulesWithDevices();
    return t;
}

const DialogTemplate& calibrationDialogResource() {
    static const DialogTemplate t = makeCalibration();
    return t;
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "valve_dialogs.h"

#include <string>

namespace velmor {

namespace {

// Builds the templates of three dialogs as plain data: small helpers fill in one control each with
// the sizes and styles its kind shares, and a maker per dialog sets the frame and appends the
// controls. The public functions each keep one finished template and hand out a reference to it.
// Positions and sizes are in dialog units, and labels share the id -1, so only the other controls
// can be addressed by id.
ControlTemplate label(std::string text, int x, int y, int w, int h = 10) {
    return ControlTemplate{ControlKind::StaticText, -1, std::move(text), x, y, w, h, 0, 0};
}
// Starts empty and is 12 units high; maxLength goes into the template's last field, which the
// other helpers leave at 0.
ControlTemplate edit(int id, int x, int y, int w, int maxLength) {
    return ControlTemplate{ControlKind::Edit, id, "", x, y, w, 12, cs::kEdit, maxLength};
}
ControlTemplate checkBox(int id, int x, int y) {
    return ControlTemplate{ControlKind::AutoCheckBox, id, "", x, y, 12, 12, cs::kTabStop, 0};
}
ControlTemplate button(ControlKind kind, int id, std::string text, int x, int y) {
    return ControlTemplate{kind, id, std::move(text), x, y, 40, 14, cs::kTabStop, 0};
}

// 244 x 110 dialog units are 488 x 220 pixels. Every control stays left of
// x = 145 du or below y = 73 du, so the pixels (290, 38) - (470, 145) of the
// client area are free for the preview of one cycle.
DialogTemplate makeValvesTemplate() {
    using namespace valves_dialog;
    DialogTemplate t;
    t.name = "VALVES";
    t.caption = "Valve program";
    t.x = 20;
    t.y = 30;
    t.width = 244;
    t.height = 110;
    t.controls.push_back(label("stop  pause  run", 18, 6, 110));
    // The rows are 14 units apart: k = 3 gives y = 60, so its edit ends at 72. k = 4 jumps to 130,
    // past the dialog's height of 110, yet those controls still exist and can be reached by id.
    for (int k = 0; k < 8; ++k) {
        // Valves 5 to 8 continue the column below the visible area.
        const int y = k < 4 ? 18 + 14 * k : 130 + 14 * (k - 4);
        if (k < 4) t.controls.push_back(label("V" + std::to_string(k + 1), 4, y + 1, 14));
        // Each id is a base plus k, and the bases lie 8 apart: k = 7 gives 108, 116 and 124, just
        // below kCycle at 125. More rows would make the ids collide.
        t.controls.push_back(checkBox(kStopFirst + k, 20, y));
        t.controls.push_back(checkBox(kPauseFirst + k, 36, y));
        t.controls.push_back(edit(kTimesFirst + k, 52, y, 88, kTimesLength));
    }
    t.controls.push_back(label("Time of cycle [s]:", 4, 80, 76));
    t.controls.push_back(edit(kCycle, 82, 79, 58, kCycleLength));
    t.controls.push_back(label("Number of cycles:", 4, 94, 76));
    t.controls.push_back(edit(kCycles, 82, 93, 58, kCycleLength));
    t.controls.push_back(button(ControlKind::DefPushButton, kIdOk, "OK", 150, 88));
    t.controls.push_back(button(ControlKind::PushButton, kIdCancel, "Cancel", 196, 88));
    return t;
}

DialogTemplate makeMethodInsertTemplate() {
    DialogTemplate t;
    t.name = "METHOD_INSERT";
    t.caption = "Insert method";
    t.x = 40;
    t.y = 40;
    t.width = 160;
    t.height = 62;
    t.controls.push_back(label("Name of the method:", 8, 8, 144));
    // The id 101 also belongs to the first stop box of VALVES, which is harmless as they are in
    // different dialogs.
    t.controls.push_back(edit(kMethodDialogEdit, 8, 20, 144, 20));
    t.controls.push_back(button(ControlKind::DefPushButton, kIdOk, "OK", 28, 40));
    t.controls.push_back(button(ControlKind::PushButton, kIdCancel, "Cancel", 92, 40));
    return t;
}

DialogTemplate makeMethodDeleteTemplate() {
    DialogTemplate t;
    t.name = "METHOD_DELETE";
    t.caption = "Delete method";
    t.x = 40;
    t.y = 40;
    t.width = 160;
    t.height = 62;
    t.controls.push_back(label("Number of the", 8, 6, 70));
    t.controls.push_back(label("method deleted", 8, 16, 70));
    t.controls.push_back(edit(kMethodDialogEdit, 84, 10, 68, 20));
    t.controls.push_back(button(ControlKind::DefPushButton, kIdOk, "OK", 28, 40));
    t.controls.push_back(button(ControlKind::PushButton, kIdCancel, "Cancel", 92, 40));
    return t;
}

}  // namespace

// The template is built on the first call and lives until the program ends, so callers may keep
// the reference.
const DialogTemplate& valvesTemplate() {
    static const DialogTemplate t = makeValvesTemplate();
    return t;
}

const DialogTemplate& methodInsertTemplate() {
    static const DialogTemplate t = makeMethodInsertTemplate();
    return t;
}

const DialogTemplate& methodDeleteTemplate() {
    static const DialogTemplate t = makeMethodDeleteTemplate();
    return t;
}

}  // namespace velmor

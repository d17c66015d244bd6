// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_dialogs.h"

namespace velmor {

namespace {

// Four labelled lines, then the six note lines under a "Notes" label; the
// edits are wide enough for 63 characters of ordinary text.
DialogTemplate makeDescription() {
    DialogTemplate t;
    t.name = "DESCRIPTION_0";
    t.caption = "Measurement description";
    t.x = 20, t.y = 20, t.width = 300, t.height = 186;
    using K = ControlKind;
    t.controls = {
        makeControl(K::StaticText, -1, "Date:", 8, 10, 40, 8),
        makeControl(K::Edit, kDescriptionFirstEdit, "", 50, 8, 90, 12, cs::kEdit | cs::kGroup),
        makeControl(K::StaticText, -1, "Time:", 150, 10, 30, 8),
        makeControl(K::Edit, kDescriptionFirstEdit + 1, "", 182, 8, 60, 12, cs::kEdit),
        makeControl(K::StaticText, -1, "Name:", 8, 26, 40, 8),
        makeControl(K::Edit, kDescriptionFirstEdit + 2, "", 50, 24, 242, 12, cs::kEdit),
        makeControl(K::StaticText, -1, "Operator:", 8, 42, 40, 8),
        makeControl(K::Edit, kDescriptionFirstEdit + 3, "", 50, 40, 242, 12, cs::kEdit),
        makeControl(K::StaticText, -1, "Notes:", 8, 58, 40, 8),
        makeControl(K::Edit, kDescriptionFirstEdit + 4, "", 8, 68, 284, 12, cs::kEdit),
        makeControl(K::Edit, kDescriptionFirstEdit + 5, "", 8, 82, 284, 12, cs::kEdit),
        makeControl(K::Edit, kDescriptionFirstEdit + 6, "", 8, 96, 284, 12, cs::kEdit),
        makeControl(K::Edit, kDescriptionFirstEdit + 7, "", 8, 110, 284, 12, cs::kEdit),
        makeControl(K::Edit, kDescriptionFirstEdit + 8, "", 8, 124, 284, 12, cs::kEdit),
        makeControl(K::Edit, kDescriptionFirstEdit + 9, "", 8, 138, 284, 12, cs::kEdit),
        makeControl(K::DefPushButton, kIdOk, "&OK", 184, 162, 50, 16, cs::kTabStop | cs::kGroup),
        makeControl(K::PushButton, kIdCancel, "&Cancel", 242, 162, 50, 16, cs::kTabStop),
    };
    return t;
}

}  // namespace

const DialogTemplate& descriptionDialogResource() {
    static const DialogTemplate t = makeDescription();
    return t;
}

}  // namespace velmor

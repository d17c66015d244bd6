// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph_dialogs.h"

#include "graph/graph_setup_data.h"

namespace velmor {

namespace {

DialogTemplate makeTimeAxis() {
    DialogTemplate t;
    t.name = "TIME_AXIS";
    t.caption = "Time axis";
    t.x = 18, t.y = 18, t.width = 119, t.height = 64;
    using K = ControlKind;
    t.controls = {
        makeControl(K::Edit, kAxisMaxEdit, "", 25, 44, 39, 12, cs::kEdit),
        makeControl(K::Edit, kAxisMinEdit, "", 25, 31, 39, 12, cs::kEdit),
        makeControl(K::StaticText, -1, "Time", 27, 7, 19, 8),
        makeControl(K::StaticText, -1, "[ms,s,min,h]", 15, 16, 41, 8),
        makeControl(K::StaticText, -1, "min", 7, 33, 14, 8),
        makeControl(K::StaticText, -1, "max", 6, 46, 16, 8),
        makeControl(K::DefPushButton, kIdOk, "&OK", 75, 7, 34, 14, cs::kTabStop),
        makeControl(K::PushButton, kIdCancel, "&Cancel", 75, 24, 34, 14, cs::kTabStop),
    };
    return t;
}

DialogTemplate makeCurrentAxis() {
    DialogTemplate t;
    t.name = "CURRENT_AXIS";
    t.caption = "Current axis";
    t.x = 18, t.y = 18, t.width = 119, t.height = 67;
    using K = ControlKind;
    t.controls = {
        makeControl(K::Edit, kAxisMaxEdit, "", 27, 47, 36, 12, cs::kEdit),
        makeControl(K::Edit, kAxisMinEdit, "", 27, 34, 36, 12, cs::kEdit),
        makeControl(K::StaticText, -1, "Current", 23, 10, 26, 8),
        makeControl(K::StaticText, -1, "[pA,nA,uA,mA,A]", 10, 20, 51, 8),
        makeControl(K::StaticText, -1, "min", 8, 36, 14, 8),
        makeControl(K::StaticText, -1, "max", 7, 49, 15, 8),
        makeControl(K::DefPushButton, kIdOk, "&OK", 75, 11, 33, 14, cs::kTabStop),
        makeControl(K::PushButton, kIdCancel, "&Cancel", 75, 28, 33, 14, cs::kTabStop),
    };
    return t;
}

DialogTemplate makeGraphSetup() {
    DialogTemplate t;
    t.name = "GRAPH_SETUP";
    t.caption = "Graph setup";
    t.x = 7, t.y = 20, t.width = 180, t.height = 114;
    using K = ControlKind;
    namespace G = graph_setup_dialog;
    t.controls = {
        makeControl(K::Edit, G::kPartition, "", 17, 91, 30, 12, cs::kBorder | cs::kTabStop),
        makeControl(K::RadioButton, kMarkNoneButton, "none", 12, 21, 28, 12, cs::kTabStop),
        makeControl(K::RadioButton, kMarkDotsButton, "dots", 12, 32, 25, 12, cs::kTabStop),
        makeControl(K::RadioButton, kMarkDashButton, "dash line", 12, 43, 41, 12,
                    cs::kTabStop | cs::kGroup),
        makeControl(K::RadioButton, kMarkSolidButton, "solid line", 12, 54, 42, 12,
                    cs::kTabStop | cs::kGroup),
        makeControl(K::DefPushButton, kIdOk, "&OK", 132, 84, 38, 14, cs::kTabStop),
        makeControl(K::PushButton, kIdCancel, "&Cancel", 85, 84, 38, 14, cs::kTabStop),
        makeControl(K::GroupBox, G::kMarkGroup, "Mark type", 5, 7, 54, 62, cs::kGroup),
        makeControl(K::StaticText, -1, "Axis partition", 10, 79, 46, 8, cs::kGroup),
        makeControl(K::PushButton, G::kLine, "&Line", 123, 16, 46, 14, cs::kTabStop),
        makeControl(K::PushButton, G::kMark, "&Mark", 123, 33, 46, 14, cs::kTabStop),
        makeControl(K::PushButton, G::kBackground, "&Background", 123, 50, 46, 14, cs::kTabStop),
        makeControl(K::GroupBox, G::kColorsGroup, "Colors", 62, 7, 113, 62),
        makeControl(K::BlackFrame, -1, "", 5, 76, 54, 32),
    };
    return t;
}

}  // namespace

const DialogTemplate& timeAxisDialogResource() {
    static const DialogTemplate t = makeTimeAxis();
    return t;
}

const DialogTemplate& currentAxisDialogResource() {
    static const DialogTemplate t = makeCurrentAxis();
    return t;
}

const DialogTemplate& graphSetupDialogResource() {
    static const DialogTemplate t = makeGraphSetup();
    return t;
}

}  // namespace velmor

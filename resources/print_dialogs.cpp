// SPDX-License-Identifier: GPL-3.0-or-later
#include "print_dialogs.h"

namespace velmor {

namespace {

DialogTemplate makePageSetup() {
    DialogTemplate t;
    t.name = "PAGE_SETUP";
    t.caption = "Page setup";
    t.x = 20, t.y = 20, t.width = 137, t.height = 101;
    using K = ControlKind;
    t.controls = {
        makeControl(K::BlackFrame, -1, "", 6, 6, 67, 43),
        makeControl(K::StaticText, -1, "Size of frame [cm]:", 9, 8, 61, 8),
        makeControl(K::StaticText, -1, "width", 11, 21, 18, 8),
        makeControl(K::Edit, kPageFrameWidthEdit, "", 39, 19, 24, 12, cs::kEdit | cs::kGroup),
        makeControl(K::StaticText, -1, "height", 10, 34, 21, 8),
        makeControl(K::Edit, kPageFrameHeightEdit, "", 39, 32, 24, 12, cs::kEdit),
        makeControl(K::BlackFrame, -1, "", 6, 53, 67, 42),
        makeControl(K::StaticText, -1, "Margins [cm]:", 10, 55, 45, 8),
        makeControl(K::StaticText, -1, "left", 11, 70, 14, 8),
        makeControl(K::Edit, kPageLeftMarginEdit, "", 39, 67, 24, 12, cs::kEdit),
        makeControl(K::StaticText, -1, "top", 11, 82, 13, 8),
        makeControl(K::Edit, kPageTopMarginEdit, "", 39, 80, 24, 12, cs::kEdit),
        makeControl(K::PushButton, kPageSelectFontButton, "&Select font", 83, 16, 47, 14,
                    cs::kTabStop | cs::kGroup),
        makeControl(K::PushButton, kPageLineColorButton, "&Line color", 83, 34, 47, 14,
                    cs::kTabStop),
        makeControl(K::DefPushButton, kIdOk, "&OK", 83, 63, 47, 14, cs::kTabStop),
        makeControl(K::PushButton, kIdCancel, "&Cancel", 83, 81, 47, 14, cs::kTabStop),
    };
    return t;
}

DialogTemplate makePrintAbort() {
    DialogTemplate t;
    t.name = "PIABORT";
    t.caption = "Report printing";
    t.x = 40, t.y = 40, t.width = 82, t.height = 44;
    using K = ControlKind;
    t.controls = {
        makeControl(K::StaticText, kAbortText, "Printing in progress...", 7, 6, 70, 10,
                    cs::kCenter),
        makeControl(K::PushButton, kAbortCancelButton, "&Cancel", 21, 22, 40, 13,
                    cs::kTabStop | cs::kGroup),
    };
    return t;
}

DialogTemplate makePngSize() {
    DialogTemplate t;
    t.name = "PNG_SIZE";
    t.caption = "PNG image size";
    t.x = 40, t.y = 40, t.width = 132, t.height = 56;
    using K = ControlKind;
    t.controls = {
        makeControl(K::StaticText, -1, "Width [pixels]:", 7, 9, 58, 8),
        makeControl(K::Edit, kPngWidthEdit, "", 67, 7, 30, 12, cs::kEdit | cs::kGroup),
        makeControl(K::StaticText, -1, "Height [pixels]:", 7, 25, 58, 8),
        makeControl(K::Edit, kPngHeightEdit, "", 67, 23, 30, 12, cs::kEdit),
        makeControl(K::DefPushButton, kIdOk, "&OK", 102, 6, 26, 14, cs::kTabStop | cs::kGroup),
        makeControl(K::PushButton, kIdCancel, "&Cancel", 102, 23, 26, 14, cs::kTabStop),
    };
    return t;
}

}  // namespace

const DialogTemplate& pngSizeDialogResource() {
    static const DialogTemplate t = makePngSize();
    return t;
}

const DialogTemplate& pageSetupDialogResource() {
    static const DialogTemplate t = makePageSetup();
    return t;
}

const DialogTemplate& printAbortDialogResource() {
    static const DialogTemplate t = makePrintAbort();
    return t;
}

}  // namespace velmor

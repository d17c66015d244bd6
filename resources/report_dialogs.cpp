// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_dialogs.h"

namespace velmor {

namespace {

DialogTemplate makeReport() {
    using namespace report_dialog;
    using K = ControlKind;
    DialogTemplate t;
    t.name = "REPORT";
    t.caption = "Report";
    t.x = 20, t.y = 20, t.width = 192, t.height = 163;
    // The report box wraps long lines on screen only (no horizontal scroll);
    // the text itself keeps its own line breaks.
    constexpr unsigned kReportBoxStyle =
        cs::kBorder | cs::kTabStop | cs::kMultiline | cs::kVScroll | cs::kWantReturn;
    t.controls = {
        makeControl(K::StaticText, -1, "Width of peak [s]:", 8, 13, 57, 8),
        makeControl(K::Edit, kPeakWidth, "", 69, 11, 39, 12, cs::kEdit | cs::kGroup),
        makeControl(K::StaticText, -1, "Cut off level [%]:", 8, 26, 54, 8),
        makeControl(K::Edit, kCutOff, "", 69, 24, 39, 12, cs::kEdit),
        makeControl(K::GroupBox, kHeightGroup, "Peak height", 120, 2, 65, 34),
        // The program sets the marks (a click alone does not).
        makeControl(K::RadioButton, kMaximum, "Maximum", 125, 13, 45, 10,
                    cs::kTabStop | cs::kGroup),
        makeControl(K::RadioButton, kCalculated, "Calculated", 125, 24, 46, 11, cs::kTabStop),
        makeControl(K::Edit, kReportBox, "", 6, 41, 136, 117, kReportBoxStyle | cs::kGroup),
        makeControl(K::PushButton, kRemake, "&Remake", 150, 51, 36, 14, cs::kTabStop | cs::kGroup),
        makeControl(K::PushButton, kPrint, "&Print", 150, 68, 36, 14, cs::kTabStop),
        // Below Print, in the room above Close; Save as PDF is wider than
        // the others, to the right edge, so its text fits.
        makeControl(K::PushButton, kPreview, "Pre&view\u2026", 150, 85, 36, 14, cs::kTabStop),
        makeControl(K::PushButton, kSavePdf, "&Save as PDF\u2026", 146, 102, 44, 14, cs::kTabStop),
        makeControl(K::PushButton, kHelp, "&Help", 150, 120, 36, 14, cs::kTabStop),
        // Not the default button: Enter in the report box starts a new line.
        makeControl(K::PushButton, kClose, "&Close", 150, 144, 36, 14, cs::kTabStop),
    };
    return t;
}

// 122 x 67 dialog units: the two icons, the program's name in a frame with
// the version, the maker, town and year below. The box was laid out for
// 10-point Arial; measured in that font's average character width (or in
// that of its usual stand-in) "Measurement system and" is wider than the 88
// units left of the icon, so the box takes the program's dialog font, in
// which every text fits its control.
DialogTemplate makeAbout() {
    using K = ControlKind;
    DialogTemplate t;
    t.name = "ABOUT";
    t.caption = "About program";
    t.x = 40, t.y = 40, t.width = 122, t.height = 67;
    t.controls = {
        makeControl(K::BlackFrame, -1, "", 4, 5, 114, 32),
        makeControl(K::Icon, -1, "ICON_1", 98, 9, 16, 16),
        makeControl(K::StaticText, -1, "Measurement system and", 8, 8, 88, 8),
        makeControl(K::StaticText, -1, "program \"Velmor\"", 8, 17, 88, 8),
        makeControl(K::StaticText, -1, "Velmor developers", 8, 26, 88, 8),
        makeControl(K::StaticText, -1, "v. 1.0", 98, 27, 18, 8),
        makeControl(K::Icon, -1, "ICON_2", 11, 43, 16, 16),
        makeControl(K::StaticText, -1, "Ostrava", 32, 44, 36, 8),
        makeControl(K::StaticText, -1, "2026", 32, 53, 36, 8),
        makeControl(K::DefPushButton, kIdOk, "&OK", 71, 46, 40, 14, cs::kTabStop | cs::kGroup),
    };
    return t;
}

}  // namespace

const DialogTemplate& reportTemplate() {
    static const DialogTemplate t = makeReport();
    return t;
}

const DialogTemplate& aboutTemplate() {
    static const DialogTemplate t = makeAbout();
    return t;
}

}  // namespace velmor

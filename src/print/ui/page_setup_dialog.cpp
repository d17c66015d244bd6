// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/page_setup_dialog.h"

#include <QFontInfo>
#include <array>

#include "core/global_settings.h"
#include "core/number_text.h"
#include "platform/canvas.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "platform/window_services.h"
#include "print/page_setup_data.h"
#include "print_dialogs.h"
#include "session/session.h"

namespace velmor {

namespace {

// The stored font height is in hundredths of an inch (the printouts scale
// it by pixels per inch x 0.01); the font dialog works in points.
constexpr double kRecordUnitsPerPoint = 100.0 / 72.0;

// The font the dialog opens on: the stored one at its height, in the
// installed family nearest to the stored face (the face itself may be missing
// here, and the dialog could not show it).
QFont dialogFontOf(const FontRecord& record) {
    QFont f = fontFromRecord(record);
    if ((record.pitchAndFamily() & 0xf0) == 0x10) f.setStyleHint(QFont::Serif);
    f.setFamily(QFontInfo(f).family());
    f.setPointSizeF(f.pixelSize() / kRecordUnitsPerPoint);
    return f;
}

constexpr std::size_t kEditChars = 20;

}  // namespace

bool editPageSetup(DialogRunner& dialogs, Prompts& prompts, QWidget* owner,
                   GlobalSettings& settings) {
    PageSetupData copy = PageSetupData::of(settings);
    TemplateDialog dlg(pageSetupDialogResource(), owner);

    dlg.setSetupHandler([&] {
        dlg.setItemText(kPageFrameWidthEdit, formatNumber(copy.frameWidth(), 0, 1));
        dlg.setItemText(kPageFrameHeightEdit, formatNumber(copy.frameHeight(), 0, 1));
        dlg.setItemText(kPageLeftMarginEdit, formatNumber(copy.leftMargin(), 0, 1));
        dlg.setItemText(kPageTopMarginEdit, formatNumber(copy.topMargin(), 0, 1));
    });
    dlg.setCommandHandler(kPageSelectFontButton, [&] {
        const QFont initial = dialogFontOf(copy.printFont());
        auto font = prompts.chooseFont(&dlg, initial);
        if (!font) return;
        // A font confirmed as it was opened keeps the record as it is: the
        // face may be one this system lacks, the height one the dialog rounds.
        const FontRecord chosen = recordFromFont(*font, copy.printFont(), kRecordUnitsPerPoint);
        if (chosen != recordFromFont(initial, copy.printFont(), kRecordUnitsPerPoint))
            copy.setPrintFont(chosen);
        // Qt's font dialog has no colour part: the text colour is chosen right
        // after the font, starting from the present one. Cancelling it keeps
        // the font and the old colour.
        std::array<QColor, 16> custom;
        custom.fill(Qt::white);
        if (auto c = prompts.chooseColor(&dlg, toQColor(copy.printTextColor()), custom,
                                         QStringLiteral("Printed text colour")))
            copy.setPrintTextColor(toRgb(*c));
    });
    dlg.setCommandHandler(kPageLineColorButton, [&] {
        std::array<QColor, 16> custom;
        custom.fill(Qt::white);  // fresh each time, not kept
        if (auto c = prompts.chooseColor(&dlg, toQColor(copy.printLineColor()), custom))
            copy.setPrintLineColor(toRgb(*c));
    });
    dlg.setCommandHandler(kIdOk, [&] {
        // An edit left as shown keeps its stored value, not the 1-decimal text.
        auto read = [&](int id, double stored) {
            if (!dlg.itemEdited(id)) return NumberParse{true, stored};
            return convertNumber(dlg.itemTextAnsi(id, kEditChars));
        };
        const NumberParse width = read(kPageFrameWidthEdit, copy.frameWidth());
        if (width.ok && width.value >= 1.0) copy.setFrameWidth(width.value);
        const NumberParse height = read(kPageFrameHeightEdit, copy.frameHeight());
        if (height.ok && height.value >= 1.0) copy.setFrameHeight(height.value);
        const NumberParse left = read(kPageLeftMarginEdit, copy.leftMargin());
        copy.setLeftMargin(left.ok ? left.value : 0.0);
        const NumberParse top = read(kPageTopMarginEdit, copy.topMargin());
        copy.setTopMargin(top.ok ? top.value : 0.0);
        dlg.endDialog(kIdOk);
    });

    if (dialogs.run(dlg) != kIdOk) return false;
    copy.storeInto(settings);
    return true;
}

void pageSetupCommand(Session& s, WindowServices& w) {
    GlobalSettings settings = s.settings();
    if (editPageSetup(w.dialogs, w.prompts, w.owner, settings)) s.setSettings(settings);
}

}  // namespace velmor

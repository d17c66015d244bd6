// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/ui/graph_setup_dialog.h"

#include <array>

#include "core/global_settings.h"
#include "core/number_text.h"
#include "graph/graph_setup_data.h"
#include "graph/partition_text.h"
#include "graph/setup_preview.h"
#include "graph_dialogs.h"
#include "platform/canvas.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"

namespace velmor {

namespace {

constexpr int kPreviewTimer = 0;
constexpr int kPreviewDelayMs = 500;
// The field is read like a 21-byte buffer: at most 20 characters.
constexpr std::size_t kPartitionChars = 20;

}  // namespace

void drawSetupPreview(Canvas& c, const GraphSetupData& data) {
    const QColor background = toQColor(data.backgroundColor());
    c.setBackgroundColor(background);
    c.setBrush(Brush::solid(background));
    c.setPen(Pen::solid(Qt::black));
    c.rectangle(kPreviewFrame);

    c.setPen(Pen::styled(penStyleFromMarkType(data.markType()), toQColor(data.markColor())));
    for (int y : kPreviewGridRows) {
        c.moveTo(kPreviewLineLeft, y);
        c.lineTo(kPreviewLineRight, y);
    }
    for (int x : kPreviewGridColumns) {
        c.moveTo(x, kPreviewLineTop);
        c.lineTo(x, kPreviewLineBottom);
    }

    c.setPen(Pen::solid(toQColor(data.lineColor())));
    c.moveTo(kPreviewCurveStart.first, kPreviewCurveStart.second);
    for (const auto& [x, y] : previewCurvePoints()) c.lineTo(x, y);
}

bool runGraphSetup(DialogRunner& runner, Prompts& prompts, QWidget* owner,
                   GlobalSettings& settings) {
    GraphSetupData copy = GraphSetupData::of(settings);
    TemplateDialog dialog(graphSetupDialogResource(), owner);

    auto preview = [&] {
        if (auto canvas = dialog.canvas()) drawSetupPreview(*canvas, copy);
        dialog.flushSurface();
    };

    dialog.setSetupHandler([&] {
        dialog.setItemText(graph_setup_dialog::kPartition,
                           std::string_view(formatInteger(copy.axisPartition())));
        const int checked = markTypeButton(copy.markType());
        for (int id = kMarkNoneButton; id <= kMarkSolidButton; ++id)
            dialog.checkItem(id, id == checked);
        dialog.setTimer(kPreviewTimer, kPreviewDelayMs);
    });
    dialog.setTimerHandler([&](int timerId) {
        if (timerId != kPreviewTimer) return;
        dialog.stopTimer(kPreviewTimer);
        preview();
    });

    auto chooseColour = [&](Rgb (GraphSetupData::*get)() const, void (GraphSetupData::*set)(Rgb)) {
        std::array<QColor, 16> custom;
        for (int i = 0; i < 16; ++i) custom[std::size_t(i)] = toQColor(copy.customColor(i));
        const auto chosen = prompts.chooseColor(&dialog, toQColor((copy.*get)()), custom);
        // The colour dialog keeps its custom colours in the dialog's copy,
        // chosen or not.
        for (int i = 0; i < 16; ++i) copy.setCustomColor(i, toRgb(custom[std::size_t(i)]));
        if (chosen && chosen->isValid()) (copy.*set)(toRgb(*chosen));
        preview();
    };
    dialog.setCommandHandler(graph_setup_dialog::kLine, [&] {
        chooseColour(&GraphSetupData::lineColor, &GraphSetupData::setLineColor);
    });
    dialog.setCommandHandler(graph_setup_dialog::kMark, [&] {
        chooseColour(&GraphSetupData::markColor, &GraphSetupData::setMarkColor);
    });
    dialog.setCommandHandler(graph_setup_dialog::kBackground, [&] {
        chooseColour(&GraphSetupData::backgroundColor, &GraphSetupData::setBackgroundColor);
    });

    bool accepted = false;
    dialog.setCommandHandler(kIdOk, [&] {
        const auto parts = parseAxisPartition(
            dialog.itemTextAnsi(graph_setup_dialog::kPartition, kPartitionChars));
        if (!parts) {
            prompts.messageBox(&dialog, QStringLiteral("Invalid value of parts"),
                               QStringLiteral("Graph setup"), MessageIcon::Exclamation,
                               MessageButtons::Ok);
            return;  // the typed text stays in the field
        }
        copy.setAxisPartition(std::int16_t(*parts));
        accepted = true;
        dialog.endDialog(kIdOk);
    });
    // The radio buttons do not mark themselves: every command of 103..106
    // marks its button, sets the style of the copy and redraws the preview.
    dialog.setAnyCommandHandler([&](int id) {
        if (id < kMarkNoneButton || id > kMarkSolidButton) return;
        dialog.checkRadioButton(kMarkNoneButton, kMarkSolidButton, id);
        copy.setMarkType(markTypeOfButton(id));
        preview();
    });

    runner.run(dialog);
    if (accepted) copy.storeInto(settings);
    return accepted;
}

}  // namespace velmor

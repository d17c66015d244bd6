// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/ui/axis_dialogs.h"

#include <string>

#include "core/method_params.h"
#include "core/units.h"
#include "graph_dialogs.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"

namespace velmor {

namespace {

// The edits are read like a 21-byte buffer: at most 20 characters.
constexpr std::size_t kAxisTextChars = 20;

struct AxisDialog {
    const DialogTemplate& resource;
    UnitTable units;
    const char* message;
    const char* caption;
    std::string (MethodParams::*minText)() const;
    std::string (MethodParams::*maxText)() const;
    void (MethodParams::*setMinText)(std::string_view);
    void (MethodParams::*setMaxText)(std::string_view);
};

bool editAxis(const AxisDialog& kind, DialogRunner& runner, Prompts& prompts, QWidget* owner,
              MethodParams& method, AxisRange& axis) {
    TemplateDialog dialog(kind.resource, owner);
    dialog.setSetupHandler([&] {
        dialog.setItemText(kAxisMinEdit, std::string_view((method.*kind.minText)()));
        dialog.setItemText(kAxisMaxEdit, std::string_view((method.*kind.maxText)()));
    });
    bool changed = false;
    dialog.setCommandHandler(kIdOk, [&] {
        const std::string minText = dialog.itemTextAnsi(kAxisMinEdit, kAxisTextChars);
        const std::string maxText = dialog.itemTextAnsi(kAxisMaxEdit, kAxisTextChars);
        const auto parsed = parseRange(minText, maxText, kind.units);
        if (!parsed) {
            prompts.messageBox(&dialog, QString::fromLatin1(kind.message),
                               QString::fromLatin1(kind.caption), MessageIcon::Exclamation,
                               MessageButtons::Ok);
            return;  // the dialog stays open with the typed texts
        }
        (method.*kind.setMinText)(minText);
        (method.*kind.setMaxText)(maxText);
        axis = *parsed;
        changed = true;
        dialog.endDialog(kIdOk);
    });
    runner.run(dialog);
    return changed;
}

}  // namespace

bool editTimeAxis(DialogRunner& runner, Prompts& prompts, QWidget* owner, MethodParams& method,
                  AxisRange& timeAxis) {
    static const AxisDialog kind{timeAxisDialogResource(),      timeUnits(),
                                 "Invalid value of time",       "Time axis",
                                 &MethodParams::timeMinText,    &MethodParams::timeMaxText,
                                 &MethodParams::setTimeMinText, &MethodParams::setTimeMaxText};
    return editAxis(kind, runner, prompts, owner, method, timeAxis);
}

bool editCurrentAxis(DialogRunner& runner, Prompts& prompts, QWidget* owner, MethodParams& method,
                     AxisRange& currentAxis) {
    static const AxisDialog kind{
        currentAxisDialogResource(),      currentUnits(),
        "Invalid value of current",       "Current axis",
        &MethodParams::currentMinText,    &MethodParams::currentMaxText,
        &MethodParams::setCurrentMinText, &MethodParams::setCurrentMaxText};
    return editAxis(kind, runner, prompts, owner, method, currentAxis);
}

}  // namespace velmor

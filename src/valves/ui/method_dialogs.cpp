// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/ui/method_dialogs.h"

#include "platform/dialog_runner.h"
#include "platform/template_dialog.h"
#include "valve_dialogs.h"
#include "valves/methods.h"

namespace velmor {

namespace {

// Both questions run through one helper that empties the shared edit control, runs the given
// template and reads the text back. OK on an empty field gives an empty string, not nothing:
// insertion then stores an empty name, while deletion is refused when the number is parsed.
std::optional<std::string> askText(const DialogTemplate& tmpl, DialogRunner& runner,
                                   QWidget* parent) {
    TemplateDialog dialog(tmpl, parent);
    dialog.setSetupHandler([&dialog] { dialog.setItemText(kMethodDialogEdit, ""); });
    if (runner.run(dialog) != kIdOk) return std::nullopt;
    return dialog.itemTextAnsi(kMethodDialogEdit, kMethodNameLength);
}

}  // namespace

std::optional<std::string> askNewMethodName(DialogRunner& runner, QWidget* parent) {
    return askText(methodInsertTemplate(), runner, parent);
}

std::optional<std::string> askMethodNumberToDelete(DialogRunner& runner, QWidget* parent) {
    return askText(methodDeleteTemplate(), runner, parent);
}

}  // namespace velmor

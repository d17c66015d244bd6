// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialog_runner.h"

#include "platform/template_dialog.h"

namespace velmor {

int QtDialogRunner::run(TemplateDialog& dialog) {
    dialog.runSetup();
    if (dialog.ended()) return dialog.resultCode();  // the set-up may end it at once
    dialog.exec();
    // The value of exec() is ignored; a dialog closed without being ended counts as Cancel.
    return dialog.ended() ? dialog.resultCode() : kIdCancel;
}

ScriptedDialogRunner::Step ScriptedDialogRunner::press(int id) {
    return [id](TemplateDialog& d) { d.clickItem(id); };
}

int ScriptedDialogRunner::run(TemplateDialog& dialog) {
    // Recorded before the set-up, so a dialog that ends itself there is listed too, yet uses up no
    // step.
    ran.push_back(dialog.name());
    dialog.runSetup();
    if (!dialog.ended()) {
        if (script.empty()) {
            ++unanswered;
        } else {
            // Taken off the queue before it runs, so a step that runs a nested dialog here gets
            // the following step.
            Step step = std::move(script.front());
            script.pop_front();
            if (step) step(dialog);
        }
    }
    if (!dialog.ended()) dialog.endDialog(kIdCancel);
    return dialog.resultCode();
}

}  // namespace velmor

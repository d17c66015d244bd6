// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/description_dialog.h"

#include "description_dialogs.h"
#include "files/measurement_description.h"
#include "platform/dialog_runner.h"
#include "platform/template_dialog.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

void runDescriptionDialog(Session& s, WindowServices& w) {
    MeasurementDescription buffer = MeasurementDescription::fromParams(s.method());
    TemplateDialog dialog(descriptionDialogResource(), w.owner);
    dialog.setSetupHandler([&] {
        for (int i = 0; i < MeasurementDescription::kFields; ++i)
            dialog.setItemText(kDescriptionFirstEdit + i, std::string_view(buffer.field(i)));
    });
    dialog.setCommandHandler(kIdOk, [&] {
        for (int i = 0; i < MeasurementDescription::kFields; ++i)
            buffer.setField(i, dialog.itemTextAnsi(kDescriptionFirstEdit + i,
                                                   MeasurementDescription::kMaxLength));
        dialog.endDialog(kIdOk);
    });
    // Cancel leaves the buffer, and so the working parameters, as they were.
    if (w.dialogs.run(dialog) == kIdOk)
        s.setDescription(buffer);
    else
        s.setDescription(std::nullopt);
}

}  // namespace velmor

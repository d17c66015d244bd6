#include "files/ui/description_dialog.h"

#include "description_dialogs.h"
#include "files/measurement_description.h"
#include "measure/ui/measurement_window.h"
#include "platform/dialog_runner.h"
#include "platform/template_dialog.h"

namespace velmor {

void runDescriptionDialog(MeasurementWindow& w) {
    constexpr int kFirstEdit = 101;
    MeasurementDescription buffer = MeasurementDescription::fromParams(w.method());
    TemplateDialog dialog(descriptionDialogResource(), &w);
    dialog.setSetupHandler([&] {
        for (int i = 0; i < MeasurementDescription::kFields; ++i)
            dialog.setItemText(kFirstEdit + i, std::string_view(buffer.field(i)));
    });
    dialog.setCommandHandler(kIdOk, [&] {
        for (int i = 0; i < MeasurementDescription::kFields; ++i)
            buffer.setField(
                i, dialog.itemTextAnsi(kFirstEdit + i, MeasurementDescription::kMaxLength));
        dialog.endDialog(kIdOk);
    });
    // Cancel leaves the buffer, and so the working parameters, as they were.
    if (w.dialogs().run(dialog) == kIdOk) buffer.storeInto(w.method());
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
}

}  // namespace velmor

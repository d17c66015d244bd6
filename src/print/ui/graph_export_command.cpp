// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/graph_export_command.h"

#include <QImage>
#include <memory>

#include "core/command_ids.h"
#include "files/ui/file_commands.h"
#include "platform/window_services.h"
#include "print/ui/graph_export.h"
#include "print/ui/graph_printout.h"
#include "session/session.h"

namespace velmor {

void installGraphExportCommand(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    // The filter last chosen is offered again at the next export.
    auto place = std::make_shared<GraphExportPlace>();
    window.setCommandHandler(cmd::kExportGraph, [s, w, place] {
        place->directory = dataDirectory(*s);
        place->runFile = s->untitled() ? QString() : QString::fromStdString(s->dataFile().path);
        exportGraphCommand(w->prompts(), w->dialogs(), w->widget(), graphDataOf(*s),
                           graphPictureSize(w->surfaceImage().size()), *place);
    });
}

}  // namespace velmor

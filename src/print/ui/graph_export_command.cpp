// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/graph_export_command.h"

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <iterator>
#include <memory>

#include "core/command_ids.h"
#include "drawing/graph_export.h"
#include "drawing/graph_printout.h"
#include "files/ui/file_commands.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "platform/window_services.h"
#include "print_dialogs.h"
#include "session/session.h"

namespace velmor {

std::optional<QSize> askGraphPictureSize(DialogRunner& dialogs, Prompts& prompts, QWidget* owner,
                                         QSize initial) {
    TemplateDialog dlg(pngSizeDialogResource(), owner);
    QSize chosen = initial;
    dlg.setSetupHandler([&] {
        dlg.setItemText(kPngWidthEdit, QString::number(initial.width()));
        dlg.setItemText(kPngHeightEdit, QString::number(initial.height()));
    });
    dlg.setCommandHandler(kIdOk, [&] {
        bool wide = false, high = false;
        const int width = dlg.itemText(kPngWidthEdit).trimmed().toInt(&wide);
        const int height = dlg.itemText(kPngHeightEdit).trimmed().toInt(&high);
        const QSize size(width, height);
        if (!wide || !high || size.boundedTo(kMinGraphPicture) != kMinGraphPicture ||
            size.expandedTo(kMaxGraphPicture) != kMaxGraphPicture) {
            prompts.messageBox(&dlg,
                               QStringLiteral("The size must be from %1 x %2 to %3 x %4 pixels.")
                                   .arg(kMinGraphPicture.width())
                                   .arg(kMinGraphPicture.height())
                                   .arg(kMaxGraphPicture.width())
                                   .arg(kMaxGraphPicture.height()),
                               QStringLiteral("PNG image size"), MessageIcon::Exclamation,
                               MessageButtons::Ok);
            return;
        }
        chosen = size;
        dlg.endDialog(kIdOk);
    });
    if (dialogs.run(dlg) != kIdOk) return std::nullopt;
    return chosen;
}

std::optional<QString> exportGraphCommand(Prompts& prompts, DialogRunner& dialogs, QWidget* owner,
                                          const GraphData& data, QSize windowGraph,
                                          GraphExportPlace& place) {
    struct Choice {
        const char* filter;
        const char* suffix;
        GraphFormat format;
        int scale;
        bool typedSize;
    };
    // New choices go at the end: the filter last chosen is kept by number.
    static constexpr Choice kChoices[] = {
        {"PDF page (*.pdf)", "pdf", GraphFormat::Pdf, 1, false},
        {"PNG image (*.png)", "png", GraphFormat::Png, 1, false},
        {"PNG image, double size (*.png)", "png", GraphFormat::Png, 2, false},
        {"SVG drawing (*.svg)", "svg", GraphFormat::Svg, 1, false},
        {"PNG image, size typed in (*.png)", "png", GraphFormat::Png, 1, true},
    };
    constexpr int kChoiceCount = int(std::size(kChoices));
    FileRequest request;
    request.owner = owner;
    request.title = QStringLiteral("Export graph");
    request.directory = place.directory;
    for (const Choice& c : kChoices) request.filters << QString::fromLatin1(c.filter);
    request.filterIndex = std::clamp(place.filterIndex, 1, kChoiceCount);
    // No default suffix for the dialog: it would add the same one whatever
    // filter is chosen. The chosen filter's suffix is added below.
    const FileAnswer answer = prompts.saveFile(request);
    place.filterIndex = std::clamp(answer.filterIndex, 1, kChoiceCount);
    if (!answer.accepted) return std::nullopt;

    const Choice& choice = kChoices[place.filterIndex - 1];
    QString path = answer.path;
    // A name with one of the three extensions is written in that format;
    // any other name gets the extension of the chosen filter.
    if (!graphFormatOf(path)) path += u'.' + QString::fromLatin1(choice.suffix);
    if (path != answer.path && QFileInfo::exists(path)) {
        // The dialog asked about the name as typed; the name with its
        // extension is asked about here.
        const int replace = prompts.messageBox(
            owner,
            QFileInfo(path).fileName() +
                QStringLiteral(" already exists.\nDo you want to replace it?"),
            QStringLiteral("Export graph"), MessageIcon::Exclamation, MessageButtons::YesNo);
        if (replace != kAnswerYes) return std::nullopt;
    }
    const GraphFormat format = *graphFormatOf(path);
    QSize size = windowGraph;
    // The page of a PDF has its own size; an image or drawing takes the typed one.
    if (choice.typedSize && format != GraphFormat::Pdf) {
        const auto typed = askGraphPictureSize(dialogs, prompts, owner, windowGraph);
        if (!typed) return std::nullopt;
        size = *typed;
    }
    if (const auto error = exportGraph(path, format, data, size, choice.scale, place.runFile)) {
        prompts.messageBox(owner, QStringLiteral("Cannot write the graph.\n\n") + *error,
                           QStringLiteral("Velmor"), MessageIcon::Stop, MessageButtons::Ok);
        return std::nullopt;
    }
    return path;
}

std::optional<QString> exportGraphCommand(Prompts& prompts, DialogRunner& dialogs, QWidget* owner,
                                          const GraphData& data, QSize windowGraph,
                                          const QString& directory) {
    GraphExportPlace place{directory, {}, 1};
    return exportGraphCommand(prompts, dialogs, owner, data, windowGraph, place);
}

void installGraphExportCommand(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    // The filter last chosen is offered again at the next export.
    auto place = std::make_shared<GraphExportPlace>();
    window.commands.set(cmd::kExportGraph, [s, w, place] {
        place->directory = dataDirectory(*s);
        place->runFile = s->untitled() ? QString() : QString::fromStdString(s->dataFile().path);
        exportGraphCommand(w->prompts, w->dialogs, w->owner, graphDataOf(*s),
                           graphPictureSize(w->surface.image().size()), *place);
    });
}

}  // namespace velmor

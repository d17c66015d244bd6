// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/export_dialog.h"

#include <QFileInfo>

#include "files/save_error.h"
#include "platform/prompts.h"

namespace velmor {

std::optional<QString> askExportPath(Prompts& prompts, QWidget* owner, const ExportKind& kind,
                                     const QString& directory) {
    FileRequest request;
    request.owner = owner;
    request.title = kind.title;
    request.directory = directory;
    request.filters = QStringList{kind.filter};
    request.defaultSuffix = kind.suffix;
    const FileAnswer answer = prompts.saveFile(request);
    if (!answer.accepted) return std::nullopt;
    QString path = answer.path;
    if (QFileInfo(path).suffix().isEmpty()) path += u'.' + kind.suffix;
    return path;
}

void tellExportFailure(Prompts& prompts, QWidget* owner, const ExportKind& kind,
                       const SaveError& error) {
    const QString text = error.kind == SaveError::Kind::kLowSpace
                             ? QStringLiteral("Cannot write. Full disk.")
                             : QStringLiteral("Cannot write ") + kind.what + u'\n' +
                                   QString::fromStdString(error.message());
    prompts.messageBox(owner, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                       MessageButtons::Ok);
}

}  // namespace velmor

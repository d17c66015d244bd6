// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/csv_export_command.h"

#include <QFile>
#include <QFileInfo>

#include "files/csv_export.h"
#include "files/ui/file_commands.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

std::optional<QString> exportCsvCommand(Prompts& prompts, QWidget* owner,
                                        const PointCollection& points, const MethodParams& method,
                                        const QString& directory) {
    FileRequest request;
    request.owner = owner;
    request.title = QStringLiteral("Export CSV");
    request.directory = directory;
    request.filters = QStringList{QStringLiteral("CSV data (*.csv)")};
    request.defaultSuffix = QStringLiteral("csv");
    const FileAnswer answer = prompts.saveFile(request);
    if (!answer.accepted) return std::nullopt;
    QString path = answer.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");

    const auto err = exportCsv(QFile::encodeName(path).toStdString(), points, method);
    if (!err) return path;
    const QString text = err->kind == SaveError::Kind::kLowSpace
                             ? QStringLiteral("Cannot write. Full disk.")
                             : QStringLiteral("Cannot write the CSV file\n") +
                                   QString::fromStdString(err->message());
    prompts.messageBox(owner, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                       MessageButtons::Ok);
    return std::nullopt;
}

void installCsvExportCommand(Session& session, WindowServices& window) {
    constexpr int kExportCsvCommand = 111;
    Session* s = &session;
    WindowServices* w = &window;
    window.setCommandHandler(kExportCsvCommand, [s, w] {
        exportCsvCommand(w->prompts(), w->widget(), s->points(), s->method(), dataDirectory(*s));
    });
}

}  // namespace velmor

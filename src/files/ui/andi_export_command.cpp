// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/andi_export_command.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>

#include "files/ui/file_commands.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "report/andi_peak_table.h"
#include "session/session.h"

namespace velmor {

namespace {

void tell(Prompts& prompts, QWidget* owner, const QString& text) {
    prompts.messageBox(owner, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                       MessageButtons::Ok);
}

}  // namespace

std::optional<QString> exportAndiCommand(Prompts& prompts, QWidget* owner,
                                         const PointCollection& points, const MethodParams& method,
                                         const PeakSettings& settings, const QString& directory) {
    if (points.empty()) {
        tell(prompts, owner, QStringLiteral("There are no samples to export."));
        return std::nullopt;
    }
    FileRequest request;
    request.owner = owner;
    request.title = QStringLiteral("Export ANDI");
    request.directory = directory;
    request.filters = QStringList{QStringLiteral("ANDI chromatography (*.cdf)")};
    request.defaultSuffix = QStringLiteral("cdf");
    const FileAnswer answer = prompts.saveFile(request);
    if (!answer.accepted) return std::nullopt;
    QString path = answer.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".cdf");

    const AndiRun run = andiRunOf(points, method, settings, std::time(nullptr));
    const auto err = exportAndi(QFile::encodeName(path).toStdString(), run.file);
    if (err) {
        tell(prompts, owner,
             err->kind == SaveError::Kind::kLowSpace
                 ? QStringLiteral("Cannot write. Full disk.")
                 : QStringLiteral("Cannot write the ANDI file\n") +
                       QString::fromStdString(err->message()));
        return std::nullopt;
    }
    if (run.peakProblem)
        tell(prompts, owner,
             QStringLiteral("The ANDI file was written without a peak table:\n") +
                 QString::fromStdString(*run.peakProblem));
    return path;
}

void installAndiExportCommand(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.setCommandHandler(kExportAndiCommand, [s, w] {
        exportAndiCommand(w->prompts(), w->widget(), s->points(), s->method(),
                          PeakSettings::fromGlobal(s->settings()), dataDirectory(*s));
    });
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/andi_export_command.h"

#include <QFile>
#include <ctime>

#include "core/command_ids.h"
#include "files/ui/export_dialog.h"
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
    const ExportKind kind{QStringLiteral("Export ANDI"),
                          QStringLiteral("ANDI chromatography (*.cdf)"), QStringLiteral("cdf"),
                          QStringLiteral("the ANDI file")};
    const auto path = askExportPath(prompts, owner, kind, directory);
    if (!path) return std::nullopt;

    const AndiRun run = andiRunOf(points, method, settings, std::time(nullptr));
    if (const auto err = exportAndi(QFile::encodeName(*path).toStdString(), run.file)) {
        tellExportFailure(prompts, owner, kind, *err);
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
    window.commands.set(cmd::kExportAndi, [s, w] {
        exportAndiCommand(w->prompts, w->owner, s->points(), s->method(),
                          PeakSettings::fromGlobal(s->settings()), dataDirectory(*s));
    });
}

}  // namespace velmor

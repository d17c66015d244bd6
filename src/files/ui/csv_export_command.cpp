// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/csv_export_command.h"

#include <QFile>

#include "core/command_ids.h"
#include "files/csv_export.h"
#include "files/ui/export_dialog.h"
#include "files/ui/file_commands.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

std::optional<QString> exportCsvCommand(Prompts& prompts, QWidget* owner,
                                        const PointCollection& points, const MethodParams& method,
                                        const QString& directory) {
    const ExportKind kind{QStringLiteral("Export CSV"), QStringLiteral("CSV data (*.csv)"),
                          QStringLiteral("csv"), QStringLiteral("the CSV file")};
    const auto path = askExportPath(prompts, owner, kind, directory);
    if (!path) return std::nullopt;
    const auto err = exportCsv(QFile::encodeName(*path).toStdString(), points, method);
    if (!err) return path;
    tellExportFailure(prompts, owner, kind, *err);
    return std::nullopt;
}

void installCsvExportCommand(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.commands.set(cmd::kExportCsv, [s, w] {
        exportCsvCommand(w->prompts, w->owner, s->points(), s->method(), dataDirectory(*s));
    });
}

}  // namespace velmor

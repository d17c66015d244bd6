// SPDX-License-Identifier: GPL-3.0-or-later
// What the data exports of the File menu (CSV, ANDI) ask and say alike: the
// file to write, with the export's one filter and suffix, and the message
// when it could not be written.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace velmor {

class Prompts;
struct SaveError;

struct ExportKind {
    QString title;   // the dialog's caption: "Export CSV"
    QString filter;  // its one filter: "CSV data (*.csv)"
    QString suffix;  // added to a name typed without one: "csv"
    QString what;    // in the failure message: "the CSV file"
};

// The path chosen in the save dialog (a name without a suffix gets the
// export's), or nothing when the dialog was cancelled.
std::optional<QString> askExportPath(Prompts& prompts, QWidget* owner, const ExportKind& kind,
                                     const QString& directory);

// "Cannot write. Full disk." for a failed free-space check, else the file and
// the reason.
void tellExportFailure(Prompts& prompts, QWidget* owner, const ExportKind& kind,
                       const SaveError& error);

}  // namespace velmor

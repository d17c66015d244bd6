// SPDX-License-Identifier: GPL-3.0-or-later
// An export that Qt draws (a PDF page, a PNG image, an SVG drawing) is made
// whole in memory and only then written, through the save helper
// (core/safe_file.h) like every file Velmor writes: an older file of that
// name is replaced only when the new one is complete, a device, a pipe or a
// directory of that name is refused and left as it is, and the file the
// export was made from is never written over.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace velmor {

// Writes `bytes` to `path`. `source`, when given, is the file the export
// was made from (the run's data file): a `path` that is the same file, by
// any name or link, is refused ("PATH: this is the same file as SOURCE;
// nothing written"). The answer is the reason of a failure, for a person
// ("PATH: No space left on device"); nothing on success.
std::optional<QString> saveExportBytes(const QString& path, const QByteArray& bytes,
                                       const QString& source = {});

// Draws the whole document into the device it is given (a buffer in
// memory); the reason it could not, without the path, or nothing.
using ExportRenderer = std::function<std::optional<QString>(QIODevice& device)>;

// `render` into memory, then saveExportBytes. The same-file refusal comes
// before anything is drawn.
std::optional<QString> saveRenderedExport(const QString& path, const ExportRenderer& render,
                                          const QString& source = {});

}  // namespace velmor

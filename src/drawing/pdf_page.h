// SPDX-License-Identifier: GPL-3.0-or-later
// One page as a PDF document, for the exports that need no printer: A4
// portrait without margins (so the page set-up's margins count from the
// paper's edge), 1200 pixels per inch, every text in an embedded font so it
// can be selected and searched. The page is drawn through Canvas by the
// same code that draws it on a printer.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace velmor {

class Canvas;

inline constexpr int kPdfResolution = 1200;

using PdfPainter = std::function<void(Canvas&, int dpiX, int dpiY)>;

// Draws `draw` (given the canvas and its pixels per inch) on a PDF page
// into `device`; the reason it could not, or nothing.
std::optional<QString> renderPdfPage(QIODevice& device, const QString& title,
                                     const PdfPainter& draw);

// That page, made in memory, written to `path` through the save helper
// (platform/export_file.h): nothing is left behind on failure, an older file
// of that name stays as it was, and `source` (the file the page was made
// from) is never written over. The answer is the reason of a failure, for a
// person; nothing on success.
std::optional<QString> writePdfPage(const QString& path, const QString& title,
                                    const PdfPainter& draw, const QString& source = {});

}  // namespace velmor

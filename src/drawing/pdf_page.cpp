// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/pdf_page.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "platform/canvas.h"
#include "platform/export_file.h"

namespace velmor {

std::optional<QString> renderPdfPage(QIODevice& device, const QString& title,
                                     const PdfPainter& draw) {
    QPdfWriter writer(&device);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Velmor"));
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    Canvas canvas(writer);
    if (!canvas.isPainting()) return QStringLiteral("the PDF page could not be started");
    draw(canvas, writer.logicalDpiX(), writer.logicalDpiY());
    return std::nullopt;  // the canvas, gone first, ends the page and the document
}

std::optional<QString> writePdfPage(const QString& path, const QString& title,
                                    const PdfPainter& draw, const QString& source) {
    return saveRenderedExport(
        path, [&](QIODevice& device) { return renderPdfPage(device, title, draw); }, source);
}

}  // namespace velmor

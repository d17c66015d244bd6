// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/pdf_page.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include "platform/canvas.h"

namespace velmor {

// Writes one drawn page as a PDF through a QSaveFile, which collects the output apart and replaces
// the target only at commit. Writer and canvas live in an inner block, so the document is complete
// before that commit.
std::optional<QString> writePdfPage(const QString& path, const QString& title,
                                    const std::function<void(Canvas&, int, int)>& draw) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Velmor"));
        writer.setResolution(kPdfResolution);
        // At 1200 pixels per inch the paper's 210 mm width comes to about 9920 pixels, and without
        // margins all of them can be drawn on.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        Canvas canvas(writer);
        if (!canvas.isPainting()) {
            file.cancelWriting();
            return QStringLiteral("%1: the PDF page could not be started").arg(path);
        }
        draw(canvas, writer.logicalDpiX(), writer.logicalDpiY());
    }  // the canvas ends the page and the document
    if (!file.commit()) return QStringLiteral("%1: %2").arg(path, file.errorString());
    return std::nullopt;
}

}  // namespace velmor

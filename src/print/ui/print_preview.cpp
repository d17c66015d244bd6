#include "print/ui/print_preview.h"

#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/canvas.h"

namespace velmor {

void paintGraphPage(QPrinter& printer, const GraphData& data) {
    Canvas canvas(printer);
    if (!canvas.isPainting()) return;
    drawGraphPage(canvas, data, printer.logicalDpiX(), printer.logicalDpiY(),
                  printer.printRange() == QPrinter::Selection);
}

std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter& printer, PagePainter paint,
                                                      QWidget* parent) {
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    dialog->setWindowTitle(QStringLiteral("Print preview"));
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [paint = std::move(paint)](QPrinter* p) { paint(*p); });
    return dialog;
}

bool runPrintPreview(QPrinter& printer, PagePainter paint, QWidget* parent) {
    const auto dialog = makePrintPreview(printer, std::move(paint), parent);
    return dialog->exec() == QDialog::Accepted;
}

bool previewGraphPage(QPrinter& printer, const GraphData& data, QWidget* parent) {
    return runPrintPreview(
        printer, [&data](QPrinter& p) { paintGraphPage(p, data); }, parent);
}

}  // namespace velmor

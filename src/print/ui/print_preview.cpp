#include "print/ui/print_preview.h"

#include <QPrinter>

#include "platform/canvas.h"

namespace velmor {

void paintGraphPage(QPrinter& printer, const GraphData& data) {
    Canvas canvas(printer);
    if (!canvas.isPainting()) return;
    drawGraphPage(canvas, data, printer.logicalDpiX(), printer.logicalDpiY(),
                  printer.printRange() == QPrinter::Selection);
}

bool previewGraphPage(Prompts& prompts, QPrinter& printer, const GraphData& data, QWidget* parent) {
    return prompts.printPreview(parent, printer, [&data](QPrinter& p) { paintGraphPage(p, data); });
}

}  // namespace velmor

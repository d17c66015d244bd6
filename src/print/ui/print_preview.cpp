// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/print_preview.h"

#include <QPrinter>

#include "drawing/report_page.h"
#include "platform/canvas.h"
#include "print/ui/print_system.h"
#include "print/ui/printer_job.h"

namespace velmor {

namespace {

void showPrintError(Prompts& prompts, QWidget* owner, const QString& text) {
    prompts.messageBox(owner, text, QStringLiteral("Velmor"), MessageIcon::Stop,
                       MessageButtons::Ok);
}

}  // namespace

bool paintGraphPage(QPrinter& printer, const GraphData& data) {
    Canvas canvas(printer);
    // A printer that cannot begin (none installed) still reports itself
    // active; only the painter tells.
    if (!canvas.isPainting() || printer.printerState() != QPrinter::Active) return false;
    drawGraphPage(canvas, data, printer.logicalDpiX(), printer.logicalDpiY(),
                  printer.printRange() == QPrinter::Selection);
    return true;
}

PreviewOutcome runPagePreview(Prompts& prompts, QWidget* owner, QPrinter& printer,
                              const std::function<bool(QPrinter&)>& paint) {
    // The preview draws its pages first; printing draws the page last.
    bool drawn = false;
    const bool printed =
        prompts.printPreview(owner, printer, [&](QPrinter& p) { drawn = paint(p); });
    if (!printed) return PreviewOutcome::Closed;
    return drawn && printer.printerState() != QPrinter::Error ? PreviewOutcome::Printed
                                                              : PreviewOutcome::NotStarted;
}

PreviewOutcome previewGraphPage(Prompts& prompts, QPrinter& printer, const GraphData& data,
                                QWidget* parent) {
    return runPagePreview(prompts, parent, printer,
                          [&data](QPrinter& p) { return paintGraphPage(p, data); });
}

QString unstartedPrintText(const QPrinter& printer) {
    QString text = printingErrorText(kPrintError);
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
        text += QStringLiteral("\n\nThere is no printer to print on.");
    return text;
}

bool reportSentJobFailure(Prompts& prompts, QWidget* owner, PrintSystem& system, QPrinter& printer,
                          std::time_t sentAt) {
    const auto failure = system.sentJobFailure(printer, sentAt);
    if (!failure) return false;
    QString text = printingErrorText(failure->status);
    if (!failure->reason.isEmpty()) text += QStringLiteral("\n\n") + failure->reason;
    showPrintError(prompts, owner, text);
    return true;
}

bool reportPreviewPrint(Prompts& prompts, QWidget* owner, PrintSystem& system, QPrinter& printer,
                        PreviewOutcome outcome, std::time_t sentAt) {
    switch (outcome) {
        case PreviewOutcome::Closed:
            return true;
        case PreviewOutcome::NotStarted:
            showPrintError(prompts, owner, unstartedPrintText(printer));
            return false;
        case PreviewOutcome::Printed:
            break;
    }
    return !reportSentJobFailure(prompts, owner, system, printer, sentAt);
}

bool paintReportPage(QPrinter& printer, const QString& pageText, const PageSetupData& setup) {
    Canvas canvas(printer);
    if (!canvas.isPainting() || printer.printerState() != QPrinter::Active) return false;
    drawReportPrintout(canvas, pageText, setup, printer.logicalDpiX(), printer.logicalDpiY());
    return true;
}

PreviewOutcome previewReportPage(Prompts& prompts, QPrinter& printer, const QString& pageText,
                                 const PageSetupData& setup, QWidget* parent) {
    return runPagePreview(prompts, parent, printer,
                          [&](QPrinter& p) { return paintReportPage(p, pageText, setup); });
}

}  // namespace velmor

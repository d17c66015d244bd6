#include "print/ui/print_commands.h"

#include <QApplication>
#include <QPrinter>
#include <ctime>
#include <memory>

#include "measure/ui/measurement_window.h"
#include "platform/canvas.h"
#include "platform/prompts.h"
#include "print/ui/graph_printout.h"
#include "print/ui/page_setup_dialog.h"
#include "print/ui/printer_job.h"

namespace velmor {

namespace {

constexpr int kPageSetupCommand = 105, kPrintCommand = 106;
constexpr int kStatusField = 901;

// The print dialog's record: the printer chosen and its settings, kept from
// one print to the next while the program runs. Made at the first print,
// since asking the system for its printers can take a moment.
struct GraphPrintSettings {
    std::unique_ptr<QPrinter> printer;
};

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Sent is not printed: a job the spooler refused, or that failed once it
// was accepted, is reported with the spooler's reason.
void reportSentJobFailure(MeasurementWindow& w, QPrinter& printer, std::time_t sentAt) {
    const auto failure = printSystemOf(w).sentJobFailure(printer, sentAt);
    if (!failure) return;
    QString text = printingErrorText(failure->status);
    if (!failure->reason.isEmpty()) text += QStringLiteral("\n\n") + failure->reason;
    w.prompts().messageBox(&w, text, QStringLiteral("Velmor"), MessageIcon::Stop,
                           MessageButtons::Ok);
}

}  // namespace

void printGraphCommand(MeasurementWindow& w) {
    auto* settings = w.attachment<GraphPrintSettings>();
    if (!settings) settings = &w.attach(std::make_shared<GraphPrintSettings>());
    if (!settings->printer)
        settings->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *settings->printer;

    if (!w.prompts().choosePrinter(&w, printer)) return;

    bool printed = false;
    std::time_t sentAt = 0;
    {
        WaitCursor wait;
        // A run may be showing its state there; it comes back afterwards.
        const std::string previousStatus = w.statusFieldText(kStatusField);
        w.setStatusField(kStatusField, "  Printing");
        w.repaintGraph();

        printer.setDocName(QStringLiteral("Velmor"));
        sentAt = std::time(nullptr);
        {
            Canvas canvas(printer);  // begins the document
            // A printer that cannot begin (none installed) still reports
            // itself active; only the painter tells.
            if (canvas.isPainting() && printer.printerState() == QPrinter::Active) {
                drawGraphPage(canvas, w, printer.logicalDpiX(), printer.logicalDpiY(),
                              printer.printRange() == QPrinter::Selection);
                printed = true;
            }
        }  // ends the page and the document
        printed = printed && printer.printerState() != QPrinter::Error;
        w.setStatusField(kStatusField, previousStatus);
    }
    if (printed) reportSentJobFailure(w, printer, sentAt);
    if (!printed) {
        // The document could not even be started (no printer, an output file
        // that cannot be written): say so rather than pretend it printed.
        QString text = printingErrorText(kPrintError);
        if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
            text += QStringLiteral("\n\nThere is no printer to print on.");
        // A printer that failed to begin stays stuck in its state; the next
        // print starts from a fresh one.
        settings->printer.reset();
        w.prompts().messageBox(&w, text, QStringLiteral("Velmor"), MessageIcon::Stop,
                               MessageButtons::Ok);
    }
}

void installPrintCommands(MeasurementWindow& w) {
    w.setCommandHandler(kPageSetupCommand, [&w] { pageSetupCommand(w); });
    w.setCommandHandler(kPrintCommand, [&w] { printGraphCommand(w); });
}

}  // namespace velmor

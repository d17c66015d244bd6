#include "print/ui/print_commands.h"

#include <QApplication>
#include <QPrinter>
#include <ctime>
#include <memory>

#include "platform/canvas.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "print/ui/graph_printout.h"
#include "print/ui/page_setup_dialog.h"
#include "print/ui/printer_job.h"
#include "session/session.h"

namespace velmor {

namespace {

constexpr int kPageSetupCommand = 105, kPrintCommand = 106;
constexpr int kStatusField = 901;

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Sent is not printed: a job the spooler refused, or that failed once it
// was accepted, is reported with the spooler's reason.
void reportSentJobFailure(WindowServices& w, PrintSystem& system, QPrinter& printer,
                          std::time_t sentAt) {
    const auto failure = system.sentJobFailure(printer, sentAt);
    if (!failure) return;
    QString text = printingErrorText(failure->status);
    if (!failure->reason.isEmpty()) text += QStringLiteral("\n\n") + failure->reason;
    w.prompts().messageBox(w.widget(), text, QStringLiteral("Velmor"), MessageIcon::Stop,
                           MessageButtons::Ok);
}

}  // namespace

GraphPrintSettings::GraphPrintSettings() = default;
GraphPrintSettings::~GraphPrintSettings() = default;

void printGraphCommand(Session& s, WindowServices& w, GraphPrintSettings& kept) {
    GraphPrintSettings* settings = &kept;
    if (!settings->printer)
        settings->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *settings->printer;

    if (!w.prompts().choosePrinter(w.widget(), printer)) return;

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
                drawGraphPage(canvas, s, printer.logicalDpiX(), printer.logicalDpiY(),
                              printer.printRange() == QPrinter::Selection);
                printed = true;
            }
        }  // ends the page and the document
        printed = printed && printer.printerState() != QPrinter::Error;
        w.setStatusField(kStatusField, previousStatus);
    }
    if (printed) reportSentJobFailure(w, kept.printSystem->get(), printer, sentAt);
    if (!printed) {
        // The document could not even be started (no printer, an output file
        // that cannot be written): say so rather than pretend it printed.
        QString text = printingErrorText(kPrintError);
        if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
            text += QStringLiteral("\n\nThere is no printer to print on.");
        // A printer that failed to begin stays stuck in its state; the next
        // print starts from a fresh one.
        settings->printer.reset();
        w.prompts().messageBox(w.widget(), text, QStringLiteral("Velmor"), MessageIcon::Stop,
                               MessageButtons::Ok);
    }
}

std::unique_ptr<GraphPrintSettings> installPrintCommands(Session& session, WindowServices& window,
                                                         PrintSystemChoice& printSystem) {
    auto settings = std::make_unique<GraphPrintSettings>();
    settings->printSystem = &printSystem;
    Session* s = &session;
    WindowServices* w = &window;
    GraphPrintSettings* kept = settings.get();
    window.setCommandHandler(kPageSetupCommand, [s, w] { pageSetupCommand(*s, *w); });
    window.setCommandHandler(kPrintCommand, [s, w, kept] { printGraphCommand(*s, *w, *kept); });
    return settings;
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/print_commands.h"

#include <QApplication>
#include <QPrinter>
#include <ctime>
#include <memory>

#include "core/command_ids.h"
#include "core/control_ids.h"
#include "drawing/graph_printout.h"
#include "platform/canvas.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "print/ui/page_setup_dialog.h"
#include "print/ui/print_preview.h"
#include "print/ui/printer_job.h"
#include "session/session.h"

namespace velmor {

namespace {

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

GraphPrintSettings::GraphPrintSettings() = default;
GraphPrintSettings::~GraphPrintSettings() = default;

void printGraphCommand(Session& s, WindowServices& w, GraphPrintSettings& kept) {
    GraphPrintSettings* settings = &kept;
    if (!settings->printer)
        settings->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *settings->printer;

    if (!w.prompts.choosePrinter(w.owner, printer)) return;

    bool printed = false;
    std::time_t sentAt = 0;
    {
        WaitCursor wait;
        // A run may be showing its state there; it comes back afterwards.
        const std::string previousStatus = w.status.text(status_field::kStatus);
        w.status.set(status_field::kStatus, "  Printing");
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
        w.status.set(status_field::kStatus, previousStatus);
    }
    if (printed) reportSentJobFailure(w.prompts, w.owner, kept.printSystem->get(), printer, sentAt);
    if (!printed) {
        // The document could not even be started (no printer, an output file
        // that cannot be written): say so rather than pretend it printed.
        const QString text = unstartedPrintText(printer);
        // A printer that failed to begin stays stuck in its state; the next
        // print starts from a fresh one.
        settings->printer.reset();
        w.prompts.messageBox(w.owner, text, QStringLiteral("Velmor"), MessageIcon::Stop,
                             MessageButtons::Ok);
    }
}

void previewGraphCommand(Session& s, WindowServices& w, GraphPrintSettings& kept) {
    if (!kept.printer) kept.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *kept.printer;
    printer.setDocName(QStringLiteral("Velmor"));
    const std::time_t sentAt = std::time(nullptr);
    const PreviewOutcome outcome = previewGraphPage(w.prompts, printer, graphDataOf(s), w.owner);
    reportPreviewPrint(w.prompts, w.owner, kept.printSystem->get(), printer, outcome, sentAt);
    // As after a print that could not begin, the next one starts afresh.
    if (outcome == PreviewOutcome::NotStarted) kept.printer.reset();
}

std::unique_ptr<GraphPrintSettings> installPrintCommands(Session& session, WindowServices& window,
                                                         PrintSystemChoice& printSystem) {
    auto settings = std::make_unique<GraphPrintSettings>();
    settings->printSystem = &printSystem;
    Session* s = &session;
    WindowServices* w = &window;
    GraphPrintSettings* kept = settings.get();
    window.commands.set(cmd::kPageSetup, [s, w] { pageSetupCommand(*s, *w); });
    window.commands.set(cmd::kPrint, [s, w, kept] { printGraphCommand(*s, *w, *kept); });
    window.commands.set(cmd::kPrintPreview, [s, w, kept] { previewGraphCommand(*s, *w, *kept); });
    return settings;
}

}  // namespace velmor

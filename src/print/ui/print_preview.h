// SPDX-License-Identifier: GPL-3.0-or-later
// Print preview: the system's preview dialog (QPrintPreviewDialog) showing
// exactly the page a print command would send, drawn by the same code on
// the same printer settings, run through Prompts so that tests answer it.
// A page printed from the preview is checked as a printed one: a document
// that could not begin, or a job the spooler refused or let fail, is shown
// in a message box.
#pragma once

#include <QString>
#include <ctime>
#include <functional>

#include "drawing/graph_printout.h"
#include "platform/prompts.h"
#include "print/page_setup_data.h"

class QPrinter;
class QWidget;

namespace velmor {

class PrintSystem;

// The graph page as command 106 draws it on its printer: the full page, or
// only the curve when the printer's range is the selection. False when the
// printer could not begin the page (nothing was drawn).
bool paintGraphPage(QPrinter& printer, const GraphData& data);

// What became of a preview.
enum class PreviewOutcome {
    Closed,      // closed without printing
    Printed,     // the page went to the printer
    NotStarted,  // the user printed, but the printer could not begin the document
};

// The preview of the page `paint` draws (answering false when the printer
// could not begin it), run through `prompts` on `printer`.
PreviewOutcome runPagePreview(Prompts& prompts, QWidget* owner, QPrinter& printer,
                              const std::function<bool(QPrinter&)>& paint);
// The graph page's preview, on the printer settings the print command keeps.
PreviewOutcome previewGraphPage(Prompts& prompts, QPrinter& printer, const GraphData& data,
                                QWidget* parent);

// The message of a document the printer could not begin: the general printer
// error, and that there is no printer when the printer names none.
QString unstartedPrintText(const QPrinter& printer);
// Sent is not printed: a job the spooler refused, or that failed once it was
// accepted (asked of `system` for documents sent at or after `sentAt`), is
// shown with the spooler's reason (caption "Velmor", stop icon); true when
// it was.
bool reportSentJobFailure(Prompts& prompts, QWidget* owner, PrintSystem& system, QPrinter& printer,
                          std::time_t sentAt);
// After a preview: a print that could not begin, or the sent job's failure,
// in a message box. True when the preview printed and nothing was wrong,
// or when it was closed without printing.
bool reportPreviewPrint(Prompts& prompts, QWidget* owner, PrintSystem& system, QPrinter& printer,
                        PreviewOutcome outcome, std::time_t sentAt);

// The report printout (drawing/report_page.h) on a printer (the preview's,
// or a real one), in its pixels; false when the printer could not begin the
// page.
bool paintReportPage(QPrinter& printer, const QString& pageText, const PageSetupData& setup);
// The print preview of that page on `printer`, run through `prompts`.
PreviewOutcome previewReportPage(Prompts& prompts, QPrinter& printer, const QString& pageText,
                                 const PageSetupData& setup, QWidget* parent);

}  // namespace velmor

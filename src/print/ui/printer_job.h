// SPDX-License-Identifier: GPL-3.0-or-later
// PrinterJob: one print job on the system's default printer, as the report
// printout uses it: construct, startJob(name), draw on canvas(), endPage(),
// endJob(), destroy. While the job runs a modeless "Report printing" box
// with "&Cancel" is shown; the abort procedure pumps the event queue while
// the page spools, so the window stays usable, and answers false once the
// user pressed Cancel. Error codes of the printing system become messages
// (owned by the main window, stop icon, OK); after an error no further
// request reaches the printer. Everything runs on the GUI thread; one job
// at a time.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "print/printer_entry.h"
#include "print/ui/print_system.h"

class QImage;
class QWidget;

namespace velmor {

class Canvas;
class Prompts;
class TemplateDialog;

// The message of a negative status code (empty for 0 or more).
QString printingErrorText(int status);

// The print system the report jobs use: QtPrintSystem (made when first
// asked for) unless another was set (tests). The composition keeps one.
class PrintSystemChoice {
  public:
    PrintSystem& get();
    void set(std::shared_ptr<PrintSystem> system) { system_ = std::move(system); }

  private:
    std::shared_ptr<PrintSystem> system_;
};

class PrinterJob {
  public:
    // A job on the default printer of `system`; messages go through
    // `prompts`, owned by `owner`.
    PrinterJob(PrintSystem& system, Prompts& prompts, QWidget* owner);
    // Releases the printer context (an unfinished document is dropped) and
    // closes the abort box.
    ~PrinterJob();
    PrinterJob(const PrinterJob&) = delete;
    PrinterJob& operator=(const PrinterJob&) = delete;

    // Status := 0; a printer context for the default printer; the abort box;
    // start of the document `documentName` (single-byte text).
    void startJob(std::string_view documentName);
    // Sends the page when status >= 0; shows the message of a negative status.
    void endPage();
    // Ends the document when status >= 0; releases the context; closes the box.
    void endJob();

    // The page to draw on between startJob and endJob. Without a usable
    // printer context (no default printer, a failed start) it is a scratch
    // page whose drawing goes nowhere, so callers never need to check.
    Canvas& canvas();
    // Pixels per inch of the page (those of the scratch page without a printer).
    int dpiX() const;
    int dpiY() const;

    int status() const { return status_; }
    const PrinterEntry& printer() const { return printer_; }
    bool hasPrinterContext() const { return target_ != nullptr; }
    // The abort box while the job runs, else nullptr.
    TemplateDialog* abortBox() const { return abortBox_.get(); }

    // The abort procedure: pumps pending events until the user aborted; true
    // to go on.
    static bool printAbortProc();
    // Set once "&Cancel" (or Enter/Esc) was pressed in the abort box.
    static bool userAbort();

  private:
    void showError();
    void release();

    PrintSystem& system_;
    Prompts& prompts_;
    QWidget* owner_;
    PrinterEntry printer_;
    std::unique_ptr<PrintTarget> target_;
    int status_ = 0;
    bool started_ = false;  // a document was started on the target
    std::unique_ptr<TemplateDialog> abortBox_;
    std::unique_ptr<QImage> scratchImage_;
    std::unique_ptr<Canvas> scratch_;
};

}  // namespace velmor

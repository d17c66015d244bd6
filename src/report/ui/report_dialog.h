// SPDX-License-Identifier: GPL-3.0-or-later
// ReportDialog: the REPORT dialog of command 107. It works on its own copies
// of the three analysis settings and of the two axes (taken when it is
// constructed), shows the peak report in an editable box, rebuilds it on
// "&Remake", prints the box's text with a header on "&Print" (and shows that
// page first on "Pre&view…"), and hands the
// settings back to the working GlobalSettings only on "&Close".
#pragma once

#include <QPrinter>
#include <cstdint>
#include <memory>

#include "platform/template_dialog.h"
#include "report/peak_analysis.h"
#include "report/peak_report.h"

namespace velmor {

class PrintSystem;
class Session;
class WindowServices;

class ReportDialog {
  public:
    ReportDialog(Session& session, WindowServices& window, PrintSystem& printSystem);

    TemplateDialog& dialog() { return dialog_; }

    // The working values (what "&Close" stores).
    const PeakSettings& settings() const { return working_; }
    const ReportAxes& axes() const { return axes_; }

    // Rebuilds the report from the samples now stored and shows it in the box.
    void analysePeaks();
    // Prints the box's text with the header on the default printer's job.
    void printReport();
    // "Save as PDF…": the page printReport prints, into a PDF file chosen in
    // the save dialog; a failure is shown in a message box.
    void saveReportPdf();
    // "Preview…": the print preview of that page on the system's default
    // printer; printed from there, the job is checked as a graph print's.
    void previewReport();
    // The page text the printout would draw now.
    QString pageText() const;

  private:
    void setup();
    void takeOverNumber(int id);
    void setHeightMethod(std::int16_t method);
    void close();

    Session& s_;
    WindowServices& w_;
    PrintSystem& printSystem_;
    PeakSettings stored_;  // as the dialog found them
    PeakSettings working_;
    ReportAxes axes_;
    bool printing_ = false;
    std::unique_ptr<QPrinter> previewPrinter_;  // made at the first preview
    // Last, so the controls go before the values their handlers use.
    TemplateDialog dialog_;
};

// Command 107: the dialog, run modally, then the repaint of the graph.
void reportCommand(Session& session, WindowServices& window, PrintSystem& printSystem);

}  // namespace velmor

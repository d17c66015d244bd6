// The print job the report printout goes through: start a document, draw
// one page on its Canvas, end the page, end the job. The program prints on
// the default printer; tests put a job in its place that draws on an image,
// so no test ever reaches a printer.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace velmor {

class Canvas;
class MeasurementWindow;

class ReportPrintJob {
  public:
    virtual ~ReportPrintJob() = default;
    // Starts the document with the name the print spooler shows.
    virtual void startJob(const QString& documentName) = 0;
    // The page of the started job; nullptr when there is nothing to draw on
    // (the job reports its own failure when the page ends).
    virtual Canvas* canvas() = 0;
    // Pixels per inch of the page.
    virtual int dotsPerInchX() const = 0;
    virtual int dotsPerInchY() const = 0;
    // Sends the page; reports a printing error in a message box.
    virtual void endPage() = 0;
    // Ends the document and releases the printer.
    virtual void endJob() = 0;
};

using ReportPrintJobFactory = std::function<std::unique_ptr<ReportPrintJob>()>;

// Where the report dialog gets its print jobs, kept with the window; the
// factory starts as the default printer's job.
struct ReportPrinting {
    ReportPrintJobFactory makeJob;
};
ReportPrinting& reportPrinting(MeasurementWindow& window);

// A job on the system's default printer.
std::unique_ptr<ReportPrintJob> makeDefaultPrinterJob(MeasurementWindow& window);

}  // namespace velmor

#include "report/ui/report_print_job.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "measure/ui/measurement_window.h"
#include "platform/canvas.h"
#include "platform/prompts.h"

namespace velmor {

namespace {

// The default printer's job: the printer's own default settings, one page.
// A page that cannot be started is reported when it ends, and then nothing
// more is sent to the printer.
class DefaultPrinterJob final : public ReportPrintJob {
  public:
    explicit DefaultPrinterJob(MeasurementWindow& w) : w_(w), printer_(QPrinter::HighResolution) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) printer_.setPrinterName(info.printerName());
    }
    ~DefaultPrinterJob() override { canvas_.reset(); }

    void startJob(const QString& documentName) override {
        failed_ = false;
        printer_.setDocName(documentName);
        if (QPrinterInfo::defaultPrinter().isNull()) {
            failed_ = true;
            return;
        }
        canvas_ = std::make_unique<Canvas>(printer_);
        if (printer_.printerState() == QPrinter::Error) {
            canvas_.reset();
            failed_ = true;
        }
    }
    Canvas* canvas() override { return canvas_.get(); }
    int dotsPerInchX() const override { return printer_.logicalDpiX(); }
    int dotsPerInchY() const override { return printer_.logicalDpiY(); }
    void endPage() override {
        if (failed_)
            w_.prompts().messageBox(&w_, QStringLiteral("General Printer Error"),
                                    QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
    void endJob() override {
        canvas_.reset();  // ends the painter: the document goes to the printer
    }

  private:
    MeasurementWindow& w_;
    QPrinter printer_;
    std::unique_ptr<Canvas> canvas_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<ReportPrintJob> makeDefaultPrinterJob(MeasurementWindow& window) {
    return std::make_unique<DefaultPrinterJob>(window);
}

ReportPrinting& reportPrinting(MeasurementWindow& window) {
    if (auto* p = window.attachment<ReportPrinting>()) return *p;
    auto& p = window.attach(std::make_shared<ReportPrinting>());
    p.makeJob = [&window] { return makeDefaultPrinterJob(window); };
    return p;
}

}  // namespace velmor

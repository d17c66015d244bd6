// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/print_system.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/canvas.h"

namespace velmor {

// Provides print targets of two kinds, one on a real Qt printer and one on images with prepared
// answers. openPrinter gives the target; the caller then starts a document, draws on canvas(),
// ends each page and ends the document, and a keepGoing that answers false drops it. The Qt target
// records pages as pictures and begins the printer only in endDocument, where replayPage draws
// them. The image target notes everything in its ImagePrintSystem, which must outlive it.
void replayPage(QPainter& painter, const QPicture& page) {
    // A picture scales itself by the ratio of the device's resolution to the
    // one it was recorded at; the page was drawn in device pixels already.
    QPaintDevice* device = painter.device();
    painter.save();
    // A picture recorded at 96 per inch is enlarged 12.5 times on a 1200 device; scaling by 96 /
    // 1200 = 0.08 first brings that back to 1. Saving and restoring keeps the factor from piling
    // up over the pages.
    painter.scale(double(page.logicalDpiX()) / device->logicalDpiX(),
                  double(page.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, page);
    painter.restore();
}

namespace {

// The pages of a document on a real printer are recorded first and sent to
// the printer only when the document ends: once QPrinter has begun a
// document it can no longer be withdrawn (its abort still sends what was
// drawn), and a document the user cancelled must never come out.
class QtPrintTarget final : public PrintTarget {
  public:
    explicit QtPrintTarget(const QPrinterInfo& info) : printer_(info, QPrinter::HighResolution) {
        // The size of the printable area in the printer's own pixels; startDocument refuses when
        // it is empty.
        pageSize_ = printer_.pageLayout().paintRectPixels(printer_.resolution()).size();
    }

    int dpiX() const override { return printer_.logicalDpiX(); }
    int dpiY() const override { return printer_.logicalDpiY(); }

    // Nothing reaches the printer yet: this sets the name and opens the first recording.
    int startDocument(const QString& name) override {
        if (!printer_.isValid() || pageSize_.isEmpty()) return kPrintError;
        printer_.setDocName(name);
        startPage();
        return 1;
    }

    Canvas& canvas() override {
        // After endPage no page is open; the next one starts only when it is asked for, so ending
        // the document right after a page adds no blank sheet.
        if (!canvas_) startPage();
        return *canvas_;
    }

    int endPage(const std::function<bool()>& keepGoing) override {
        if (!keepGoing()) return drop();
        finishPage();
        return 1;
    }

    int endDocument(const std::function<bool()>& keepGoing) override {
        if (!keepGoing()) return drop();
        // Takes in a page still open; after endPage there is none and this does nothing.
        finishPage();
        QPainter painter;
        if (!painter.begin(&printer_)) return drop();
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            // Beginning the painter already opened the first page, so three pages need two calls
            // of newPage.
            if (i > 0 && !printer_.newPage()) {
                printer_.abort();
                painter.end();
                return kPrintError;
            }
            replayPage(painter, pages_[i]);
            // Asked between pages only: with three pages, after the first and the second.
            if (i + 1 < pages_.size() && !keepGoing()) {
                printer_.abort();
                painter.end();
                return kPrintAppAbort;
            }
        }
        pages_.clear();
        // Taken before the painter ends, since the job reaches the spooler during that call and
        // must not look older than this time.
        const std::time_t sentAt = std::time(nullptr);
        const bool ended = painter.end();  // hands the document to the spooler
        if (!ended || printer_.printerState() == QPrinter::Error) return kPrintError;
        if (printer_.printerState() == QPrinter::Aborted) return kPrintUserAbort;
        // Sending is not printing: the spooler may have refused the job, or
        // it fails at once (a queue that rejects jobs, a printer not there).
        if (const auto failure = checkSentJob(printer_.printerName(), printer_.docName(), sentAt,
                                              kSpoolWatchMs, keepGoing)) {
            // The only place a reason is stored, so failureReason() is empty after the other
            // failures.
            reason_ = failure->reason;
            return failure->status;
        }
        return 1;
    }

    QString failureReason() const override { return reason_; }

  private:
    void startPage() {
        current_ = std::make_unique<QPicture>();
        current_->setBoundingRect(QRect(QPoint(0, 0), pageSize_));
        canvas_ = std::make_unique<Canvas>(*current_);
    }
    void finishPage() {
        if (!canvas_) return;
        // The painter must end before the picture is copied, or the recording would be incomplete.
        canvas_.reset();  // ends the recording painter
        pages_.push_back(*current_);
        current_.reset();
    }
    int drop() {
        canvas_.reset();
        current_.reset();
        pages_.clear();
        return kPrintAppAbort;
    }

    QPrinter printer_;
    QSize pageSize_;
    // Declared before the canvas that paints on it, so that the canvas is destroyed first.
    std::unique_ptr<QPicture> current_;
    std::unique_ptr<Canvas> canvas_;
    std::vector<QPicture> pages_;
    QString reason_;
};

class ImagePrintTarget final : public PrintTarget {
  public:
    explicit ImagePrintTarget(ImagePrintSystem& system) : system_(system) {}
    // A document started but neither sent nor already dropped counts as dropped here, including
    // one whose end was answered with a negative number.
    ~ImagePrintTarget() override {
        canvas_.reset();
        system_.requests.push_back("release");
        if (started_) ++system_.documentsDropped;
    }

    int dpiX() const override { return system_.dpi; }
    int dpiY() const override { return system_.dpi; }

    int startDocument(const QString& name) override {
        system_.requests.push_back("start " + name.toStdString());
        // Noted before the answer is known, so refused documents are listed too.
        system_.documents.push_back(name);
        const int answer = next(system_.startAnswers);
        if (answer >= 0) {
            started_ = true;
            newPage();
        }
        return answer;
    }

    Canvas& canvas() override {
        if (!canvas_) canvas_ = std::make_unique<Canvas>(page_);
        return *canvas_;
    }

    int endPage(const std::function<bool()>& keepGoing) override {
        system_.requests.push_back("endPage");
        if (!spool(keepGoing)) return kPrintAppAbort;
        const int answer = next(system_.endPageAnswers);
        if (answer >= 0) {
            // Painting ends before the image is stored. The next blank page opens at once, but
            // reaches endedPages only if endPage is called for it as well.
            canvas_.reset();
            system_.endedPages.push_back(page_);
            newPage();
        } else {
            failed_ = true;
        }
        return answer;
    }

    int endDocument(const std::function<bool()>& keepGoing) override {
        system_.requests.push_back("endDocument");
        if (!spool(keepGoing)) return kPrintAppAbort;
        const int answer = next(system_.endDocumentAnswers);
        if (answer >= 0) {
            started_ = false;
            ++system_.documentsSent;
        } else {
            failed_ = true;
        }
        return answer;
    }

    QString failureReason() const override { return failed_ ? system_.failureReason : QString(); }

  private:
    // Takes the answers in order and gives 1 once they run out: a queue of 1, -1 yields 1, -1, 1,
    // 1.
    static int next(std::deque<int>& answers) {
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool spool(const std::function<bool()>& keepGoing) {
        // The hook runs before the question, so what it does can already change the answer of
        // keepGoing.
        if (system_.whileSpooling) system_.whileSpooling();
        if (keepGoing()) return true;
        // Cleared so that the destructor does not count the same document a second time.
        started_ = false;
        ++system_.documentsDropped;
        return false;
    }
    void newPage() {
        // The canvas paints on the image replaced below, so it has to go first.
        canvas_.reset();
        page_ = QImage(system_.pageSize, QImage::Format_RGB32);
        page_.fill(Qt::white);
        // An inch is 0.0254 m, so 600 pixels per inch become 23622 per metre.
        const int dpm = int(std::lround(system_.dpi / 0.0254));
        page_.setDotsPerMeterX(dpm);
        page_.setDotsPerMeterY(dpm);
    }

    ImagePrintSystem& system_;
    QImage page_;
    std::unique_ptr<Canvas> canvas_;
    bool started_ = false;
    bool failed_ = false;
};

}  // namespace

// Three fields parted by commas, all empty without a default printer. Commas in the location
// become spaces, so that "Hall, left" does not add a fourth field.
std::string QtPrintSystem::defaultPrinterEntry() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty()) return ",,";
    QString port = info.location();
    port.replace(u',', u' ');
    if (port.isEmpty()) port = QStringLiteral("local");
    return (info.printerName() + QStringLiteral(",qt,") + port).toStdString();
}

std::unique_ptr<PrintTarget> QtPrintSystem::openPrinter(const PrinterEntry& printer) {
    if (printer.device.empty()) return nullptr;
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer.device));
    if (info.isNull()) return nullptr;
    return std::make_unique<QtPrintTarget>(info);
}

std::optional<SpoolFailure> QtPrintSystem::sentJobFailure(QPrinter& printer, std::time_t sentAt) {
    // A printer that writes a file sends nothing to a spooler.
    if (!printer.outputFileName().isEmpty() || printer.printerName().isEmpty()) return std::nullopt;
    // The run's timer goes on meanwhile; the user's input waits, so no
    // second print starts inside this one.
    return checkSentJob(printer.printerName(), printer.docName(), sentAt, kSpoolWatchMs, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Never ends the watch early, unlike the keepGoing given to endDocument, which may.
        return true;
    });
}

ImagePrintSystem::ImagePrintSystem(std::string entryText, QSize size, int pixelsPerInch)
    : entry(std::move(entryText)), pageSize(size), dpi(pixelsPerInch) {}

std::unique_ptr<PrintTarget> ImagePrintSystem::openPrinter(const PrinterEntry& printer) {
    // Request and entry are noted even when the empty device below makes the opening fail.
    requests.push_back("open");
    opened.push_back(printer);
    if (printer.device.empty()) return nullptr;
    return std::make_unique<ImagePrintTarget>(*this);
}

}  // namespace velmor

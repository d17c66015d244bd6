// SPDX-License-Identifier: GPL-3.0-or-later
// PrintSystem: what a print job needs of the platform's printing — the entry
// of the default printer and a device for one document on it (PrintTarget).
// QtPrintSystem prints through QPrinter; ImagePrintSystem draws the page on
// a QImage and answers scripted status codes, so tests print without a
// printer and without waiting.
#pragma once

#include <QImage>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/printer_entry.h"
#include "print/ui/spooler_check.h"

class QPainter;
class QPicture;
class QPrinter;

namespace velmor {

class Canvas;

// Status codes of printing requests: negative is an error, 0 or more success.
inline constexpr int kPrintError = -1;        // general error
inline constexpr int kPrintAppAbort = -2;     // the abort procedure answered false
inline constexpr int kPrintUserAbort = -3;    // deleted in the system's print manager
inline constexpr int kPrintOutOfDisk = -4;    // no disk space for spooling
inline constexpr int kPrintOutOfMemory = -5;  // no memory for spooling

// The device of one document: created for a printer, it is the printer
// context of the job. Destroying it releases the context; a document that
// was started and not ended is dropped, never sent.
class PrintTarget {
  public:
    virtual ~PrintTarget() = default;
    // Logical pixels per inch of the page.
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // Starts the document (the name the spooler shows). Negative = error.
    virtual int startDocument(const QString& name) = 0;
    // The page to draw on; only after startDocument answered >= 0 and until
    // endDocument.
    virtual Canvas& canvas() = 0;
    // End the page / the document. While spooling the target calls
    // `keepGoing` (the abort procedure); when it answers false the document
    // is dropped and the answer is kPrintAppAbort.
    virtual int endPage(const std::function<bool()>& keepGoing) = 0;
    virtual int endDocument(const std::function<bool()>& keepGoing) = 0;
    // The system's words for the last negative answer (a job the spooler
    // refused or that failed once sent), or empty.
    virtual QString failureReason() const { return {}; }
};

// How long a job that was sent is watched for a failure before it counts
// as printing.
inline constexpr int kSpoolWatchMs = 2000;

// Draws a page recorded as a QPicture (in the device's own pixels) on the
// painter's device, one to one whatever the device's resolution.
void replayPage(QPainter& painter, const QPicture& page);

class PrintSystem {
  public:
    virtual ~PrintSystem() = default;
    // The profile entry of the default printer, "device,driver,port";
    // ",," when there is no default printer.
    virtual std::string defaultPrinterEntry() = 0;
    // A device context for `printer` with the printer's own defaults;
    // nullptr when it cannot be made (no such printer).
    virtual std::unique_ptr<PrintTarget> openPrinter(const PrinterEntry& printer) = 0;
    // After `printer` (the print dialog's, see the graph printout) ended a
    // document sent at or after `sentAt`: the spooler's refusal or the job's
    // failure, or nothing (also for a printer that writes a file).
    virtual std::optional<SpoolFailure> sentJobFailure(QPrinter& printer, std::time_t sentAt) = 0;
};

// The system's printers through QPrinter/QPrinterInfo: the default printer
// is QPrinterInfo::defaultPrinter(); its entry is "name,qt,location".
class QtPrintSystem final : public PrintSystem {
  public:
    std::string defaultPrinterEntry() override;
    std::unique_ptr<PrintTarget> openPrinter(const PrinterEntry& printer) override;
    std::optional<SpoolFailure> sentJobFailure(QPrinter& printer, std::time_t sentAt) override;
};

// A print system for tests and headless use: one printer whose pages are
// QImages of `pageSize` pixels at `dpi`, white at the start of each page;
// the status answers come from queues (empty queue = success, 1).
class ImagePrintSystem final : public PrintSystem {
  public:
    ImagePrintSystem(std::string entry = "Image printer,image,FILE:", QSize pageSize = {850, 1100},
                     int dpi = 100);

    std::string entry;  // what defaultPrinterEntry() answers
    QSize pageSize;
    int dpi;
    std::deque<int> startAnswers, endPageAnswers, endDocumentAnswers;
    // The system's words for a negative answer (a printer that fails).
    QString failureReason;
    // What sentJobFailure answers for a document a QPrinter sent.
    std::optional<SpoolFailure> sentJobAnswer;
    // Runs inside endPage / endDocument before the abort procedure is asked
    // (a test presses the abort box's Cancel here, "while the page spools").
    std::function<void()> whileSpooling;

    // What happened: the printers opened, the documents started, every
    // request in order ("open", "start <name>", "endPage", "endDocument",
    // "release"), and the pages that were ended and the documents sent.
    std::vector<PrinterEntry> opened;
    std::vector<QString> documents;
    std::vector<std::string> requests;
    std::vector<QImage> endedPages;  // one per successful endPage
    int documentsSent = 0;           // successful endDocument
    int documentsDropped = 0;        // released while started and not ended

    std::string defaultPrinterEntry() override { return entry; }
    std::unique_ptr<PrintTarget> openPrinter(const PrinterEntry& printer) override;
    std::optional<SpoolFailure> sentJobFailure(QPrinter&, std::time_t) override {
        return sentJobAnswer;
    }
};

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ui/report_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <ctime>

#include "core/number_text.h"
#include "drawing/report_page.h"
#include "files/ui/file_commands.h"
#include "platform/canvas.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "print/page_geometry.h"
#include "print/page_setup_data.h"
#include "print/ui/print_preview.h"
#include "print/ui/printer_job.h"
#include "report/ui/help_viewer.h"
#include "report_dialogs.h"
#include "session/session.h"

namespace velmor {

namespace {

using namespace report_dialog;

// An edit's text is read into a buffer of this many characters.
constexpr std::size_t kNumberTextLimit = 19;
constexpr int kReportBoxTabStop = 32;  // dialog units

// The wait cursor for as long as it lives.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

ReportDialog::ReportDialog(Session& session, WindowServices& window, PrintSystem& printSystem)
    : s_(session),
      w_(window),
      printSystem_(printSystem),
      stored_(PeakSettings::fromGlobal(session.settings())),
      working_(stored_),
      axes_{session.timeAxis(), session.currentAxis()},
      dialog_(reportTemplate(), window.owner) {
    // Every change of the two number edits is a command of the edit, also
    // while the user types and when the set-up fills them.
    for (int id : {kPeakWidth, kCutOff}) {
        if (auto* edit = qobject_cast<QLineEdit*>(dialog_.item(id)))
            QObject::connect(edit, &QLineEdit::textChanged, &dialog_,
                             [this, id] { takeOverNumber(id); });
    }
    // Tab stops every 32 dialog units, as in an edit control, so the four
    // columns of a report line fit the box side by side.
    if (auto* box = qobject_cast<QPlainTextEdit*>(dialog_.item(kReportBox)))
        box->setTabStopDistance(dialog_.duToPixelsX(kReportBoxTabStop));
    dialog_.setSetupHandler([this] { setup(); });
    dialog_.setCommandHandler(kMaximum,
                              [this] { setHeightMethod(GlobalSettings::kHeightMaximum); });
    dialog_.setCommandHandler(kCalculated,
                              [this] { setHeightMethod(GlobalSettings::kHeightCalculated); });
    dialog_.setCommandHandler(kRemake, [this] { analysePeaks(); });
    dialog_.setCommandHandler(kPrint, [this] { printReport(); });
    dialog_.setCommandHandler(kSavePdf, [this] { saveReportPdf(); });
    dialog_.setCommandHandler(kPreview, [this] { previewReport(); });
    dialog_.setCommandHandler(
        kHelp, [this] { openHelpIndex(&dialog_, QString::fromLatin1(kAnalysisHelpFile)); });
    dialog_.setCommandHandler(kClose, [this] { close(); });
}

void ReportDialog::setup() {
    dialog_.setItemText(kPeakWidth, formatNumber(working_.peakWidth, 0, 1));
    dialog_.setItemText(kCutOff, formatNumber(working_.cutOffLevel, 0, 0));
    // The edits show rounded values; filling them takes nothing over.
    working_.peakWidth = stored_.peakWidth;
    working_.cutOffLevel = stored_.cutOffLevel;
    if (working_.heightMethod == GlobalSettings::kHeightMaximum)
        dialog_.checkRadioButton(kMaximum, kCalculated, kMaximum);
    else if (working_.heightMethod == GlobalSettings::kHeightCalculated)
        dialog_.checkRadioButton(kMaximum, kCalculated, kCalculated);
    analysePeaks();
}

// A positive number becomes the working value; anything else (an empty or
// unfinished text, zero, a negative number) leaves the last one in force. The
// text the dialog showed stands for the stored value itself, not its rounding.
void ReportDialog::takeOverNumber(int id) {
    double& value = id == kPeakWidth ? working_.peakWidth : working_.cutOffLevel;
    if (!dialog_.itemEdited(id)) {
        value = id == kPeakWidth ? stored_.peakWidth : stored_.cutOffLevel;
        return;
    }
    const NumberParse n = convertNumber(dialog_.itemTextAnsi(id, kNumberTextLimit));
    if (!n.ok || !(n.value > 0.0)) return;
    value = n.value;
}

void ReportDialog::setHeightMethod(std::int16_t method) {
    working_.heightMethod = method;
    dialog_.checkRadioButton(kMaximum, kCalculated,
                             method == GlobalSettings::kHeightMaximum ? kMaximum : kCalculated);
}

void ReportDialog::analysePeaks() {
    WaitCursor wait;
    const std::string report =
        velmor::analysePeaks(s_.points().points(), s_.method().currentShift(), axes_, working_);
    dialog_.setItemText(kReportBox, std::string_view(report));
}

QString ReportDialog::pageText() const {
    return reportPageText(QString::fromStdString(s_.dataFile().caption), s_.method(),
                          working_.heightMethod, dialog_.itemText(kReportBox));
}

void ReportDialog::printReport() {
    // The job dispatches the program's events while the page spools; a
    // second Print meanwhile is ignored rather than starting a job inside it.
    if (printing_) return;
    printing_ = true;
    PrinterJob job(printSystem_, w_.prompts, w_.owner);
    job.startJob("Velmor report");
    drawReportPrintout(job.canvas(), pageText(), PageSetupData::of(s_.settings()), job.dpiX(),
                       job.dpiY());
    job.endPage();
    job.endJob();
    printing_ = false;
}

void ReportDialog::saveReportPdf() {
    FileRequest request;
    request.owner = &dialog_;
    request.title = QStringLiteral("Save report as PDF");
    request.filters = QStringList{QStringLiteral("PDF document (*.pdf)")};
    request.defaultSuffix = QStringLiteral("pdf");
    const FileAnswer answer = w_.prompts.saveFile(request);
    if (!answer.accepted) return;
    const QString runFile = s_.untitled() ? QString() : QString::fromStdString(s_.dataFile().path);
    const auto error =
        exportReportPdf(answer.path, pageText(), PageSetupData::of(s_.settings()), runFile);
    if (error)
        w_.prompts.messageBox(&dialog_, QStringLiteral("Cannot write the report.\n\n") + *error,
                              QStringLiteral("Report"), MessageIcon::Stop, MessageButtons::Ok);
}

void ReportDialog::previewReport() {
    if (printing_) return;
    if (!previewPrinter_) previewPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *previewPrinter_;
    printer.setDocName(QStringLiteral("Velmor report"));
    const std::time_t sentAt = std::time(nullptr);
    const PreviewOutcome outcome = previewReportPage(w_.prompts, printer, pageText(),
                                                     PageSetupData::of(s_.settings()), &dialog_);
    reportPreviewPrint(w_.prompts, &dialog_, printSystem_, printer, outcome, sentAt);
    // A printer that could not begin stays stuck in its state.
    if (outcome == PreviewOutcome::NotStarted) previewPrinter_.reset();
}

void ReportDialog::close() {
    GlobalSettings s = s_.settings();
    s.setPeakWidth(working_.peakWidth);
    s.setCutOffLevel(working_.cutOffLevel);
    s.setPeakHeightMethod(working_.heightMethod);
    s_.setSettings(s);
    dialog_.endDialog(kClose);
}

void reportCommand(Session& s, WindowServices& w, PrintSystem& printSystem) {
    {
        ReportDialog report(s, w, printSystem);
        w.dialogs.run(report.dialog());
    }
    w.repaintGraph();
}

}  // namespace velmor

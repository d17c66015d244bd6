// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/printer_job.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include "platform/canvas.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "print_dialogs.h"

namespace velmor {

namespace {

// One job runs at a time, so the abort state is the program's.
bool g_userAbort = false;
QPointer<TemplateDialog> g_abortWindow;

}  // namespace

QString printingErrorText(int status) {
    switch (status) {
        case kPrintError:
            return QStringLiteral("General Printer Error");
        case kPrintOutOfDisk:
            return QStringLiteral("No disk space for spooling");
        case kPrintOutOfMemory:
            return QStringLiteral("No memory space for spooling");
        case kPrintUserAbort:
            return QStringLiteral("Printing Terminated by User");
        default:
            return status < 0 ? QStringLiteral("Printing Halted") : QString();
    }
}

PrintSystem& PrintSystemChoice::get() {
    if (!system_) system_ = std::make_shared<QtPrintSystem>();
    return *system_;
}

PrinterJob::PrinterJob(PrintSystem& system, Prompts& prompts, QWidget* owner)
    : system_(system), prompts_(prompts), owner_(owner) {
    printer_ = splitPrinterEntry(system_.defaultPrinterEntry());
}

PrinterJob::~PrinterJob() { release(); }

void PrinterJob::startJob(std::string_view documentName) {
    release();  // a job started twice gives up the first one
    status_ = 0;
    target_ = system_.openPrinter(printer_);

    // The box belongs to the main window, unless a modal dialog (the report)
    // is open: a modal run blocks every window outside it, and the box must
    // take the user's Cancel.
    QWidget* boxParent = owner_;
    if (QWidget* modal = QApplication::activeModalWidget()) boxParent = modal;
    abortBox_ = std::make_unique<TemplateDialog>(printAbortDialogResource(), boxParent);
    abortBox_->setModal(false);
    // Every command of the box (its button, Enter, Esc, the close box) asks
    // to abort; the box stays until the job ends.
    for (int id : {kIdOk, kIdCancel, kAbortCancelButton})
        abortBox_->setCommandHandler(id, [] { g_userAbort = true; });
    abortBox_->runSetup();
    abortBox_->show();
    abortBox_->raise();
    abortBox_->activateWindow();
    g_userAbort = false;
    // Enter presses the box's only button, as Esc does (the template's
    // buttons do not take Enter of their own).
    if (auto* button = qobject_cast<QPushButton*>(abortBox_->item(kAbortCancelButton))) {
        button->setDefault(true);
        button->setFocus();
    }
    g_abortWindow = abortBox_.get();

    status_ = target_ ? target_->startDocument(fromAnsi(documentName)) : kPrintError;
    started_ = status_ >= 0;
}

void PrinterJob::endPage() {
    if (status_ >= 0 && target_) status_ = target_->endPage(&PrinterJob::printAbortProc);
    if (status_ < 0) showError();
}

void PrinterJob::endJob() {
    if (status_ >= 0 && target_ && started_) {
        status_ = target_->endDocument(&PrinterJob::printAbortProc);
        // The document is only really sent here, so a failure now must not
        // pass for a printed page.
        if (status_ < 0) showError();
    }
    release();
}

Canvas& PrinterJob::canvas() {
    if (target_ && started_ && status_ >= 0) return target_->canvas();
    if (!scratch_) {
        scratchImage_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
        scratch_ = std::make_unique<Canvas>(*scratchImage_);
    }
    return *scratch_;
}

int PrinterJob::dpiX() const { return target_ ? target_->dpiX() : 300; }
int PrinterJob::dpiY() const { return target_ ? target_->dpiY() : 300; }

bool PrinterJob::printAbortProc() {
    // The box's own commands arrive through its buttons and keys; everything
    // else waiting for the program is dispatched, so the window stays alive.
    if (!g_userAbort) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !g_userAbort;
}

bool PrinterJob::userAbort() { return g_userAbort; }

void PrinterJob::showError() {
    QString text = printingErrorText(status_);
    if (status_ == kPrintError && !target_) {
        text += printer_.device.empty() ? QStringLiteral("\n\nThere is no default printer.")
                                        : QStringLiteral("\n\nThe printer \"%1\" cannot be opened.")
                                              .arg(QString::fromStdString(printer_.device));
    }
    // The spooler's own words: why it refused the job or why the job failed.
    if (target_ && !target_->failureReason().isEmpty())
        text += QStringLiteral("\n\n") + target_->failureReason();
    prompts_.messageBox(owner_, text, QStringLiteral("Error"), MessageIcon::Stop,
                        MessageButtons::Ok);
}

void PrinterJob::release() {
    scratch_.reset();
    scratchImage_.reset();
    target_.reset();  // an unfinished document is dropped
    started_ = false;
    if (abortBox_) {
        if (g_abortWindow == abortBox_.get()) g_abortWindow = nullptr;
        abortBox_->hide();
        abortBox_.reset();
    }
}

}  // namespace velmor

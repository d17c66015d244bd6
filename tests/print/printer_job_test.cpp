// SPDX-License-Identifier: GPL-3.0-or-later
// The print job on the default printer: the order of its requests, the abort
// box and its Cancel, the messages of the error codes, no default printer,
// and the one-to-one replay of recorded pages on a printer.
#include "print/ui/printer_job.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPicture>
#include <QPrinterInfo>

#include "../app/window_fakes.h"
#include "platform/canvas.h"
#include "platform/template_dialog.h"
#include "print_dialogs.h"

namespace velmor {
namespace {

// Runs whole print jobs against a scripted print system and scripted prompts, so requests,
// finished pages and messages can be compared without paper. A job goes through startJob, drawing
// on its canvas, endPage and endJob; a failure on the way is kept in its status and shown as one
// message. The abort flag is static and thus shared by the jobs, and startJob clears it. Other
// tests turn to Qt's own print system, to the one a window is given, and to replaying a recorded
// picture.
class PrinterJobTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::testApplication(); }

    // The whole calling order of the report printout, with a mark on the page.
    void printOnePage(PrinterJob& job) {
        job.startJob("Velmor report");
        // The last two numbers are the right and bottom edges, not a size: the first test finds
        // pixel (15, 15) black and (25, 25) still white.
        job.canvas().fillRect(Rect{10, 10, 20, 20}, Qt::black);
        job.endPage();
        job.endJob();
    }

    // Both are new for each test and outlive the jobs declared in the test bodies. Only the static
    // abort flag carries over from one test to the next.
    ImagePrintSystem system;
    ScriptedPrompts prompts;
};

TEST_F(PrinterJobTest, PrintsOnePageOnTheDefaultPrinterWithTheAbortBoxShownMeanwhile) {
    PrinterJob job(system, prompts, nullptr);
    EXPECT_EQ(job.printer(), (PrinterEntry{"Image printer", "image", "FILE:"}));
    // Construction already knows the printer's entry but opens nothing; the context exists only
    // while the job runs.
    EXPECT_FALSE(job.hasPrinterContext());

    bool boxShown = false;
    // The print system calls this from inside printOnePage, so it must be set beforehand. A
    // failing ASSERT in the lambda leaves only the lambda, and boxShown, checked afterwards, also
    // shows that the call took place.
    system.whileSpooling = [&] {
        ASSERT_NE(job.abortBox(), nullptr);
        boxShown = job.abortBox()->isVisible();
        EXPECT_EQ(job.dpiX(), 100);
        EXPECT_EQ(job.abortBox()->windowTitle(), "Report printing");
        EXPECT_EQ(job.abortBox()->itemText(kAbortText), "Printing in progress...");
    };
    printOnePage(job);

    EXPECT_TRUE(boxShown);
    EXPECT_EQ(job.abortBox(), nullptr);  // closed by endJob
    EXPECT_FALSE(job.hasPrinterContext());
    EXPECT_EQ(job.status(), 1);
    // The context is released last, after the document has been ended; the failing jobs below
    // leave out endDocument but still release.
    EXPECT_EQ(system.requests, (std::vector<std::string>{"open", "start Velmor report", "endPage",
                                                         "endDocument", "release"}));
    ASSERT_EQ(system.endedPages.size(), 1u);
    EXPECT_EQ(system.endedPages[0].pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(system.endedPages[0].pixel(25, 25), qRgb(255, 255, 255));
    EXPECT_EQ(system.documentsSent, 1);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrinterJobTest, CancelWhileThePageSpoolsHaltsThePrintAndNothingIsSent) {
    PrinterJob job(system, prompts, nullptr);
    // The click comes while endPage is under way, so the job must notice the flag in the middle of
    // the page and not just between its steps.
    system.whileSpooling = [&] { job.abortBox()->clickItem(kAbortCancelButton); };
    printOnePage(job);

    EXPECT_TRUE(PrinterJob::userAbort());
    EXPECT_EQ(job.status(), kPrintAppAbort);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Printing Halted");
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(prompts.messages[0].buttons, MessageButtons::Ok);
    // No end of document after the error; the page never came out.
    EXPECT_EQ(system.requests,
              (std::vector<std::string>{"open", "start Velmor report", "endPage", "release"}));
    EXPECT_TRUE(system.endedPages.empty());
    EXPECT_EQ(system.documentsSent, 0);
    // Releasing the printer without an endDocument drops the document that was started.
    EXPECT_EQ(system.documentsDropped, 1);

    // The next job starts afresh.
    system.whileSpooling = nullptr;
    // The cancelled job object still exists here, and the static flag is still set. Without the
    // reset in startJob the new job would count as aborted from its beginning.
    PrinterJob again(system, prompts, nullptr);
    again.startJob("Velmor report");
    EXPECT_EQ(again.status(), 1);
    EXPECT_FALSE(PrinterJob::userAbort());
    again.endPage();
    again.endJob();
    EXPECT_EQ(system.documentsSent, 1);
    // Still the one message of the cancelled job; the second job added none.
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(PrinterJobTest, EscAndEnterInTheAbortBoxAlsoAbortButTheBoxStaysOpen) {
    for (int id : {kIdCancel, kIdOk}) {
        PrinterJob job(system, prompts, nullptr);
        // Starting the job clears the flag left by the previous pass; otherwise the second id
        // would find it already set and prove nothing.
        job.startJob("Velmor report");
        job.abortBox()->command(id);
        EXPECT_TRUE(PrinterJob::userAbort()) << id;
        EXPECT_FALSE(job.abortBox()->ended()) << id;
        // False is the abort procedure's answer for stopping the print; it follows the same flag
        // that userAbort() reads.
        EXPECT_FALSE(PrinterJob::printAbortProc()) << id;
        job.endJob();
    }
}

// The keys themselves, pressed where the box puts the focus (its Cancel button).
TEST_F(PrinterJobTest, PressingEnterOrEscInTheAbortBoxAborts) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        PrinterJob job(system, prompts, nullptr);
        job.startJob("Velmor report");
        QWidget* button = job.abortBox()->item(kAbortCancelButton);
        ASSERT_NE(button, nullptr);
        // Qt reports the Enter key of the number pad as Key_Enter with the keypad modifier, and
        // the main one as Key_Return without it.
        QKeyEvent press(QEvent::KeyPress, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key,
                          key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // sendEvent delivers at once, so the checks can follow without running an event loop.
        // Press and release both go out, as in a real keystroke.
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
        EXPECT_TRUE(PrinterJob::userAbort()) << key;
        EXPECT_FALSE(job.abortBox()->ended()) << key;
        EXPECT_TRUE(job.abortBox()->isVisible()) << key;
        job.endJob();
    }
}

// The report is printed from its modal dialog. A modal run blocks every
// window that does not stand under the dialog, so a box that stood only under
// the main window could not take the user's Cancel while the report prints.
TEST_F(PrinterJobTest, TheAbortBoxStandsUnderAnOpenModalDialog) {
    QWidget mainWindow;
    mainWindow.show();
    for (bool modalOpen : {false, true}) {
        SCOPED_TRACE(modalOpen);
        QDialog report(&mainWindow);
        if (modalOpen) {
            // Qt applies the modality when a window is shown, so it is set before show(). Using
            // show() instead of exec() keeps the test from waiting in a nested event loop.
            report.setWindowModality(Qt::ApplicationModal);  // as a modal run makes it
            report.show();
            ASSERT_EQ(QApplication::activeModalWidget(), &report);
        }
        PrinterJob job(system, prompts, &mainWindow);
        job.startJob("Velmor report");
        QWidget* parent = job.abortBox()->parentWidget();
        EXPECT_EQ(parent, modalOpen ? static_cast<QWidget*>(&report) : &mainWindow);
        EXPECT_FALSE(job.abortBox()->isModal());
        // Ends the job, and with it the box, while the report dialog that may be its parent is
        // still alive.
        job.endJob();
    }
}

// Each code is given as the answer to endPage, and the job must then show one message, skip
// endDocument and still release the printer. Codes -2 and -7 share the text "Printing Halted".
TEST_F(PrinterJobTest, ErrorCodesOfEndingThePageBecomeTheirMessages) {
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {-1, "General Printer Error"},
        {-4, "No disk space for spooling"},
        {-5, "No memory space for spooling"},
        {-3, "Printing Terminated by User"},
        {-2, "Printing Halted"},
        {-7, "Printing Halted"},
    };
    for (const Case& c : cases) {
        // The system and the prompts serve all passes, so their records are emptied first;
        // otherwise the counts below would include earlier jobs.
        system.requests.clear();
        system.endPageAnswers = {c.status};
        prompts.messages.clear();
        PrinterJob job(system, prompts, nullptr);
        printOnePage(job);
        EXPECT_EQ(job.status(), c.status);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.status;
        EXPECT_EQ(prompts.messages[0].text, c.text);
        EXPECT_EQ(system.requests.back(), "release");
        EXPECT_EQ(std::count(system.requests.begin(), system.requests.end(), "endDocument"), 0);
    }
    EXPECT_EQ(system.documentsSent, 0);
}

// A printer whose spooler refuses the job, or whose job fails once it was
// accepted: the message carries the system's own reason.
TEST_F(PrinterJobTest, AJobTheSpoolerRefusesOrThatFailsShowsTheSystemsReason) {
    // The expected text is the message of the code, then a blank line and the system's reason.
    // With an empty reason, as in the last case, the message stands alone with no blank line after
    // it.
    struct Case {
        bool atEndPage;
        int status;
        const char* reason;
        const char* text;
    } cases[] = {
        {false, kPrintError, "The printer or class is not accepting jobs.",
         "General Printer Error\n\nThe printer or class is not accepting jobs."},
        {false, kPrintError, "Unable to locate printer \"lab.example\".",
         "General Printer Error\n\nUnable to locate printer \"lab.example\"."},
        {true, kPrintError, "Filter failed", "General Printer Error\n\nFilter failed"},
        {false, kPrintUserAbort, "Job canceled by operator.",
         "Printing Terminated by User\n\nJob canceled by operator."},
        {false, kPrintError, "", "General Printer Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        prompts.messages.clear();
        (c.atEndPage ? system.endPageAnswers : system.endDocumentAnswers) = {c.status};
        // The scripted status is used up by one job, so a case that fails at endPage does not
        // disturb the next one, which fails at endDocument.
        system.failureReason = QString::fromUtf8(c.reason);
        const int sentBefore = system.documentsSent;
        {
            // The inner block destroys the job before the messages are counted, so one left by its
            // destructor would be noticed too.
            PrinterJob job(system, prompts, nullptr);
            printOnePage(job);
            EXPECT_EQ(job.status(), c.status);
        }
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(system.documentsSent, sentBefore);
    }
    // The reason belongs to that failure: the next job prints in silence.
    prompts.messages.clear();
    PrinterJob next(system, prompts, nullptr);
    printOnePage(next);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrinterJobTest, AFailedStartIsReportedByEndPageAndNothingMoreIsAsked) {
    system.startAnswers = {kPrintOutOfDisk};
    PrinterJob job(system, prompts, nullptr);
    job.startJob("Velmor report");
    // startJob only keeps the failure in the status; no message has been shown at this point.
    EXPECT_EQ(job.status(), kPrintOutOfDisk);
    EXPECT_TRUE(prompts.messages.empty());
    job.canvas().fillRect(Rect{0, 0, 5, 5}, Qt::black);  // goes nowhere, harmlessly
    job.endPage();
    job.endJob();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "No disk space for spooling");
    // After the refused start the job asks for neither endPage nor endDocument, only for the
    // release of the printer it had opened.
    EXPECT_EQ(system.requests,
              (std::vector<std::string>{"open", "start Velmor report", "release"}));
}

TEST_F(PrinterJobTest, AFailedEndOfDocumentIsNotPassedOffAsPrinted) {
    // The page itself ends well here, so the failure first appears in endJob, which must still
    // report it.
    system.endDocumentAnswers = {kPrintError};
    PrinterJob job(system, prompts, nullptr);
    printOnePage(job);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "General Printer Error");
}

TEST_F(PrinterJobTest, WithoutADefaultPrinterTheJobSaysSoAndDrawsHarmlessly) {
    // Splitting ",," gives three empty fields, which stands for having no default printer.
    system.entry = ",,";
    PrinterJob job(system, prompts, nullptr);
    job.startJob("Velmor report");
    EXPECT_FALSE(job.hasPrinterContext());
    EXPECT_EQ(job.status(), kPrintError);
    // The canvas must be usable even without a printer, so that callers can draw without checking
    // the status first.
    Canvas& c = job.canvas();
    c.drawText(QStringLiteral("text"), Rect{0, 0, 2000, 2000}, dt::kExpandTabs);
    job.endPage();
    job.endJob();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("General Printer Error"));
    EXPECT_TRUE(prompts.messages[0].text.contains("no default printer"));
    EXPECT_EQ(job.abortBox(), nullptr);
}

TEST_F(PrinterJobTest, TheSystemsDefaultPrinterIsFoundOrMissedWithoutHanging) {
    QtPrintSystem qt;
    // A printer that cannot be opened is reported as a null pointer, both for an empty entry and
    // for an unknown name.
    EXPECT_EQ(qt.openPrinter(PrinterEntry{"", "", ""}), nullptr);
    EXPECT_EQ(qt.openPrinter(PrinterEntry{"No printer of this name", "qt", "local"}), nullptr);
    const std::string entry = qt.defaultPrinterEntry();
    const PrinterEntry printer = splitPrinterEntry(entry);
    // The outcome depends on the machine. Where a default printer exists, only its name is
    // compared, and the skip returns from the test before a real page could be sent.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(printer.device, QPrinterInfo::defaultPrinter().printerName().toStdString());
        GTEST_SKIP() << "this machine has a default printer; nothing is printed on it";
    }
    EXPECT_EQ(entry, ",,");
    PrinterJob job(qt, prompts, nullptr);
    printOnePage(job);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("no default printer"));
}

TEST_F(PrinterJobTest, TheWindowsJobsUseThePrintSystemGivenToTheWindow) {
    // The rig has prompts of its own, so the message is looked for there and not in the fixture's
    // prompts.
    testing::WindowRig rig;
    auto w = rig.makeWindow();
    auto image = std::make_shared<ImagePrintSystem>();
    PrintSystemChoice& printSystem = rig.programs.back()->printSystem();
    printSystem.set(image);
    // Compares addresses: the window's choice must hand out the very object it was given, or the
    // answer scripted below would never reach the job.
    EXPECT_EQ(&printSystem.get(), image.get());
    image->endPageAnswers = {kPrintUserAbort};
    PrinterJob job(printSystem.get(), rig.services().prompts, w.get());
    printOnePage(job);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    // The widget passed to the job as its parent is also the owner of its message.
    EXPECT_EQ(rig.prompts.messages[0].owner, w.get());
    EXPECT_EQ(rig.prompts.messages[0].text, "Printing Terminated by User");
}

TEST_F(PrinterJobTest, RecordedPagesReplayOneToOneAtThePrintersResolution) {
    // A page recorded at device pixels must land at the same pixels on a
    // 600 dpi device, text included (a picture would otherwise scale itself).
    const QSize size(1200, 300);
    auto blankPage = [&] {
        QImage im(size, QImage::Format_RGB32);
        im.fill(Qt::white);
        // Qt counts dots per metre: 600 / 0.0254 is 23622.05, cut to 23622. Both images get the
        // same density, so a difference between them can only come from the replay.
        im.setDotsPerMeterX(int(600 / 0.0254));
        im.setDotsPerMeterY(int(600 / 0.0254));
        return im;
    };
    auto draw = [](Canvas& c) {
        QFont f = systemFont();
        // A size in pixels keeps the letters 80 pixels high whatever resolution the device
        // reports; a point size would change with it.
        f.setPixelSize(80);
        c.setFont(f);
        c.textOut(20, 40, QStringLiteral("Velmor"));
        c.moveTo(20, 250);
        c.lineTo(1100, 250);
    };
    QImage direct = blankPage();
    {
        Canvas c(direct);
        draw(c);
    }
    QPicture picture;
    picture.setBoundingRect(QRect(QPoint(0, 0), size));
    {
        // The block destroys the canvas, and so finishes the recording, before the picture is
        // replayed.
        Canvas c(picture);
        draw(c);
    }
    QImage replayed = blankPage();
    {
        QPainter p(&replayed);
        replayPage(p, picture);
    }
    // Gives the smallest rectangle around all pixels that are not pure white, so the faint edges
    // of smoothed letters count as well.
    auto inkBox = [](const QImage& im) {
        QRect box;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (im.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect a = inkBox(direct), b = inkBox(replayed);
    // Two pixels allow for differences in smoothing but not for scaling: at double size the line's
    // right end would move from 1100 to 2200, past the 1200 pixel page.
    EXPECT_NEAR(a.left(), b.left(), 2);
    EXPECT_NEAR(a.top(), b.top(), 2);
    EXPECT_NEAR(a.right(), b.right(), 2);
    EXPECT_NEAR(a.bottom(), b.bottom(), 2);
}

TEST_F(PrinterJobTest, TheAbortBoxTemplateFitsItsTexts) {
    // Builds the box straight from its template, without a job, to check that no text is too long
    // for its place.
    TemplateDialog box(printAbortDialogResource());
    EXPECT_EQ(box.name(), "PIABORT");
    EXPECT_TRUE(box.textsThatDoNotFit().empty());
}

}  // namespace
}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// The report printout: the page text, the drawing of the page (pixels on an
// image), and the Print button going through the print job on an image
// printer: frame and font of the page set-up, the box's text, the caption of
// the last save, failures reported and the next print a job of its own.
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <filesystem>

#include "../print/pdf_text.h"
#include "../session/arranged_session.h"
#include "core/real6.h"
#include "core/safe_file.h"
#include "drawing/report_page.h"
#include "files/ui/file_commands.h"
#include "platform/canvas.h"
#include "platform/template_dialog.h"
#include "print/page_geometry.h"
#include "print/page_setup_data.h"
#include "print/ui/print_system.h"
#include "print/ui/printer_job.h"
#include "report_dialog_fixture.h"
#include "report_dialogs.h"

namespace velmor {
namespace {

using namespace report_dialog;
using testing::ReportWindow;

// The header block of the page sits between two of these rules, so the expected texts below hold
// the rule twice. At 122 characters it also outruns a 10 cm frame, which the page set-up test uses
// to see the cut at the right edge.
const QString kRule(122, u'-');

// Slots 0 to 3 give the date, time, name and operator, and slots 4 to 9 are free notes. Notes 5, 7
// and 8 stay empty on purpose, so a page text that printed blank notes would show gaps between
// "note one", "note three" and "note six".
MethodParams describedMethod() {
    MethodParams m = ConfigRecord::defaults().methodSlot(0);
    const char* fields[10] = {"2026.12.22", "9:30:00",    "Nitrite", "J. Novak", "note one",
                              "",           "note three", "",        "",         "note six"};
    for (int i = 0; i < 10; ++i) m.setDescriptionLine(i, fields[i]);
    return m;
}

TEST(ReportPageText, HeaderThenTheBoxText) {
    const QString box = QStringLiteral("Peak\tTime\r\n1\t2.0\r\n");
    EXPECT_EQ(reportPageText(QStringLiteral("Velmor - [run.vlm]"), describedMethod(), 980, box),
              QStringLiteral("Velmor - [run.vlm]\r\n") + kRule +
                  QStringLiteral("\r\nDate && time:  2026.12.22   9:30:00\r\n"
                                 "Name:  Nitrite\r\nOperator:  J. Novak\r\n"
                                 "note one\r\nnote three\r\nnote six\r\n"
                                 "Method of peak height analysis: maximum value\r\n") +
                  kRule + QStringLiteral("\r\n") + box);
}

// Empty notes vanish, but the fixed lines keep their labels and spacing. The date line ends in
// five spaces: two after the label and three between the empty date and the empty time. An empty
// caption still gives its line end.
TEST(ReportPageText, EmptyDescriptionKeepsDateNameAndOperatorLines) {
    MethodParams m = describedMethod();
    for (int i = 0; i < 10; ++i) m.setDescriptionLine(i, "");
    EXPECT_EQ(reportPageText({}, m, 981, {}),
              QStringLiteral("\r\n") + kRule +
                  QStringLiteral("\r\nDate && time:     \r\nName:  \r\nOperator:  \r\n"
                                 "Method of peak height analysis: calculation\r\n") +
                  kRule + QStringLiteral("\r\n"));
}

// The value 0 is neither 980 nor 981 and prints the calculation line, so the page text singles out
// 980 among these three.
TEST(ReportPageText, HeightMethodLine) {
    const struct {
        std::int16_t method;
        const char* line;
    } cases[] = {
        {980, "Method of peak height analysis: maximum value\r\n"},
        {981, "Method of peak height analysis: calculation\r\n"},
        {0, "Method of peak height analysis: calculation\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(reportPageText({}, describedMethod(), c.method, {}).contains(c.line))
            << c.method;
}

TEST(ReportPageText, TheBoxTextIsCutAt1999Characters) {
    // The text is 2000 characters long: 1998 x, then y as number 1999 and z as number 2000. The y
    // must survive and the z must go, which catches a limit that is off by one either way.
    const QString box = QString(1998, u'x') + QStringLiteral("yz");
    const QString page = reportPageText({}, describedMethod(), 980, box);
    EXPECT_TRUE(page.endsWith(QString(1998, u'x') + u'y'));
    // This holds for the whole page only because no header text of describedMethod() contains a z.
    // Keep it so when changing those fields.
    EXPECT_FALSE(page.contains(u'z'));
}

// "&" is the prefix of the page: the user's texts are doubled so they print
// as typed, while the header's own "Date && time" prints one "&".
TEST(ReportPageText, AmpersandsOfTheUserPrintAsTyped) {
    MethodParams m = describedMethod();
    m.setDescriptionLine(2, "R&D");
    // Each ampersand is doubled by itself, so a pair that the user typed becomes four and prints
    // as two again.
    m.setDescriptionLine(4, "A && B");
    const QString page =
        reportPageText(QStringLiteral("Velmor - [a&b.vlm]"), m, 980, QStringLiteral("x&y"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("Velmor - [a&&b.vlm]\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("Name:  R&&D\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("\r\nA &&&& B\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("x&&y")));
}

// --- the drawing, on an image

QImage blankPage(int w = 400, int h = 300) {
    // Qt needs an application object before it can handle fonts. The helpers below call
    // blankPage() before pageFont(), and that order has to stay.
    testing::testApplication();
    QImage page(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels. Both inkBox(), which takes anything not white as ink, and
    // the comparisons of whole images need a known background.
    page.fill(Qt::white);
    return page;
}

QFont pageFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the glyphs independent of the screen's resolution, so the pixel
    // limits in the tests below mean the same everywhere.
    f.setPixelSize(14);
    return f;
}

// The smallest rectangle holding every non-white pixel (empty when none).
Rect inkBox(const QImage& image) {
    // The box starts inside out, with left and top at the far edges and right and bottom at 0, so
    // the first ink pixel sets all four sides. Right and bottom are exclusive: a single pixel at
    // (5, 7) gives 5, 7, 6, 8. On a blank page the box stays inside out and comes back as an empty
    // one.
    Rect box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.isEmpty() ? Rect{} : box;
}

QImage drawPage(const QString& text, const Rect& rect) {
    QImage page = blankPage();
    Canvas canvas(page);
    drawReportPage(canvas, text, rect, pageFont());
    return page;
}

// The same text drawn plainly (no prefix, no tabs) at (x, y).
QImage drawPlain(const QString& text, int x, int y) {
    // This is the independent reference for drawPage(): with no prefix handling, an ampersand in
    // the text is drawn as it stands. The rectangle runs to the edge of the default page, so the
    // text is placed by its top left corner alone.
    QImage page = blankPage();
    Canvas canvas(page);
    canvas.setFont(pageFont());
    canvas.drawText(text, Rect{x, y, 400, 300}, dt::kNoPrefix | dt::kSingleLine);
    return page;
}

TEST(ReportPageDrawing, TextStartsAtTheTopLeftAndNothingLeavesTheFrame) {
    // The frame is 160 pixels wide and 90 high. Forty capital Ms in a 14 pixel font are wider than
    // that and thirty lines are higher, so the text has to overrun both the right and the bottom
    // edge.
    const Rect frame{40, 30, 200, 120};
    QString text;
    for (int i = 0; i < 30; ++i) text += QString(40, u'M') + QStringLiteral(" line %1\r\n").arg(i);
    const QImage page = drawPage(text, frame);
    const Rect ink = inkBox(page);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.intersected(frame), ink);  // clipped to the frame
    // The first glyph does not touch the corner exactly: a small side bearing and the space above
    // the capitals are allowed for.
    EXPECT_LT(ink.left - frame.left, 4);
    EXPECT_LT(ink.top - frame.top, 6);
    EXPECT_EQ(ink.right, frame.right);    // the long lines are cut, not wrapped ...
    EXPECT_EQ(ink.bottom, frame.bottom);  // ... and the lines that do not fit are lost
}

TEST(ReportPageDrawing, LinesBreakOnlyAtLineEnds) {
    const Rect frame{10, 10, 390, 290};
    // Seventeen words make 84 characters, too many for the 380 pixels of the frame, so a drawing
    // that wrapped at spaces would need a second row.
    const QImage one = drawPage(QStringLiteral("word word word word word word word word word word "
                                               "word word word word word word word"),
                                frame);
    const QImage two = drawPage(QStringLiteral("word\r\nword"), frame);
    // Both drawings have the same glyphs in their rows, so the ink heights differ by exactly the
    // distance from one row to the next. If one row has 11 pixels of ink and two have 27, the
    // distance is 16. The ink of a single row stays below that distance, while a wrapped text
    // would exceed it.
    const int lineHeight = inkBox(two).height() - inkBox(drawPage("word", frame)).height();
    EXPECT_GT(lineHeight, 10);
    EXPECT_LT(inkBox(one).height(), lineHeight);  // one row only
}

TEST(ReportPageDrawing, DoubleAmpersandPrintsOneAndTabsStopEveryTenCharacters) {
    const Rect frame{20, 10, 390, 290};
    EXPECT_EQ(drawPage(QStringLiteral("Date && time:"), frame),
              drawPlain(QStringLiteral("Date & time:"), 20, 10));
    QImage probe = blankPage();
    Canvas canvas(probe);
    canvas.setFont(pageFont());
    // The stop is measured with the same font as the page, since it depends on the average
    // character width and not on a fixed number of pixels.
    const int stop = 10 * canvas.averageCharWidth();
    EXPECT_EQ(drawPage(QStringLiteral("\tX"), frame),
              drawPlain(QStringLiteral("X"), 20 + stop, 10));
    // The tab moves on to the next stop and does not add a full stop's width to the text before
    // it: X lands where it did after a leading tab, though "ab" comes first. The expected image is
    // drawn in two steps, X over a page that already holds "ab".
    EXPECT_EQ(drawPage(QStringLiteral("ab\tX"), frame), [&] {
        QImage page = drawPlain(QStringLiteral("ab"), 20, 10);
        Canvas c(page);
        c.setFont(pageFont());
        c.drawText(QStringLiteral("X"), Rect{20 + stop, 10, 400, 300},
                   dt::kNoPrefix | dt::kSingleLine);
        return page;
    }());
}

// --- Print in the dialog, through the print job on an image printer

class ReportPrint : public ReportWindow {
  protected:
    void SetUp() override {
        // The base set-up creates the window, so it has to run before anything here touches the
        // session or the program's print system.
        ReportWindow::SetUp();
        FontRecord font = w->session().settings().printFont();
        // The face is fixed so that the printed page and expectedPage() draw with the same named
        // font, whatever the default settings hold.
        font.setFaceName("DejaVu Sans");
        arrange(w->session()).settings().setPrintFont(font);
        rig.programs.back()->printSystem().set(printer);
    }
    // The page the printout should give for this caption and box text.
    QImage expectedPage(const QString& caption, const QString& box, std::int16_t method) {
        QImage p(printer->pageSize, QImage::Format_RGB32);
        p.fill(Qt::white);
        Canvas canvas(p);
        const PageSetupData setup = PageSetupData::of(w->session().settings());
        const QFont font = fontFromRecord(printerFont(setup.printFont(), printer->dpi));
        drawReportPage(canvas, reportPageText(caption, w->session().method(), method, box),
                       pageRect(setup, printer->dpi, printer->dpi), font);
        // Images of different formats do not compare equal even when they look the same, so the
        // expected page takes the format of the printed one.
        return p.convertToFormat(printer->endedPages.at(0).format());
    }
    // The full list of requests for one page in order. Comparing against all of it also catches a
    // second job or a printer that is not released.
    static std::vector<std::string> onePage() {
        return {"open", "start Velmor report", "endPage", "endDocument", "release"};
    }

    // The fixture shares the printer with the program and can so read its records after the dialog
    // has closed. A test that puts a new printer here must also set it in the program again.
    std::shared_ptr<ImagePrintSystem> printer = std::make_shared<ImagePrintSystem>();
};

TEST_F(ReportPrint, PrintsTheHeaderAndWhatTheBoxHoldsNow) {
    storeTwoPeaks();
    arrange(w->session()).method().setDescriptionLine(2, "Nitrite & nitrate");
    const QString typed = QStringLiteral("My own words\r\n1\t10.0\t0.500");
    // The script is queued before the command that opens the dialog, and it has to close the
    // dialog itself. The typed text goes in after the click on kCalculated, so it is the last
    // thing put in the box, and the method shows up as 981 in the expected header.
    rig.dialogs.then([&](TemplateDialog& d) {
        d.clickItem(kCalculated);
        d.setItemText(kReportBox, typed);
        d.clickItem(kPrint);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.itemText(kReportBox), typed);  // the box keeps its text
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(printer->requests, onePage());
    EXPECT_EQ(printer->documentsSent, 1);
    ASSERT_EQ(printer->endedPages.size(), 1u);
    EXPECT_EQ(printer->endedPages[0], expectedPage({}, typed, 981));
    // Guards the comparison itself: if the box text did not reach the image, both expected pages
    // would look alike and the check above would prove nothing.
    EXPECT_NE(printer->endedPages[0], expectedPage({}, QStringLiteral("other words"), 981));
    EXPECT_TRUE(rig.prompts.messages.empty());
}

// The first line is the caption of the last load or save that succeeded: it
// stays after New and after an open that failed.
TEST_F(ReportPrint, TheFirstLineIsTheCaptionOfTheLastSuccessfulLoadOrSave) {
    storeTwoPeaks();
    const QString dir = QString::fromStdString(rig.path());
    ASSERT_TRUE(saveDataFileTo(w->session(), rig.services(), dir + QStringLiteral("/run.vlm")));
    // The copy holds the same data under another name, so a page printed after loading it differs
    // from one of run.vlm only by its caption.
    ASSERT_TRUE(QFile::copy(dir + QStringLiteral("/run.vlm"), dir + QStringLiteral("/copy.vlm")));
    QFile bad(dir + QStringLiteral("/bad.vlm"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a measuring-data file");
    bad.close();
    // Finds the printed caption by its pixels: it prints once, draws the expected page for each
    // candidate and returns the one that matches exactly. With no match it returns a text that
    // none of the checks expects, so the failure message is readable.
    const auto printedCaption = [&] {
        // Earlier pages have to go, since the size check and the comparison both look at this
        // print alone.
        printer->endedPages.clear();
        rig.dialogs.then([](TemplateDialog& d) {
            d.clickItem(kPrint);
            d.clickItem(kClose);
        });
        w->command(107);
        EXPECT_EQ(printer->endedPages.size(), 1u);
        for (const char* caption : {"", "Velmor - [run.vlm]", "Velmor - [copy.vlm]"}) {
            // After New the store is empty and the box shows a fixed sentence instead of a report,
            // so the expected box text depends on the state of the session.
            const QString box = w->session().points().empty()
                                    ? QStringLiteral("No data for analysis")
                                    : expectedReport(10.0, 10.0, 980);
            if (!printer->endedPages.empty() &&
                printer->endedPages[0] == expectedPage(QString::fromUtf8(caption), box, 980))
                return std::string(caption);
        }
        return std::string("(another page)");
    };
    w->command(101);  // New: an empty store, an untitled window
    ASSERT_TRUE(w->session().points().empty());
    EXPECT_EQ(printedCaption(), "Velmor - [run.vlm]");
    rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(dir + QStringLiteral("/bad.vlm")));
    w->command(102);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);  // the file cannot be read
    EXPECT_EQ(printedCaption(), "Velmor - [run.vlm]");
    rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(dir + QStringLiteral("/copy.vlm")));
    w->command(102);
    ASSERT_FALSE(w->session().points().empty());
    EXPECT_EQ(printedCaption(), "Velmor - [copy.vlm]");
}

TEST_F(ReportPrint, ThePageFrameAndFontFollowThePageSetup) {
    storeTwoPeaks();
    arrange(w->session()).settings().setLeftMargin(1.0);
    arrange(w->session()).settings().setTopMargin(3.0);
    arrange(w->session()).settings().setFrameWidth(10.0);
    arrange(w->session()).settings().setFrameHeight(5.0);
    FontRecord font = w->session().settings().printFont();
    font.setHeight(20);
    arrange(w->session()).settings().setPrintFont(font);
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(kPrint);
        d.clickItem(kClose);
    });
    w->command(107);
    ASSERT_EQ(printer->endedPages.size(), 1u);
    const Rect ink = inkBox(printer->endedPages[0]);
    // One inch is 2.54 cm, so 1 cm is 39.37 pixels and 3 cm is 118.1. The right edge is 1 + 10 cm,
    // or 433.07, and the bottom edge 3 + 5 cm, or 314.96. That gives 315, so the edges are rounded
    // and not cut off.
    const Rect frame{39, 118, 433, 315};  // 1, 3, 11 and 8 cm at 100 pixels per inch
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.intersected(frame), ink);
    EXPECT_LT(ink.left - frame.left, 4);
    EXPECT_EQ(ink.right, frame.right);  // the rule of minus signs is wider than 10 cm
    // This page is computed with the same frame function as the printout and would move along with
    // an error in it. The literal frame above is what pins the position.
    EXPECT_EQ(printer->endedPages[0], expectedPage({}, expectedReport(10.0, 10.0, 980), 980));
}

TEST_F(ReportPrint, PrintPressedAgainWhileThePageSpoolsStartsNoSecondJob) {
    TemplateDialog* report = nullptr;
    // The hook runs while the first print is still under way and presses Print from inside it. The
    // pointer is set only around that click, so the hook does nothing once the dialog is on its
    // way out.
    printer->whileSpooling = [&] {
        if (report) report->clickItem(kPrint);
    };
    rig.dialogs.then([&](TemplateDialog& d) {
        report = &d;
        d.clickItem(kPrint);
        report = nullptr;
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(printer->requests, onePage());
    EXPECT_EQ(printer->documentsSent, 1);
    EXPECT_TRUE(rig.prompts.messages.empty());
}

// A failed print shows its message and leaves the dialog open with its text;
// the next Print is a job of its own and prints.
struct FailedPrint {
    const char* what;
    // Arms one failure on a fresh printer. The window is passed as well because the cancelling
    // case has to find the abort box among its children.
    std::function<void(ImagePrintSystem&, MeasurementWindow&)> arrange;
    const char* message;
};

TEST_F(ReportPrint, AFailedPrintIsReportedAndTheNextOnePrints) {
    // Each failure is armed for the first print only. The second Print in the same dialog must
    // then succeed without any further set-up.
    const FailedPrint cases[] = {
        {"start refused", [](ImagePrintSystem& p, MeasurementWindow&) { p.startAnswers = {-1}; },
         "General Printer Error"},
        {"disk full", [](ImagePrintSystem& p, MeasurementWindow&) { p.endPageAnswers = {-4}; },
         "No disk space for spooling"},
        {"cancelled while spooling",
         [](ImagePrintSystem& p, MeasurementWindow& w) {
             p.whileSpooling = [&p, &w] {
                 if (auto* box = w.findChild<TemplateDialog*>(QStringLiteral("PIABORT")))
                     box->clickItem(102);
                 p.whileSpooling = nullptr;
             };
         },
         "Printing Halted"},
    };
    for (const FailedPrint& c : cases) {
        // A new printer for each case starts its counts and pages from nothing, and the messages
        // are cleared for the same reason, as the rig is shared by all cases.
        printer = std::make_shared<ImagePrintSystem>();
        rig.programs.back()->printSystem().set(printer);
        rig.prompts.messages.clear();
        c.arrange(*printer, *w);
        rig.dialogs.then([&](TemplateDialog& d) {
            d.setItemText(kReportBox, "typed");
            d.clickItem(kPrint);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(d.itemText(kReportBox), "typed");
            d.clickItem(kPrint);
            d.clickItem(kClose);
        });
        w->command(107);
        ASSERT_EQ(rig.prompts.messages.size(), 1u) << c.what;
        EXPECT_TRUE(rig.prompts.messages[0].text.startsWith(c.message)) << c.what;
        // Two prints were started and one document was sent, so the failed attempt did not count
        // as sent.
        EXPECT_EQ(printer->documentsSent, 1) << c.what;
        ASSERT_FALSE(printer->endedPages.empty()) << c.what;
        // The last page is compared because a failed attempt may have left a page of its own
        // before it.
        EXPECT_EQ(printer->endedPages.back(), expectedPage({}, QStringLiteral("typed"), 980))
            << c.what;
    }
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

// --- Save as PDF in the dialog: the printed page, without a printer

TEST_F(ReportPrint, SaveAsPdfWritesThePrintedPageWithItsText) {
    storeTwoPeaks();
    arrange(w->session()).method().setDescriptionLine(2, "Nitrite & nitrate");
    const QString typed = QStringLiteral("My own words\r\n1\t10.0\t0.500");
    const QString path = QString::fromStdString(rig.path()) + QStringLiteral("/report.pdf");
    // The answers are used up in order: the first click on the button gets the path, the second
    // gets the cancel.
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(path));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel());
    rig.dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(kSavePdf), QStringLiteral("&Save as PDF\u2026"));
        EXPECT_TRUE(d.textsThatDoNotFit().empty());
        d.clickItem(kCalculated);
        d.setItemText(kReportBox, typed);
        d.clickItem(kSavePdf);
        d.clickItem(kSavePdf);  // cancelled: nothing more
        EXPECT_FALSE(d.ended());
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_TRUE(printer->requests.empty());  // no printer was asked
    EXPECT_TRUE(rig.prompts.messages.empty());
    ASSERT_EQ(rig.prompts.saveRequests.size(), 2u);
    EXPECT_EQ(rig.prompts.saveRequests[0].filters, QStringList{"PDF document (*.pdf)"});
    EXPECT_EQ(testing::pdfPages(path), 1);
    EXPECT_TRUE(testing::pdfFontsEmbedded(path));
    const QString text = testing::pdfText(path);
    // Ampersands are doubled in the page text, so finding single ones here shows that the PDF went
    // through the same prefix handling as the printed page. The calculation line shows that the
    // method chosen in the dialog was used.
    for (const char* line : {"Date & time:", "Nitrite & nitrate",
                             "Method of peak height analysis: calculation", "My own words"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST_F(ReportPrint, SaveAsPdfThatCannotWriteSaysSo) {
    // The folder does not exist, so the file cannot be created. The message must name the file,
    // and nothing may be left at the path.
    const QString path = QString::fromStdString(rig.path()) + QStringLiteral("/no/dir/r.pdf");
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(path));
    rig.dialogs.then([&](TemplateDialog& d) {
        d.clickItem(kSavePdf);
        d.clickItem(kClose);
    });
    w->command(107);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].caption, "Report");
    EXPECT_TRUE(rig.prompts.messages[0].text.contains(QStringLiteral("r.pdf")));
    EXPECT_FALSE(QFile::exists(path));
}

// Save as PDF writes through the save helper: never over the run's own data
// file (by its name or a link), never into a FIFO, and a full disk leaves
// the older file as it was.
TEST_F(ReportPrint, SaveAsPdfNeverReplacesTheRunAPipeOrAnOlderFileOnFailure) {
    const std::string dir = rig.path();
    const std::string run = dir + "/run.vlm";
    // Creates the run's file with no bytes in it. The size check at the end relies on this:
    // anything written through either name would make it larger than 0.
    QFile(QString::fromStdString(run)).open(QIODevice::WriteOnly);
    arrange(w->session()).dataFile().path = run;
    arrange(w->session()).untitled() = false;
    // The link's target is relative and is resolved from the folder of the link, so it leads to
    // the run's file under a different name.
    std::filesystem::create_symlink("run.vlm", dir + "/link.pdf");
    // Opening a FIFO for writing normally waits for a reader, and there is none here. A save that
    // opened the pipe could hang the test, so it has to be refused beforehand.
    ASSERT_EQ(::mkfifo((dir + "/pipe.pdf").c_str(), 0600), 0);
    {
        // The inner block closes the file, so "older" is on disk before the dialog tries to
        // replace it.
        QFile older(QString::fromStdString(dir + "/older.pdf"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    const struct {
        const char* name;
        const char* reason;
        bool diskFull;
    } cases[] = {
        {"run.vlm", "this is the same file as ", false},
        {"link.pdf", "this is the same file as ", false},
        {"pipe.pdf", "this is not an ordinary file", false},
        {"older.pdf", "No space left on device", true},
    };
    for (const auto& c : cases)
        rig.prompts.saveAnswers.push_back(
            ScriptedPrompts::accept(QString::fromStdString(dir + "/" + c.name)));
    rig.dialogs.then([&](TemplateDialog& d) {
        for (const auto& c : cases) {
            // The plan is set anew for each click and cleared right after it, so the failing first
            // write hits only the disk-full case and cannot leak into other saves.
            SaveFaultPlan plan;
            plan.failAtWrite = c.diskFull ? 1 : 0;
            setSaveFaultPlan(plan);
            d.clickItem(kSavePdf);
            clearSaveFaultPlan();
        }
        d.clickItem(kClose);
    });
    w->command(107);
    // Each of the four saves must report exactly one message. The loop below relies on this, since
    // it matches messages to cases by position.
    ASSERT_EQ(rig.prompts.messages.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(rig.prompts.messages[i].text.contains(
            QString::fromStdString(dir + "/" + cases[i].name + ": " + cases[i].reason)))
            << rig.prompts.messages[i].text.toStdString();
    EXPECT_EQ(std::filesystem::file_size(run), 0u);
    // A save that replaced the name instead of following it would leave the run's file untouched
    // but turn the link into an ordinary file, which the size check alone would miss. The pipe is
    // checked in the same way.
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.pdf"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/pipe.pdf"));
    QFile older(QString::fromStdString(dir + "/older.pdf"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older");
}

}  // namespace
}  // namespace velmor

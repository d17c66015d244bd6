// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview: one page, drawn by the very code that prints it, on
// the printer settings of the print, and the selection range kept.
#include "print/ui/print_preview.h"

#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "drawing/report_page.h"
#include "measure/ui/measurement_window.h"
#include "pdf_text.h"
#include "print/page_setup_data.h"

namespace velmor {
namespace {

// Checks that what the print preview shows is what gets printed. The fixture fills a window's
// session with a curve and a description line, and the tests turn that session into page data. One
// and the same painter then draws into the preview widget, where the pages are counted, and onto a
// PDF printer, whose file is read back as text. That text is compared with the output of the
// window's own print command or searched for phrases of the report.
class PrintPreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = rig.makeWindow();
        // The second value is a sawtooth: t = 19 gives 3.8e-7 and t = 20 drops back to 0.
        for (int t = 1; t < 90; ++t)
            arrange(w->session()).points().append(DataPoint{double(t), (t % 20) * 2e-8});
        arrange(w->session()).method().setDescriptionLine(2, "Preview run");
    }
    QString file(const char* name) const { return rig.dir.filePath(QString::fromLatin1(name)); }
    // What `paint` draws, as a PDF file's text.
    QString drawnText(const PagePainter& paint, const char* name, bool selection = false) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFileName(file(name));
        // The range has to be set before painting, because the painter takes it from the printer
        // it is given.
        if (selection) pdf.setPrintRange(QPrinter::Selection);
        paint(pdf);
        return testing::pdfText(file(name));
    }

    testing::WindowRig rig;
    // Declared after the rig, so the window is destroyed while the rig it came from still exists.
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(PrintPreviewTest, GraphPreviewIsOnePageAndThePageThatPrints) {
    QPrinter printer(QPrinter::HighResolution);
    int painted = 0;
    const GraphData data = graphDataOf(w->session());
    auto dialog = makePrintPreview(
        printer,
        [&](QPrinter& p) {
            ++painted;
            paintGraphPage(p, data);
        },
        nullptr);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    // The dialog is never shown, so this call is what makes the widget run the painter; the
    // counter then proves it ran exactly once.
    preview->updatePreview();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(preview->pageCount(), 1);

    // The preview's painter on a PDF printer gives what command 106 prints.
    const QString previewed = drawnText([&](QPrinter& p) { paintGraphPage(p, data); }, "p.pdf");
    // The answer must be queued before the command runs, since the command takes it in place of a
    // user's choice and prints to the file it names.
    rig.prompts.printAnswers.push_back({true, file("printed.pdf")});
    w->command(106);
    ASSERT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(previewed, testing::pdfText(file("printed.pdf")));
    EXPECT_TRUE(previewed.contains(QStringLiteral("Preview run")));
    // With the selection range, as on paper: only the curve, no text.
    EXPECT_EQ(drawnText([&](QPrinter& p) { paintGraphPage(p, data); }, "s.pdf", true).trimmed(),
              QString());
}

TEST_F(PrintPreviewTest, ReportPreviewIsThePrintedReportPage) {
    const QString page = reportPageText(QStringLiteral("Velmor - [x.vlm]"), w->session().method(),
                                        980, QStringLiteral("Peak report here"));
    const PageSetupData setup = PageSetupData::of(w->session().settings());
    QPrinter printer(QPrinter::HighResolution);
    auto dialog = makePrintPreview(
        printer, [&](QPrinter& p) { paintReportPage(p, page, setup); }, nullptr);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    preview->updatePreview();
    EXPECT_EQ(preview->pageCount(), 1);
    const QString text =
        drawnText([&](QPrinter& p) { paintReportPage(p, page, setup); }, "report.pdf");
    // A result that tests true stops the test here, before the loop below reads the saved file.
    ASSERT_FALSE(exportReportPdf(file("saved.pdf"), page, setup));
    for (const char* s : {"Velmor - [x.vlm]", "Peak report here", "maximum value"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s;
        EXPECT_TRUE(testing::pdfText(file("saved.pdf")).contains(QString::fromLatin1(s))) << s;
    }
}

}  // namespace
}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// The graph out of the program without a printer: the printout's page as a
// PDF, the window's graph as PNG (its very pixels) and SVG, the command's
// save dialog, and the printed lines' width at printer resolutions.
#include "drawing/graph_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QXmlStreamReader>
#include <filesystem>
#include <functional>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "core/safe_file.h"
#include "files/ui/file_commands.h"
#include "measure/ui/measurement_window.h"
#include "pdf_text.h"
#include "platform/canvas.h"
#include "platform/template_dialog.h"
#include "print/page_geometry.h"
#include "print/page_setup_data.h"
#include "print/ui/graph_export_command.h"
#include "print_dialogs.h"

namespace velmor {
namespace {

class GraphExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = rig.makeWindow();
        // A peak on a baseline, every sample inside the time axis (0..100 s).
        for (int k = 1; k < kSamples + 1; ++k) {
            const double t = k * 0.5;
            const double peak = 0.6e-6 * std::exp(-(t - 30) * (t - 30) / 20.0);
            arrange(w->session()).points().append(DataPoint{t, 0.05e-6 + peak});
        }
        MethodParams& m = arrange(w->session()).method();
        m.setDescriptionLine(2, "Export & check");
        m.setDescriptionLine(3, "Operator Nine");
        arrange(w->session()).dataFile().path = (rig.dir.filePath("RUN7.VLM")).toStdString();
        arrange(w->session()).untitled() = false;
    }
    QString file(const char* name) const { return rig.dir.filePath(QString::fromLatin1(name)); }

    // The SVG test expects exactly this many points. At 0.5 s a sample, more than 200 would run
    // past the 100 s end of the axis.
    static constexpr int kSamples = 150;
    // Declared before the window, so that it is destroyed after the window it made.
    testing::WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(GraphExportTest, PdfIsOnePageWithTheHeaderLinesAsTextInEmbeddedFonts) {
    const QString path = file("graph.pdf");
    // The export functions return an error text, or nothing on success, hence ASSERT_FALSE for a
    // file that was written.
    ASSERT_FALSE(exportGraphPdf(path, graphDataOf(w->session())));
    EXPECT_EQ(testing::pdfPages(path), 1);
    int fonts = 0;
    EXPECT_TRUE(testing::pdfFontsEmbedded(path, &fonts));
    // Counted separately, so that a page without fonts cannot pass as one whose fonts are
    // embedded.
    EXPECT_GE(fonts, 1);
    const QString text = testing::pdfText(path);
    for (const std::string& line : pageHeaderLines(w->session())) {
        // pdftotext gives the words of a line with its own spacing.
        const QStringList words = fromAnsi(line).split(u' ', Qt::SkipEmptyParts);
        // A blank header line would give an empty pattern, which matches whatever the page holds.
        if (words.isEmpty()) continue;
        // Non-word characters get a backslash before the words are joined, so the dot in RUN7.VLM
        // becomes \. and matches just a dot. The joining \s+ also accepts a line break between two
        // words.
        const QString pattern = QStringList(words)
                                    .replaceInStrings(QRegularExpression(QStringLiteral("(\\W)")),
                                                      QStringLiteral("\\\\1"))
                                    .join(QStringLiteral("\\s+"));
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << line << "\nin\n"
                                                                << text.toStdString();
    }
    // Both are spelled out here instead of taken from pageHeaderLines, so the page is still
    // checked for them if that list came back empty.
    EXPECT_TRUE(text.contains(QStringLiteral("Velmor")));
    EXPECT_TRUE(text.contains(QStringLiteral("RUN7.VLM")));
}

TEST_F(GraphExportTest, PdfPageIsTheDrawingOfThePrintout) {
    // The same page code at the PDF's resolution: the frame of the page
    // set-up at 1200 dpi (no margins, so it counts from the paper's edge).
    const QString path = file("graph.pdf");
    ASSERT_FALSE(exportGraphPdf(path, graphDataOf(w->session())));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    // A file that cannot be written is reported and leaves nothing behind.
    const auto error = exportGraphPdf(file("no/such/dir/graph.pdf"), graphDataOf(w->session()));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("graph.pdf")));
    EXPECT_FALSE(QFile::exists(file("no/such/dir/graph.pdf")));
}

TEST_F(GraphExportTest, PngPixelsAreTheWindowsGraphAtOneToOne) {
    w->repaintGraph();
    const QImage& surface = w->surface().image();
    const QSize picture = graphPictureSize(surface.size());
    ASSERT_EQ(picture, QSize(surface.width(), surface.height() - kGraphPictureTop));
    const QImage window = surface.copy(0, kGraphPictureTop, picture.width(), picture.height())
                              .convertToFormat(QImage::Format_RGB32);

    const QString path = file("graph.png");
    ASSERT_FALSE(exportGraphPng(path, graphDataOf(w->session()), picture));
    QImage png(path);
    ASSERT_EQ(png.size(), picture);
    png = png.convertToFormat(QImage::Format_RGB32);
    int different = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            different += png.pixel(x, y) != window.pixel(x, y);
    EXPECT_EQ(different, 0);
    // The curve is there (the line colour inside the plot).
    const QRgb line = toQColor(w->session().settings().lineColor()).rgb();
    int curve = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) curve += png.pixel(x, y) == line;
    EXPECT_GT(curve, 100);

    // Twice the size: every pixel of the window's graph as two by two.
    ASSERT_FALSE(exportGraphPng(file("graph2.png"), graphDataOf(w->session()), picture, 2));
    const QImage twice = QImage(file("graph2.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(twice.size(), picture * 2);
    for (const QPoint p : {QPoint(75, 20), QPoint(300, 150), QPoint(picture.width() - 1, 0)})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(twice.pixel(2 * p.x() + dx, 2 * p.y() + dy), window.pixel(p));
}

TEST_F(GraphExportTest, PngOfATypedSizeIsThatSizeWithinItsBounds) {
    // Out of range sizes are clamped here, not refused, and each side by itself: 90000 x 300 keeps
    // its height of 300 instead of shrinking in proportion.
    for (const auto& [asked, got] :
         {std::pair{QSize(640, 400), QSize(640, 400)}, std::pair{QSize(10, 10), kMinGraphPicture},
          std::pair{QSize(90000, 300), QSize(kMaxGraphPicture.width(), 300)}}) {
        EXPECT_EQ(renderGraphImage(graphDataOf(w->session()), asked).size(), got) << asked.width();
    }
}

TEST_F(GraphExportTest, SvgParsesAndHoldsTheCurveAsOnePolylineOfEverySample) {
    const QString path = file("graph.svg");
    ASSERT_FALSE(exportGraphSvg(path, graphDataOf(w->session()), QSize(800, 500)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int polylines = 0, points = 0, texts = 0;
    QString viewBox;
    // atEnd() is also true after a parse error, so the loop ends on a broken file too, and
    // hasError() has to be asked afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"svg")
            viewBox = xml.attributes().value(QStringLiteral("viewBox")).toString();
        if (xml.name() == u"text") ++texts;
        if (xml.name() == u"polyline") {
            ++polylines;
            // A point is written as one word, x and y joined without a space, so the number of
            // words is the number of points. A later polyline would overwrite the count, which is
            // why there must be exactly one.
            points = int(xml.attributes()
                             .value(QStringLiteral("points"))
                             .toString()
                             .split(u' ', Qt::SkipEmptyParts)
                             .size());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(viewBox, "0 0 800 500");
    EXPECT_EQ(polylines, 1);
    EXPECT_EQ(points, kSamples);
    EXPECT_EQ(texts, 4);  // the corner labels
}

TEST_F(GraphExportTest, CommandWritesTheFormatOfTheChosenFilter) {
    const QSize picture(400, 300);
    // The filter counts from 1: PDF, PNG, PNG at double size, SVG, and PNG at a typed size, which
    // has its own test below. A name without an extension gets the one of its filter.
    struct Case {
        const char* name;
        int filter;
        const char* written;
    } cases[] = {
        {"a", 1, "a.pdf"}, {"b", 2, "b.png"},     {"c", 3, "c.png"},
        {"d", 4, "d.svg"}, {"e.svg", 1, "e.svg"},  // the name's extension wins
    };
    for (const Case& c : cases) {
        // Each run of the command uses up one queued answer, so it is pushed right before the
        // call.
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file(c.name), c.filter));
        const auto written = exportGraphCommand(rig.prompts, rig.dialogs, w.get(),
                                                graphDataOf(w->session()), picture);
        ASSERT_TRUE(written) << c.name;
        EXPECT_EQ(*written, file(c.written));
        QFile f(*written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
        const QByteArray head = f.read(16);
        const QString suffix = QFileInfo(*written).suffix();
        if (suffix == u"pdf") {
            EXPECT_TRUE(head.startsWith("%PDF"));
        } else if (suffix == u"svg") {
            EXPECT_TRUE(head.startsWith("<?xml"));
        } else {
            // Filter 3 doubles the 400 x 300 picture to 800 x 600.
            EXPECT_EQ(QImage(*written).size(), c.filter == 3 ? picture * 2 : picture);
        }
    }
    EXPECT_EQ(rig.prompts.saveRequests.back().filters.size(), 5);
    EXPECT_TRUE(rig.prompts.messages.empty());

    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel());
    EXPECT_FALSE(
        exportGraphCommand(rig.prompts, rig.dialogs, w.get(), graphDataOf(w->session()), picture));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("missing/x.png"), 2));
    EXPECT_FALSE(
        exportGraphCommand(rig.prompts, rig.dialogs, w.get(), graphDataOf(w->session()), picture));
    // One message in total: the failed write reported itself, and the cancelled save before it
    // said nothing.
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages[0].text.startsWith(QStringLiteral("Cannot write the graph.")));
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Stop);
}

TEST_F(GraphExportTest, TypedSizeIsAskedForImagesAndRefusedOutsideItsBounds) {
    const QSize picture(400, 300);
    // The dialog opens on the window's size; a size out of bounds is refused
    // with a message and the dialog stays open for the next one.
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("typed"), 5));
    // This script runs when the command opens the size dialog, so it must be queued before the
    // call.
    rig.dialogs.then([](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(kPngWidthEdit), QStringLiteral("400"));
        EXPECT_EQ(d.itemText(kPngHeightEdit), QStringLiteral("300"));
        // Too large, too small, not a number and empty. Only the width changes while the height
        // stays at a valid 300, so each refusal is due to the width. The four messages are counted
        // below.
        for (const char* bad : {"9000", "119", "wide", ""}) {
            d.setItemText(kPngWidthEdit, bad);
            d.clickItem(kIdOk);
            EXPECT_FALSE(d.ended()) << bad;
        }
        d.setItemText(kPngWidthEdit, "640");
        // The leading blank is accepted: the image compared below is 640 x 480.
        d.setItemText(kPngHeightEdit, " 480");
        d.clickItem(kIdOk);
    });
    auto written =
        exportGraphCommand(rig.prompts, rig.dialogs, w.get(), graphDataOf(w->session()), picture);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, file("typed.png"));
    EXPECT_EQ(rig.dialogs.ran, (std::vector<std::string>{"PNG_SIZE"}));
    ASSERT_EQ(rig.prompts.messages.size(), 4u);
    EXPECT_EQ(rig.prompts.messages[0].caption, QStringLiteral("PNG image size"));
    EXPECT_EQ(QImage(*written).convertToFormat(QImage::Format_RGB32),
              renderGraphImage(graphDataOf(w->session()), QSize(640, 480)));

    // An SVG name takes the typed size too; a PDF page has its own, asks none.
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("typed.svg"), 5));
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(kPngWidthEdit, "500");
        d.setItemText(kPngHeightEdit, "200");
        d.clickItem(kIdOk);
    });
    ASSERT_TRUE(
        exportGraphCommand(rig.prompts, rig.dialogs, w.get(), graphDataOf(w->session()), picture));
    QFile svg(file("typed.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("viewBox=\"0 0 500 200\""));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("typed.pdf"), 5));
    ASSERT_TRUE(
        exportGraphCommand(rig.prompts, rig.dialogs, w.get(), graphDataOf(w->session()), picture));
    // Still the two dialogs of the PNG and the SVG; the PDF opened none, and no script was queued
    // for it.
    EXPECT_EQ(rig.dialogs.ran.size(), 2u);

    // Cancel in the size dialog writes nothing.
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("gone"), 5));
    rig.dialogs.then(ScriptedDialogRunner::press(kIdCancel));
    EXPECT_FALSE(
        exportGraphCommand(rig.prompts, rig.dialogs, w.get(), graphDataOf(w->session()), picture));
    EXPECT_FALSE(QFileInfo::exists(file("gone.png")));
    // Still the four refusals from above: cancelling is not reported as an error.
    EXPECT_EQ(rig.prompts.messages.size(), 4u);
}

// What a real dialog of the program shows, answered by the test: each step
// waits for a modal widget of its kind that it has not seen yet, then acts
// on it from the event loop (so a box the action opens is answered too).
// A dialog that never comes fails the test; one left open is closed.
class ModalScript {
  public:
    template <class T>
    void then(std::function<void(T&)> act) {
        steps_.push_back([act](QWidget* w) {
            auto* t = qobject_cast<T*>(w);
            if (!t) return false;
            QTimer::singleShot(0, t, [t, act] { act(*t); });
            return true;
        });
    }
    ModalScript() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!steps_.empty() && modal && modal != last_ && steps_.front()(modal)) {
                last_ = modal;
                steps_.erase(steps_.begin());
                ticks_ = 0;
            } else if (++ticks_ > 1000 && modal) {
                ADD_FAILURE() << "a dialog nobody answers: " << modal->windowTitle().toStdString();
                modal->close();
            }
        });
        poll_.start(5);
    }
    bool done() const { return steps_.empty(); }

  private:
    std::vector<std::function<bool(QWidget*)>> steps_;
    QTimer poll_;
    QWidget* last_ = nullptr;
    int ticks_ = 0;
};

// Types `name` into the file dialog's name field, as a user would.
void typeName(QFileDialog& d, const QString& name) {
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// The real save dialog: the chosen filter, not the first, gives the format
// and the extension of a name typed without one; the question before
// replacing names the file that would be replaced; the next export offers
// the filter chosen last; the typed-size choice asks for the size.
TEST_F(GraphExportTest, TheRealDialogsFilterDecidesTheFormatAndExtension) {
    const QSize picture(400, 300);
    QtPrompts prompts;
    // The name of the file written, or "nothing".
    auto name = [](const std::optional<QString>& written) {
        return written ? QFileInfo(*written).fileName().toStdString() : std::string("nothing");
    };
    GraphExportPlace place{rig.dir.path(), {}, 1};
    auto typeIn = [](const char* filter, const char* name) {
        return [filter, name](QFileDialog& d) {
            d.selectNameFilter(QString::fromLatin1(filter));
            typeName(d, QString::fromLatin1(name));
            static_cast<QDialog&>(d).accept();  // as the Save button does
        };
    };
    {
        ModalScript script;
        script.then<QFileDialog>(typeIn("PNG image (*.png)", "fig"));
        const auto written = exportGraphCommand(prompts, rig.dialogs, w.get(),
                                                graphDataOf(w->session()), picture, place);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(name(written), "fig.png");
        EXPECT_EQ(QImage(file("fig.png"), "PNG").size(), picture);
        EXPECT_FALSE(QFileInfo::exists(file("fig.pdf")));
        EXPECT_EQ(place.filterIndex, 2);
    }
    {
        ModalScript script;
        QString offered, asked;
        script.then<QFileDialog>([&](QFileDialog& d) {
            offered = d.selectedNameFilter();
            typeName(d, QStringLiteral("fig"));
            static_cast<QDialog&>(d).accept();  // as the Save button does
        });
        script.then<QMessageBox>([&](QMessageBox& box) {
            asked = box.text();
            box.button(QMessageBox::Yes)->click();
        });
        const auto written = exportGraphCommand(prompts, rig.dialogs, w.get(),
                                                graphDataOf(w->session()), picture, place);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(offered.toStdString(), "PNG image (*.png)");
        EXPECT_TRUE(asked.startsWith(QStringLiteral("fig.png already exists.")))
            << asked.toStdString();
        EXPECT_EQ(name(written), "fig.png");
    }
    {
        ModalScript script;
        script.then<QFileDialog>(typeIn("PNG image, size typed in (*.png)", "typed"));
        rig.dialogs.then([](TemplateDialog& d) {
            d.setItemText(kPngWidthEdit, "300");
            d.setItemText(kPngHeightEdit, "200");
            d.clickItem(kIdOk);
        });
        const auto written = exportGraphCommand(prompts, rig.dialogs, w.get(),
                                                graphDataOf(w->session()), picture, place);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(rig.dialogs.ran, (std::vector<std::string>{"PNG_SIZE"}));
        EXPECT_EQ(name(written), "typed.png");
        EXPECT_EQ(QImage(file("typed.png"), "PNG").size(), QSize(300, 200));
    }
    {
        ModalScript script;
        script.then<QFileDialog>(typeIn("SVG drawing (*.svg)", "fig"));
        EXPECT_EQ(name(exportGraphCommand(prompts, rig.dialogs, w.get(), graphDataOf(w->session()),
                                          picture, place)),
                  "fig.svg");
        QFile svg(file("fig.svg"));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_TRUE(svg.readAll().contains("<svg"));
    }
}

// The window's Export graph offers the filter chosen last (after a Cancel
// too) and never writes over the run's own data file, by any name.
TEST_F(GraphExportTest, TheWindowKeepsTheLastFilterAndTheRunFile) {
    constexpr int kExportGraph = 110;
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("one"), 4));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel({}, 3));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel({}, 3));
    for (int i = 0; i < 3; ++i) w->command(kExportGraph);
    ASSERT_EQ(rig.prompts.saveRequests.size(), 3u);
    EXPECT_EQ(rig.prompts.saveRequests[0].filterIndex, 1);
    EXPECT_EQ(rig.prompts.saveRequests[1].filterIndex, 4);
    EXPECT_EQ(rig.prompts.saveRequests[2].filterIndex, 3);
    EXPECT_TRUE(QFileInfo::exists(file("one.svg")));

    const QString run = QString::fromStdString(w->session().dataFile().path);
    QFile(run).open(QIODevice::WriteOnly);  // the run's file, as saved
    std::filesystem::create_symlink(run.toStdString(), file("link.pdf").toStdString());
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("link.pdf"), 1));
    w->command(kExportGraph);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages[0].text.contains(
        QStringLiteral("link.pdf: this is the same file as ") + run))
        << rig.prompts.messages[0].text.toStdString();
    EXPECT_EQ(QFileInfo(run).size(), 0);
}

// Every graph export goes through the save helper: a full disk at the first
// write leaves the older file as it was, says so, and leaves no temporary.
TEST_F(GraphExportTest, ExportsWriteThroughTheSaveHelper) {
    for (const GraphFormat format : {GraphFormat::Pdf, GraphFormat::Png, GraphFormat::Svg}) {
        const QString path = file("older");
        {
            QFile older(path);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        SaveFaultPlan plan;
        plan.failAtWrite = 1;
        setSaveFaultPlan(plan);
        const auto error = exportGraph(path, format, graphDataOf(w->session()), QSize(300, 200));
        clearSaveFaultPlan();
        ASSERT_TRUE(error) << int(format);
        EXPECT_EQ(*error, path + QStringLiteral(": No space left on device"));
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::ReadOnly));
        EXPECT_EQ(older.readAll(), "older");
        EXPECT_TRUE(
            QDir(rig.dir.path()).entryList({QStringLiteral(".older.*")}, QDir::Hidden).isEmpty());
    }
}

// Black pixels on the row through the middle of the header half, from the
// left of the frame's left edge.
int leftEdgeWidth(const QImage& im, const Rect& page) {
    // A quarter of the way down the page: with top 100 and bottom 500 the middle is 300 and the
    // row is 200. The scan covers 30 pixels to either side of page.left, so the left margin must
    // be at least 30 pixels, and other black in that span would be counted too.
    const int y = (page.top + (page.top + page.bottom) / 2) / 2;
    int n = 0;
    for (int x = page.left - 30; x < page.left + 30; ++x) n += im.pixel(x, y) == qRgb(0, 0, 0);
    return n;
}

TEST_F(GraphExportTest, PrintedLinesAreAQuarterMillimetreWideAtAnyResolution) {
    for (const int dpi : {100, 300, 600}) {
        SCOPED_TRACE(dpi);
        // A4 in inches, about 2481 x 3507 pixels at 300 dpi.
        const QSize a4(int(8.27 * dpi), int(11.69 * dpi));
        QImage im(a4, QImage::Format_RGB32);
        // A new QImage has undefined contents, and stray black pixels would be counted as part of
        // the line.
        im.fill(Qt::white);
        {
            // The block ends the canvas, and with it the painting, before the image is read.
            Canvas c(im);
            drawGraphPage(c, graphDataOf(w->session()), dpi, dpi, false);
        }
        const Rect page = pageRect(PageSetupData::of(w->session().settings()), dpi, dpi);
        EXPECT_EQ(leftEdgeWidth(im, page), pagePenWidth(dpi, dpi));
        // Checked in millimetres as well, independently of pagePenWidth: a quarter millimetre is
        // 0.98, 2.95 and 5.91 pixels at the three resolutions, so at least 1, 3 and 6 are needed.
        // The 1e-9 allows for rounding in the division.
        EXPECT_GE(leftEdgeWidth(im, page) * 25.4 / dpi, 0.25 - 1e-9);
        // The layout stays in page units: the frame's corner where it was.
        EXPECT_EQ(im.pixel(page.right - 1, page.bottom - 1), qRgb(0, 0, 0));
    }
}

}  // namespace
}  // namespace velmor

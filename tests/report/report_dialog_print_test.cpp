// The report printout: the page text, the page frame and the print font at
// the printer's resolution, the drawing of the page (pixels on an image),
// and the Print button going through a print job that draws on an image.
#include <QImage>

#include "core/real6.h"
#include "files/ui/file_commands.h"
#include "platform/canvas.h"
#include "platform/template_dialog.h"
#include "report/ui/report_page.h"
#include "report/ui/report_print_job.h"
#include "report_dialog_fixture.h"
#include "report_dialogs.h"

namespace velmor {
namespace {

using namespace report_dialog;
using testing::ReportWindow;

const QString kRule(122, u'-');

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

TEST(ReportPageText, EmptyDescriptionKeepsDateNameAndOperatorLines) {
    MethodParams m = describedMethod();
    for (int i = 0; i < 10; ++i) m.setDescriptionLine(i, "");
    EXPECT_EQ(reportPageText({}, m, 981, {}),
              QStringLiteral("\r\n") + kRule +
                  QStringLiteral("\r\nDate && time:     \r\nName:  \r\nOperator:  \r\n"
                                 "Method of peak height analysis: calculation\r\n") +
                  kRule + QStringLiteral("\r\n"));
}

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
    const QString box = QString(1998, u'x') + QStringLiteral("yz");
    const QString page = reportPageText({}, describedMethod(), 980, box);
    EXPECT_TRUE(page.endsWith(QString(1998, u'x') + u'y'));
    EXPECT_FALSE(page.contains(u'z'));
}

// "&" is the prefix of the page: the user's texts are doubled so they print
// as typed, while the header's own "Date && time" prints one "&".
TEST(ReportPageText, AmpersandsOfTheUserPrintAsTyped) {
    MethodParams m = describedMethod();
    m.setDescriptionLine(2, "R&D");
    m.setDescriptionLine(4, "A && B");
    const QString page =
        reportPageText(QStringLiteral("Velmor - [a&b.vlm]"), m, 980, QStringLiteral("x&y"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("Velmor - [a&&b.vlm]\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("Name:  R&&D\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("\r\nA &&&& B\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("x&&y")));
}

TEST(ReportTextRect, MarginsAndFrameAtThePrinterResolution) {
    GlobalSettings s = GlobalSettings::defaults();  // frame 16 x 24 cm, margins 2 and 1 cm
    EXPECT_EQ(reportTextRect(s, 300, 300), (Rect{236, 118, 2126, 2953}));
    EXPECT_EQ(reportTextRect(s, 600, 300), (Rect{472, 118, 4252, 2953}));
    s.setLeftMargin(0.0);
    s.setTopMargin(0.0);
    s.setFrameWidth(2.54);
    s.setFrameHeight(1.27);
    EXPECT_EQ(reportTextRect(s, 100, 100), (Rect{0, 0, 100, 50}));
}

TEST(PrinterFont, HeightScalesWithTheVerticalResolutionHalfToEven) {
    const struct {
        std::int16_t height;
        int dpiY;
        std::int16_t expected;
    } cases[] = {{12, 300, 36},   {12, 96, 12},    {15, 150, 22},
                 {-10, 125, -12}, {-10, 135, -14}, {0, 300, 0}};
    for (const auto& c : cases) {
        FontRecord f = FontRecord::defaults();
        f.setHeight(c.height);
        f.setWeight(700);
        const FontRecord p = printerFontRecord(f, c.dpiY);
        EXPECT_EQ(p.height(), c.expected) << c.height << " at " << c.dpiY;
        EXPECT_EQ(p.weight(), 700);
        EXPECT_EQ(p.faceName(), f.faceName());
    }
}

// --- the drawing, on an image

QImage blankPage(int w = 400, int h = 300) {
    testing::testApplication();
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

QFont pageFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    return f;
}

// The smallest rectangle holding every non-white pixel (empty when none).
Rect inkBox(const QImage& image) {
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
    QImage page = blankPage();
    Canvas canvas(page);
    canvas.setFont(pageFont());
    canvas.drawText(text, Rect{x, y, 400, 300}, dt::kNoPrefix | dt::kSingleLine);
    return page;
}

TEST(ReportPageDrawing, TextStartsAtTheTopLeftAndNothingLeavesTheFrame) {
    const Rect frame{40, 30, 200, 120};
    QString text;
    for (int i = 0; i < 30; ++i) text += QString(40, u'M') + QStringLiteral(" line %1\r\n").arg(i);
    const QImage page = drawPage(text, frame);
    const Rect ink = inkBox(page);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.intersected(frame), ink);  // clipped to the frame
    EXPECT_LT(ink.left - frame.left, 4);
    EXPECT_LT(ink.top - frame.top, 6);
    EXPECT_EQ(ink.right, frame.right);    // the long lines are cut, not wrapped ...
    EXPECT_EQ(ink.bottom, frame.bottom);  // ... and the lines that do not fit are lost
}

TEST(ReportPageDrawing, LinesBreakOnlyAtLineEnds) {
    const Rect frame{10, 10, 390, 290};
    const QImage one = drawPage(QStringLiteral("word word word word word word word word word word "
                                               "word word word word word word word"),
                                frame);
    const QImage two = drawPage(QStringLiteral("word\r\nword"), frame);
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
    const int stop = 10 * canvas.averageCharWidth();
    EXPECT_EQ(drawPage(QStringLiteral("\tX"), frame),
              drawPlain(QStringLiteral("X"), 20 + stop, 10));
    EXPECT_EQ(drawPage(QStringLiteral("ab\tX"), frame), [&] {
        QImage page = drawPlain(QStringLiteral("ab"), 20, 10);
        Canvas c(page);
        c.setFont(pageFont());
        c.drawText(QStringLiteral("X"), Rect{20 + stop, 10, 400, 300},
                   dt::kNoPrefix | dt::kSingleLine);
        return page;
    }());
}

// --- Print in the dialog, through a job that draws on an image

struct JobLog {
    std::vector<QString> calls;
    int made = 0;
};

class ImageJob final : public ReportPrintJob {
  public:
    ImageJob(QImage& page, JobLog& log, bool startFails)
        : page_(page), log_(log), fails_(startFails) {}
    void startJob(const QString& name) override {
        log_.calls.push_back(QStringLiteral("start ") + name);
        if (!fails_) canvas_ = std::make_unique<Canvas>(page_);
    }
    Canvas* canvas() override { return canvas_.get(); }
    int dotsPerInchX() const override { return 100; }
    int dotsPerInchY() const override { return 100; }
    void endPage() override { log_.calls.push_back(QStringLiteral("endPage")); }
    void endJob() override {
        canvas_.reset();
        log_.calls.push_back(QStringLiteral("endJob"));
    }

  private:
    QImage& page_;
    JobLog& log_;
    bool fails_;
    std::unique_ptr<Canvas> canvas_;
};

class ReportPrint : public ReportWindow {
  protected:
    void SetUp() override {
        ReportWindow::SetUp();
        FontRecord font = w->settings().printFont();
        font.setFaceName("DejaVu Sans");
        w->settings().setPrintFont(font);
        page = a4();
        reportPrinting(*w).makeJob = [this] {
            ++log.made;
            return std::make_unique<ImageJob>(page, log, startFails);
        };
    }
    static QImage a4() {
        QImage p(827, 1169, QImage::Format_RGB32);  // A4 at 100 pixels per inch
        p.fill(Qt::white);
        return p;
    }
    // The page the printout should give for this caption and box text.
    QImage expectedPage(const QString& caption, const QString& box, std::int16_t method) {
        QImage p = a4();
        Canvas canvas(p);
        const QFont font = fontFromRecord(printerFontRecord(w->settings().printFont(), 100));
        drawReportPage(canvas, reportPageText(caption, w->method(), method, box),
                       reportTextRect(w->settings(), 100, 100), font);
        return p;
    }

    QImage page;
    JobLog log;
    bool startFails = false;
};

TEST_F(ReportPrint, PrintsTheHeaderAndWhatTheBoxHoldsNow) {
    storeTwoPeaks();
    w->method().setDescriptionLine(2, "Nitrite & nitrate");
    const QString typed = QStringLiteral("My own words\r\n1\t10.0\t0.500");
    rig.dialogs.then([&](TemplateDialog& d) {
        d.clickItem(kCalculated);
        d.setItemText(kReportBox, typed);
        d.clickItem(kPrint);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.itemText(kReportBox), typed);  // the box keeps its text
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(log.calls, (std::vector<QString>{"start Velmor report", "endPage", "endJob"}));
    EXPECT_EQ(page, expectedPage({}, typed, 981));
    EXPECT_NE(page, expectedPage({}, QStringLiteral("other words"), 981));
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST_F(ReportPrint, TheFirstLineKeepsTheCaptionOfTheLastSaveAfterNew) {
    storeTwoPeaks();
    const QString path = QString::fromStdString(rig.path()) + QStringLiteral("/run.vlm");
    ASSERT_TRUE(saveDataFileTo(*w, path));
    w->command(101);  // New: an empty store, an untitled window
    ASSERT_TRUE(w->points().empty());
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(kPrint);
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(page, expectedPage(QStringLiteral("Velmor - [run.vlm]"),
                                 QStringLiteral("No data for analysis"), 980));
}

TEST_F(ReportPrint, EveryPrintIsAJobOfItsOwnAndAFailedStartStillEndsTheJob) {
    startFails = true;
    rig.dialogs.then([&](TemplateDialog& d) {
        d.clickItem(kPrint);
        startFails = false;
        d.clickItem(kPrint);
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(log.calls, (std::vector<QString>{"start Velmor report", "endPage", "endJob",
                                               "start Velmor report", "endPage", "endJob"}));
    EXPECT_EQ(page, expectedPage({}, QStringLiteral("No data for analysis"), 980));
}

TEST_F(ReportPrint, ThePageFrameAndFontFollowThePageSetup) {
    storeTwoPeaks();
    w->settings().setLeftMargin(1.0);
    w->settings().setTopMargin(3.0);
    w->settings().setFrameWidth(10.0);
    w->settings().setFrameHeight(5.0);
    FontRecord font = w->settings().printFont();
    font.setHeight(20);
    w->settings().setPrintFont(font);
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(kPrint);
        d.clickItem(kClose);
    });
    w->command(107);
    const Rect ink = inkBox(page);
    const Rect frame = reportTextRect(w->settings(), 100, 100);
    EXPECT_EQ(frame, (Rect{39, 118, 433, 315}));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.intersected(frame), ink);
    EXPECT_LT(ink.left - frame.left, 4);
    EXPECT_EQ(ink.right, frame.right);  // the rule of minus signs is wider than 10 cm
    EXPECT_EQ(page, expectedPage({}, expectedReport(10.0, 10.0, 980), 980));
}

}  // namespace
}  // namespace velmor

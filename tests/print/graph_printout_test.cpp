// SPDX-License-Identifier: GPL-3.0-or-later
// The graph printout on a page image and through command 106, and the page
// set-up dialog (command 105).
#include "drawing/graph_printout.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "files/ui/file_commands.h"
#include "platform/canvas.h"
#include "platform/template_dialog.h"
#include "print/page_geometry.h"
#include "print/page_setup_data.h"
#include "print/ui/print_system.h"
#include "print/ui/printer_job.h"
#include "print_dialogs.h"

namespace velmor {
namespace {

constexpr QRgb kWhite = 0xffffffff;

class GraphPrintoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = rig.makeWindow();
        PageSetupData setup = PageSetupData::of(w->session().settings());
        setup.setPrintTextColor({255, 0, 0});
        setup.setPrintLineColor({0, 0, 255});
        setup.storeInto(arrange(w->session()).settings());
        // A flat line at 0.5 uA over the whole time axis (0..100 s) and on
        // past its end, then far above the current axis.
        for (int t = 0; t <= 150; ++t)
            arrange(w->session()).points().append(DataPoint{double(t), 0.5e-6});
        arrange(w->session()).points().append(DataPoint{151.0, 5e-6});
        page = pageRect(PageSetupData::of(w->session().settings()), 100, 100);
    }
    QImage print(bool curveOnly) {
        QImage im(850, 1100, QImage::Format_RGB32);
        im.fill(Qt::white);
        Canvas c(im);
        drawGraphPage(c, w->session(), 100, 100, curveOnly);
        return im;
    }
    // Pixels of the text colour, antialiased edges included.
    static int reddish(const QImage& im, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const QColor c = im.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 120 && c.blue() < 120;
            }
        return n;
    }
    static int count(const QImage& im, const Rect& r, QRgb colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += im.pixel(x, y) == colour;
        return n;
    }

    testing::WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
    Rect page;
};

TEST_F(GraphPrintoutTest, FullPageHasFrameTitleHeaderAndTheCurveInTheLowerHalf) {
    ASSERT_EQ(page, (Rect{79, 39, 709, 984}));
    const QImage im = print(false);
    // The black frame (right column and bottom row excluded).
    EXPECT_EQ(im.pixel(79, 39), qRgb(0, 0, 0));
    EXPECT_EQ(im.pixel(708, 983), qRgb(0, 0, 0));
    EXPECT_EQ(im.pixel(400, (39 + 984) / 2), qRgb(0, 0, 0));  // middle rule
    EXPECT_EQ(im.pixel(78, 39), kWhite);
    // Title and header text in the text colour, above the middle rule.
    EXPECT_GT(reddish(im, Rect{79, 39, 709, 39 + 945 / 12}), 10);
    EXPECT_GT(reddish(im, Rect{79, 39 + 945 / 12 + 2, 709, 511}), 200);
    EXPECT_EQ(reddish(im, Rect{79, 512, 709, 984}), 0);
    // The curve: y = 984 - nearest(945 x 0.5 / 2e-6 x 1.5e-6) = 630, in the line colour.
    EXPECT_EQ(im.pixel(79 + 315, 630), qRgb(0, 0, 255));
    // Cut off at the frame's right edge and at the top of the graph area.
    EXPECT_EQ(count(im, Rect{709, 0, 850, 1100}, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(count(im, Rect{0, 0, 850, 511}, qRgb(0, 0, 255)), 0);
    // The current axis spans zero: its zero line halfway down the graph area.
    EXPECT_EQ(im.pixel(300, 984 + int(std::nearbyint(-1e-6 * 0.5 * 945 / 2e-6))), qRgb(0, 0, 0));
}

TEST_F(GraphPrintoutTest, SelectionRangePrintsOnlyTheCurveInItsPlace) {
    const QImage full = print(false), curve = print(true);
    EXPECT_EQ(curve.pixel(79, 39), kWhite);
    EXPECT_EQ(reddish(curve, Rect{0, 0, 850, 1100}), 0);
    EXPECT_EQ(count(curve, Rect{0, 0, 850, 1100}, qRgb(0, 0, 0)), 0);
    EXPECT_EQ(curve.pixel(79 + 315, 630), qRgb(0, 0, 255));
    const Rect graph{79, 512, 709, 984};
    EXPECT_EQ(count(curve, graph, qRgb(0, 0, 255)), count(full, graph, qRgb(0, 0, 255)));
}

TEST_F(GraphPrintoutTest, HeaderNamesTheDataFileWithoutItsDirectory) {
    ASSERT_TRUE(w->session().untitled());
    const auto lines = pageHeaderLines(w->session());
    EXPECT_EQ(lines[0], "File:");
    arrange(w->session()).dataFile().path = rig.dir.filePath("RUN1.VLM").toStdString();
    arrange(w->session()).untitled() = false;
    EXPECT_EQ(pageHeaderLines(w->session())[0], "File:     RUN1.VLM");
    EXPECT_EQ(lines[11], "Output voltage: " + w->session().method().voltageText());
    EXPECT_EQ(lines[16].rfind("Y Axis:   ", 0), 0u);
}

TEST_F(GraphPrintoutTest, PrintCommandCancelledPrintsNothing) {
    w->controls().status().set(901, "Measuring");
    rig.prompts.printAnswers.push_back({false, {}});
    w->command(106);
    EXPECT_EQ(rig.prompts.printRequests, 1);
    EXPECT_EQ(w->statusFieldText(901), "Measuring");
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST_F(GraphPrintoutTest, PrintCommandWritesTheDocumentAndRestoresTheStatus) {
    w->controls().status().set(901, "Measuring");
    std::string statusWhilePrinting;
    w->events().repaint.push_back([&] { statusWhilePrinting = w->statusFieldText(901); });
    const QString full = rig.dir.filePath("full.pdf"), curve = rig.dir.filePath("curve.pdf");
    rig.prompts.printAnswers.push_back({true, full});
    rig.prompts.printAnswers.push_back({true, curve, true});
    w->command(106);
    w->command(106);

    EXPECT_EQ(statusWhilePrinting, "  Printing");
    EXPECT_EQ(w->statusFieldText(901), "Measuring");
    EXPECT_TRUE(rig.prompts.messages.empty());
    for (const QString& path : {full, curve}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(f.read(5).startsWith("%PDF")) << path.toStdString();
    }
    // The curve alone carries no text, so no font goes into its document.
    EXPECT_LT(QFile(curve).size(), QFile(full).size());
}

TEST_F(GraphPrintoutTest, APrintThatCannotStartIsReported) {
    rig.prompts.printAnswers.push_back({true, rig.dir.filePath("missing/dir/out.pdf")});
    w->command(106);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, "General Printer Error");
    EXPECT_EQ(w->statusFieldText(901), "");
}

TEST_F(GraphPrintoutTest, PrintingWithNoPrinterInstalledIsReportedEveryTime) {
    // No printer and no output file: the printer cannot begin, although it
    // calls itself active. Each try says so; the second is not stuck on the
    // first one's printer.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        rig.prompts.printAnswers.push_back({true, {}});
        w->command(106);
        ASSERT_EQ(rig.prompts.messages.size(), std::size_t(attempt));
        EXPECT_EQ(rig.prompts.messages.back().text,
                  "General Printer Error\n\nThere is no printer to print on.");
        EXPECT_EQ(w->statusFieldText(901), "");
    }
    // A later print to a file still works.
    const QString file = rig.dir.filePath("after.pdf");
    rig.prompts.printAnswers.push_back({true, file});
    w->command(106);
    EXPECT_EQ(rig.prompts.messages.size(), 2u);
    EXPECT_TRUE(QFile::exists(file));
}

// The graph goes to the printer of the print dialog; the spooler's answer
// for the job it became is asked afterwards.
TEST_F(GraphPrintoutTest, AJobTheSpoolerRefusesOrFailsIsReportedWithItsReason) {
    auto spooler = std::make_shared<ImagePrintSystem>();
    rig.programs.back()->printSystem().set(spooler);
    struct Case {
        std::optional<SpoolFailure> answer;
        const char* text;  // nullptr: no message
    } cases[] = {
        {SpoolFailure{kPrintError, "The printer or class is not accepting jobs."},
         "General Printer Error\n\nThe printer or class is not accepting jobs."},
        {SpoolFailure{kPrintError, "Unable to connect to printer."},
         "General Printer Error\n\nUnable to connect to printer."},
        {SpoolFailure{kPrintUserAbort, ""}, "Printing Terminated by User"},
        {std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        rig.prompts.messages.clear();
        spooler->sentJobAnswer = c.answer;
        w->controls().status().set(901, "Measuring");
        rig.prompts.printAnswers.push_back({true, rig.dir.filePath("sent.pdf")});
        w->command(106);
        EXPECT_EQ(w->statusFieldText(901), "Measuring");
        if (!c.text) {
            EXPECT_TRUE(rig.prompts.messages.empty());
            continue;
        }
        ASSERT_EQ(rig.prompts.messages.size(), 1u) << c.text;
        EXPECT_EQ(rig.prompts.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(rig.prompts.messages[0].caption, "Velmor");
        EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Stop);
    }
}

class PageSetupTest : public GraphPrintoutTest {
  protected:
    PageSetupData setup() { return PageSetupData::of(w->session().settings()); }
};

TEST_F(PageSetupTest, ShowsTheValuesWithOneDecimal) {
    std::vector<QString> shown;
    rig.dialogs.then([&](TemplateDialog& d) {
        for (int id :
             {kPageFrameWidthEdit, kPageFrameHeightEdit, kPageLeftMarginEdit, kPageTopMarginEdit})
            shown.push_back(d.itemText(id));
        EXPECT_EQ(d.windowTitle(), "Page setup");
        EXPECT_TRUE(d.textsThatDoNotFit().empty());
        d.clickItem(kIdCancel);
    });
    w->command(105);
    EXPECT_EQ(rig.dialogs.ran.back(), "PAGE_SETUP");
    EXPECT_EQ(shown, (std::vector<QString>{"16.0", "24.0", "2.0", "1.0"}));
}

TEST_F(PageSetupTest, OkTakesValidSizesAndTurnsBadMarginsIntoZero) {
    struct Case {
        const char *width, *height, *left, *top;
        double wantWidth, wantHeight, wantLeft, wantTop;
    } cases[] = {
        {"0.5", "20", "abc", "1.5", 16.0, 20.0, 0.0, 1.5},
        {"12.5", "x", "", "-1", 12.5, 24.0, 0.0, -1.0},
        {"1", "0.99", "3", "2 cm", 1.0, 24.0, 3.0, 0.0},
    };
    for (const Case& c : cases) {
        PageSetupData::of(GlobalSettings::defaults()).storeInto(arrange(w->session()).settings());
        rig.dialogs.then([&](TemplateDialog& d) {
            d.setItemText(kPageFrameWidthEdit, c.width);
            d.setItemText(kPageFrameHeightEdit, c.height);
            d.setItemText(kPageLeftMarginEdit, c.left);
            d.setItemText(kPageTopMarginEdit, c.top);
            d.clickItem(kIdOk);
        });
        w->command(105);
        EXPECT_EQ(setup().frameWidth(), c.wantWidth) << c.width;
        EXPECT_EQ(setup().frameHeight(), c.wantHeight) << c.height;
        EXPECT_EQ(setup().leftMargin(), c.wantLeft) << c.left;
        EXPECT_EQ(setup().topMargin(), c.wantTop) << c.top;
    }
}

TEST_F(PageSetupTest, FontAndLineColourGoIntoTheCopyAndCancelDropsThem) {
    const PageSetupData before = setup();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(18);
    for (int round = 0; round < 2; ++round) {
        rig.prompts.fontAnswers.push_back(chosen);
        rig.prompts.colorAnswers.push_back({QColor(0, 0, 128), std::nullopt});  // text
        rig.prompts.colorAnswers.push_back({QColor(0, 128, 0), std::nullopt});  // line
        rig.dialogs.then([&, round](TemplateDialog& d) {
            d.clickItem(kPageSelectFontButton);
            d.clickItem(kPageLineColorButton);
            d.clickItem(round == 0 ? kIdCancel : kIdOk);
        });
        w->command(105);
        if (round == 0) {
            EXPECT_EQ(setup(), before);
        }
    }
    EXPECT_EQ(setup().printLineColor(), (Rgb{0, 128, 0}));
    EXPECT_EQ(setup().printFont().faceName(), "DejaVu Sans");
    EXPECT_EQ(setup().printFont().height(), -25);  // 18 pt = 0.25 inch
    EXPECT_EQ(setup().printTextColor(), (Rgb{0, 0, 128}));
    // The font dialog starts from the stored font, the text colour after it from the
    // stored text colour; the line colour dialog from the line colour.
    ASSERT_EQ(rig.prompts.fontRequests.size(), 2u);
    // "Times New Roman" of the defaults is not installed here: the nearest family.
    EXPECT_TRUE(QFontDatabase::families().contains(rig.prompts.fontRequests[0].family()))
        << rig.prompts.fontRequests[0].family().toStdString();
    ASSERT_EQ(rig.prompts.colorRequests.size(), 4u);
    EXPECT_EQ(rig.prompts.colorRequests[0], QColor(255, 0, 0));
    EXPECT_EQ(rig.prompts.colorRequests[1], QColor(0, 0, 255));
}

// The edits show 1 decimal: OK without an edit, or with the shown text typed
// again, keeps the sizes exactly.
TEST_F(PageSetupTest, OkWithoutAnEditKeepsTheStoredSizes) {
    PageSetupData custom = setup();
    custom.setFrameWidth(12.34);
    custom.setFrameHeight(20.25);
    custom.setLeftMargin(1.25);
    custom.setTopMargin(0.04);
    custom.storeInto(arrange(w->session()).settings());
    const PageSetupData before = setup();
    for (bool retype : {false, true}) {
        rig.dialogs.then([&](TemplateDialog& d) {
            EXPECT_EQ(d.itemText(kPageFrameWidthEdit), "12.3");
            EXPECT_EQ(d.itemText(kPageTopMarginEdit), "0.0");
            for (int id : {kPageFrameWidthEdit, kPageFrameHeightEdit, kPageLeftMarginEdit,
                           kPageTopMarginEdit}) {
                if (!retype) continue;
                const QString shown = d.itemText(id);
                d.setItemText(id, "3");
                d.setItemText(id, shown);
            }
            d.clickItem(kIdOk);
        });
        w->command(105);
        EXPECT_EQ(setup(), before) << retype;
    }
}

// "Select font" opens on the stored font: an installed family nearest to the
// stored face, at the stored height. Confirming it unchanged keeps the record
// as it was, also when its face is not installed here.
TEST_F(PageSetupTest, SelectFontOpensOnTheStoredFontAndKeepsItWhenConfirmedAsIs) {
    FontRecord sans = FontRecord::defaults();
    sans.setFaceName("DejaVu Sans");
    sans.setHeight(-25);  // 18 pt
    FontRecord missing = FontRecord::defaults();
    missing.setFaceName("Times New Roman");
    missing.setPitchAndFamily(0x12);  // a variable-pitch face with serifs
    for (const FontRecord& record : {FontRecord::defaults(), sans, missing}) {
        PageSetupData custom = setup();
        custom.setPrintFont(record);
        custom.storeInto(arrange(w->session()).settings());
        rig.prompts.fontRequests.clear();
        rig.prompts.colorTitles.clear();
        rig.dialogs.then([&](TemplateDialog& d) {
            d.clickItem(kPageSelectFontButton);  // cancelled: shows what it opens on
            ASSERT_EQ(rig.prompts.fontRequests.size(), 1u);
            rig.prompts.fontAnswers.push_back(rig.prompts.fontRequests[0]);
            rig.prompts.colorAnswers.push_back({std::nullopt, std::nullopt});
            d.clickItem(kPageSelectFontButton);  // confirmed as it opened
            d.clickItem(kIdOk);
        });
        w->command(105);
        const QFont opened = rig.prompts.fontRequests.at(0);
        EXPECT_TRUE(QFontDatabase::families().contains(opened.family()))
            << opened.family().toStdString();
        if (record == sans) {
            EXPECT_EQ(opened.family(), "DejaVu Sans");
            EXPECT_EQ(opened.pointSizeF(), 18.0);
        }
        if (record == missing) {
            EXPECT_NE(opened.family(), "DejaVu Sans");  // a face with serifs
        }
        EXPECT_EQ(setup().printFont(), record) << record.faceName();
        EXPECT_EQ(rig.prompts.colorTitles, (std::vector<QString>{"Printed text colour"}));
    }
}

TEST_F(PageSetupTest, TheTextColourIsChosenOnlyWithAConfirmedFont) {
    const PageSetupData before = setup();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(12);
    // A cancelled font dialog asks for no colour; a cancelled colour keeps the new
    // font and the old text colour.
    rig.prompts.fontAnswers.push_back(std::nullopt);
    rig.prompts.fontAnswers.push_back(chosen);
    rig.prompts.colorAnswers.push_back({std::nullopt, std::nullopt});
    rig.dialogs.then([&](TemplateDialog& d) {
        d.clickItem(kPageSelectFontButton);
        EXPECT_TRUE(rig.prompts.colorRequests.empty());
        d.clickItem(kPageSelectFontButton);
        d.clickItem(kIdOk);
    });
    w->command(105);
    EXPECT_EQ(rig.prompts.colorRequests.size(), 1u);
    EXPECT_EQ(setup().printFont().faceName(), "DejaVu Sans");
    EXPECT_EQ(setup().printTextColor(), before.printTextColor());
}

}  // namespace
}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool plot and report --pdf, run as a user's script would: the
// graph of a file with its own axes as PDF, PNG and SVG, and the report page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QString>
#include <cstdlib>

#include "../files/test_dir.h"
#include "../print/pdf_text.h"
#include "files/data_file.h"

namespace velmor {
namespace {

using testing::TestDir;

// Runs the built velmor-tool in a temporary directory and judges it by exit status and by the
// files it wrote, which are opened again: a PDF by its pages and text, a PNG by its pixel size, an
// SVG by its markup. The fixture supplies run.vlm, a flat curve with one peak, whose axes and
// sample name must reappear in the output. Captured output stays in .out and .err until the next
// run overwrites it, so a failing assertion can show the message.
int tool(const TestDir& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.path() + "' && '" VELMOR_BIN_DIR "/velmor-tool' " + args +
                            " >'" + dir.file(".out") + "' 2>'" + dir.file(".err") + "'";
    const int st = std::system(cmd.c_str());
    // Anything but a normal exit becomes -1, which matches none of the expected statuses.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class PlotTool : public ::testing::Test {
  protected:
    void SetUp() override {
        MethodParams m = MethodParams::defaults();
        m.setTimeMaxText("40 s");
        m.setCurrentMinText("0");
        m.setCurrentMaxText("600 nA");
        m.setDescriptionLine(2, "Plot sample");
        PointCollection points;
        // 39 samples, one each second, at 20 nA except for 500 nA at 10 s. All lie inside the axes
        // set above, and the report test looks for that peak time as "10.0".
        for (int s = 1; s < 40; ++s) points.append({double(s), (s == 10 ? 500.0 : 20.0) * 1e-9});
        ASSERT_FALSE(writeDataFile(dir.file("run.vlm"), points, m));
    }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }
    TestDir dir;
};

TEST_F(PlotTool, WritesEachFormatByItsExtension) {
    ASSERT_EQ(tool(dir, "plot run.vlm graph.pdf"), 0) << testing::readAll(dir.file(".err"));
    EXPECT_EQ(testing::pdfPages(file("graph.pdf")), 1);
    const QString text = testing::pdfText(file("graph.pdf"));
    for (const char* s : {"run.vlm", "Plot sample", "0 .. 40 s", "0 .. 600 nA"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();

    ASSERT_EQ(tool(dir, "plot run.vlm graph.png"), 0) << testing::readAll(dir.file(".err"));
    // An image that cannot be loaded has size 0 x 0, so this also proves that the PNG is readable.
    // 800 x 500 is the size without options.
    EXPECT_EQ(QImage(file("graph.png")).size(), QSize(800, 500));
    // The extension counts in capitals too, and the scale multiplies both sides: 300 x 200 at 2
    // gives 600 x 400 pixels.
    ASSERT_EQ(tool(dir, "plot run.vlm big.PNG --width 300 --height 200 --scale 2"), 0);
    EXPECT_EQ(QImage(file("big.PNG")).size(), QSize(600, 400));

    ASSERT_EQ(tool(dir, "plot run.vlm graph.svg --width 640 --height 480"), 0);
    const std::string svg = testing::readAll(dir.file("graph.svg"));
    EXPECT_NE(svg.find("viewBox=\"0 0 640 480\""), std::string::npos);
    // The curve is drawn as a vector line, not embedded as a picture.
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
}

TEST_F(PlotTool, RefusesWhatItCannotDoWithoutWritingAnything) {
    // An unknown format or a width out of range is a usage error with status 2; a missing source
    // or target directory gives 1.
    EXPECT_EQ(tool(dir, "plot run.vlm graph.jpg"), 2);
    EXPECT_EQ(tool(dir, "plot run.vlm graph.png --width 5"), 2);
    EXPECT_EQ(tool(dir, "plot missing.vlm graph.png"), 1);
    EXPECT_EQ(tool(dir, "plot run.vlm no/dir/graph.png"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("graph.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("graph.png")));
}

TEST_F(PlotTool, ReportPdfIsThePrintedReportPage) {
    ASSERT_EQ(tool(dir, "report run.vlm --height calculated --pdf report.pdf"), 0)
        << testing::readAll(dir.file(".err"));
    // With --pdf the report goes to the file alone.
    EXPECT_EQ(testing::readAll(dir.file(".out")), "");
    EXPECT_EQ(testing::pdfPages(file("report.pdf")), 1);
    const QString text = testing::pdfText(file("report.pdf"));
    // Both sides are simplified, which turns each run of white space into one blank, so the
    // spacing in the text taken from the PDF does not matter.
    for (const char* s : {"Velmor - [run.vlm]", "Name:  Plot sample",
                          "Method of peak height analysis: calculation", "10.0"})
        EXPECT_TRUE(text.simplified().contains(QString::fromLatin1(s).simplified()))
            << s << "\n"
            << text.toStdString();
}

}  // namespace
}  // namespace velmor

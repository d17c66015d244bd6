// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool plot, report --pdf and quant --pdf, run as a user's script
// would: the graph of a file with its own axes as PDF, PNG and SVG, the
// report page and the quantitation results page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <fstream>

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

// The exports write through the save helper: their own run (by name or
// through a link), a FIFO and a character device (here a node of /dev/full's
// kind, so the real one is never at stake) are refused and left as they are.
TEST_F(PlotTool, RefusesTheRunItselfAndWhatIsNotAnOrdinaryFile) {
    const std::string run = testing::readAll(dir.file("run.vlm"));
    std::filesystem::create_symlink("run.vlm", dir.file("g.svg"));
    std::filesystem::create_symlink("run.vlm", dir.file("r.pdf"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.pdf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mknod(dir.file("full.pdf").c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    ASSERT_EQ(::mknod(dir.file("full.svg").c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"report run.vlm --pdf run.vlm", "run.vlm: this is the same file as run.vlm"},
        {"report run.vlm --pdf r.pdf", "r.pdf: this is the same file as run.vlm"},
        {"plot run.vlm g.svg", "g.svg: this is the same file as run.vlm"},
        {"report run.vlm --pdf pipe.pdf", "pipe.pdf: this is not an ordinary file"},
        {"plot run.vlm pipe.png", "pipe.png: this is not an ordinary file"},
        {"report run.vlm --pdf full.pdf", "full.pdf: this is not an ordinary file"},
        {"plot run.vlm full.svg", "full.svg: this is not an ordinary file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(tool(dir, c.args), 1);
        const std::string err = testing::readAll(dir.file(".err"));
        EXPECT_NE(err.find(std::string("velmor-tool: ") + c.message), std::string::npos) << err;
    }
    EXPECT_TRUE(testing::readAll(dir.file("run.vlm")) == run) << "the run was written over";
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("g.svg")));
    for (const char* name : {"pipe.pdf", "pipe.png"})
        EXPECT_TRUE(std::filesystem::is_fifo(dir.file(name))) << name;
    for (const char* name : {"full.pdf", "full.svg"})
        EXPECT_TRUE(std::filesystem::is_character_file(dir.file(name))) << name;
}

// A run of peaks of the given heights (uA) every 20 s, and its sample table:
// three standards in triplicate, two samples and a check.
class QuantPdf : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<double> heights{0.2, 0.2, 0.2, 0.4, 0.4, 0.4, 0.6,
                                          0.6, 0.6, 0.3, 0.3, 0.5, 0.4};
        PointCollection points;
        for (int k = 0; k < int(heights.size()) * 20 + 10; ++k) {
            double y = 0.02;
            for (std::size_t p = 0; p < heights.size(); ++p)
                y += heights[p] * std::exp(-std::pow(k - 10.0 - 20.0 * double(p), 2) / 8);
            points.append({double(k), y * 1e-6});
        }
        ASSERT_FALSE(writeDataFile(dir.file("series.vlm"), points, MethodParams::defaults()));
        std::ofstream(dir.file("series.samples.csv"))
            << "# unit: mg/L\nfile,name,role,concentration,injections\n"
               ",Std 1,standard,1,3\n,Std 2,standard,2,3\n,Std 3,standard,3,3\n"
               ",Sample A,sample,,2\n,Sample B,sample,,1\n,Check,check,"
            << checkConcentration << ",1\n";
    }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }
    const char* checkConcentration = "2";
    TestDir dir;
};

// The page of the window's export, with quant's own output and exit status
// beside it: a check outside its limit is exit 1 with the page all the same.
TEST_F(QuantPdf, WritesTheResultsPageAndPrintsWhatQuantPrints) {
    for (const char* check : {"2", "1.5"}) {
        SCOPED_TRACE(check);
        checkConcentration = check;
        SetUp();
        for (const std::string form : {"", " --json"}) {
            SCOPED_TRACE(form);
            const int plain = tool(dir, "quant series.samples.csv" + form);
            EXPECT_EQ(plain, std::string(check) == "2" ? 0 : 1);
            const std::string out = testing::readAll(dir.file(".out"));
            std::filesystem::remove(dir.file("results.pdf"));
            EXPECT_EQ(tool(dir, "quant series.samples.csv --pdf results.pdf" + form), plain)
                << testing::readAll(dir.file(".err"));
            EXPECT_EQ(testing::readAll(dir.file(".out")), out);
            EXPECT_EQ(testing::pdfPages(file("results.pdf")), 1);
            const QString text = testing::pdfText(file("results.pdf")).simplified();
            for (const char* s :
                 {"Quantitation: series", "sample table series.samples.csv", "Mean height (µA)",
                  "Concentration (mg/L)", "Sample A", "Sample B", "Check", "Fitted curve"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
        }
    }
}

// Never over the table, a run or velmor.ini, never over what is not an
// ordinary file: each is refused before anything is printed or written.
TEST_F(QuantPdf, RefusesWhatTheResultsAreMadeFromAndWhatIsNotAnOrdinaryFile) {
    const std::string table = testing::readAll(dir.file("series.samples.csv"));
    const std::string run = testing::readAll(dir.file("series.vlm"));
    std::filesystem::create_symlink("series.vlm", dir.file("r.pdf"));
    std::filesystem::create_directory(dir.file("folder.pdf"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.pdf").c_str(), 0600), 0);
    const struct {
        const char* out;
        const char* message;
    } cases[] = {
        {"series.samples.csv", "series.samples.csv: this is the same file as series.samples.csv"},
        {"r.pdf", "r.pdf: this is the same file as "},
        {"series.vlm", "series.vlm: this is the same file as "},
        {"pipe.pdf", "pipe.pdf: this is not an ordinary file"},
        {"folder.pdf", "folder.pdf: this is a directory, not a file"},
        {"no/dir.pdf", "no/dir.pdf: the directory no does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(tool(dir, std::string("quant series.samples.csv --pdf ") + c.out), 1);
        const std::string err = testing::readAll(dir.file(".err"));
        EXPECT_NE(err.find(std::string("velmor-tool: ") + c.message), std::string::npos) << err;
        EXPECT_EQ(testing::readAll(dir.file(".out")), "");
    }
    EXPECT_TRUE(testing::readAll(dir.file("series.samples.csv")) == table);
    EXPECT_TRUE(testing::readAll(dir.file("series.vlm")) == run);
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe.pdf")));
}

}  // namespace
}  // namespace velmor

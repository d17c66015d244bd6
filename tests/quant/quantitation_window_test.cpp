// SPDX-License-Identifier: GPL-3.0-or-later
// The Quantitation window on a run in memory: the table edited in its cells,
// saved beside the run and loaded again gives the same results; the results
// follow the run when it changes; Export writes the CSV and the PDF.
#include "quant/ui/quantitation_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <cmath>
#include <fstream>
#include <sstream>

#include "../core/temp_dir.h"
#include "../print/pdf_text.h"
#include "core/real6.h"
#include "core/safe_file.h"
#include "drawing/calibration/calibration_plot.h"
#include "files/data_file.h"
#include "platform/prompts.h"
#include "quant/result_tables.h"

using namespace velmor;

namespace {

// Qt allows one application object per process and needs it before any widget, so an existing one
// is reused. argc and argv are static because QApplication keeps referring to them for as long as
// it lives.
QApplication& app() {
    static int argc = 1;
    static char name[] = "quantitation_window_tests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance())) return *existing;
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A run of peaks (uA) every 20 s, one sample per second, with the default axes.
std::vector<DataPoint> peakTrain(const std::vector<double>& heights) {
    // Tops at 10 s, 30 s and so on, each a Gaussian with a standard deviation of 2 s, on a
    // baseline of 0.02 uA. The values are stored in amperes.
    std::vector<DataPoint> points;
    const int n = int(heights.size()) * 20 + 10;
    for (int k = 0; k < n; ++k) {
        double y = 0.02;
        for (std::size_t p = 0; p < heights.size(); ++p) {
            y += heights[p] * std::exp(-std::pow(k - 10.0 - 20.0 * double(p), 2) / 8);
        }
        points.push_back({double(k), roundReal6(y * 1e-6)});
    }
    return points;
}

class FakeRun : public QuantRunSource {
  public:
    std::vector<DataPoint> samples;
    std::string path;
    std::span<const DataPoint> points() const override { return samples; }
    double currentShift() const override { return 0.0; }
    AxisRange currentAxis() const override { return AxisRange::defaultCurrent(); }
    PeakSettings reportSettings() const override { return PeakSettings{}; }
    std::string dataFilePath() const override { return path; }
    bool live = false;  // still measuring
    bool measuring() const override { return live; }
};

// Nine peaks for the nine injections of typeTable, about 0.2 uA per mg/L: Sample A comes to about
// 1.5 and Sample B to about 2.5. The pairs differ slightly, so the fit leaves residuals.
const std::vector<double> kHeights{0.2, 0.21, 0.4, 0.41, 0.6, 0.59, 0.3, 0.31, 0.5};

void setCell(QTableWidget& table, int row, int column, const QString& text) {
    // A cell has no item until one is set, and item() gives null for it. The table takes ownership
    // of the new item.
    if (!table.item(row, column)) table.setItem(row, column, new QTableWidgetItem);
    table.item(row, column)->setText(text);  // as typing does: itemChanged
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rows a person types: three standards in duplicate, two samples.
void typeTable(QuantitationWindow& w) {
    const char* rows[][5] = {{"", "Std 1", "standard", "1", "2"},
                             {"", "Std 2", "standard", "2", "2"},
                             {"", "Std 3", "standard", "3", "2"},
                             {"", "Sample A", "sample", "", "2"},
                             {"", "Sample B", "sample", "", "1"}};
    for (int r = 0; r < 5; ++r) {
        // The cells are addressed by the loop's own index, so the window's table must be empty at
        // the start.
        w.addRow();
        for (int c = 0; c < 5; ++c) setCell(w.sampleTable(), r, c, rows[r][c]);
    }
    w.unitEdit().setText("mg/L");
    // setText does not emit textEdited, which Qt keeps for the user's typing, so the signal is
    // sent by hand.
    emit w.unitEdit().textEdited("mg/L");
}

class QuantitationWindowTest : public ::testing::Test {
  protected:
    QuantitationWindowTest() {
        // Runs before the test body and so before any window is made. The windows are locals of
        // the test bodies and go before run and prompts, which they are given in their
        // constructor.
        app();
        run.samples = peakTrain(kHeights);
    }
    TempDir dir;
    FakeRun run;
    ScriptedPrompts prompts;
};

TEST_F(QuantitationWindowTest, EditSaveReloadGivesTheSameResults) {
    run.path = dir.file("run.vlm");
    std::string before;
    {
        QuantitationWindow w(run, prompts);
        typeTable(w);
        w.modelBox().setCurrentIndex(w.modelBox().findData("weighted-1/x"));
        ASSERT_TRUE(w.result()) << w.statusText().toStdString();
        EXPECT_TRUE(w.statusText().isEmpty()) << w.statusText().toStdString();
        ASSERT_EQ(w.resultsTable().rowCount(), 2);
        EXPECT_EQ(w.resultsTable().item(0, 0)->text(), "Sample A");
        EXPECT_EQ(w.resultsTable().horizontalHeaderItem(4)->text(), "Concentration (mg/L)");
        before = resultsTable(*w.result());

        // Save as: the table beside the run is offered.
        prompts.saveAnswers.push_back(
            ScriptedPrompts::accept(QString::fromStdString(dir.file("run.samples.csv"))));
        w.saveTableDialog();
        ASSERT_EQ(prompts.saveRequests.size(), 1u);
        EXPECT_EQ(prompts.saveRequests[0].fileName, "run.samples.csv");
        EXPECT_EQ(prompts.saveRequests[0].directory.toStdString(), dir.path());
    }
    EXPECT_EQ(
        slurp(dir.file("run.samples.csv")),
        "# unit: mg/L\nfile,name,role,concentration,injections\n,Std 1,standard,1,2\n"
        ",Std 2,standard,2,2\n,Std 3,standard,3,2\n,Sample A,sample,,2\n,Sample B,sample,,1\n");

    // A new window on the same run finds the table beside it.
    QuantitationWindow again(run, prompts);
    EXPECT_EQ(again.tablePath().toStdString(), dir.file("run.samples.csv"));
    again.modelBox().setCurrentIndex(again.modelBox().findData("weighted-1/x"));
    ASSERT_TRUE(again.result());
    EXPECT_EQ(resultsTable(*again.result()), before);
    EXPECT_EQ(again.sampleTable().item(3, 1)->text(), "Sample A");
    EXPECT_EQ(prompts.unanswered, 0);
}

TEST_F(QuantitationWindowTest, FollowsTheRunInMemory) {
    // The rows ask for nine peaks. Std 1 takes peaks 1 and 2, and Std 2 then needs 3 and 4 of
    // three, so the message names row 2. The window counts table rows, not lines of a file.
    run.samples = peakTrain({0.2, 0.4, 0.6});
    QuantitationWindow w(run, prompts);
    typeTable(w);
    // Six standard injections and three sample injections, but three peaks.
    EXPECT_FALSE(w.result());
    EXPECT_NE(w.statusText().indexOf(
                  "Row 2, column injections: the run has 3 peaks; this row needs peaks 3 to 4"),
              -1)
        << w.statusText().toStdString();

    run.samples = peakTrain(kHeights);  // the run went on
    // Assigning the samples tells the window nothing; this call makes it compute again.
    w.runChanged();
    ASSERT_TRUE(w.result());
    EXPECT_EQ(w.result()->standards.size(), 6u);
    EXPECT_EQ(w.plot().standardsGraph()->dataCount(), 6);
    // One point per sample, although the two samples have three injections. The standards and
    // residuals have one per injection.
    EXPECT_EQ(w.plot().samplesGraph()->dataCount(), 2);
    EXPECT_EQ(w.plot().residualsGraph()->dataCount(), 6);
    EXPECT_GT(w.plot().curveGraph()->dataCount(), 2);

    // Row index 1 is the message's row 2. The edit alone must withdraw the earlier result, without
    // any further call.
    setCell(w.sampleTable(), 1, 2, "control");
    EXPECT_FALSE(w.result());
    EXPECT_NE(w.statusText().indexOf("Row 2, column role: unknown role 'control'"), -1)
        << w.statusText().toStdString();
}

TEST_F(QuantitationWindowTest, ExportWritesCsvAndPdf) {
    run.path = dir.file("series.vlm");
    QuantitationWindow w(run, prompts);
    typeTable(w);
    ASSERT_TRUE(w.result());
    // One answer serves both files: the PDF is expected under the chosen name with its ending
    // changed from .csv to .pdf.
    prompts.saveAnswers.push_back(
        ScriptedPrompts::accept(QString::fromStdString(dir.file("out.results.csv"))));
    w.exportDialog();
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(prompts.saveRequests[0].fileName, "series.results.csv");
    EXPECT_EQ(slurp(dir.file("out.results.csv")), resultsTable(*w.result()));
    const std::string pdf = slurp(dir.file("out.results.pdf"));
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // One page.
    std::size_t pages = 0;
    // The newline in the pattern keeps /Type /Pages, the node of the page tree, out of the count.
    // A PDF that lays out its page objects differently gives 0, which is accepted too.
    for (std::size_t at = pdf.find("/Type /Page\n"); at != std::string::npos;
         at = pdf.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_LE(pages, 1u);
    EXPECT_EQ(prompts.messages.size(), 0u);
}

// Rows that name one saved run in different ways share its peaks: they are
// handed out once, in the order of the rows.
TEST_F(QuantitationWindowTest, OneSavedRunNamedInTwoWays) {
    // Only the path is set, no run.vlm is written. Its folder is where other.vlm is found, and no
    // row uses the nine peaks in memory.
    run.path = dir.file("run.vlm");
    PointCollection saved;
    for (const DataPoint& p : peakTrain({0.2, 0.21, 0.4, 0.41, 0.6, 0.59, 0.3, 0.31})) {
        saved.append(p);
    }
    // writeDataFile returns something that tests as false when the file was written.
    ASSERT_FALSE(writeDataFile(dir.file("other.vlm"), saved, MethodParams::defaults()));
    QuantitationWindow w(run, prompts);
    const char* rows[][5] = {{"other.vlm", "Std 1", "standard", "1", "2"},
                             {"./other.vlm", "Std 2", "standard", "2", "2"},
                             {"other.vlm", "Std 3", "standard", "3", "2"},
                             {"./other.vlm", "Sample A", "sample", "", "2"}};
    for (int r = 0; r < 4; ++r) {
        w.addRow();
        for (int c = 0; c < 5; ++c) setCell(w.sampleTable(), r, c, rows[r][c]);
    }
    ASSERT_TRUE(w.result()) << w.statusText().toStdString();
    ASSERT_EQ(w.result()->standards.size(), 6u);
    // The numbers run on from row to row. Were ./other.vlm a run of its own, Std 2 would get peaks
    // 1 and 2 again.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(w.result()->standards[k].peak, int(k + 1));
    ASSERT_EQ(w.result()->samples.size(), 1u);
    // The standards average 0.205, 0.405 and 0.595 uA, a slope of about 0.195. The sample's 0.305
    // lies 0.097 below their mean 0.402, hence 2 - 0.097 / 0.195, about 1.5.
    EXPECT_NEAR(*w.result()->samples[0].concentration, 1.5, 0.05);
}

// The window speaks chemistry, not CSV: words for the headers, the responses
// in the current axis unit (µA), a few significant digits, the slope with
// its unit, and the plot's axes in µA (not "6E-07").
TEST_F(QuantitationWindowTest, ResultsReadInWordsAndTheAxisUnit) {
    QuantitationWindow w(run, prompts);
    typeTable(w);
    ASSERT_TRUE(w.result()) << w.statusText().toStdString();
    QTableWidget& results = w.resultsTable();
    QStringList headers;
    for (int c = 0; c < results.columnCount(); ++c)
        headers << results.horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Name", "Injections", "Mean height (\u00b5A)", "RSD (%)",
                                    "Concentration (mg/L)", "95 % confidence interval (mg/L)"}));
    // Sample A: mean of peaks 0.3 and 0.31 uA above the baseline of 0.02.
    EXPECT_EQ(results.item(0, 2)->text(),
              QString::number(w.result()->samples[0].meanResponse * 1e6, 'f', 4));
    const QRegularExpression longNumber("\\d{7,}|[0-9][eE][-+]?\\d");
    for (int r = 0; r < results.rowCount(); ++r)
        for (int c = 1; c < results.columnCount(); ++c)
            EXPECT_FALSE(longNumber.match(results.item(r, c)->text()).hasMatch())
                << results.item(r, c)->text().toStdString();
    const QString summary = w.summaryText();
    EXPECT_TRUE(summary.contains("\u00b5A per mg/L")) << summary.toStdString();
    EXPECT_FALSE(longNumber.match(summary).hasMatch()) << summary.toStdString();

    w.resize(1100, 720);
    w.show();
    w.plot().replot();
    QCPAxis* y = w.plot().curveRect()->axis(QCPAxis::atLeft);
    EXPECT_EQ(y->label(), "Peak height (\u00b5A)");
    ASSERT_FALSE(y->tickVectorLabels().isEmpty());
    for (const QString& tick : y->tickVectorLabels())
        EXPECT_FALSE(tick.contains('E') || tick.contains('e') || tick.contains(QChar(0xb7)))
            << tick.toStdString();
    EXPECT_LE(y->range().upper, 1.0);  // µA, not A
    EXPECT_GE(y->range().upper, 0.1);
}

// Following a run: a sample whose peak is still rising shows "measuring",
// not a value that climbs; once the peak has ended the value is the one the
// finished run gives.
TEST_F(QuantitationWindowTest, ALivePeakCountsOnceItHasEnded) {
    const std::vector<DataPoint> whole = peakTrain(kHeights);
    QuantitationWindow finished(run, prompts);
    typeTable(finished);
    ASSERT_TRUE(finished.result());
    const double final = *finished.result()->samples[1].concentration;

    run.live = true;
    QuantitationWindow w(run, prompts);
    // Sample B's peak (top at 170 s): rising, at its top, falling but above
    // the cut-off; then below it.
    for (int last : {166, 170, 172}) {
        SCOPED_TRACE(last);
        run.samples.assign(whole.begin(), whole.begin() + last + 1);
        if (last == 166)
            typeTable(w);
        else
            w.runChanged();
        ASSERT_TRUE(w.result()) << w.statusText().toStdString();
        EXPECT_EQ(w.resultsTable().item(1, 4)->text(), "measuring");
        EXPECT_TRUE(w.result()->samples[1].measuring);
        EXPECT_TRUE(w.result()->samples[0].concentration);  // Sample A is complete
    }
    run.samples.assign(whole.begin(), whole.begin() + 177);
    w.runChanged();
    ASSERT_TRUE(w.result());
    ASSERT_TRUE(w.result()->samples[1].concentration);
    EXPECT_EQ(*w.result()->samples[1].concentration, final);
    EXPECT_NE(w.resultsTable().item(1, 4)->text(), "measuring");
}

// An empty file is the run the window shows, and its data file named in a
// row is the same run (velmor-tool quant's rule): the rows share its peaks,
// taken from memory. A row just added blanks nothing.
TEST_F(QuantitationWindowTest, AnEmptyFileIsTheShownRunAndItsFile) {
    run.path = dir.file("run.vlm");
    PointCollection other;  // on disk: another version of the run
    for (const DataPoint& p : peakTrain({0.9, 0.8, 0.7})) other.append(p);
    ASSERT_FALSE(writeDataFile(run.path, other, MethodParams::defaults()));

    QuantitationWindow reference(run, prompts);
    typeTable(reference);  // every file empty
    ASSERT_TRUE(reference.result()) << reference.statusText().toStdString();

    QuantitationWindow w(run, prompts);
    typeTable(w);
    const char* files[] = {"run.vlm", "", "./run.vlm", "", "run.vlm"};
    for (int r = 0; r < 5; ++r) setCell(w.sampleTable(), r, 0, files[r]);
    ASSERT_TRUE(w.result()) << w.statusText().toStdString();
    EXPECT_EQ(resultsTable(*w.result()), resultsTable(*reference.result()));

    w.addRow();
    ASSERT_TRUE(w.result()) << w.statusText().toStdString();
    EXPECT_EQ(resultsTable(*w.result()), resultsTable(*reference.result()));
    EXPECT_EQ(w.resultsTable().rowCount(), 2);
    EXPECT_TRUE(w.statusText().contains("Row 6 is new")) << w.statusText().toStdString();
    // Once edited it is a row of the table and wants its peak.
    setCell(w.sampleTable(), 5, 1, "Sample C");
    EXPECT_FALSE(w.result());
    EXPECT_TRUE(w.statusText().contains("Row 6")) << w.statusText().toStdString();
}

// The results PDF: titled after the table, the date and the table's file in
// its header, the window's words and units, the plot as vectors (no image).
TEST_F(QuantitationWindowTest, ResultsPdfIsTitledAfterTheTableWithAVectorPlot) {
    run.path = dir.file("std1.vlm");
    QuantitationWindow w(run, prompts);
    typeTable(w);
    prompts.saveAnswers.push_back(
        ScriptedPrompts::accept(QString::fromStdString(dir.file("series.samples.csv"))));
    w.saveTableAsDialog();
    ASSERT_EQ(w.tablePath().toStdString(), dir.file("series.samples.csv"));
    const QString csv = QString::fromStdString(dir.file("series.results.csv"));
    const QString pdf = QString::fromStdString(dir.file("series.results.pdf"));
    const QString dayBefore = QDate::currentDate().toString("yyyy-MM-dd");
    ASSERT_TRUE(w.exportResults(csv));
    const QString dayAfter = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(slurp(csv.toStdString()), resultsTable(*w.result()));  // the CSV stays exact

    const QString text = velmor::testing::pdfText(pdf);
    for (const QString& part :
         {QString("Quantitation: series"), QString("series.samples.csv"),
          QString("Mean height (\u00b5A)"), QString("\u00b5A per mg/L"), QString("Sample A")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(dayBefore) || text.contains(dayAfter)) << text.toStdString();
    for (const char* csvWord : {"mean_response", "rsd_percent", "ci95_low", "std1"})
        EXPECT_FALSE(text.contains(csvWord)) << csvWord;
    EXPECT_EQ(velmor::testing::pdfPages(pdf), 1);
    // pdfimages lists a header of two lines and then one line per image.
    const QStringList images =
        velmor::testing::runPoppler("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << images.join('\n').toStdString();
    // The plot's own texts are in the file as text.
    EXPECT_TRUE(text.contains("Peak height")) << text.toStdString();
    EXPECT_LT(QFileInfo(pdf).size(), 150 * 1024);
}

// The results are written through the save helper: never over the files
// they are made from (the table, a run behind a link), an older PDF stays as
// it was when the write fails, and every failure is said once.
TEST_F(QuantitationWindowTest, ResultsGoThroughTheSaveHelper) {
    run.path = dir.file("run.vlm");
    PointCollection saved;
    for (const DataPoint& p : peakTrain(kHeights)) saved.append(p);
    ASSERT_FALSE(writeDataFile(run.path, saved, MethodParams::defaults()));
    const std::string runBytes = slurp(run.path);
    QuantitationWindow w(run, prompts);
    typeTable(w);
    const std::string table = dir.file("run.samples.csv");
    ASSERT_TRUE(w.saveTable(QString::fromStdString(table)));
    const std::string tableBytes = slurp(table);

    // The table itself chosen as the results CSV.
    EXPECT_FALSE(w.exportResults(QString::fromStdString(table)));
    // A results PDF that is a link to the run.
    ASSERT_EQ(::symlink(run.path.c_str(), dir.file("linked.results.pdf").c_str()), 0);
    EXPECT_FALSE(w.exportResults(QString::fromStdString(dir.file("linked.results.csv"))));
    EXPECT_EQ(slurp(table), tableBytes);
    EXPECT_EQ(slurp(run.path), runBytes);
    ASSERT_EQ(prompts.messages.size(), 2u);
    for (const auto& m : prompts.messages) {
        EXPECT_TRUE(m.text.startsWith("Cannot write the results.\n\n")) << m.text.toStdString();
        EXPECT_EQ(m.icon, MessageIcon::Stop);
    }
    EXPECT_TRUE(prompts.messages[0].text.contains("run.samples.csv"));
    EXPECT_TRUE(prompts.messages[1].text.contains("run.vlm"));

    // A full disk while the PDF is written: the older PDF is kept.
    const std::string pdf = dir.file("out.results.pdf");
    std::ofstream(pdf) << "older";
    setSaveFaultPlan(SaveFaultPlan{.failAtWrite = 2});  // the CSV is one write, the PDF more
    EXPECT_FALSE(w.exportResults(QString::fromStdString(dir.file("out.results.csv"))));
    clearSaveFaultPlan();
    EXPECT_EQ(slurp(pdf), "older");
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_TRUE(prompts.messages[2].text.contains(QString::fromStdString(pdf) + ": "))
        << prompts.messages[2].text.toStdString();
}

}  // namespace

// What the cells do not show but the table holds stays through an edit: the
// selector positions and the check limit are saved again, as typed or read.
TEST_F(QuantitationWindowTest, AnEditedTableKeepsItsPositionsAndCheckLimit) {
    const std::string path = dir.file("series.samples.csv");
    const std::string original =
        "# unit: mg/L\n# check limit: 5 %\nfile,name,role,concentration,injections,position\n"
        ",Std 1,standard,1,2,1\n,Std 2,standard,2,2,2\n,Std 3,standard,3,2,3\n"
        ",QC,check,2,1,4\n,Sample A,sample,,2,5\n";
    std::ofstream(path) << original;
    QuantitationWindow w(run, prompts);
    ASSERT_TRUE(w.loadTable(QString::fromStdString(path)));
    EXPECT_EQ(w.sampleTable().item(4, 5)->text(), "5");

    setCell(w.sampleTable(), 4, 1, "Sample B");
    ASSERT_TRUE(w.saveTable(QString::fromStdString(path)));
    std::string expected = original;
    expected.replace(expected.find("Sample A"), 8, "Sample B");
    EXPECT_EQ(slurp(path), expected);

    // Saved as typed while a cell does not read: the same two things kept.
    setCell(w.sampleTable(), 0, 3, "one");
    prompts.messageAnswers.push_back(kAnswerYes);
    ASSERT_TRUE(w.askSaveChanges(false));
    const std::string typed = slurp(path);
    EXPECT_NE(typed.find("# check limit: 5 %\n"), std::string::npos) << typed;
    EXPECT_NE(typed.find(",Std 1,standard,one,2,1\n"), std::string::npos) << typed;

    // A table without positions is written without the column, as before.
    std::ofstream(path, std::ios::trunc)
        << "file,name,role,concentration,injections\n,Std 1,standard,1,1\n";
    ASSERT_TRUE(w.loadTable(QString::fromStdString(path)));
    setCell(w.sampleTable(), 0, 1, "Std A");
    ASSERT_TRUE(w.saveTable(QString::fromStdString(path)));
    EXPECT_EQ(slurp(path), "file,name,role,concentration,injections\n,Std A,standard,1,1\n");
}

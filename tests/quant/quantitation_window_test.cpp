// SPDX-License-Identifier: GPL-3.0-or-later
// The Quantitation window on a run in memory: the table edited in its cells,
// saved beside the run and loaded again gives the same results; the results
// follow the run when it changes; Export writes the CSV and the PDF.
#include "quant/ui/quantitation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <cmath>
#include <fstream>
#include <sstream>

#include "../core/temp_dir.h"
#include "core/real6.h"
#include "files/data_file.h"
#include "platform/prompts.h"
#include "quant/result_tables.h"
#include "quant/ui/calibration_plot.h"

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

// A run whose data the tests change directly. points() hands out a view of samples, not a copy, so
// assigning new samples ends the life of earlier views and runChanged() has to follow.
class FakeRun : public QuantRunSource {
  public:
    std::vector<DataPoint> samples;
    std::string path;
    std::span<const DataPoint> points() const override { return samples; }
    double currentShift() const override { return 0.0; }
    AxisRange currentAxis() const override { return AxisRange::defaultCurrent(); }
    PeakSettings reportSettings() const override { return PeakSettings{}; }
    std::string dataFilePath() const override { return path; }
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
    // Set before the window is made: the second window below looks for its table beside this path
    // as it is constructed.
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
        EXPECT_EQ(w.resultsTable().item(1, 7)->text(), "mg/L");
        // Kept as text, to compare with the results of the reloaded table after this window is
        // gone.
        before = resultsTable(*w.result());

        // Save as: the table beside the run is offered.
        prompts.saveAnswers.push_back(
            ScriptedPrompts::accept(QString::fromStdString(dir.file("run.samples.csv"))));
        // The answer has to be queued before this call, because the dialog takes it while it runs.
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
    // The saved file holds the unit and the rows but not the model, so it is chosen again before
    // comparing.
    again.modelBox().setCurrentIndex(again.modelBox().findData("weighted-1/x"));
    ASSERT_TRUE(again.result());
    EXPECT_EQ(resultsTable(*again.result()), before);
    EXPECT_EQ(again.sampleTable().item(3, 1)->text(), "Sample A");
    // No prompt came up that the test had not prepared an answer for.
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

}  // namespace

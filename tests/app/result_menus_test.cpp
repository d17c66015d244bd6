// SPDX-License-Identifier: GPL-3.0-or-later
// The window's ways to get results out: File > "Export graph…", "Export
// CSV…" and "Print preview…", the report dialog's "Preview…", and Work >
// "Quantitation". Each is chosen from its menu as a user would, runs its
// command and writes its file; the Quantitation window follows the run in
// memory (a load, a run start, new samples).
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTableWidget>
#include <cmath>
#include <fstream>

#include "../print/pdf_text.h"
#include "../session/arranged_session.h"
#include "core/command_ids.h"
#include "core/message_answer.h"
#include "drawing/graph_export.h"
#include "drawing/graph_printout.h"
#include "files/csv_export.h"
#include "files/data_file.h"
#include "platform/template_dialog.h"
#include "print/ui/print_system.h"
#include "print_dialogs.h"
#include "quant/ui/quantitation_command.h"
#include "quant/ui/quantitation_window.h"
#include "report_dialogs.h"
#include "window_fakes.h"

namespace velmor {
namespace {

// Peaks (uA) every 20 s on a small baseline, one sample a second, inside
// the default axes.
PointCollection peakTrain(const std::vector<double>& heights) {
    PointCollection points;
    const int n = int(heights.size()) * 20 + 10;
    for (int k = 1; k < n; ++k) {
        double y = 0.02;
        for (std::size_t p = 0; p < heights.size(); ++p)
            y += heights[p] * std::exp(-std::pow(k - 10.0 - 20.0 * double(p), 2) / 8);
        points.append({double(k), roundReal6(y * 1e-6)});
    }
    return points;
}

void writeText(const QString& path, const char* text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

std::string readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

class ResultMenus : public ::testing::Test {
  protected:
    void SetUp() override {
        w = rig.makeWindow();
        arrange(w->session()).points() = peakTrain({0.3, 0.5});
        arrange(w->session()).method().setDescriptionLine(2, "Menu run");
    }
    QString file(const char* name) const { return rig.dir.filePath(QString::fromLatin1(name)); }
    Program& program() { return *rig.programs.back(); }
    // Chooses the item from its popup, as a user does.
    void choose(int id) {
        QAction* item = w->menu().action(id);
        ASSERT_TRUE(item) << id;
        item->trigger();
    }
    // A print system whose every sent job fails as a jammed printer's.
    void jamThePrinter() {
        auto printer = std::make_shared<ImagePrintSystem>();
        printer->sentJobAnswer = SpoolFailure{kPrintError, QStringLiteral("Paper jam")};
        program().printSystem().set(printer);
    }

    testing::WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(ResultMenus, ExportCsvWritesTheSamplesOfTheRunInMemory) {
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("run")));
    choose(111);
    EXPECT_EQ(readText(file("run.csv")),
              formatCsvExport(w->session().points(), w->session().method()));
    ASSERT_EQ(rig.prompts.saveRequests.size(), 1u);
    // It starts where the file dialogs of the data start.
    EXPECT_EQ(rig.prompts.saveRequests[0].directory, QString::fromStdString(rig.path()));
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST_F(ResultMenus, ExportGraphWritesTheWindowsGraphAtTheChosenSize) {
    const QSize picture = graphPictureSize(w->surface().image().size());
    const QImage drawn = renderGraphImage(graphDataOf(w->session()), picture);
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("one"), 2));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("two"), 3));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("typed"), 5));
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("page"), 1));
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(kPngWidthEdit, "300");
        d.setItemText(kPngHeightEdit, "200");
        d.clickItem(kIdOk);
    });
    for (int k = 0; k < 4; ++k) choose(110);
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(QImage(file("one.png")).convertToFormat(QImage::Format_RGB32), drawn);
    EXPECT_EQ(QImage(file("two.png")).size(), picture * 2);
    EXPECT_EQ(QImage(file("typed.png")).size(), QSize(300, 200));
    EXPECT_EQ(testing::pdfPages(file("page.pdf")), 1);
    EXPECT_TRUE(testing::pdfText(file("page.pdf")).contains(QStringLiteral("Menu run")));
}

TEST_F(ResultMenus, PrintPreviewShowsThePrintedPageAndReportsAJobThatFailed) {
    // Closed without printing: nothing goes anywhere.
    rig.prompts.previewAnswers.push_back({false, {}});
    choose(112);
    ASSERT_EQ(rig.prompts.previewPages, std::vector<int>{1});
    // Printed from the preview: the very page Print prints.
    rig.prompts.previewAnswers.push_back({true, file("previewed.pdf")});
    choose(112);
    rig.prompts.printAnswers.push_back({true, file("printed.pdf")});
    w->command(106);
    EXPECT_TRUE(rig.prompts.messages.empty());
    const QString previewed = testing::pdfText(file("previewed.pdf"));
    EXPECT_TRUE(previewed.contains(QStringLiteral("Menu run")));
    EXPECT_EQ(previewed, testing::pdfText(file("printed.pdf")));

    // A job the spooler let fail after the preview printed it is reported.
    jamThePrinter();
    rig.prompts.previewAnswers.push_back({false, {}});
    choose(112);
    EXPECT_TRUE(rig.prompts.messages.empty());  // no print, no check
    rig.prompts.previewAnswers.push_back({true, file("jammed.pdf")});
    choose(112);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, QStringLiteral("General Printer Error\n\nPaper jam"));
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(rig.prompts.previewRequests, 4);
}

TEST_F(ResultMenus, ReportPreviewShowsThePageThatPrintsAndReportsAJobThatFailed) {
    using namespace report_dialog;
    rig.prompts.previewAnswers.push_back({false, {}});
    rig.prompts.previewAnswers.push_back({true, file("report.pdf")});
    rig.dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(kPreview), QStringLiteral("Pre&view\u2026"));
        EXPECT_TRUE(d.textsThatDoNotFit().empty());
        d.clickItem(kPreview);
        d.clickItem(kPreview);
        EXPECT_FALSE(d.ended());  // the dialog stays open after a preview
        d.clickItem(kClose);
    });
    choose(107);
    ASSERT_EQ(rig.prompts.previewPages, (std::vector<int>{1, 1}));
    EXPECT_TRUE(rig.prompts.messages.empty());
    const QString text = testing::pdfText(file("report.pdf"));
    for (const char* s : {"Menu run", "Method of peak height analysis"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();

    jamThePrinter();
    rig.prompts.previewAnswers.push_back({true, file("jammed.pdf")});
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(kPreview);
        d.clickItem(kClose);
    });
    choose(107);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, QStringLiteral("General Printer Error\n\nPaper jam"));
}

TEST_F(ResultMenus, QuantitationIsOneWindowThatFollowsALoad) {
    // A run of five peaks with its sample table beside it.
    const QString run = file("run.vlm");
    ASSERT_FALSE(writeDataFile(run.toStdString(), peakTrain({0.2, 0.4, 0.6, 0.3, 0.5}),
                               w->session().method()));
    writeText(file("run.samples.csv"),
              "file,name,role,concentration,injections\n"
              ",Std 1,standard,1,1\n,Std 2,standard,2,1\n,Std 3,standard,3,1\n"
              ",A,sample,,1\n,B,sample,,1\n");

    choose(207);
    QuantitationWindow* q = program().quantitation().window();
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->isVisible());
    EXPECT_TRUE(q->isWindow());
    EXPECT_FALSE(q->isModal());
    EXPECT_FALSE(q->result());  // no table yet
    q->close();
    choose(207);  // the same window again, in front
    EXPECT_EQ(program().quantitation().window(), q);
    EXPECT_TRUE(q->isVisible());
    EXPECT_EQ(w->findChildren<QuantitationWindow*>().size(), 1);

    rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(run));
    choose(102);
    EXPECT_EQ(q->tablePath(), file("run.samples.csv"));
    ASSERT_TRUE(q->result()) << q->statusText().toStdString();
    EXPECT_EQ(q->resultsTable().rowCount(), 2);

    // New empties the run: the table no longer finds its peaks.
    choose(101);
    EXPECT_FALSE(q->result());
    EXPECT_FALSE(q->statusText().isEmpty());
}

TEST_F(ResultMenus, QuantitationFollowsTheSamplesOfARun) {
    choose(207);
    QuantitationCommand& quant = program().quantitation();
    QuantitationWindow* q = quant.window();
    ASSERT_TRUE(q);
    // While shown it looks at the run a few times a second.
    EXPECT_TRUE(quant.followTimer().isActive());
    EXPECT_LE(quant.followTimer().interval(), 500);
    writeText(file("one.samples.csv"),
              "file,name,role,concentration,injections\n,Std 1,standard,1,1\n");
    ASSERT_TRUE(q->loadTable(file("one.samples.csv")));
    const QString twoPeaks = q->statusText();

    // A run starts from no samples: the window says so at once.
    rig.instrument.clock = &rig.clock;
    arrange(w->session()).settings().setUsingValves(false);  // no pause at the cycle limit
    choose(201);
    ASSERT_EQ(w->session().runState(), RunState::Measuring);
    const QString none = q->statusText();
    EXPECT_NE(none, twoPeaks);
    // The samples it stores show at the next look, not at every sample.
    auto ticks = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            rig.instrument.reading = k >= 4 && k < 8 ? 6e-7 : 2e-8;
            rig.clock.advance(200);  // the reading loop takes the other 800 ms
            w->session().tick();
        }
    };
    // While its peak rises the row is measuring: no value that climbs.
    ticks(0, 6);
    quant.follow();
    ASSERT_TRUE(q->result()) << q->statusText().toStdString();
    EXPECT_EQ(q->result()->measuringStandards, std::vector<std::string>{"Std 1"});
    EXPECT_EQ(q->statusText(), none);
    ticks(6, 14);
    ASSERT_EQ(w->session().points().size(), 14u);
    EXPECT_EQ(q->statusText(), none);
    quant.follow();
    EXPECT_TRUE(q->result()->measuringStandards.empty());
    EXPECT_NE(q->statusText(), none);
    // Its one peak has ended: the row takes it.
    EXPECT_TRUE(q->statusText().contains(QStringLiteral("the table gives 1")))
        << q->statusText().toStdString();
    choose(203);

    // A closed window stops looking.
    q->close();
    quant.follow();
    EXPECT_FALSE(quant.followTimer().isActive());
}

// Edits of the sample table get the question unsaved data get, before they
// could go: at Exit (Ctrl+Q), New, Open and the end of the desktop session.
// A table that cannot be read yet is saved as typed.
TEST_F(ResultMenus, UnsavedTableEditsAreAskedForBeforeTheyGo) {
    arrange(w->session()).dataModified() = false;  // the table's question alone
    writeText(file("run.samples.csv"),
              "file,name,role,concentration,injections\n,Std 1,standard,1,1\n");
    choose(207);
    QuantitationWindow* q = program().quantitation().window();
    ASSERT_TRUE(q->loadTable(file("run.samples.csv")));
    q->sampleTable().item(0, 1)->setText("Standard one");  // as typing does
    ASSERT_TRUE(q->modified());

    // Exit, Cancel: the program runs on and the edit stays.
    rig.prompts.messageAnswers.push_back(kAnswerCancel);
    choose(cmd::kExit);
    EXPECT_FALSE(w->closed());
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, "Sample table not saved. Save the table?");
    EXPECT_EQ(rig.prompts.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(q->sampleTable().item(0, 1)->text(), "Standard one");

    // Open, Cancel: no file dialog, nothing changes.
    rig.prompts.messageAnswers.push_back(kAnswerCancel);
    choose(102);
    EXPECT_TRUE(rig.prompts.openRequests.empty());
    EXPECT_EQ(q->sampleTable().item(0, 1)->text(), "Standard one");

    // New, No: the edit is given up and the table as saved comes back.
    rig.prompts.messageAnswers.push_back(kAnswerNo);
    choose(101);
    EXPECT_EQ(q->sampleTable().item(0, 1)->text(), "Std 1");
    EXPECT_FALSE(q->modified());
    ASSERT_EQ(rig.prompts.messages.size(), 3u);

    // A role half typed, then the desktop session ends, Yes: saved as typed.
    q->sampleTable().item(0, 2)->setText("stan");
    rig.prompts.messageAnswers.push_back(kAnswerYes);
    EXPECT_TRUE(w->endSession(true));
    EXPECT_TRUE(w->closed());
    ASSERT_EQ(rig.prompts.messages.size(), 4u);
    EXPECT_TRUE(rig.prompts.messages[3].text.contains("cannot be read yet"))
        << rig.prompts.messages[3].text.toStdString();
    EXPECT_EQ(readText(file("run.samples.csv")),
              "file,name,role,concentration,injections\n,Std 1,stan,1,1\n");
    EXPECT_EQ(rig.prompts.unanswered, 0);
}

}  // namespace
}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// Work > "Sequence…" in the whole window, on the fake instrument and the
// virtual clock: the table is chosen in the file dialog, each injection is a
// cycle of the valve program, and the Quantitation window shows each row's
// state and peaks and the results once the injection's tick has finished,
// not before; without a sample selector the operator's prompt comes in the
// last cycle of a row and the ticks go on; stop after a row and abort keep
// what was measured; the end saves the runs, the tables and the PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <fstream>

#include "../session/arranged_session.h"
#include "core/command_ids.h"
#include "core/message_answer.h"
#include "quant/result_tables.h"
#include "quant/ui/quantitation_command.h"
#include "quant/ui/quantitation_window.h"
#include "quant/ui/sequence_command.h"
#include "session/sequence_runner.h"
#include "window_fakes.h"

namespace velmor {
namespace {

constexpr int kState = 5, kPeaks = 6;  // columns of the sequence's table

class SequenceWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.instrument.clock = &rig.clock;
        w = rig.makeWindow();
        cycle = int(std::lround(w->session().valveProgram().cycleLength));
        ASSERT_GE(cycle, 8);
    }
    void TearDown() override { w.reset(); }
    QString file(const char* name) const { return rig.dir.filePath(QString::fromLatin1(name)); }
    Program& program() { return *rig.programs.back(); }
    SequenceCommand& sequence() { return program().sequence(); }
    QuantitationWindow& quant() { return *program().quantitation().window(); }
    QString cell(int row, int column) {
        const QTableWidgetItem* item = quant().sequenceTable().item(row, column);
        return item ? item->text() : QString();
    }

    // Chooses Work > Sequence… and answers the file dialog with `table`.
    void startFromMenu(const char* table, const char* text) {
        std::ofstream(file(table).toStdString(), std::ios::binary) << text;
        rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(file(table)));
        QAction* item = w->menu().action(cmd::kSequence);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), QStringLiteral("S&equence\u2026"));
        item->trigger();
        ASSERT_TRUE(sequence().running()) << rig.prompts.messages.size();
    }

    // One sampling tick (one second of the run): a peak in the middle of
    // each cycle, of the height of the current row's concentration. With
    // `events` the jobs posted after the tick run too.
    void tick(bool events = true) {
        double height = 0.02;
        const SequenceRunner* runner = sequence().runner();
        if (runner && runner->running()) {
            const auto& plan = runner->progress().plan();
            if (auto row = runner->progress().currentRow()) {
                const int phase = int(w->session().points().size()) % cycle;
                const double c = concentrations.at(*row);
                if (std::abs(phase - cycle / 2) <= 1) height += 0.1 * c;
                (void)plan;
            }
        }
        // A tick the sampling timer started while the events ran reads the
        // instrument on the acquisition thread: it finishes before the
        // reading changes.
        w->session().settle();
        rig.instrument.reading = height * 1e-6;
        rig.clock.advance(200);  // the reading loop takes the other 800 ms
        w->session().tick();
        if (events) settle();
    }
    // The jobs posted after a tick, and the updates they post in turn.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Ticks until the plan's injection `k` (from 0) is measured, or the
    // sequence has ended when there is none.
    void untilInjection(std::optional<std::size_t> k) {
        const SequenceRunner& runner = *sequence().runner();
        for (int n = 0; n < cycle * 8 && runner.running() && runner.progress().current() != k; ++n)
            tick();
        if (k) {
            ASSERT_EQ(runner.progress().current(), k);
        } else {
            ASSERT_FALSE(runner.running());
        }
    }

    testing::WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
    int cycle = 0;
    std::vector<double> concentrations;  // per row of the table run
};

TEST_F(SequenceWindow, ResultsFollowEachInjectionAndTheEndSavesEverything) {
    concentrations = {1, 2, 3, 2.5};
    startFromMenu("series.csv",
                  "# unit: mg/L\nfile,name,role,concentration,injections,position\n"
                  ",Std 1,standard,1,2,1\n,Std 2,standard,2,2,2\n,Std 3,standard,3,2,3\n"
                  ",Sample A,sample,,2,4\n");
    ASSERT_TRUE(quant().showingSequence());
    ASSERT_TRUE(quant().isVisible());
    EXPECT_EQ(cell(0, kState), "injection 1 of 2");
    EXPECT_EQ(cell(1, kState), "waiting");

    // The peak of the first injection has passed, its cycle not yet.
    ticks(cycle - 3);
    EXPECT_TRUE(cell(0, kPeaks).isEmpty());
    // The tick that ends the cycle: the results come after it, not on it.
    const SequenceProgress& progress = sequence().runner()->progress();
    int n = 0;
    while (progress.injectionsDone(0) == 0 && n++ < 5) tick(false);
    ASSERT_EQ(progress.injectionsDone(0), 1);
    EXPECT_TRUE(cell(0, kPeaks).isEmpty());
    EXPECT_EQ(cell(0, kState), "injection 1 of 2");
    settle();
    EXPECT_EQ(cell(0, kState), "injection 2 of 2");
    EXPECT_TRUE(cell(0, kPeaks).contains(QStringLiteral("µA"))) << cell(0, kPeaks).toStdString();

    // The standards done and the sample's first injection in: a concentration.
    untilInjection(7);
    EXPECT_EQ(cell(0, kState), "done");
    EXPECT_EQ(cell(2, kState), "done");
    EXPECT_EQ(cell(3, kState), "injection 2 of 2");
    ASSERT_TRUE(quant().result()) << quant().statusText().toStdString();
    ASSERT_EQ(quant().result()->samples.size(), 1u);
    const double found = quant().result()->samples[0].concentration.value_or(0.0);
    EXPECT_NEAR(found, 2.5, 0.05);

    untilInjection(std::nullopt);
    EXPECT_TRUE(sequence().runner()->finished()) << quant().statusText().toStdString();
    EXPECT_EQ(cell(3, kState), "done");
    for (const char* out :
         {"series.vlm", "series.samples.csv", "series.results.csv", "series.results.pdf"})
        EXPECT_TRUE(QFile::exists(file(out))) << out;
    EXPECT_FALSE(QFile::exists(file("series.sequence")));
    // The selector went to each row's position at the row's first cycle.
    std::vector<double> positions;
    for (const auto& c : rig.instrument.calls)
        if (c.op == "write" && c.address == kSampleSelector) positions.push_back(c.value);
    EXPECT_EQ(positions, (std::vector<double>{1, 2, 3, 4}));
    // The results file is the table of the results shown.
    QFile results(file("series.results.csv"));
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    EXPECT_EQ(results.readAll().toStdString(), resultsTable(*quant().result()));
    EXPECT_TRUE(sequence().panel()->stateLabel().text().startsWith("Done"))
        << sequence().panel()->stateLabel().text().toStdString();
    EXPECT_EQ(w->session().runState(), RunState::Idle);
    EXPECT_EQ(rig.prompts.unanswered, 0);
}

TEST_F(SequenceWindow, WithoutASelectorTheOperatorIsPromptedInTheLastCycleOfARow) {
    rig.instrument.absentModules.insert(kSampleSelector);
    concentrations = {1, 2, 3};
    startFromMenu("hand.csv",
                  "# unit: mg/L\nfile,name,role,concentration,injections\n"
                  ",Std 1,standard,1,2\n,Std 2,standard,2,2\n,Std 3,standard,3,1\n");
    SequencePanel& panel = *sequence().panel();
    const SequenceProgress& progress = sequence().runner()->progress();
    ticks(cycle - 3);
    EXPECT_TRUE(panel.prompt().isHidden());
    for (int n = 0; progress.current() == std::size_t(0) && n < 5; ++n) tick();
    ASSERT_EQ(progress.current(), std::size_t(1));  // the last cycle of row 1
    ASSERT_FALSE(panel.prompt().isHidden());
    EXPECT_TRUE(panel.promptLabel().text().contains("Std 2"))
        << panel.promptLabel().text().toStdString();
    EXPECT_TRUE(panel.promptLabel().text().contains("starts in"))
        << panel.promptLabel().text().toStdString();
    // Not modal: the run goes on with the prompt shown.
    const std::size_t before = w->session().points().size();
    ticks(3);
    EXPECT_EQ(w->session().points().size(), before + 3);
    EXPECT_FALSE(panel.prompt().isHidden());
    panel.confirmButton().click();
    EXPECT_TRUE(panel.prompt().isHidden());

    // Row 2 (its last cycle is its second) comes at the boundary as planned;
    // unconfirmed, its prompt goes at the next boundary too.
    untilInjection(3);
    EXPECT_EQ(cell(1, kState), "injection 2 of 2");
    ASSERT_FALSE(panel.prompt().isHidden());
    EXPECT_TRUE(panel.promptLabel().text().contains("Std 3"));
    untilInjection(4);
    EXPECT_EQ(cell(1, kState), "done");
    EXPECT_EQ(cell(2, kState), "injection 1 of 1");
    EXPECT_TRUE(panel.prompt().isHidden());  // the last row: nothing comes after it
    untilInjection(std::nullopt);
    EXPECT_TRUE(sequence().runner()->finished());
}

TEST_F(SequenceWindow, StopAfterTheRowSavesItsRunAndCanGoOn) {
    concentrations = {1, 2, 3};
    const char* table =
        "# unit: mg/L\nfile,name,role,concentration,injections\n"
        ",Std 1,standard,1,2\n,Std 2,standard,2,2\n,Std 3,standard,3,2\n";
    startFromMenu("stop.csv", table);
    ticks(3);
    sequence().panel()->stopAfterRowButton().click();
    ticks(cycle * 2 + 2);
    ASSERT_FALSE(sequence().running());
    EXPECT_TRUE(sequence().runner()->stoppedAfterRow());
    EXPECT_EQ(w->session().runState(), RunState::Idle);
    EXPECT_EQ(cell(0, kState), "done");
    EXPECT_EQ(cell(1, kState), "waiting");
    EXPECT_TRUE(QFile::exists(file("stop.vlm")));
    EXPECT_TRUE(QFile::exists(file("stop.sequence")));
    EXPECT_FALSE(QFile::exists(file("stop.results.csv")));
    EXPECT_FALSE(w->session().dataModified());
    EXPECT_TRUE(quant().showingSequence());  // the rows done, until another table comes

    // Started again with the same table it goes on from row 2.
    rig.prompts.messageAnswers.push_back(kAnswerYes);
    startFromMenu("stop.csv", table);
    EXPECT_EQ(cell(0, kState), "done");
    EXPECT_EQ(cell(1, kState), "injection 1 of 2");
    ticks(cycle * 4 + 2);
    ASSERT_TRUE(sequence().runner()->finished()) << quant().statusText().toStdString();
    EXPECT_TRUE(QFile::exists(file("stop.results.csv")));
    EXPECT_FALSE(QFile::exists(file("stop.sequence")));
    EXPECT_EQ(quant().result()->standards.size(), 6u);

    // The next run of its own brings back the window's own table.
    EXPECT_TRUE(quant().showingSequence());
    w->menu().action(201)->trigger();
    EXPECT_FALSE(quant().showingSequence());
    EXPECT_TRUE(quant().sampleTable().isVisible());
}

TEST_F(SequenceWindow, AbortStopsAtOnceAndKeepsTheSamples) {
    concentrations = {1, 2};
    startFromMenu("abort.csv",
                  "# unit: mg/L\nfile,name,role,concentration,injections\n"
                  ",Std 1,standard,1,1\n,Std 2,standard,2,3\n");
    ticks(cycle + 4);
    sequence().panel()->abortButton().click();
    ASSERT_FALSE(sequence().running());
    EXPECT_FALSE(sequence().runner()->finished());
    EXPECT_EQ(w->session().runState(), RunState::Idle);
    const std::size_t kept = w->session().points().size();
    EXPECT_GE(kept, std::size_t(cycle + 4));
    EXPECT_TRUE(w->session().dataModified());  // for File > Save
    EXPECT_EQ(cell(0, kState), "done");
    EXPECT_TRUE(QFile::exists(file("abort.sequence")));
    EXPECT_FALSE(QFile::exists(file("abort.results.csv")));
    ticks(3);  // no sampling goes on
    EXPECT_EQ(w->session().points().size(), kept);
    EXPECT_TRUE(sequence().panel()->stateLabel().text().contains("unfinished"));
}

TEST_F(SequenceWindow, ATableOrSetUpThatCannotRunMeasuresNothing) {
    struct Case {
        const char* table;
        bool valves;
        const char* said;
    };
    const Case cases[] = {
        {"file,name,role,concentration,injections,position\n,Std 1,standard,1,2,1\n"
         ",Std 2,standard,2,2,99\n",
         true, "line 3"},
        {"file,name,role,concentration,injections\n", true, "no rows"},
        {"file,name,role,concentration,injections\n,Std 1,standard,1,2\n", false,
         "Using solenoid valves"},
    };
    for (const Case& c : cases) {
        arrange(w->session()).settings().setUsingValves(c.valves);
        std::ofstream(file("bad.csv").toStdString(), std::ios::binary) << c.table;
        rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(file("bad.csv")));
        rig.prompts.messages.clear();
        w->menu().action(cmd::kSequence)->trigger();
        EXPECT_FALSE(sequence().running()) << c.table;
        EXPECT_EQ(w->session().runState(), RunState::Idle);
        EXPECT_TRUE(w->session().points().empty());
        ASSERT_EQ(rig.prompts.messages.size(), 1u) << c.table;
        EXPECT_TRUE(rig.prompts.messages[0].text.contains(QString::fromUtf8(c.said)))
            << rig.prompts.messages[0].text.toStdString();
    }
}

}  // namespace
}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence's plan (which cycle of which file is which injection), the peak
// of a cycle's window and the progress as the cycles end.
#include "quant/sequence.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

SampleTable table(const std::string& rows) {
    auto parsed =
        parseSampleTable("# unit: mg/L\nfile,name,role,concentration,injections,position\n" + rows);
    EXPECT_TRUE(std::holds_alternative<SampleTable>(parsed)) << std::get<TableError>(parsed).text();
    return std::get<SampleTable>(parsed);
}

SequenceSetup setup(std::size_t storeLimit = 16300, std::optional<int> positions = 16) {
    SequenceSetup s;
    s.name = "series";
    s.cycleLength = 20;
    s.intervalMs = 1000;
    s.storeLimit = storeLimit;
    s.selectorPositions = positions;
    return s;
}

PeakResult peakAt(double time, double height) {
    PeakResult p;
    p.time = time;
    p.height = height;
    p.area = 3 * height;
    return p;
}

const std::string kRows =
    ",S1,standard,1,2,1\n,S2,standard,2,2,2\n,S3,standard,3,2,3\n"
    ",Sample,sample,,3,4\n";

TEST(SequencePlan, OneFileWhenTheStoreHoldsEveryCycle) {
    auto planned = planSequence(table(kRows), setup());
    ASSERT_TRUE(std::holds_alternative<SequencePlan>(planned));
    const SequencePlan& plan = std::get<SequencePlan>(planned);
    ASSERT_EQ(plan.injections.size(), 9u);
    EXPECT_EQ(plan.fileCount(), 1);
    EXPECT_EQ(plan.fileName(0), "series.vlm");
    EXPECT_EQ(plan.fileSeconds(0), 180.0);
    EXPECT_EQ(plan.injections[6].row, 3u);
    EXPECT_EQ(plan.injections[6].injection, 1);
    EXPECT_EQ(plan.injections[6].cycle, 7);
}

TEST(SequencePlan, ChainsAtCycleBoundariesWithoutSplittingAnInjection) {
    // 20 cycles of 1 s ticks need 22 samples each: a store of 70 holds 3 cycles.
    auto planned = planSequence(table(kRows), setup(70));
    ASSERT_TRUE(std::holds_alternative<SequencePlan>(planned));
    const SequencePlan& plan = std::get<SequencePlan>(planned);
    EXPECT_EQ(plan.cyclesPerFile(), 3);
    EXPECT_EQ(plan.cyclesInFile, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(plan.fileName(0), "series-01.vlm");
    EXPECT_EQ(plan.fileName(2), "series-03.vlm");
    // S2's two injections go into files 1 and 2, cycles 3 and 1.
    EXPECT_EQ(plan.injections[2].file, 0);
    EXPECT_EQ(plan.injections[2].cycle, 3);
    EXPECT_EQ(plan.injections[3].file, 1);
    EXPECT_EQ(plan.injections[3].cycle, 1);
    for (const PlannedInjection& p : plan.injections) {
        EXPECT_GE(p.cycle, 1);
        EXPECT_LE(p.cycle, 3);
    }
}

TEST(SequencePlan, TheWholeTableIsCheckedFirst) {
    struct Case {
        const char* what;
        std::string rows;
        SequenceSetup setup;
        int line;
        std::string column;
        std::string part;
    };
    const Case cases[] = {
        {"position beyond the selector", ",S1,standard,1,1,1\n,S2,standard,2,1,5\n",
         setup(16300, 4), 4, "position", "positions 1 to 4, not 5"},
        {"no rows", "", setup(), 0, "", "no rows"},
        {"a cycle beyond the store", ",S1,standard,1,1,1\n", setup(21), 0, "", "does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto planned = planSequence(table(c.rows), c.setup);
        ASSERT_TRUE(std::holds_alternative<TableError>(planned));
        const TableError& e = std::get<TableError>(planned);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.column, c.column);
        EXPECT_NE(e.message.find(c.part), std::string::npos) << e.message;
    }
    // Without a selector the positions are the operator's affair.
    EXPECT_TRUE(std::holds_alternative<SequencePlan>(
        planSequence(table(",S1,standard,1,1,99\n"), setup(16300, std::nullopt))));
}

TEST(SequencePlan, AResumedPlanGoesOnInNewlyNumberedFiles) {
    const SequencePlan full = std::get<SequencePlan>(planSequence(table(kRows), setup(70)));
    const SequencePlan rest = continuePlan(full, 4, 2);
    ASSERT_EQ(rest.injections.size(), 5u);
    EXPECT_EQ(rest.injections[0].row, 2u);  // S3's first
    EXPECT_EQ(rest.injections[0].cycle, 1);
    EXPECT_EQ(rest.cyclesInFile, (std::vector<int>{3, 2}));
    EXPECT_EQ(rest.fileName(0), "series-03.vlm");
    EXPECT_EQ(rest.fileName(1), "series-04.vlm");
    // One file after one saved is still numbered; nothing left is no file.
    const SequencePlan single = std::get<SequencePlan>(planSequence(table(kRows), setup()));
    EXPECT_EQ(continuePlan(single, 6, 1).fileName(0), "series-02.vlm");
    EXPECT_EQ(continuePlan(single, 9, 1).fileCount(), 0);
}

TEST(SequenceCheckpoint, ReadsBackWhatItWrites) {
    SequenceCheckpoint c;
    c.table = "/data/series, 1.csv";
    c.saved = {{0, "series-01.vlm"}, {44, "series 02.vlm"}};
    c.current = 88;
    c.currentFile = "series-03.vlm";
    c.journal = "/home/u/.local/share/velmor/recovery-12.vlj";
    const auto back = parseCheckpoint(checkpointText(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table, c.table);
    EXPECT_EQ(back->saved, c.saved);
    EXPECT_EQ(back->current, 88u);
    EXPECT_EQ(back->currentFile, c.currentFile);
    EXPECT_EQ(back->journal, c.journal);
    for (const char* bad :
         {"", "velmor sequence 2\ntable=a\ncurrent=0 a.vlm\n", "velmor sequence 1\ntable=a\n",
          "velmor sequence 1\ncurrent=0 a.vlm\n", "velmor sequence 1\ntable=a\ncurrent=x a.vlm\n",
          "velmor sequence 1\ntable=a\ncurrent=0\n"})
        EXPECT_FALSE(parseCheckpoint(bad)) << bad;
}

TEST(PeakInWindow, OnePeakIsTheInjectionsNoneOrTwoFlagIt) {
    const std::vector<PeakResult> peaks = {peakAt(9, 1), peakAt(29, 2), peakAt(31, 0.1),
                                           peakAt(49, 3)};
    struct Case {
        double start, end;
        bool blank;
        int peak;
        std::string flag;
    };
    const Case cases[] = {
        {0, 20, false, 1, ""},
        {40, 60, false, 4, ""},
        {20, 40, false, 0, "2 peaks in its cycle"},
        {60, 80, false, 0, "no peak in its cycle"},
        {60, 80, true, 0, ""},                      // a blank without a peak is what it should be
        {20, 40, true, 0, "2 peaks in its cycle"},  // but not one with two
        {9, 29, false, 1, ""},                      // the start belongs to the window
        {0, 9, false, 0, "no peak in its cycle"},   // the end does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.blank));
        const InjectionPeak p = peakInWindow(peaks, "a.vlm", c.start, c.end, c.blank);
        EXPECT_EQ(p.peak, c.peak);
        EXPECT_EQ(p.flag, c.flag);
        EXPECT_EQ(p.file, "a.vlm");
        if (c.peak) {
            EXPECT_EQ(p.result.time, peaks[std::size_t(c.peak - 1)].time);
        }
    }
}

TEST(SequenceProgress, RowsFollowTheCyclesAndSplitOverFiles) {
    auto planned = planSequence(table(kRows), setup(70));
    SequenceProgress progress(std::get<SequencePlan>(std::move(planned)));
    EXPECT_EQ(progress.rowState(0), RowState::waiting);
    EXPECT_EQ(progress.currentRow(), 0u);

    // File 1: cycles at 0, 20, 40 s, the run ending at 60 s.
    const std::vector<PeakResult> file1 = {peakAt(9, 3.0), peakAt(29, 3.1), peakAt(49, 5.0)};
    progress.cycleStarted(0);
    EXPECT_EQ(progress.current(), 0u);
    EXPECT_EQ(progress.rowState(0), RowState::measuring);
    EXPECT_EQ(rowStateText(progress.rowState(0), progress.injectionsDone(0), 2),
              "injection 1 of 2");
    progress.cycleEnded(20);
    progress.cycleStarted(20);
    progress.assignPeaks(0, file1);
    EXPECT_EQ(progress.rowPeaks(0).size(), 1u);
    EXPECT_EQ(progress.rowPeaks(0)[0].peak, 1);
    progress.cycleEnded(40);
    progress.cycleStarted(40);
    progress.cycleEnded(60);
    progress.assignPeaks(0, file1);
    EXPECT_EQ(progress.rowState(0), RowState::done);
    EXPECT_EQ(progress.rowState(1), RowState::measuring);  // one of two done

    // File 2: S2's second injection, then S3's two (the second without a peak).
    const std::vector<PeakResult> file2 = {peakAt(9, 5.1), peakAt(29, 7.0)};
    for (int k = 0; k < 3; ++k) {
        progress.cycleStarted(20.0 * k);
        progress.cycleEnded(20.0 * (k + 1));
    }
    progress.assignPeaks(1, file2);
    EXPECT_EQ(progress.rowState(1), RowState::done);
    EXPECT_EQ(progress.rowState(2), RowState::flagged);
    EXPECT_EQ(progress.rowState(3), RowState::waiting);
    EXPECT_FALSE(progress.finished());

    std::vector<std::vector<InjectionPeak>> injections;
    const SampleTable filled = progress.filledTable(injections);
    // S1 in file 1; S2 once in each file; S3 in file 2; the sample not yet.
    ASSERT_EQ(filled.rows.size(), 4u);
    EXPECT_EQ(filled.rows[1].name, "S2");
    EXPECT_EQ(filled.rows[1].file, "series-01.vlm");
    EXPECT_EQ(filled.rows[1].injections, 1);
    EXPECT_EQ(filled.rows[2].name, "S2");
    EXPECT_EQ(filled.rows[2].file, "series-02.vlm");
    EXPECT_EQ(filled.rows[2].position, 2);
    EXPECT_EQ(injections[2][0].peak, 1);
    EXPECT_EQ(filled.rows[3].injections, 2);
    EXPECT_EQ(injections[3][1].flag, "no peak in its cycle");

    auto results = progress.results(Response::height, CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<QuantResult>(results));
    const QuantResult& r = std::get<QuantResult>(results);
    EXPECT_EQ(r.standards.size(), 5u);
    ASSERT_EQ(r.rowFlags.size(), 1u);
    EXPECT_NE(r.rowFlags[0].find("S3: injection 2"), std::string::npos) << r.rowFlags[0];
    EXPECT_TRUE(r.calibration);
}

}  // namespace

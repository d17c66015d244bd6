// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence stopped after its current row, headless on the virtual clock:
// it stops at that row's end, not at the end of a run that filled up in the
// middle of the row, and its checkpoint goes on from the next row.
#include "session/sequence_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../core/temp_dir.h"
#include "arranged_session.h"
#include "core/read_file.h"
#include "fake_instrument.h"
#include "measure/acquisition_engine.h"
#include "quant/sample_table.h"
#include "session/headless_view.h"

namespace velmor {
namespace {

TEST(SequenceRunner, StopAfterTheRowEndsAtTheRowNotAtAFullRun) {
    TempDir dir;
    VirtualClock clock{5000};
    testing::FakeInstrument instrument{clock};
    instrument.recordConversions = false;
    testing::FixedWallClock wall;
    Session session{SessionSeams{instrument, clock, wall, dir.path()}};
    arrange(session).applyMethodParams();
    HeadlessView view{session};

    auto table = parseSampleTable(
        "file,name,role,concentration,injections\n,Std 1,standard,1,2\n,Std 2,standard,2,2\n");
    ASSERT_TRUE(std::holds_alternative<SampleTable>(table));
    SequenceSetup setup;
    setup.name = "stop";
    setup.cycleLength = session.valveProgram().cycleLength;
    setup.intervalMs = samplingIntervalMs(session.method().period());
    // A store of little more than one cycle: each injection is a run of its own.
    setup.storeLimit = std::size_t(setup.cycleLength * 1000 / setup.intervalMs) + 5;
    auto planned = planSequence(std::get<SampleTable>(table), setup);
    ASSERT_TRUE(std::holds_alternative<SequencePlan>(planned));
    const SequencePlan& plan = std::get<SequencePlan>(planned);
    ASSERT_EQ(plan.fileCount(), 4);

    const std::string checkpoint = dir.file("stop.sequence");
    SequenceRunner runner(
        session, SequenceProgress(plan), dir.path(), PeakSettings{}, false,
        SequenceKeeping{checkpoint, SequenceCheckpoint{dir.file("stop.csv"), {}, 0, "", ""}, 0});
    runner.stopAfterRow();
    ASSERT_TRUE(runner.start());
    view.follow();

    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(runner.finished());
    EXPECT_TRUE(runner.stoppedAfterRow());
    EXPECT_EQ(runner.progress().injectionsDone(0), 2);
    EXPECT_EQ(runner.progress().injectionsDone(1), 0);
    ASSERT_EQ(runner.savedFiles().size(), 2u);
    for (const std::string& file : runner.savedFiles()) EXPECT_TRUE(std::filesystem::exists(file));
    // The checkpoint goes on with the next row's first injection, no journal left.
    auto text = readOrdinaryFile(checkpoint, 1 << 20);
    ASSERT_TRUE(std::holds_alternative<FileContents>(text));
    const auto kept = parseCheckpoint(std::get<FileContents>(text).bytes);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->current, 2u);
    EXPECT_EQ(kept->saved.size(), 2u);
    EXPECT_TRUE(kept->journal.empty());
    EXPECT_EQ(session.runState(), RunState::Idle);
}

}  // namespace
}  // namespace velmor

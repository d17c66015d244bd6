// SPDX-License-Identifier: GPL-3.0-or-later
// SequenceRunner: runs a sequence on a session. Each file of the plan is one
// run; each valve-program cycle of a run is one injection. At the start of a
// row's first cycle, and of each run's first, the sample selector (module
// 26) moves to the row's position; when a cycle ends the run's peaks are found again and handed to
// the injections whose cycles have ended; when a file's last cycle has ended
// the run is stopped at that boundary, saved beside the others and the next
// run starts on the next tick with the valve program from its first step.
// Neither the valve cycle limit nor "Stop if max time" ends a sequence's run,
// and each run's time axis is set to hold it.
//
// Everything happens on the session's thread (the follower's calls and the
// jobs it posts to the view); the progress is read there too. The peaks of
// an ended cycle are found after its tick, not on it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quant/sequence.h"
#include "report/peak_analysis.h"
#include "session/session.h"

namespace velmor {

// The sample selector's module address and its query for the number of positions.
inline constexpr int kSampleSelector = 26;
inline constexpr double kQueryPositions = 7.0;

// The number of positions of the instrument's sample selector; none when it
// has none (QueryModule(26, 5.0) is not 11.0).
std::optional<int> selectorPositions(Instrument& instrument);

// Where a sequence keeps its checkpoint (NAME.sequence beside its files)
// and what it stood at when it began: the checkpoint of a resumed sequence
// and the place of the progress's first injection in the whole plan.
struct SequenceKeeping {
    std::string path;  // empty: no checkpoint is kept
    SequenceCheckpoint checkpoint;
    std::size_t offset = 0;
};

class SequenceRunner final : public RunFollower {
  public:
    // The runs are saved into `directory` under the plan's file names. With
    // `selector` the sample selector is moved to each row's position.
    SequenceRunner(Session& session, SequenceProgress progress, std::string directory,
                   PeakSettings peakSettings, bool selector, SequenceKeeping keeping = {});
    ~SequenceRunner() override;
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // Starts the first run; false when it did not start (the claim failed:
    // the session showed why). A resumed sequence with nothing left to
    // measure is finished at once.
    bool start();

    const SequenceProgress& progress() const { return progress_; }
    // Every injection measured and every run saved.
    bool finished() const { return finished_; }
    // Why the sequence ended early or a result is missing (a run that could
    // not be saved, a peak analysis that failed, a run that stopped); empty
    // when nothing went wrong.
    const std::vector<std::string>& problems() const { return problems_; }
    // The paths of the runs saved so far.
    const std::vector<std::string>& savedFiles() const { return saved_; }
    // A run of the sequence is measuring (or paused).
    bool running() const { return running_; }
    // Ends the sequence at the end of the current row: when that row's last
    // cycle ends the run is stopped and saved there, as at a file's end, and
    // no further run starts; the checkpoint stays, so the sequence can go on
    // from the next row. The last row simply finishes the sequence.
    void stopAfterRow() { stopAfterRow_ = true; }
    bool stoppingAfterRow() const { return stopAfterRow_; }
    // Ended at a row's end by stopAfterRow(), every run saved.
    bool stoppedAfterRow() const { return stoppedAfterRow_; }
    // Called whenever the progress has news for those who show it: after
    // the peaks of an ended injection were found (a job posted after its
    // tick), after a run was saved and when the sequence ended. It runs on
    // the session's thread and should only post what it shows.
    std::function<void()> onProgress;
    // The cycle of the plan's injection `injection` is its row's last one
    // (the next injection is another row's, or there is none).
    bool rowEndsWith(std::size_t injection) const;
    // The run ended without the runner (Stop, a fault): the sequence is over
    // unfinished; the run stays unsaved for its journal.
    void noteRunEnded();

    // RunFollower
    void valveCycleStarting(std::int64_t cycle) override;
    void tickFinished() override;

  private:
    void startFile(int file);
    void endFile();
    void analyse();
    void moveSelectorFor(std::size_t injection);
    void keepCheckpoint();
    void finish();
    void notify() {
        if (onProgress) onProgress();
    }

    Session& session_;
    SequenceProgress progress_;
    std::string directory_;
    PeakSettings peakSettings_;
    bool selector_;
    SequenceKeeping keeping_;
    int file_ = 0;
    int cyclesEnded_ = 0;         // in the current file
    std::size_t endedCount_ = 0;  // the injections whose cycles ended
    bool cycleStarting_ = false;
    bool running_ = false;
    bool finished_ = false;
    bool stopAfterRow_ = false;
    bool stoppedAfterRow_ = false;
    std::vector<std::string> problems_;
    std::vector<std::string> saved_;
    bool analysisPosted_ = false;
    // Gone with the runner: a posted analysis that comes later does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A sequence that died, ready to go on from its first row not complete: the
// files it saved are analysed again; of the run in progress (its journal)
// the rows whose cycles all ended are saved as its file, and the rest of
// the plan follows in new files. `full` is the plan of the whole table.
struct ResumedSequence {
    ResumedSequence(SequenceProgress p, SequenceKeeping k)
        : progress(std::move(p)), keeping(std::move(k)) {}
    SequenceProgress progress;
    SequenceKeeping keeping;
    std::vector<std::string> notes;  // what became of the interrupted run
};
std::variant<ResumedSequence, std::string> resumeSequence(const SequencePlan& full,
                                                          const SequenceCheckpoint& checkpoint,
                                                          const std::string& directory,
                                                          const PeakSettings& peakSettings);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence: the sample table run in order, one injection per valve-program
// cycle. The plan says which cycle of which file is which injection of which
// row (a sequence longer than the sample store is saved as NAME-01.vlm,
// NAME-02.vlm, ... at cycle boundaries; no injection is split); the progress
// is what is known so far: each row's state and the peak of each injection.
// The session runs a sequence and keeps its progress; the window, the
// journal and velmor-tool sequence look at the same state.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quant/quantitation.h"
#include "quant/sample_table.h"
#include "report/peak_analysis.h"

namespace velmor {

// What the plan is made for: the valve program's cycle, the sampling
// interval, the sample store and the selector, if there is one.
struct SequenceSetup {
    std::string name;                      // the runs are NAME.vlm or NAME-01.vlm ...
    double cycleLength = 0.0;              // seconds, > 0
    int intervalMs = 1000;                 // the sampling timer's interval
    std::size_t storeLimit = 0;            // the samples one run may store
    std::optional<int> selectorPositions;  // none: no sample selector
};

// One injection: the row's k-th, in cycle `cycle` (from 1) of file `file` (from 0).
struct PlannedInjection {
    std::size_t row = 0;
    int injection = 1;  // 1 .. the row's injections
    int file = 0;
    int cycle = 1;
};

struct SequencePlan {
    SampleTable table;
    SequenceSetup setup;
    std::vector<PlannedInjection> injections;  // in the order they are measured
    std::vector<int> cyclesInFile;             // per file
    // The files saved before this plan's first (a resumed sequence's): the
    // numbering of its files goes on from there.
    int filesBefore = 0;

    int fileCount() const { return int(cyclesInFile.size()); }
    // NAME.vlm for a sequence of one file, else NAME-01.vlm, NAME-02.vlm, ...
    // (a resumed one numbers its files after the ones saved before).
    std::string fileName(int file) const;
    // The run of file `file` lasts this long: its cycles.
    double fileSeconds(int file) const {
        return cyclesInFile[std::size_t(file)] * setup.cycleLength;
    }
    // The most cycles one file holds (at least one).
    int cyclesPerFile() const;
};

// The plan, or the first problem of the table for a sequence (naming its
// line and column): a table without rows, a position beyond the selector's,
// a cycle that does not fit into the store. Nothing is measured before the
// whole table has passed.
std::variant<SequencePlan, TableError> planSequence(const SampleTable& table,
                                                    const SequenceSetup& setup);

// The rest of `plan` from its injection `first` on, after `filesBefore`
// files were saved: chained again from cycle 1 of a new file.
SequencePlan continuePlan(const SequencePlan& plan, std::size_t first, int filesBefore);

// Where a sequence stands, kept beside its files while it runs (NAME.sequence)
// so that one that died can be resumed: the files saved so far with the
// first injection each holds (indexes into the full plan), and the run in
// progress with its first injection, its file name and its journal.
struct SequenceCheckpoint {
    std::string table;  // the table's path
    std::vector<std::pair<std::size_t, std::string>> saved;
    std::size_t current = 0;
    std::string currentFile;
    std::string journal;
};
std::string checkpointText(const SequenceCheckpoint& checkpoint);
// nullopt for a text that is not a checkpoint.
std::optional<SequenceCheckpoint> parseCheckpoint(std::string_view text);

// The peak of one cycle: the peaks of the run (in time order, numbered from
// 1) whose top lies in [start, end). One peak is the injection's; none or
// more flag it, except a blank without a peak.
InjectionPeak peakInWindow(std::span<const PeakResult> peaks, const std::string& file, double start,
                           double end, bool blank);

enum class RowState { waiting, measuring, done, flagged };
// "waiting", "injection 2 of 3", "done", "flagged".
std::string rowStateText(RowState state, int injectionsDone, int injections);

// What a sequence knows so far. Times are seconds on each run's own axis.
class SequenceProgress {
  public:
    explicit SequenceProgress(SequencePlan plan);

    const SequencePlan& plan() const { return plan_; }
    // The injection measured now (the plan's index), or none before the
    // first and after the last.
    std::optional<std::size_t> current() const;
    bool finished() const { return next_ >= plan_.injections.size() && !inCycle_; }
    // The row whose injections are measured now or next.
    std::optional<std::size_t> currentRow() const;

    // An injection measured before this plan (a resumed sequence's): the
    // next one of row `row`, with its peak. Given before any cycle starts.
    void addDone(std::size_t row, InjectionPeak peak);

    // The next planned injection's cycle starts at `time` in its file.
    void cycleStarted(double time);
    // The cycle of the current injection ended at `time` (where the next
    // cycle, or the run's last sample, begins).
    void cycleEnded(double time);
    // The peaks of file `file` as the analysis finds them now: every ended
    // cycle of that file gets its peak again (peaks found later, a tail
    // that went on, change nothing else).
    void assignPeaks(int file, std::span<const PeakResult> peaks);

    RowState rowState(std::size_t row) const;
    int injectionsDone(std::size_t row) const;
    // The peaks of the row's ended injections, in order.
    const std::vector<InjectionPeak>& rowPeaks(std::size_t row) const { return peaks_[row]; }

    // The table as measured: each row's file filled in, a row whose
    // injections went into two files split into two rows of the same name.
    // `injections` gets the peaks of each of its rows.
    SampleTable filledTable(std::vector<std::vector<InjectionPeak>>& injections) const;
    // The results as quant gives them, from the injections ended so far.
    std::variant<QuantResult, TableError> results(Response response, CalibrationModel model) const;

  private:
    struct Window {
        double start = 0.0;
        double end = 0.0;
    };
    SequencePlan plan_;
    std::size_t next_ = 0;  // the next injection to start
    bool inCycle_ = false;
    std::vector<Window> windows_;                    // per injection started
    std::vector<std::vector<InjectionPeak>> peaks_;  // per row, ended injections
    std::vector<std::size_t> doneBefore_;            // per row, from before the plan
};

}  // namespace velmor

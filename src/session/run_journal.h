// SPDX-License-Identifier: GPL-3.0-or-later
// RunJournal: keeps the recovery journal of a session in step with its run.
// The session tells it how the run state moved after every command and
// tick, and when the data were saved or given up; it begins the journal at
// a fresh run, appends at every tick (the cost of the tick one write; the
// fdatasync every 5 seconds is done on a thread of its own), flushes at
// Pause and Stop, and removes the journal only when the run was saved or
// the user gave it up. A journal that cannot be written is tried again at
// each of these, from the start with every sample when it was lost. A journal left behind by a
// process that is gone can be taken over as this process's own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/method_params.h"
#include "files/point_collection.h"
#include "files/recovery_journal.h"
#include "measure/run_state.h"

namespace velmor {

// What the user is told when the journal of a run cannot be written, and
// when it holds the run again.
std::string journalFailureMessage(const FileError& failure);
std::string journalBackMessage(const std::string& path);
// The status of a run that its journal does not hold.
inline constexpr const char* kJournalUnprotectedStatus = "Run not protected";

class RunJournal {
  public:
    // `directory` empty: no journal is kept (tests that do not look at it).
    explicit RunJournal(std::string directory);
    ~RunJournal();  // waits for a sync in progress; the journal stays
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // The run went from `before` to `after` (they may be equal) with this
    // working method and these samples; `nowMs` is real monotonic time (the
    // disk is synced by it, not by the run's clock, which may be virtual).
    void follow(RunState before, RunState after, const MethodParams& method,
                const PointCollection& points, std::int64_t nowMs);
    // The samples reached a measuring-data file while the run stood at
    // `state`: a run that goes on keeps its journal (its next sample is
    // unsaved again); otherwise the journal goes.
    void saved(RunState state, const PointCollection& points);
    // The user gave the data up ("No" to the unsaved-data question, New).
    void discarded();
    // The run of the journal at `orphanPath`, restored as the unsaved data
    // of this process: it becomes this process's journal and the orphan
    // goes (it stays when the new journal cannot be written).
    void adopt(const std::string& orphanPath, const RecoveredRun& run, std::int64_t nowMs);

    bool enabled() const { return enabled_; }
    bool active() const { return journal_.active(); }
    const std::string& path() const { return journal_.path(); }
    const std::string& directory() const { return directory_; }
    // Why the journal does not hold the run now (the run goes on without
    // it); nothing once a write has put every sample in it again, and after
    // a save or a discard.
    const std::optional<FileError>& error() const { return error_; }
    // The journal holds every one of `points`, the run's samples.
    bool holds(const PointCollection& points) const;
    // The samples the journal file has (0 without a journal).
    std::size_t samplesHeld() const { return journal_.active() ? journal_.samplesWritten() : 0; }
    // Waits until the syncs handed to the thread are done (tests, benchmarks).
    void waitForSyncs();

  private:
    void note(std::optional<FileError> err, const PointCollection& points);
    void restart(const MethodParams& method, const PointCollection& points, std::int64_t nowMs);
    void syncLater(int descriptor);
    void syncLoop();

    std::string directory_;
    bool enabled_;
    RecoveryJournal journal_;
    RunStamps stamps_;
    MethodParams method_;  // the method the journal holds
    // The number of samples of the last save during the run.
    std::optional<std::size_t> savedPoints_;
    std::optional<FileError> error_;

    // The thread that syncs (made at the first sync) and its queue of
    // descriptors, each synced and closed there.
    std::thread syncer_;
    std::mutex syncMutex_;
    std::condition_variable syncWake_;
    std::deque<int> syncQueue_;
    bool syncBusy_ = false;
    bool syncStop_ = false;
};

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/run_journal.h"

#include <unistd.h>

#include <ctime>

#include "files/measurement_description.h"

namespace velmor {

namespace {

bool running(RunState s) { return s == RunState::Measuring || s == RunState::Paused; }

}  // namespace

std::string journalFailureMessage(const FileError& failure) {
    return "Cannot write the recovery journal of the run\n" + failure.path + "\n\n" +
           failure.reason +
           "\n\nUntil it can be written the run is not protected: if Velmor ends before the "
           "run is saved, the samples the journal lacks are lost. It is tried again with every "
           "new sample.";
}

std::string journalBackMessage(const std::string& path) {
    return "The recovery journal of the run can be written again\n" + path +
           "\n\nIt holds every sample of the run: the run is protected again.";
}

RunJournal::RunJournal(std::string directory)
    : directory_(std::move(directory)),
      enabled_(!directory_.empty()),
      journal_(directory_.empty() ? std::string(".") : directory_) {
    journal_.setDeferredSync(true);
}

RunJournal::~RunJournal() {
    {
        std::lock_guard lock(syncMutex_);
        syncStop_ = true;
    }
    syncWake_.notify_all();
    if (syncer_.joinable()) syncer_.join();
}

void RunJournal::syncLater(int descriptor) {
    {
        std::lock_guard lock(syncMutex_);
        syncQueue_.push_back(descriptor);
    }
    if (!syncer_.joinable()) syncer_ = std::thread([this] { syncLoop(); });
    syncWake_.notify_all();
}

void RunJournal::syncLoop() {
    std::unique_lock lock(syncMutex_);
    while (true) {
        syncWake_.wait(lock, [this] { return syncStop_ || !syncQueue_.empty(); });
        if (syncQueue_.empty()) return;  // stopped, nothing left to sync
        const int fd = syncQueue_.front();
        syncQueue_.pop_front();
        syncBusy_ = true;
        lock.unlock();
        // A failure here is seen at the next flush, which syncs on its own.
        ::fdatasync(fd);
        ::close(fd);
        lock.lock();
        syncBusy_ = false;
        syncWake_.notify_all();
    }
}

void RunJournal::waitForSyncs() {
    std::unique_lock lock(syncMutex_);
    syncWake_.wait(lock, [this] { return syncQueue_.empty() && !syncBusy_; });
}

void RunJournal::note(std::optional<FileError> err, const PointCollection& points) {
    if (err)
        error_ = std::move(err);
    else if (journal_.active() && journal_.samplesWritten() == points.size())
        error_.reset();  // it holds the run again
}

void RunJournal::restart(const MethodParams& method, const PointCollection& points,
                         std::int64_t nowMs) {
    method_ = method;
    if (auto err = journal_.begin(method, stamps_, nowMs)) {
        error_ = std::move(err);
        return;
    }
    note(points.empty() ? std::nullopt : journal_.flush(points, nowMs), points);
}

void RunJournal::follow(RunState before, RunState after, const MethodParams& method,
                        const PointCollection& points, std::int64_t nowMs) {
    if (!enabled_) return;
    if (after == RunState::Measuring && !running(before)) {
        // A fresh run: its stamps are in the description lines by now.
        stamps_.date = method.descriptionLine(MeasurementDescription::kDate);
        stamps_.time = method.descriptionLine(MeasurementDescription::kTime);
        stamps_.startedAt = std::int64_t(std::time(nullptr));
        savedPoints_.reset();
        error_.reset();
        restart(method, points, nowMs);
        return;
    }
    if (after == RunState::Measuring && before == RunState::Paused && !journal_.active()) {
        // Saved while paused: the run goes on, so its journal comes back.
        savedPoints_.reset();
        restart(method, points, nowMs);
        return;
    }
    if (!journal_.active()) {
        // A journal that could not be begun, or was lost with a failing
        // write, is begun again with every sample at each append.
        if (error_ && (running(before) || running(after))) restart(method, points, nowMs);
        return;
    }
    // Only a method that really changed is written again (a memory
    // comparison on the tick, no write).
    if (method != method_) {
        method_ = method;
        journal_.setMethod(method);
    }
    if (after == RunState::Measuring) {
        note(journal_.update(points, nowMs), points);
        // The tick pays for the write only, never for the disk.
        if (const int fd = journal_.takeSyncDescriptor(nowMs); fd >= 0) syncLater(fd);
        return;
    }
    if (!running(before)) return;
    // Pause or Stop. When nothing came since a save during the run, the
    // file holds everything and the journal goes.
    if (savedPoints_ && *savedPoints_ == points.size()) {
        journal_.remove();
        savedPoints_.reset();
        error_.reset();
        return;
    }
    note(journal_.flush(points, nowMs), points);
}

void RunJournal::saved(RunState state, const PointCollection& points) {
    if (!enabled_) return;
    if (state == RunState::Measuring && (journal_.active() || error_)) {
        // The run goes on: its next sample is unsaved again (and a failing
        // journal is tried again with it).
        if (journal_.active()) savedPoints_ = points.size();
        return;
    }
    journal_.remove();
    savedPoints_.reset();
    error_.reset();
}

void RunJournal::discarded() {
    if (!enabled_) return;
    journal_.remove();
    savedPoints_.reset();
    error_.reset();
}

bool RunJournal::holds(const PointCollection& points) const {
    return journal_.active() && !error_ && journal_.samplesWritten() == points.size();
}

void RunJournal::adopt(const std::string& orphanPath, const RecoveredRun& run, std::int64_t nowMs) {
    if (!enabled_) return;
    stamps_ = run.stamps;
    savedPoints_.reset();
    error_.reset();
    restart(run.method, run.points, nowMs);
    if (journal_.active() && !error_ && orphanPath != journal_.path()) ::unlink(orphanPath.c_str());
}

}  // namespace velmor

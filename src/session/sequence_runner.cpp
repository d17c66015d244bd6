// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/sequence_runner.h"

#include <filesystem>

#include "quant/csv_text.h"
#include "quant/run_peaks.h"

namespace velmor {

std::optional<int> selectorPositions(Instrument& instrument) {
    if (instrument.queryModule(kSampleSelector, kQueryReady) != kAnswerReady) return std::nullopt;
    const double n = instrument.queryModule(kSampleSelector, kQueryPositions);
    if (!(n >= 1) || n > 1e6) return 0;
    return int(n);
}

SequenceRunner::SequenceRunner(Session& session, SequencePlan plan, std::string directory,
                               PeakSettings peakSettings, bool selector)
    : session_(session),
      progress_(std::move(plan)),
      directory_(std::move(directory)),
      peakSettings_(peakSettings),
      selector_(selector) {
    session_.setRunFollower(this);
}

SequenceRunner::~SequenceRunner() {
    session_.setRunFollower(nullptr);
    session_.engine().setSequenceRun(false);
}

bool SequenceRunner::start() {
    session_.engine().setSequenceRun(true);
    startFile(0);
    return running_;
}

void SequenceRunner::startFile(int file) {
    file_ = file;
    cyclesEnded_ = 0;
    // The run's time axis holds the whole run, up to the tick that ends its last cycle.
    const SequencePlan& plan = progress_.plan();
    session_.method().setTimeMaxText(shortestNumber(plan.fileSeconds(file)) + " s");
    running_ = true;
    session_.run();
    if (session_.runState() != RunState::Measuring) {
        running_ = false;
        problems_.push_back("the run of " + plan.fileName(file) + " did not start");
    }
}

void SequenceRunner::moveSelectorFor(std::size_t injection) {
    const PlannedInjection& p = progress_.plan().injections[injection];
    const SampleRow& row = progress_.plan().table.rows[p.row];
    if (!selector_ || p.injection != 1 || !row.position) return;
    session_.instrument().writeModuleValue(kSampleSelector, double(*row.position));
}

void SequenceRunner::valveCycleStarting(std::int64_t cycle) {
    if (!running_) return;
    if (cycle == 1) {
        // A fresh run: its first cycle starts with the run, at 0 s.
        progress_.cycleStarted(0.0);
        if (auto current = progress_.current()) moveSelectorFor(*current);
        return;
    }
    // The cycle of the current injection ends at this tick; the next one's
    // starts, if this file has one more.
    cycleStarting_ = true;
    const bool more = cyclesEnded_ + 1 < progress_.plan().cyclesInFile[std::size_t(file_)];
    if (auto current = progress_.current(); more && current) moveSelectorFor(*current + 1);
}

void SequenceRunner::tickFinished() {
    if (!running_) return;
    if (!cycleStarting_) {
        if (session_.runState() != RunState::Measuring) noteRunEnded();
        return;
    }
    cycleStarting_ = false;
    // The tick's sample is the first of the new cycle: there the last one ended.
    const double boundary = session_.points().empty() ? 0.0 : session_.points().back().time;
    progress_.cycleEnded(boundary);
    ++cyclesEnded_;
    if (cyclesEnded_ >= progress_.plan().cyclesInFile[std::size_t(file_)]) {
        endFile();
        return;
    }
    progress_.cycleStarted(boundary);
    analyse();
}

void SequenceRunner::analyse() {
    auto peaks = runPeaks(session_.points().points(), session_.method(), peakSettings_);
    if (auto* message = std::get_if<std::string>(&peaks)) {
        if (!session_.points().empty()) {
            problems_.push_back(progress_.plan().fileName(file_) + ": " + *message);
        }
        return;
    }
    progress_.assignPeaks(file_, std::get<std::vector<PeakResult>>(peaks));
}

void SequenceRunner::endFile() {
    running_ = false;
    session_.stop();
    // The peaks as quant finds them in the saved file: the same samples and method.
    analyse();
    const std::string name = progress_.plan().fileName(file_);
    const std::string path = (std::filesystem::path(directory_) / name).string();
    if (auto err = session_.saveDataFile(path, DataFileName{path, "Velmor - [" + name + "]"})) {
        problems_.push_back(path + ": " + err->message());
        return;
    }
    session_.noteFileUsed(path);
    saved_.push_back(path);
    if (file_ + 1 < progress_.plan().fileCount()) {
        startFile(file_ + 1);
        return;
    }
    finished_ = true;
    session_.engine().setSequenceRun(false);
}

void SequenceRunner::noteRunEnded() {
    if (!running_) return;
    running_ = false;
    problems_.push_back("the run of " + progress_.plan().fileName(file_) +
                        " ended before the sequence was done");
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/sequence_runner.h"

#include <algorithm>
#include <filesystem>

#include "core/read_file.h"
#include "core/safe_file.h"
#include "files/data_file.h"
#include "files/recovery_journal.h"
#include "quant/csv_text.h"
#include "quant/run_peaks.h"

namespace velmor {

std::optional<int> selectorPositions(Instrument& instrument) {
    if (instrument.queryModule(kSampleSelector, kQueryReady) != kAnswerReady) return std::nullopt;
    const double n = instrument.queryModule(kSampleSelector, kQueryPositions);
    if (!(n >= 1) || n > 1e6) return 0;
    return int(n);
}

SequenceRunner::SequenceRunner(Session& session, SequenceProgress progress, std::string directory,
                               PeakSettings peakSettings, bool selector, SequenceKeeping keeping)
    : session_(session),
      progress_(std::move(progress)),
      directory_(std::move(directory)),
      peakSettings_(peakSettings),
      selector_(selector),
      keeping_(std::move(keeping)) {
    session_.setRunFollower(this);
}

SequenceRunner::~SequenceRunner() {
    session_.setRunFollower(nullptr);
    session_.setSequenceRun(false);
}

bool SequenceRunner::start() {
    if (progress_.plan().injections.empty()) {
        finish();
        return true;
    }
    session_.setSequenceRun(true);
    startFile(0);
    return running_;
}

void SequenceRunner::finish() {
    finished_ = true;
    session_.setSequenceRun(false);
    if (!keeping_.path.empty()) {
        std::error_code ec;
        std::filesystem::remove(keeping_.path, ec);
    }
}

void SequenceRunner::keepCheckpoint() {
    if (keeping_.path.empty()) return;
    const std::string text = checkpointText(keeping_.checkpoint);
    if (auto err = saveFileAtomically(keeping_.path, std::string_view(text))) {
        problems_.push_back(err->message() + " (the sequence cannot be resumed from it)");
    }
}

void SequenceRunner::startFile(int file) {
    file_ = file;
    cyclesEnded_ = 0;
    // The run's time axis holds the whole run, up to the tick that ends its last cycle.
    const SequencePlan& plan = progress_.plan();
    session_.setRunTimeMax(shortestNumber(plan.fileSeconds(file)) + " s");
    running_ = true;
    session_.run();
    if (session_.runState() != RunState::Measuring) {
        running_ = false;
        problems_.push_back("the run of " + plan.fileName(file) + " did not start");
        return;
    }
    // Where a resume would go on from: this run, its first injection and its journal.
    std::size_t first = 0;
    while (first < plan.injections.size() && plan.injections[first].file != file) ++first;
    keeping_.checkpoint.current = keeping_.offset + first;
    keeping_.checkpoint.currentFile = plan.fileName(file);
    keeping_.checkpoint.journal = session_.runJournal().path();
    keepCheckpoint();
}

void SequenceRunner::moveSelectorFor(std::size_t injection) {
    const PlannedInjection& p = progress_.plan().injections[injection];
    const SampleRow& row = progress_.plan().table.rows[p.row];
    // A row's first cycle, and the first cycle of every run: a run that
    // begins within a row (a file full in its middle, a resumed sequence in
    // a process whose selector stands anywhere) measures that row's solution too.
    if (!selector_ || (p.injection != 1 && p.cycle != 1) || !row.position) return;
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
    const std::optional<std::size_t> ended = progress_.current();
    progress_.cycleEnded(boundary);
    ++cyclesEnded_;
    ++endedCount_;
    if (cyclesEnded_ >= progress_.plan().cyclesInFile[std::size_t(file_)] ||
        (stopAfterRow_ && ended && rowEndsWith(*ended))) {
        endFile();
        notify();
        return;
    }
    progress_.cycleStarted(boundary);
    // The live results follow the injection just ended, after this tick
    // rather than on it.
    if (analysisPosted_) return;
    analysisPosted_ = true;
    session_.post([this, alive = std::weak_ptr<bool>(alive_), file = file_] {
        if (alive.expired()) return;
        analysisPosted_ = false;
        if (running_ && file == file_) {
            analyse();
            notify();
        }
    });
}

bool SequenceRunner::rowEndsWith(std::size_t ended) const {
    const auto& injections = progress_.plan().injections;
    return ended + 1 >= injections.size() || injections[ended + 1].row != injections[ended].row;
}

void SequenceRunner::analyse() {
    auto peaks = runPeaks(session_.points().points(), session_.method(), peakSettings_);
    if (auto* message = std::get_if<std::string>(&peaks)) {
        // Said once per run, though every later cycle meets it again.
        const std::string problem = progress_.plan().fileName(file_) + ": " + *message;
        if (!session_.points().empty() &&
            std::find(problems_.begin(), problems_.end(), problem) == problems_.end())
            problems_.push_back(problem);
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
    saved_.push_back(path);
    keeping_.checkpoint.saved.emplace_back(keeping_.checkpoint.current, name);
    // A file that is full in the middle of a row goes on into the next one.
    if (stopAfterRow_ && !progress_.finished() && endedCount_ > 0 && rowEndsWith(endedCount_ - 1)) {
        // Stopped at a row's end: a resume goes on with the next injection
        // in a new file (this one is saved, no journal is left).
        keeping_.checkpoint.current = keeping_.offset + endedCount_;
        keeping_.checkpoint.journal.clear();
        keepCheckpoint();
        stoppedAfterRow_ = true;
        session_.setSequenceRun(false);
        return;
    }
    if (file_ + 1 < progress_.plan().fileCount()) {
        // Saved: should the next run not start, a resume begins with it.
        const SequencePlan& plan = progress_.plan();
        std::size_t first = 0;
        while (first < plan.injections.size() && plan.injections[first].file <= file_) ++first;
        keeping_.checkpoint.current = keeping_.offset + first;
        keeping_.checkpoint.currentFile = plan.fileName(file_ + 1);
        keeping_.checkpoint.journal.clear();
        keepCheckpoint();
        startFile(file_ + 1);
        return;
    }
    finish();
}

void SequenceRunner::noteRunEnded() {
    if (!running_) return;
    running_ = false;
    session_.setSequenceRun(false);
    problems_.push_back("the run of " + progress_.plan().fileName(file_) +
                        " ended before the sequence was done");
    notify();
}

namespace {

// The peaks of a saved run's cycles: its k-th injection's cycle is
// [k x L, (k + 1) x L) on the run's axis (each run starts its program anew).
void addPeaksOfRun(SequenceProgress& progress, const SequencePlan& full, std::size_t first,
                   std::size_t count, const std::string& name, std::span<const PeakResult> peaks) {
    const double length = full.setup.cycleLength;
    for (std::size_t k = 0; k < count; ++k) {
        const PlannedInjection& p = full.injections[first + k];
        const bool blank = full.table.rows[p.row].role == SampleRole::blank;
        progress.addDone(
            p.row, peakInWindow(peaks, name, double(k) * length, double(k + 1) * length, blank));
    }
}

// A checkpoint is a file anyone may have written: the runs it names must
// be this sequence's own (NAME.vlm or NAME-NN.vlm, in its directory).
bool isRunName(const std::string& file, const std::string& name) {
    if (file == name + ".vlm") return true;
    const std::string head = name + "-";
    if (file.size() <= head.size() + 4 || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - 4, 4, ".vlm") != 0)
        return false;
    const std::string digits = file.substr(head.size(), file.size() - head.size() - 4);
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

// The journal is one left behind by a process that is gone, not another
// file, nor the journal of a run still measuring.
bool isOrphanedJournal(const std::string& path) {
    const std::string directory = std::filesystem::path(path).parent_path().string();
    for (const std::string& orphan : findOrphanedJournals(directory.empty() ? "." : directory))
        if (sameFile(orphan, path)) return true;
    return false;
}

}  // namespace

std::variant<ResumedSequence, std::string> resumeSequence(const SequencePlan& full,
                                                          const SequenceCheckpoint& checkpoint,
                                                          const std::string& directory,
                                                          const PeakSettings& peakSettings) {
    namespace fs = std::filesystem;
    const std::size_t total = full.injections.size();
    // The saved runs: each from its first injection up to the next one's.
    std::vector<std::pair<std::size_t, std::string>> saved = checkpoint.saved;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const std::size_t end = i + 1 < saved.size() ? saved[i + 1].first : checkpoint.current;
        if (saved[i].first > end || end > total) return "the checkpoint does not fit the table";
    }
    if (checkpoint.current > total) return "the checkpoint does not fit the table";
    const std::string& name = full.setup.name;
    if (!isRunName(checkpoint.currentFile, name))
        return "the checkpoint names a run that is not this sequence's: " + checkpoint.currentFile;
    for (const auto& [first, file] : saved)
        if (!isRunName(file, name))
            return "the checkpoint names a run that is not this sequence's: " + file;

    // Of the run in progress, the rows whose every cycle ended.
    std::vector<std::string> notes;
    std::size_t salvaged = 0;
    PointCollection kept;
    MethodParams keptMethod;
    if (!checkpoint.journal.empty() && fs::exists(checkpoint.journal)) {
        if (!isOrphanedJournal(checkpoint.journal))
            return "the journal " + checkpoint.journal +
                   " is not one left behind by a process that is gone (is the sequence still "
                   "running?)";
        auto read = readJournal(checkpoint.journal);
        if (auto* err = std::get_if<FileError>(&read)) {
            notes.push_back(err->message());
        } else {
            const RecoveredRun& run = std::get<RecoveredRun>(read);
            const double length = full.setup.cycleLength;
            const double last = run.points.empty() ? 0.0 : run.points.back().time;
            std::size_t ended = 0;
            while (checkpoint.current + ended < total && last >= double(ended + 1) * length)
                ++ended;
            // Back to the last row boundary.
            std::size_t m = ended;
            while (m > 0 && checkpoint.current + m < total &&
                   full.injections[checkpoint.current + m].row ==
                       full.injections[checkpoint.current + m - 1].row)
                --m;
            salvaged = m;
            if (m > 0) {
                const double boundary = double(m) * length;
                for (const DataPoint& point : run.points.points()) {
                    kept.append(point);
                    if (point.time >= boundary) break;
                }
                keptMethod = run.method;
            } else {
                notes.push_back(
                    "the interrupted run ended before its first row was done; it "
                    "stays in its recovery journal " +
                    checkpoint.journal);
            }
        }
    }
    if (salvaged > 0) {
        const std::string path = (fs::path(directory) / checkpoint.currentFile).string();
        if (auto err = writeDataFile(path, kept, keptMethod)) return err->message();
        saved.emplace_back(checkpoint.current, checkpoint.currentFile);
        std::error_code ec;
        fs::remove(checkpoint.journal, ec);
        notes.push_back("the rows the interrupted run had done are saved as " + path);
    }

    const std::size_t next = checkpoint.current + salvaged;
    SequencePlan rest = continuePlan(full, next, int(saved.size()));
    SequenceProgress progress(rest);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const std::size_t end = i + 1 < saved.size() ? saved[i + 1].first : next;
        const std::string path = (fs::path(directory) / saved[i].second).string();
        auto peaks = filePeaks(path, peakSettings);
        if (auto* message = std::get_if<std::string>(&peaks)) return *message;
        addPeaksOfRun(progress, full, saved[i].first, end - saved[i].first, saved[i].second,
                      std::get<std::vector<PeakResult>>(peaks));
    }
    SequenceKeeping keeping;
    keeping.checkpoint = checkpoint;
    keeping.checkpoint.saved = saved;
    keeping.offset = next;
    ResumedSequence out(std::move(progress), std::move(keeping));
    out.notes = std::move(notes);
    return out;
}

}  // namespace velmor

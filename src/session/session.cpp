// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/command_ids.h"
#include "core/control_ids.h"
#include "core/message_answer.h"
#include "core/message_codes.h"
#include "core/pseudo_file_system.h"
#include "core/read_file.h"
#include "core/text_encoding.h"
#include "files/andi_file.h"
#include "files/text_export.h"
#include "measure/parameter_values.h"
#include "valves/methods.h"

namespace velmor {

namespace {

// The journal reaches the disk every few seconds of real time, whatever the
// run's clock: on the virtual clock a run's seconds pass in microseconds, and
// syncing by them would sync the disk thousands of times a second.
std::int64_t diskClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How long before its due time a tick is prepared (at most half the period).
constexpr int kPrepareLeadMs = 20;

// No event loop: the timer never fires, nothing posted runs.
class NullLoop final : public SessionLoop {
  public:
    void startSamplingTimer(int) override {}
    void stopSamplingTimer() override {}
    void postToSession(std::function<void()>) override {}
};

}  // namespace

std::string DataFileName::name() const { return std::filesystem::path(path).filename().string(); }

Session::Session(const SessionSeams& seams)
    : clock_(seams.clock),
      wallClock_(seams.wallClock),
      gate_(seams.instrument),
      startupDirectory_(seams.startupDirectory),
      nullLoop_(std::make_unique<NullLoop>()),
      loop_(nullLoop_.get()),
      config_(Configuration::defaults()),
      engine_(gate_, clock_, wallClock_),
      journal_(seams.journalDirectory) {}

Session::~Session() {
    // A reading in flight ends before the state it belongs to goes.
    if (thread_) thread_->drain();
}

void Session::setLoop(SessionLoop* loop) {
    // The acquisition thread may still be handing its last job to the loop
    // in force: it ends first, as the old loop may go next.
    if (thread_) thread_->drain();
    loop_ = loop ? loop : nullLoop_.get();
}

void Session::addObserver(SessionObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Session::removeObserver(SessionObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Session::changed(Change what) {
    tell([what](SessionObserver& o) { o.changed(what); });
}

int Session::ask(int code) {
    for (SessionObserver* o : std::vector<SessionObserver*>(observers_))
        if (auto answer = o->showMessageBox(code)) return *answer;
    return 0;  // nobody shows it
}

const std::optional<ConfigLoadError>& Session::loadConfiguration() {
    ConfigLoad load = velmor::loadConfiguration(startupDirectory_);
    if (auto* err = std::get_if<ConfigLoadError>(&load)) {
        configError_ = *err;
        config_ = Configuration::defaults();
    } else {
        configError_.reset();
        config_ = std::get<Configuration>(std::move(load));
    }
    deriveStartState();
    return configError_;
}

void Session::useConfiguration(Configuration config) {
    configError_.reset();
    config_ = std::move(config);
    deriveStartState();
}

void Session::deriveStartState() {
    // The state that follows from the working method; the voltage field is
    // the window set-up's affair.
    timeAxis_ = timeAxisOrDefault(config_.method);
    currentAxis_ = currentAxisOrDefault(config_.method);
    if (auto v = parseVoltage(config_.method.voltageText())) engine_.setOutputVoltage(*v);
    if (auto p = buildValveProgram(config_.method.valveSetup())) valveProgram_ = *p;
    engine_.computeDampingWeights(config_.method.damping());
}

void Session::noteFileUsed(const std::string& path) {
    for (const auto& listener : fileUsedListeners_) listener(path);
}

void Session::applyMethodParams() {
    timeAxis_ = timeAxisOrDefault(config_.method);
    currentAxis_ = currentAxisOrDefault(config_.method);
    if (auto v = parseVoltage(config_.method.voltageText())) engine_.setOutputVoltage(*v);
    if (auto p = buildValveProgram(config_.method.valveSetup())) valveProgram_ = *p;
    engine_.computeDampingWeights(config_.method.damping());
    tell([&](SessionObserver& o) {
        o.showStatusField(status_field::kVoltage, config_.method.voltageText());
    });
}

// --- the working method

void Session::storeAndShow(Change what) {
    config_.storeCurrentMethod();
    changed(what);
}

namespace {

void takeAxisTexts(MethodParams& method, const MethodParams& edited) {
    method.setTimeMinText(edited.timeMinText());
    method.setTimeMaxText(edited.timeMaxText());
    method.setCurrentMinText(edited.currentMinText());
    method.setCurrentMaxText(edited.currentMaxText());
}

}  // namespace

void Session::setAxes(const MethodParams& edited, const AxisRange& time, const AxisRange& current) {
    takeAxisTexts(config_.method, edited);
    timeAxis_ = time;
    currentAxis_ = current;
    storeAndShow(Change::Axes);
}

void Session::zoomAxes(const MethodParams& edited, const AxisRange& time,
                       const AxisRange& current) {
    takeAxisTexts(config_.method, edited);
    timeAxis_ = time;
    currentAxis_ = current;
    changed(Change::Axes);
}

void Session::putVoltage(const std::string& text, double volts) {
    config_.method.setVoltageText(text);
    engine_.setOutputVoltage(volts);
    tell([&](SessionObserver& o) {
        o.showStatusField(status_field::kVoltage, config_.method.voltageText());
    });
    applyOutputVoltage();
}

void Session::setVoltage(const std::string& text, double volts) {
    putVoltage(text, volts);
    storeAndShow(Change::Method);
}

void Session::setShift(std::optional<double> shift) {
    if (!shift) {
        changed(Change::Method);
        return;
    }
    config_.method.setCurrentShift(*shift);
    storeAndShow(Change::Method);
}

void Session::setShiftByDrag(double shift) {
    config_.method.setCurrentShift(shift);
    changed(Change::Method);
}

void Session::putDamping(std::int16_t damping) {
    config_.method.setDamping(damping);
    engine_.computeDampingWeights(config_.method.damping());
}

void Session::setDamping(std::int16_t damping) {
    putDamping(damping);
    storeAndShow(Change::Method);
}

void Session::putPeriod(double period) {
    // The period in force is at least 0.055 s (also one from a damaged file).
    config_.method.setPeriod(raisePeriod(period));
    applyPeriod();
}

void Session::setPeriod(double period) {
    putPeriod(period);
    storeAndShow(Change::Method);
}

void Session::setDescription(const std::optional<MeasurementDescription>& description) {
    if (description) description->storeInto(config_.method);
    storeAndShow(Change::Method);
}

void Session::setValveProgram(const std::optional<std::pair<ValveProgram, ValveSetup>>& edited) {
    if (edited) {
        valveProgram_ = edited->first;
        config_.method.setValveSetup(edited->second);
        stop();
    }
    storeAndShow(Change::Valves);
}

void Session::setParameters(const ParameterEdit& edit) {
    MethodParams& m = config_.method;
    if (edit.time) {
        m.setTimeMinText(edit.time->minText);
        m.setTimeMaxText(edit.time->maxText);
        timeAxis_ = edit.time->axis;
    } else {
        ask(message_code::kInvalidTime);
    }
    if (edit.current) {
        m.setCurrentMinText(edit.current->minText);
        m.setCurrentMaxText(edit.current->maxText);
        currentAxis_ = edit.current->axis;
    }
    if (edit.voltage)
        putVoltage(edit.voltage->text, edit.voltage->volts);
    else
        ask(message_code::kInvalidVoltage);
    if (edit.shift)
        m.setCurrentShift(*edit.shift);
    else
        ask(message_code::kInvalidCurrent);
    if (edit.damping)
        putDamping(*edit.damping);
    else
        ask(message_code::kInvalidDamping);
    if (edit.period)
        putPeriod(*edit.period);
    else
        ask(message_code::kInvalidPeriod);
    setOption(cmd::kVoltageOnIfPause, edit.voltageOnIfPause);
    setOption(cmd::kStopIfMaxTime, edit.stopIfMaxTime);
    setOption(cmd::kUsingValves, edit.usingValves);
    storeAndShow(Change::Method);
}

// --- the settings

void Session::setOption(int command, bool on) {
    GlobalSettings& settings = config_.settings;
    switch (command) {
        case cmd::kVoltageOnIfPause:
            settings.setVoltageOnIfPause(on);
            break;
        case cmd::kStopIfMaxTime:
            settings.setStopIfMaxTime(on);
            break;
        case cmd::kUsingValves:
            settings.setUsingValves(on);
            break;
        default:
            break;
    }
}

std::optional<bool> Session::toggleOption(int command) {
    const auto on = toggleRunOption(config_.settings, command);
    changed(Change::Settings);
    return on;
}

void Session::setVoltageSetup(std::optional<double> maximum, std::optional<double> gain) {
    if (maximum) config_.settings.setMaxOutputVoltage(*maximum);
    if (gain) config_.settings.setAmplifierGain(*gain);
    changed(Change::Settings);
}

void Session::setGraphSetup(const GlobalSettings& edited) {
    config_.settings = edited;
    changed(Change::GraphSetup);
}

void Session::setSettings(const GlobalSettings& edited) { config_.settings = edited; }

void Session::setDataDirectory(const std::string& ansi) { config_.settings.setDataDirectory(ansi); }

// --- the named methods

bool Session::selectMethodSlot(int command) { return selectMethodCommand(config_, command); }

std::optional<int> Session::insertMethod(const std::string& name) {
    return velmor::insertMethod(config_, name);
}

std::optional<int> Session::deleteMethod(const std::string& numberText) {
    return velmor::deleteMethod(config_, std::string_view(numberText));
}

void Session::loadCurrentMethod() {
    velmor::loadCurrentMethod(config_);
    applyMethodParams();
    changed(Change::Method);
}

// --- the document as a whole

namespace {

std::string captionFor(const std::string& path) {
    return "Velmor - [" + std::filesystem::path(path).filename().string() + "]";
}

std::string fileMessage(const std::string& what, const FileError& err,
                        const std::string& consequence = {}) {
    std::string text = what + "\n" + err.path + "\n\n" + err.reason;
    if (!consequence.empty()) text += "\n\n" + consequence;
    return text;
}

}  // namespace

bool Session::newDocument() {
    if (!viewsMayClose(false) || !askSaveChanges()) return false;
    resetMeasurement();
    changed(Change::File);
    return true;
}

bool Session::openFile(const std::string& path) {
    if (!newDocument()) return false;
    rememberDataDirectoryOf(path);
    return loadFile(path);
}

void Session::rememberDataDirectoryOf(const std::string& path) {
    // The data directory holds at most 67 single-byte characters: a
    // directory that does not fit (or has no single-byte form) leaves the
    // previous one.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return;
    std::string directory = absolute.lexically_normal().parent_path().string();
    if (directory.empty() || !pseudoFileSystemOf(directory).empty()) return;
    const auto ansi = utf8ToCp1252(directory);
    if (!ansi || ansi->size() > GlobalSettings::kDataDirectorySize - 1) return;
    config_.settings.setDataDirectory(*ansi);
}

bool Session::loadFailed(const std::string& what, const FileError& err) {
    // Nothing of the file is kept: the store stays empty, the parameters
    // unchanged, the window untitled.
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kStatus, ""); });
    tell([&](SessionObserver& o) { o.showFileMessage(fileMessage(what, err)); });
    storeAndShow(Change::File);
    return false;
}

bool Session::loadAndiFile(const std::string& path) {
    // An ANDI chromatography file becomes an untitled run that is not saved
    // yet: Save asks for the name of its measuring-data file.
    const std::string what = "Cannot open the ANDI chromatography file";
    auto read = readOrdinaryFile(path, kMaxAndiFileSize);
    if (auto* err = std::get_if<FileError>(&read)) return loadFailed(what, *err);
    const FileContents& contents = std::get<FileContents>(read);
    if (contents.more)
        return loadFailed(what, FileError{path, "the file is larger than " +
                                                    std::to_string(kMaxAndiFileSize >> 20) +
                                                    " MiB, too large for one run"});
    auto decoded = decodeAndiFile(contents.bytes, config_.method);
    if (auto* reason = std::get_if<std::string>(&decoded))
        return loadFailed(what, FileError{path, *reason});
    ImportedRun& run = std::get<ImportedRun>(decoded);
    DataFileContents loaded;
    loaded.points = std::move(run.points);
    loaded.method.params = run.params;
    takeDataFile(std::move(loaded), "Velmor", true);
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kStatus, ""); });
    changed(Change::File);
    return true;
}

bool Session::loadFile(const std::string& path) {
    dataFile_.path = path;
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kStatus, "  Loading"); });
    // The reader follows the content, not the name.
    if (auto start = readOrdinaryFile(path, 4);
        std::holds_alternative<FileContents>(start) &&
        hasNetcdfSignature(std::get<FileContents>(start).bytes))
        return loadAndiFile(path);
    auto read = readDataFile(path);
    if (auto* err = std::get_if<FileError>(&read))
        return loadFailed("Cannot open the measuring-data file", *err);
    takeDataFile(std::get<DataFileContents>(std::move(read)), captionFor(path), false);
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kStatus, ""); });
    changed(Change::File);
    noteFileUsed(path);
    return true;
}

std::optional<SaveError> Session::saveDataFile(const std::string& localPath, DataFileName file) {
    if (auto err = writeDataFile(localPath, points_, config_.method)) return err;
    const std::string used = file.path;
    dataFile_ = std::move(file);
    dataModified_ = false;
    untitled_ = false;
    runSaved();
    changed(Change::File);
    noteFileUsed(used);
    return std::nullopt;
}

void Session::takeDataFile(DataFileContents contents, const std::string& caption, bool imported) {
    stop();
    // Open asked about unsaved data first: what the journal held is given up.
    journal_.discarded();
    reportJournal();
    points_ = std::move(contents.points);
    config_.method = contents.method.params;
    dataFile_.caption = caption;
    applyMethodParams();
    dataModified_ = false;
    untitled_ = false;
    config_.storeCurrentMethod();
    if (imported) {
        // Not saved yet and no file of its own.
        dataFile_ = DataFileName{};
        untitled_ = true;
        dataModified_ = true;
    }
    tell([&](SessionObserver& o) { o.showCaption(imported ? "Velmor" : caption); });
}

std::optional<SaveError> Session::exportText(const std::string& localPath) {
    auto err = velmor::exportText(localPath, points_, config_.method, timeAxis_, currentAxis_);
    if (!err || err->kind != SaveError::Kind::kLowSpace) changed(Change::File);
    return err;
}

bool Session::askSaveChanges() {
    if (!dataModified_) return true;
    switch (ask(message_code::kSaveChanges)) {
        case kAnswerYes:
            tell([&](SessionObserver& o) { o.saveForQuestion(); });
            // Only data that really reached a file may be given up: a save
            // cancelled in its file dialog or failing keeps everything.
            return !dataModified_;
        case kAnswerNo:
            // The user gives the data up, and with them their journal.
            journal_.discarded();
            reportJournal();
            return true;
        default:
            return false;
    }
}

void Session::resetMeasurement() {
    settle();
    stop();
    config_.method.setTimeMinText("0");
    if (auto t = parseTimeRange(config_.method)) timeAxis_ = *t;
    points_.clear();
    journal_.discarded();
    reportJournal();
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kTime, ""); });
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kCurrent, ""); });
    tell([&](SessionObserver& o) { o.showStatusField(status_field::kPoints, ""); });
    dataModified_ = false;
    untitled_ = true;
    tell([&](SessionObserver& o) { o.showCaption("Velmor"); });
}

std::optional<FileError> Session::writeConfiguration() {
    return velmor::writeConfiguration(config_, startupDirectory_);
}

bool Session::viewsMayClose(bool closing) {
    for (SessionObserver* o : std::vector<SessionObserver*>(observers_))
        if (!o->mayCloseDocument(closing)) return false;
    return true;
}

bool Session::closeDocument(bool askViews) {
    settle();
    if (askViews && !viewsMayClose(true)) return false;
    if (!askSaveChanges()) return false;
    stop();
    points_.clear();
    return true;
}

void Session::run() {
    settle();
    const RunState before = engine_.state();
    apply(engine_.run(runInputs()));
    followRun(before);
}

void Session::pause() {
    settle();
    const RunState before = engine_.state();
    apply(engine_.pause(runInputs()));
    followRun(before);
}

void Session::stop() {
    settle();
    const RunState before = engine_.state();
    apply(engine_.stop(runInputs()));
    followRun(before);
}

void Session::followRun(RunState before) {
    journal_.follow(before, engine_.state(), config_.method, points_, diskClockMs());
    reportJournal();
}

void Session::runSaved() {
    journal_.saved(engine_.state(), points_);
    reportJournal();
}

void Session::reportJournal() {
    const auto& failure = journal_.error();
    if (failure.has_value() == journalFailing_) return;
    journalFailing_ = failure.has_value();
    std::string message;
    if (failure)
        message = journalFailureMessage(*failure);
    else if (journal_.active())
        message = journalBackMessage(journal_.path());
    tell([&](SessionObserver& o) { o.showJournalState(failure, message); });
}

std::optional<std::string> Session::restoreRun(const std::string& path) {
    auto read = readJournal(path);
    if (auto* err = std::get_if<FileError>(&read)) return err->message();
    RecoveredRun& run = std::get<RecoveredRun>(read);
    stop();
    journal_.adopt(path, run, diskClockMs());
    reportJournal();
    points_ = std::move(run.points);
    config_.method = run.method;
    applyMethodParams();
    config_.storeCurrentMethod();
    dataModified_ = true;
    untitled_ = true;
    tell([&](SessionObserver& o) { o.showCaption("Velmor"); });
    changed(Change::File);
    return std::nullopt;
}

void Session::applyPeriod() {
    settle();
    if (engine_.state() != RunState::Measuring) return;
    if (timerActive_ && schedule_.intervalMs() == samplingIntervalMs(config_.method.period()))
        return;
    apply(engine_.applyPeriod(runInputs()));
}

// --- what the engine reads and changes

RunInputs Session::runInputs() {
    RunInputs in{config_, timeAxis_, currentAxis_, valveProgram_, points_.size()};
    in.askSaveChanges = [this] { return askSaveChanges(); };
    in.cycleStarting = [this](std::int64_t cycle) {
        if (follower_) follower_->valveCycleStarting(cycle);
    };
    return in;
}

void Session::apply(const RunEvents& events) {
    bool storeFull = false;
    for (const RunEvent& e : events) {
        switch (e.kind) {
            case RunEvent::Kind::StatusField:
                tell([&](SessionObserver& o) { o.showStatusField(e.number, e.text); });
                break;
            case RunEvent::Kind::ValveBoxes:
                tell([&](SessionObserver& o) { o.showValveBoxes(std::uint8_t(e.number)); });
                break;
            case RunEvent::Kind::StartTimer:
                startSamplingTimer(e.number, e.clockMs);
                break;
            case RunEvent::Kind::StopTimer:
                stopSamplingTimer();
                break;
            case RunEvent::Kind::FreshRun: {
                MethodParams& method = config_.method;
                stampRunStart(method, e.stamp);
                dataModified_ = true;
                untitled_ = true;
                points_.clear();
                tell([](SessionObserver& o) { o.showCaption("Velmor"); });
                method.setTimeMinText("0");
                // A zoom ends before the time axis is parsed again.
                for (SessionObserver* o : std::vector<SessionObserver*>(observers_))
                    if (auto timeMax = o->endZoomForRun()) method.setTimeMaxText(*timeMax);
                if (auto axis = parseTimeRange(method)) timeAxis_ = *axis;
                break;
            }
            case RunEvent::Kind::BeginDrawing:
                tell([](SessionObserver& o) { o.runStarted(); });
                break;
            case RunEvent::Kind::EndDrawing:
                tell([](SessionObserver& o) { o.runEnded(); });
                break;
            case RunEvent::Kind::Sample:
                // The store is full (cannot happen below the point limit): the
                // run ends rather than drop samples silently.
                if (!points_.append(DataPoint{e.time, e.current})) storeFull = true;
                // Every stored sample is unsaved data, also after a save during the run.
                dataModified_ = true;
                break;
            case RunEvent::Kind::Plot:
                tell([&](SessionObserver& o) { o.samplePlotted(e.time, e.current); });
                break;
            case RunEvent::Kind::Message:
                ask(e.number);
                break;
            case RunEvent::Kind::Fault:
                tell([&](SessionObserver& o) { o.showDeviceFault(e.text); });
                break;
            case RunEvent::Kind::Notice:
                tell([&](SessionObserver& o) { o.showDeviceNotice(e.text); });
                break;
        }
    }
    if (storeFull && engine_.state() != RunState::Idle) apply(engine_.stop(runInputs()));
}

void Session::startSamplingTimer(int intervalMs, std::int64_t fromMs) {
    schedule_.start(fromMs, intervalMs);
    timerActive_ = true;
    overdue_ = false;
    const std::int64_t late = clock_.milliseconds() - fromMs;
    loop_->startSamplingTimer(int(std::max<std::int64_t>(0, intervalMs - late)));
}

void Session::stopSamplingTimer() {
    timerActive_ = false;
    overdue_ = false;
    loop_->stopSamplingTimer();
}

// --- the tick

int Session::leadMs() const {
    // The GUI thread prepares a tick a little before it is due, and the
    // acquisition thread starts the reading on time, so that a busy window
    // does not delay the sample. A virtual clock has no busy window.
    return clock_.isVirtual() ? 0 : std::min(schedule_.intervalMs() / 2, kPrepareLeadMs);
}

void Session::timerFired() {
    if (!timerActive_) return;
    if (inFlight_) {
        // The reading takes longer than the period: the next tick follows
        // its finish at once, and only once.
        overdue_ = true;
        return;
    }
    const int lead = leadMs();
    std::int64_t now = clock_.milliseconds();
    const std::int64_t fireAt = schedule_.dueMs() - lead;
    if (now < fireAt) {
        if (!clock_.isVirtual()) {
            // Woken a little early: the tick keeps its due time.
            loop_->startSamplingTimer(int(fireAt - now));
            return;
        }
        // A virtual clock moves only when told: the timer's message says
        // the time has come.
        clock_.advance(fireAt - now);
        now = clock_.milliseconds();
    }
    const std::int64_t due = schedule_.take(now + lead);
    loop_->startSamplingTimer(int(std::max<std::int64_t>(0, schedule_.dueMs() - lead - now)));
    startTick(due);
}

void Session::startTick(std::int64_t dueMs) {
    RunEvents prepared;
    const auto plan = engine_.prepareTick(runInputs(), prepared, dueMs);
    apply(prepared);
    if (!plan) return;
    plan_ = *plan;
    inFlight_ = true;
    const std::uint64_t ticket = ++ticket_;
    {
        std::lock_guard lock(readMutex_);
        readReady_ = false;
    }
    SessionLoop* loop = loop_;
    auto read = [this, ticket, loop, dueMs, plan = *plan]() mutable {
        clock_.waitUntil(dueMs);
        engine_.stampReadStart(plan);
        double mean;
        {
            auto held = gate_.hold();
            mean = engine_.readMeter(plan);
        }
        {
            std::lock_guard lock(readMutex_);
            readPlan_ = plan;
            readMean_ = mean;
            readReady_ = true;
        }
        readDone_.notify_all();
        loop->postToSession([this, ticket] { finishTick(ticket); });
    };
    // Its finish comes from the loop either way, in the same order.
    if (loop->readsOnSessionThread()) return read();
    if (!thread_) thread_ = std::make_unique<AcquisitionThread>();
    thread_->submit(std::move(read));
}

void Session::settle() {
    if (!inFlight_) return;
    finishTick(ticket_);
    // The job has posted its finish (now a no-op) before it ends: after
    // this the view may go.
    if (thread_) thread_->drain();
}

void Session::finishTick(std::uint64_t ticket) {
    if (!inFlight_ || ticket != ticket_) return;  // finished already (settle)
    double mean;
    {
        std::unique_lock lock(readMutex_);
        readDone_.wait(lock, [this] { return readReady_; });
        mean = readMean_;
        plan_ = readPlan_;
    }
    inFlight_ = false;
    const RunState before = engine_.state();
    apply(engine_.finishTick(runInputs(), plan_, mean));
    // The journal's part of the tick: at most one append, after the sample
    // is shown.
    followRun(before);
    if (follower_) follower_->tickFinished();
    const bool overdue = overdue_ && timerActive_;
    overdue_ = false;
    if (overdue && deferred_.empty() && !draining_) {
        // A tick that fell due during the reading starts straight away.
        timerFired();
        return;
    }
    // With commands waiting it comes from the event loop, so it also comes
    // while one of them runs a dialog.
    if (overdue) loop_->startSamplingTimer(0);
    // What arrived during the reading takes effect now, in order.
    runDeferred();
}

void Session::runDeferred() {
    if (draining_) return;
    draining_ = true;
    while (!inFlight_ && !deferred_.empty()) {
        auto command = std::move(deferred_.front());
        deferred_.pop_front();
        command();
    }
    draining_ = false;
}

void Session::deliver(std::function<void()> command) {
    // A command that a running one gives (Save for the unsaved-data
    // question) is part of it and runs at once.
    if (inFlight_) {
        deferred_.push_back(std::move(command));
        return;
    }
    command();
}

void Session::tick() {
    settle();
    RunEvents prepared;
    const auto plan = engine_.prepareTick(runInputs(), prepared);
    apply(prepared);
    if (!plan) return;
    double mean;
    {
        auto held = gate_.hold();
        mean = engine_.readMeter(*plan);
    }
    const RunState before = engine_.state();
    apply(engine_.finishTick(runInputs(), *plan, mean));
    followRun(before);
    if (follower_) follower_->tickFinished();
}

}  // namespace velmor

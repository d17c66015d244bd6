// SPDX-License-Identifier: GPL-3.0-or-later
// Session: the document and the run. It owns the configuration image, the
// working method and settings, the parsed axes and output voltage, the
// sample store, the valve program, the data file, DataModified and
// Untitled, the valve byte last sent, and the acquisition engine with its
// sampling schedule, instrument gate and acquisition thread. Its operations
// are the program's operations; it tells a SessionView what to show.
// Threads: see acquisition_engine.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/units.h"
#include "files/data_file.h"
#include "files/point_collection.h"
#include "files/save_error.h"
#include "measure/acquisition_engine.h"
#include "measure/acquisition_thread.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/instrument_gate.h"
#include "measure/run_host.h"
#include "measure/run_state.h"
#include "measure/tick_schedule.h"
#include "session/run_journal.h"
#include "session/session_view.h"
#include "valves/valve_program.h"

namespace velmor {

// What the session works with: the real ones (main, the tool) or fakes.
struct SessionSeams {
    Instrument& instrument;
    Clock& clock;
    WallClock& wallClock;
    std::string startupDirectory;  // velmor.ini is read from and written to here
    // Where the recovery journal of the run is kept; empty: no journal.
    std::string journalDirectory = {};
};

// Follows a run tick by tick (a sequence): told when a valve cycle starts
// (before its first pattern is sent) and after each tick's finish. Both come
// on the session's thread, where the follower may call the session.
class RunFollower {
  public:
    virtual ~RunFollower() = default;
    virtual void valveCycleStarting(std::int64_t /*cycle*/) {}
    virtual void tickFinished() {}
};

// The measuring-data file last loaded or saved (empty at start-up).
struct DataFileName {
    std::string path;     // directory and name (UTF-8)
    std::string caption;  // "Velmor - [name]" of the last load or save (UTF-8)
    std::string name() const;
};

class Session : private RunHost {
  public:
    explicit Session(const SessionSeams& seams);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The view (null: nothing is shown, every question answered 0).
    void setView(SessionView* view);
    SessionView& view() { return *view_; }

    // --- the seams; every instrument call goes through the gate
    Instrument& instrument() { return gate_; }
    Clock& clock() { return clock_; }
    WallClock& wallClock() { return wallClock_; }
    const std::string& startupDirectory() const { return startupDirectory_; }

    // --- start-up: velmor.ini of the start-up directory (the defaults and
    // the error when it cannot be read), then the state that follows.
    const std::optional<ConfigLoadError>& loadConfiguration();
    const std::optional<ConfigLoadError>& configError() const { return configError_; }
    // A configuration read elsewhere (velmor-tool), with the state that follows.
    void useConfiguration(Configuration config);

    // --- the document
    Configuration& configuration() { return config_; }
    MethodParams& method() { return config_.method; }
    GlobalSettings& settings() { return config_.settings; }
    AxisRange& timeAxis() { return timeAxis_; }
    AxisRange& currentAxis() { return currentAxis_; }
    // The parsed output voltage of the working method (volts).
    double& outputVoltage() { return outputVoltage_; }
    PointCollection& points() { return points_; }
    ValveProgram& valveProgram() { return valveProgram_; }
    bool& dataModified() { return dataModified_; }
    bool& untitled() { return untitled_; }
    // The valve byte last sent (the manual valves invert its bits).
    std::uint8_t& valvePattern() { return valvePattern_; }
    DataFileName& dataFile() { return dataFile_; }
    // A measuring-data file was loaded or saved (the recent files listen).
    void noteFileUsed(const std::string& path) {
        for (const auto& listener : fileUsedListeners_) listener(path);
    }
    void addFileUsedListener(std::function<void(const std::string& path)> listener) {
        fileUsedListeners_.push_back(std::move(listener));
    }

    // SaveDataFile: the samples and the working method into the file at
    // `localPath`; once written, `file` is the data file and the data count
    // as saved. A failure changes nothing.
    std::optional<SaveError> saveDataFile(const std::string& localPath, DataFileName file);
    // The steps of LoadDataFile once the file was read: Stop, its samples and
    // method, the data file's caption, ApplyMethodParams, saved and titled,
    // the method into its slot.
    void takeDataFile(DataFileContents contents, const std::string& caption);
    // ExportText of the samples into the file at `localPath`.
    std::optional<SaveError> exportText(const std::string& localPath);

    // ApplyMethodParams: the axes (the default axis for one that does not
    // parse), the output voltage and the valve program (each kept when its
    // text does not parse), the damping weights and the voltage field.
    void applyMethodParams();
    // The unsaved-data question; false = the caller must not discard the data.
    bool askSaveChanges() override;
    // ResetMeasurement: Stop, the time axis from 0, no samples, no file.
    void resetMeasurement();
    // velmor.ini into the start-up directory.
    std::optional<FileError> writeConfiguration();
    // The close sequence's model part: the question (false: keep running),
    // Stop and the samples freed.
    bool closeDocument();

    // --- the run (commands 201..203, the options, the valves)
    AcquisitionEngine& engine() { return engine_; }
    RunState runState() const { return engine_.state(); }
    // Each of these first lets a tick whose reading is in flight finish.
    void run();
    void pause();
    void stop();
    void setValves(std::uint8_t pattern) { settle(), engine_.setValves(pattern); }
    void switchValveByHand(int valve) { settle(), engine_.switchValveByHand(valve); }
    // A changed output voltage reaches the DAC unless Idle.
    void applyOutputVoltage() { settle(), engine_.applyOutputVoltage(); }
    // A changed period restarts the schedule when Measuring, unless it gives
    // the interval in force (looking at the period does not delay a sample).
    void applyPeriod();
    void computeDampingWeights() { engine_.computeDampingWeights(); }
    // The follower of the runs (null: none); it must outlive its runs.
    void setRunFollower(RunFollower* follower) { follower_ = follower; }

    // --- the recovery journal of the run (kept while it is measuring or
    // paused, and until its data are saved or given up)
    // The samples reached a measuring-data file (Save, Save as, the tool's file).
    void runSaved();
    // The run of the journal at `path` (left behind by a process that is
    // gone) becomes the unsaved data, as a run just measured: the samples,
    // the method (as Open takes it), DataModified and Untitled set, caption
    // "Velmor"; its journal is this process's from then on. The reason when
    // the journal cannot be read (nothing changes then).
    std::optional<std::string> restoreRun(const std::string& path);
    const RunJournal& runJournal() const { return journal_; }

    // --- the sampling timer and the tick
    bool samplingTimerActive() const { return timerActive_; }
    int samplingTimerInterval() const { return schedule_.intervalMs(); }
    const TickSchedule& schedule() const { return schedule_; }
    // The view's sampling timer fired: prepare here, read on the
    // acquisition thread, finish here when the reading is back.
    void timerFired();
    // One whole tick on this thread (prepare, read, finish), for tests.
    void tick();
    // A reading loop is running on the acquisition thread.
    bool readInFlight() const { return inFlight_; }
    // Waits for a reading in flight and finishes its tick now.
    void settle();
    // Carries out `command` now, or after the finish of the tick whose
    // reading is in flight.
    void deliver(std::function<void()> command);

  private:
    // RunHost, for the engine.
    int showMessageCode(int code) override;
    void setStatusField(int id, const std::string& text) override;
    void setValveBoxes(std::uint8_t pattern) override;
    void startSamplingTimer(int intervalMs) override;
    void stopSamplingTimer() override;
    void beginRunDrawing() override;
    void endRunDrawing() override;
    void plotPoint(double time, double current) override;
    void setWindowTitle(const std::string& title) override;
    void endZoomForRun(MethodParams& method) override;
    void valveCycleStarting(std::int64_t cycle) override;
    void reportDeviceFault(const std::string& text) override;
    void reportDeviceNotice(const std::string& text) override;

    void deriveStartState();
    // The journal follows the run from `before` to the state now.
    void followRun(RunState before);
    // Tells the view when the journal fails, or holds the run again.
    void reportJournal();
    int leadMs() const;
    void startTick(std::int64_t dueMs);
    void finishTick(std::uint64_t ticket);
    void runDeferred();

    Clock& clock_;
    WallClock& wallClock_;
    InstrumentGate gate_;
    std::string startupDirectory_;
    std::unique_ptr<SessionView> nullView_;
    SessionView* view_;

    std::optional<ConfigLoadError> configError_;
    Configuration config_;
    AxisRange timeAxis_;
    AxisRange currentAxis_;
    double outputVoltage_ = 0.0;
    PointCollection points_;
    ValveProgram valveProgram_;
    bool dataModified_ = false;
    bool untitled_ = true;
    std::uint8_t valvePattern_ = 0;
    DataFileName dataFile_;
    std::vector<std::function<void(const std::string&)>> fileUsedListeners_;
    RunFollower* follower_ = nullptr;

    AcquisitionEngine engine_;
    RunJournal journal_;
    bool journalFailing_ = false;  // as the view was last told
    TickSchedule schedule_;
    bool timerActive_ = false;
    bool overdue_ = false;

    // The tick in flight: its plan here, its mean from the acquisition thread.
    bool inFlight_ = false;
    std::uint64_t ticket_ = 0;
    AcquisitionEngine::TickPlan plan_;
    std::mutex readMutex_;
    std::condition_variable readDone_;
    bool readReady_ = false;
    double readMean_ = 0.0;
    AcquisitionEngine::TickPlan readPlan_;
    std::deque<std::function<void()>> deferred_;
    bool draining_ = false;
    std::unique_ptr<AcquisitionThread> thread_;  // made at the first tick
};

}  // namespace velmor

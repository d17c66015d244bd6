// SPDX-License-Identifier: GPL-3.0-or-later
// Session: the document and the run. It owns the configuration image, the
// working method and settings, the parsed axes, the sample store, the valve
// program, the data file, DataModified and Untitled, and the acquisition
// engine (which keeps the output voltage and the valve byte last sent) with
// its sampling schedule, instrument gate and acquisition thread. It is the
// only writer of all of them: its operations are the program's operations,
// each does its own follow-ups, and it tells its observers what changed.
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
#include <utility>
#include <vector>

#include "core/configuration.h"
#include "core/units.h"
#include "files/data_file.h"
#include "files/measurement_description.h"
#include "files/point_collection.h"
#include "files/save_error.h"
#include "measure/acquisition_engine.h"
#include "measure/acquisition_thread.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/instrument_gate.h"
#include "measure/run_state.h"
#include "measure/tick_schedule.h"
#include "session/run_journal.h"
#include "session/session_observer.h"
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

class Session {
  public:
    explicit Session(const SessionSeams& seams);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The views: each registers itself and is told what changed until it
    // goes (none: nothing is shown, every message answered 0).
    void addObserver(SessionObserver* observer);
    void removeObserver(SessionObserver* observer);
    // The event loop (null: none, the sampling timer never fires).
    void setLoop(SessionLoop* loop);
    // Runs `job` on the session's thread soon (from any thread).
    void post(std::function<void()> job) { loop_->postToSession(std::move(job)); }

    // --- the seams; every instrument call goes through the gate
    Instrument& instrument() { return gate_; }
    Clock& clock() { return clock_; }
    const std::string& startupDirectory() const { return startupDirectory_; }

    // --- start-up: velmor.ini of the start-up directory (the defaults and
    // the error when it cannot be read), then the state that follows.
    const std::optional<ConfigLoadError>& loadConfiguration();
    const std::optional<ConfigLoadError>& configError() const { return configError_; }
    // A configuration read elsewhere (velmor-tool), with the state that follows.
    void useConfiguration(Configuration config);

    // --- the document, as it is; every change is one of the operations below
    const Configuration& configuration() const { return config_; }
    const MethodParams& method() const { return config_.method; }
    const GlobalSettings& settings() const { return config_.settings; }
    const AxisRange& timeAxis() const { return timeAxis_; }
    const AxisRange& currentAxis() const { return currentAxis_; }
    // The parsed output voltage of the working method (volts).
    double outputVoltage() const { return engine_.outputVoltage(); }
    const PointCollection& points() const { return points_; }
    const ValveProgram& valveProgram() const { return valveProgram_; }
    bool dataModified() const { return dataModified_; }
    bool untitled() const { return untitled_; }
    // The valve byte last sent (the manual valves invert its bits).
    std::uint8_t valvePattern() const { return engine_.valvePattern(); }
    const DataFileName& dataFile() const { return dataFile_; }
    void addFileUsedListener(std::function<void(const std::string& path)> listener) {
        fileUsedListeners_.push_back(std::move(listener));
    }

    // --- the working method. Each operation puts the method into its slot
    // (unless it says otherwise) and tells the observers what changed.
    // The axis texts of `edited` and the two axes (an axis dialog, whether
    // it ended with OK or Cancel).
    void setAxes(const MethodParams& edited, const AxisRange& time, const AxisRange& current);
    // The same for a zoom of the graph and its end: the slot keeps the axes
    // typed in a dialog.
    void zoomAxes(const MethodParams& edited, const AxisRange& time, const AxisRange& current);
    // The output voltage (its text and volts): the voltage field, and the
    // DAC unless Idle.
    void setVoltage(const std::string& text, double volts);
    // The current shift of the Shift command; nothing (the value typed was
    // refused and its message shown): the repaint alone.
    void setShift(std::optional<double> shift);
    // The shift a Shift drag on the graph sets: the slot keeps the shift of
    // before (the drag is a look at the curve, not a method change).
    void setShiftByDrag(double shift);
    // The damping and the filter weights that follow.
    void setDamping(std::int16_t damping);
    // The period (one below 0.055 s raised to it); the sampling timer
    // follows when Measuring.
    void setPeriod(double period);
    // The description fields (nothing: Cancel, the method unchanged).
    void setDescription(const std::optional<MeasurementDescription>& description);
    // The valve program of the valve dialog and its set-up, then Stop
    // (nothing: Cancel or no program, only the slot and the repaint).
    void setValveProgram(const std::optional<std::pair<ValveProgram, ValveSetup>>& edited);
    // The "Measurement parameters" dialog: each field is taken over on its
    // own; one left empty was refused and its message is shown in turn.
    struct ParameterEdit {
        struct Range {
            std::string minText, maxText;
            AxisRange axis;
        };
        std::optional<Range> time;     // refused: message 7
        std::optional<Range> current;  // refused: kept without a message
        struct Voltage {
            std::string text;
            double volts = 0.0;
        };
        std::optional<Voltage> voltage;       // refused: message 9
        std::optional<double> shift;          // refused: message 5
        std::optional<std::int16_t> damping;  // refused: message 10
        std::optional<double> period;         // refused: message 8
        bool voltageOnIfPause = false, stopIfMaxTime = false, usingValves = false;
    };
    void setParameters(const ParameterEdit& edit);

    // --- the settings (no method slot)
    // Option 401..403 on or off; toggleOption inverts it and returns the
    // new value (nothing for another command).
    void setOption(int command, bool on);
    std::optional<bool> toggleOption(int command);
    // The DAC's maximum and the amplifier gain (nothing: refused or
    // Cancel, kept); they reach the modules at the next run or pause.
    void setVoltageSetup(std::optional<double> maximum, std::optional<double> gain);
    // The graph set-up's colours and fonts: the curve pen is made again.
    void setGraphSetup(const GlobalSettings& edited);
    // The page set-up or the report's peak settings: no repaint.
    void setSettings(const GlobalSettings& edited);
    // The directory the file dialogs start in (single-byte text).
    void setDataDirectory(const std::string& ansi);

    // --- the named methods of velmor.ini (Methods menu)
    // A Methods item (510..519) makes its slot the current one; false: not one.
    bool selectMethodSlot(int command);
    // A new method after the current one; the command id of its menu item.
    std::optional<int> insertMethod(const std::string& name);
    // The method of the number typed goes; the command id of its menu item.
    std::optional<int> deleteMethod(const std::string& numberText);
    // The current slot's method becomes the working one (ApplyMethodParams), shown.
    void loadCurrentMethod();
    // The working method into its slot, whatever changed it (a double-click
    // on the voltage field stores after the command it runs); no repaint.
    void storeMethod() { config_.storeCurrentMethod(); }

    // --- the document as a whole
    // New: the questions (a view's unsaved work, the unsaved data), then
    // ResetMeasurement; false when the user kept the document.
    bool newDocument();
    // Open of a measuring-data file (or an ANDI chromatography file, read by
    // its content) at `path` (the command line, a drop, the recent files):
    // the questions, ResetMeasurement, the file's directory remembered for
    // the file dialogs, then loadFile.
    bool openFile(const std::string& path);
    // The steps of Open after its file dialog (New already done): the file
    // read, its samples and method taken over, the caption shown once, the
    // file noted as used; a file that cannot be read is said and leaves the
    // empty untitled document.
    bool loadFile(const std::string& path);
    // SaveDataFile: the samples and the working method into the file at
    // `localPath`; once written, `file` is the data file, the data count as
    // saved and the file is noted as used. A failure changes nothing.
    std::optional<SaveError> saveDataFile(const std::string& localPath, DataFileName file);
    // ExportText of the samples into the file at `localPath`; the graph is
    // repainted unless the disk was full.
    std::optional<SaveError> exportText(const std::string& localPath);

    // The unsaved-data question; false = the caller must not discard the data.
    bool askSaveChanges();
    // ResetMeasurement: Stop, the time axis from 0, no samples, no file.
    void resetMeasurement();
    // velmor.ini into the start-up directory.
    std::optional<FileError> writeConfiguration();
    // The close sequence's model part: the questions (the views' unless
    // `askViews` is false, then the unsaved data's; false: keep running),
    // Stop and the samples freed.
    bool closeDocument(bool askViews = true);

    // --- the run (commands 201..203, the options, the valves)
    const AcquisitionEngine& engine() const { return engine_; }
    // A sequence's runs: the valve cycle limit and "Stop if max time" do
    // not end them.
    void setSequenceRun(bool on) { engine_.setSequenceRun(on); }
    // The time maximum of the next runs (a sequence sets it per file), not stored.
    void setRunTimeMax(const std::string& text) { config_.method.setTimeMaxText(text); }
    RunState runState() const { return engine_.state(); }
    // Each of these first lets a tick whose reading is in flight finish.
    void run();
    void pause();
    void stop();
    void setValves(std::uint8_t pattern) {
        settle(), apply(engine_.setValves(runInputs(), pattern));
    }
    void switchValveByHand(int valve) { settle(), apply(engine_.switchValveByHand(valve)); }
    // The close of a desktop session that may not ask: the close sequence
    // runs as if the data were saved, and they count as unsaved again after.
    template <typename Close>
    void closeWithoutQuestion(Close&& close) {
        const bool modified = std::exchange(dataModified_, false);
        close();
        dataModified_ = modified;
    }
    // A picture of the window, not a run to keep: Stop, and the data count
    // as saved (a reading in flight adds its sample when it is settled).
    void discardRun() {
        stop();
        dataModified_ = false;
    }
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
    // Tests arrange the document they start from (tests/session/arranged_session.h).
    friend struct ArrangedSession;

    // What the engine reads of the document, for one step.
    RunInputs runInputs();
    // What a step of the engine changed, carried out in its order.
    void apply(const RunEvents& events);
    void startSamplingTimer(int intervalMs, std::int64_t fromMs);
    void stopSamplingTimer();

    // A changed output voltage reaches the DAC unless Idle.
    void applyOutputVoltage() { settle(), engine_.applyOutputVoltage(runInputs()); }
    // A changed period restarts the schedule when Measuring, unless it gives
    // the interval in force (looking at the period does not delay a sample).
    void applyPeriod();
    // ApplyMethodParams: the axes (the default axis for one that does not
    // parse), the output voltage and the valve program (each kept when its
    // text does not parse), the damping weights and the voltage field.
    void applyMethodParams();
    using Change = SessionObserver::Change;
    // Every view is told (a copy of the list: a view may go meanwhile).
    template <typename Tell>
    void tell(Tell&& what) {
        for (SessionObserver* o : std::vector<SessionObserver*>(observers_)) what(*o);
    }
    void changed(Change what);
    // Message box `code`: the answer of the first view that shows it, else 0.
    int ask(int code);
    // Each view with unsaved work of its own may keep the document.
    bool viewsMayClose(bool closing);
    // The working method into its slot, then the views are told.
    void storeAndShow(Change what);
    void putVoltage(const std::string& text, double volts);
    void putDamping(std::int16_t damping);
    void putPeriod(double period);
    void rememberDataDirectoryOf(const std::string& path);
    // A measuring-data file was loaded or saved (the recent files listen).
    void noteFileUsed(const std::string& path);
    // The steps of LoadDataFile once the file was read: Stop, its samples
    // and method, ApplyMethodParams, saved or not, the method into its slot.
    void takeDataFile(DataFileContents contents, const std::string& caption, bool imported);
    bool loadFailed(const std::string& what, const FileError& err);
    bool loadAndiFile(const std::string& path);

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
    std::unique_ptr<SessionLoop> nullLoop_;
    SessionLoop* loop_;
    std::vector<SessionObserver*> observers_;

    std::optional<ConfigLoadError> configError_;
    Configuration config_;
    AxisRange timeAxis_;
    AxisRange currentAxis_;
    PointCollection points_;
    ValveProgram valveProgram_;
    bool dataModified_ = false;
    bool untitled_ = true;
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

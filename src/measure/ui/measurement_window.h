// MeasurementWindow: the program's one window. It owns the configuration,
// the working parameters, the axes, the samples, the valve program, the
// status fields, buttons and valve boxes, the menu and the sampling timer.
// Every menu command, accelerator, button and check box arrives at
// command(id) and is dispatched through one table; each subsystem installs
// its handlers and fills the hooks below from its install function
// (installFileCommands, installRunCommands, installGraphCommands,
// installValveCommands), which the constructor calls after its own set-up.
// Everything runs on the GUI thread.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/configuration.h"
#include "core/units.h"
#include "files/point_collection.h"
#include "graph/ui/graph_host.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/run_host.h"
#include "measure/run_state.h"
#include "platform/window_surface.h"
#include "valves/valve_program.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSessionManager;
class QTimer;

namespace velmor {

class Prompts;
class DialogRunner;

// What the window works with, made by main (the real ones) or by a test (fakes).
struct WindowSeams {
    Instrument& instrument;
    Clock& clock;
    WallClock& wallClock;
    Prompts& prompts;
    DialogRunner& dialogs;
    std::string startupDirectory;  // velmor.ini is read from and written to here
};

// Steps other subsystems fill in; every hook may stay empty (does nothing).
struct WindowHooks {
    // The immediate full redraw that most commands end with (RepaintGraph).
    std::function<void()> repaintGraph;
    // The empty graph with the present axes (DrawGraphFrame).
    std::function<void()> drawGraphFrame;
    // The size message: new client width and height (the plot rectangle).
    std::function<void(int width, int height)> resize;
    // Activation changed; byMouse: a mouse button was down at activation.
    std::function<void(bool active, bool byMouse)> activate;
    // Mouse messages of the client area (press, move, release, double click).
    std::function<void(const SurfaceMouse&)> mouse;
    // The sampling timer's message (the acquisition tick).
    std::function<void()> timer;
    // Carries out Stop (New, Open, close, valve dialog, ResetMeasurement).
    std::function<void()> stopRun;
    // The present run state; empty = the window's own field.
    std::function<RunState()> runState;
    // Extra steps of ApplyMethodParams after the axes and the voltage
    // (damping weights, ...), run in the order added.
    std::vector<std::function<void()>> applyMethodSteps;
    // Replaces the built-in SelectMethod (menu texts, check mark, copy of the
    // current slot, ApplyMethodParams, repaint).
    std::function<void()> selectMethod;
    // SetupWindow step 3: create the curve pen.
    std::function<void()> createCurvePen;
    // SetupWindow step 8 and every frame drawing: forget the graph cursors.
    std::function<void()> resetGraphCursors;
    // Replaces the built-in SetValves (remember, WriteModuleByte(25), boxes).
    std::function<void(std::uint8_t pattern)> setValves;
    // The run surface (RunHost): begin, one sample, end.
    std::function<void()> beginRunDrawing;
    std::function<void(double time, double current)> plotPoint;
    std::function<void()> endRunDrawing;
    // A fresh run ends a graph zoom before the time axis is parsed again
    // (restores the saved time-max text into `method`, clears the zoom).
    std::function<void(MethodParams& method)> endZoomForRun;
    // The close sequence, after Stop and freeing the samples (delete the curve pen, ...).
    std::vector<std::function<void()>> onClose;
};

class MeasurementWindow : public QMainWindow, public RunHost, public GraphHost {
    Q_OBJECT
  public:
    // Menu and status ids.
    static constexpr int kStatusField = 901;
    static constexpr int kExitCommand = 109;
    static constexpr int kConfigWriteCommand = 108;
    static constexpr int kInitialClientWidth = 820;
    static constexpr int kInitialClientHeight = 560;

    explicit MeasurementWindow(const WindowSeams& seams, QWidget* parent = nullptr);
    ~MeasurementWindow() override;

    // velmor.ini could not be read (main reports it and ends the program;
    // the window then has the defaults and has not talked to the instrument).
    const std::optional<ConfigLoadError>& configError() const { return configError_; }

    // --- the seams
    Instrument& instrument() { return seams_.instrument; }
    Clock& clock() { return seams_.clock; }
    WallClock& wallClock() { return seams_.wallClock; }
    Prompts& prompts() { return seams_.prompts; }
    DialogRunner& dialogs() { return seams_.dialogs; }
    const std::string& startupDirectory() const { return seams_.startupDirectory; }

    // --- state
    Configuration& configuration() { return config_; }
    MethodParams& method() { return config_.method; }
    GlobalSettings& settings() { return config_.settings; }
    AxisRange& timeAxis() { return timeAxis_; }
    AxisRange& currentAxis() { return currentAxis_; }
    double& outputVoltage() { return outputVoltage_; }
    PointCollection& points() { return points_; }
    ValveProgram& valveProgram() { return valveProgram_; }
    bool& dataModified() { return dataModified_; }
    bool& untitled() { return untitled_; }
    RunState runState() const;
    void setRunState(RunState s) { runState_ = s; }
    // The valve byte last sent by SetValves (the manual valves invert its bits).
    std::uint8_t& valvePattern() { return valvePattern_; }
    void setValvePattern(std::uint8_t p) { valvePattern_ = p; }
    // Filter indexes of the Open and Save-as dialogs (1 at start-up).
    int& openFilterIndex() { return openFilterIndex_; }
    int& saveFilterIndex() { return saveFilterIndex_; }

    WindowHooks& hooks() { return hooks_; }

    // Objects a subsystem keeps with the window (the engine, the graph view),
    // one per type; other subsystems can find them.
    template <class T>
    T& attach(std::shared_ptr<T> object) {
        T& ref = *object;
        attachments_[std::type_index(typeid(T))] = std::move(object);
        return ref;
    }
    template <class T>
    T* attachment() const {
        auto it = attachments_.find(std::type_index(typeid(T)));
        return it == attachments_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // --- the command table
    void command(int id);
    void setCommandHandler(int id, std::function<void()> handler);
    bool hasCommandHandler(int id) const;

    // --- controls
    // Status fields 901..906 (single-byte text).
    void setStatusField(int id, const std::string& text) override;
    std::string statusFieldText(int id) const;
    QLabel* statusField(int id) const;
    QPushButton* button(int id) const;
    QCheckBox* valveBox(int id) const;  // 801..804
    void setValveBoxes(std::uint8_t pattern) override;
    bool valveBoxChecked(int id) const;
    // The child controls in creation order (frames first).
    const std::vector<QWidget*>& childControls() const { return controls_; }

    // --- the menu
    QAction* menuAction(int id) const;
    void setMenuChecked(int id, bool checked);
    bool isMenuChecked(int id) const;
    void setMenuText(int id, const std::string& ansi);
    QString menuText(int id) const;
    // Inserts an item in front of the item `beforeId` (in the same popup).
    void insertMenuItem(int id, const QString& text, int beforeId);
    void removeMenuItem(int id);
    // The ids of a popup from top to bottom (0 for a separator).
    std::vector<int> popupIds(int popupIndex) const;
    std::vector<int> methodMenuIds() const;  // the method items of "Methods"
    QMenu* popup(int popupIndex) const;

    // --- the window surface
    WindowSurface& surface() { return *surface_; }
    std::unique_ptr<Canvas> windowCanvas() { return surface_->canvas(); }
    void flushSurface(const Rect& changed, bool immediately);

    // --- sampling timer (RunHost)
    void startSamplingTimer(int intervalMs) override;
    void stopSamplingTimer() override;
    bool samplingTimerActive() const;
    int samplingTimerInterval() const;
    QTimer& samplingTimer() { return *samplingTimer_; }
    // One timer message now (what the timer does when it fires).
    void tick();

    // --- operations of the window shared by every subsystem
    int showMessageCode(int code) override;
    bool askSaveChanges() override;
    void setValves(std::uint8_t pattern);
    void resetMeasurement();
    void applyMethodParams();
    void selectMethod();
    void repaintGraph();
    void drawGraphFrame();
    void stopRun();
    // The command 108: velmor.ini into the start-up directory.
    void writeConfigurationCommand();
    // The close sequence; false when the user kept the program running.
    bool closeSequence();
    int closeSequenceRuns() const { return closeRuns_; }
    bool closed() const { return closed_; }
    // The desktop session ends: the save question (cancelling the logout on
    // Cancel), then the close sequence.
    void sessionEnding(QSessionManager& manager);
    // The same without the session manager: false = cancel the logout (the
    // user chose Cancel). Without interaction nothing can be asked, and the
    // close sequence runs without the question.
    bool endSession(bool interactionAllowed);

    // RunHost
    void beginRunDrawing() override;
    void endRunDrawing() override;
    void plotPoint(double time, double current) override;
    void setWindowTitle(const std::string& title) override;
    void endZoomForRun(MethodParams& method) override;
    using QMainWindow::setWindowTitle;
    void setWindowTitle(const char* utf8) { QMainWindow::setWindowTitle(QString::fromUtf8(utf8)); }

    // GraphHost
    const MethodParams& graphMethod() const override { return config_.method; }
    const GlobalSettings& graphSettings() const override { return config_.settings; }
    const AxisRange& graphTimeAxis() const override { return timeAxis_; }
    const AxisRange& graphCurrentAxis() const override { return currentAxis_; }
    const PointCollection& graphPoints() const override { return points_; }
    QImage& graphSurface() override { return surface_->image(); }
    void setGraphStatusField(int id, const std::string& text) override { setStatusField(id, text); }
    void forgetGraphCursors() override;
    void showGraphSurface(const Rect& changed, bool immediately) override;

    // Milliseconds from construction to the first paint of the surface (-1 before).
    std::int64_t firstPaintMs() const { return firstPaintMs_; }
    std::function<void()> onFirstPaint;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createMenu();
    void createControls();
    void loadConfiguration();
    void deriveMethodState(bool showVoltage);
    void setupWindow();
    void installDefaultCommands();
    void buildMethodsMenu();
    void builtinSelectMethod();
    void builtinSetValves(std::uint8_t pattern);

    WindowSeams seams_;
    WindowHooks hooks_;
    std::optional<ConfigLoadError> configError_;
    Configuration config_;
    AxisRange timeAxis_;
    AxisRange currentAxis_;
    double outputVoltage_ = 0.0;
    PointCollection points_;
    ValveProgram valveProgram_;
    bool dataModified_ = false;
    bool untitled_ = true;
    RunState runState_ = RunState::Idle;
    std::uint8_t valvePattern_ = 0;
    int openFilterIndex_ = 1;
    int saveFilterIndex_ = 1;

    std::map<int, std::function<void()>> commands_;
    std::map<std::type_index, std::shared_ptr<void>> attachments_;

    WindowSurface* surface_ = nullptr;
    std::vector<QWidget*> controls_;
    std::map<int, QLabel*> fields_;
    std::map<int, QPushButton*> buttons_;
    std::map<int, QCheckBox*> valveBoxes_;
    std::vector<QMenu*> popups_;
    std::map<int, QAction*> actions_;
    std::map<int, bool> checks_;
    QTimer* samplingTimer_ = nullptr;

    int closeRuns_ = 0;
    bool closed_ = false;
    bool inClose_ = false;
    std::int64_t constructedAtMs_ = 0;
    std::int64_t firstPaintMs_ = -1;
};

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// MeasurementWindow: the program's one window, a view of the Session. It
// has the status fields, buttons and valve boxes, the menu, the window
// surface and the sampling timer, and shows what the session tells it.
// Every menu command, accelerator, button and check box arrives at
// command(id), goes to the session (which holds it back while a reading is
// in flight) and is dispatched through one table that the composition fills.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/units.h"
#include "files/point_collection.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/run_state.h"
#include "platform/window_services.h"
#include "platform/window_surface.h"
#include "session/session.h"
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

// The window's dialogs and message boxes, made by the composition.
struct WindowSeams {
    Prompts& prompts;
    DialogRunner& dialogs;
};

class MeasurementWindow : public QMainWindow,
                          public SessionObserver,
                          public SessionLoop,
                          public WindowServices {
    Q_OBJECT
  public:
    // Menu and status ids.
    static constexpr int kStatusField = 901;
    static constexpr int kExitCommand = 109;
    static constexpr int kConfigWriteCommand = 108;
    static constexpr int kInitialClientWidth = 820;
    static constexpr int kInitialClientHeight = 560;

    // The window shows `session`; the composition sets it up (setupWindow)
    // after it has loaded the configuration and installed the commands.
    MeasurementWindow(Session& session, const WindowSeams& seams, QWidget* parent = nullptr);
    ~MeasurementWindow() override;

    Session& session() { return session_; }

    // velmor.ini could not be read (main reports it and ends the program;
    // the window then has the defaults and has not talked to the instrument).
    const std::optional<ConfigLoadError>& configError() const { return session_.configError(); }

    // --- the dialogs and message boxes (WindowServices)
    QWidget* widget() override { return this; }
    Prompts& prompts() override { return seams_.prompts; }
    DialogRunner& dialogs() override { return seams_.dialogs; }

    // Filter indexes of the Open and Save-as dialogs (1 at start-up).
    int& openFilterIndex() override { return openFilterIndex_; }
    int& saveFilterIndex() override { return saveFilterIndex_; }

    WindowEvents& events() override { return events_; }

    // The set-up after the commands are installed (SetupWindow).
    void setupWindow();

    // --- the command table
    void command(int id) override;
    void setCommandHandler(int id, std::function<void()> handler) override;
    bool hasCommandHandler(int id) const;

    // --- controls
    // Status fields 901..906 (single-byte text).
    void setStatusField(int id, const std::string& text) override;
    std::string statusFieldText(int id) const override;
    QString caption() const override { return windowTitle(); }
    void setCaption(const QString& caption) override { QMainWindow::setWindowTitle(caption); }
    QLabel* statusField(int id) const;
    QPushButton* button(int id) const;
    QCheckBox* valveBox(int id) const;  // 801..804
    void setValveBoxes(std::uint8_t pattern);
    bool valveBoxChecked(int id) const;
    // The mark beside the status fields while the run's journal fails
    // (hidden otherwise).
    QLabel* journalWarning() const { return journalWarning_; }
    // The mark beside it once a run met a reading beyond the range (until
    // the next fresh run); its tool tip says which module, port and value.
    QLabel* deviceNotice() const { return deviceNotice_; }
    // The child controls in creation order (frames first).
    const std::vector<QWidget*>& childControls() const { return controls_; }

    // --- the menu
    QAction* menuAction(int id) const override;
    void setMenuChecked(int id, bool checked) override;
    bool isMenuChecked(int id) const;
    void setMenuText(int id, const std::string& ansi) override;
    QString menuText(int id) const;
    // Inserts an item in front of the item `beforeId` (in the same popup).
    void insertMenuItem(int id, const QString& text, int beforeId) override;
    void removeMenuItem(int id) override;
    // The ids of a popup from top to bottom (0 for a separator).
    std::vector<int> popupIds(int popupIndex) const;
    std::vector<int> methodMenuIds() const;  // the method items of "Methods"
    QMenu* popup(int popupIndex) const override;

    // --- the window surface
    WindowSurface& surface() { return *surface_; }
    std::unique_ptr<Canvas> windowCanvas() { return surface_->canvas(); }
    void flushSurface(const Rect& changed, bool immediately);
    QImage& surfaceImage() override { return surface_->image(); }
    void showSurface(const Rect& changed, bool immediately) override {
        flushSurface(changed, immediately);
    }

    // --- sampling timer: a precise single-shot timer that the session arms
    // for each due tick; active and interval are the run's.
    bool samplingTimerActive() const { return session_.samplingTimerActive(); }
    int samplingTimerInterval() const { return session_.samplingTimerInterval(); }
    QTimer& samplingTimer() { return *samplingTimer_; }
    // One whole tick now, on this thread.
    void tick() { session_.tick(); }

    // --- operations of the window shared by every subsystem
    int showMessageCode(int code) override;
    void showDeviceFault(const std::string& text) override;
    void showDeviceNotice(const std::string& text) override;
    void selectMethod() override;
    void repaintGraph() override;
    void drawGraphFrame();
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

    // SessionObserver
    void changed(Change what) override;
    void showStatusField(int id, const std::string& text) override { setStatusField(id, text); }
    void showValveBoxes(std::uint8_t pattern) override { setValveBoxes(pattern); }
    void showCaption(const std::string& caption) override {
        QMainWindow::setWindowTitle(QString::fromStdString(caption));
    }
    void showJournalState(const std::optional<FileError>& failure,
                          const std::string& message) override;
    std::optional<int> showMessageBox(int code) override { return showMessageCode(code); }
    void showFileMessage(const std::string& text) override;
    void saveForQuestion() override { command(103); }
    // SessionLoop
    void startSamplingTimer(int delayMs) override;
    void stopSamplingTimer() override;
    void postToSession(std::function<void()> job) override;
    void setWindowTitle(const std::string& title);
    using QMainWindow::setWindowTitle;
    void setWindowTitle(const char* utf8) { QMainWindow::setWindowTitle(QString::fromUtf8(utf8)); }

    // Milliseconds from construction to the first paint of the surface (-1 before).
    std::int64_t firstPaintMs() const { return firstPaintMs_; }
    std::function<void()> onFirstPaint;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createMenu();
    void createControls();
    void createJournalWarning();
    QLabel* createStatusMark(const char* name, int x);
    void installDefaultCommands();
    void buildMethodsMenu();
    void dispatch(int id);

    Session& session_;
    WindowSeams seams_;
    WindowEvents events_;
    int openFilterIndex_ = 1;
    int saveFilterIndex_ = 1;

    std::map<int, std::function<void()>> commands_;

    WindowSurface* surface_ = nullptr;
    std::vector<QWidget*> controls_;
    std::map<int, QLabel*> fields_;
    std::map<int, QPushButton*> buttons_;
    std::map<int, QCheckBox*> valveBoxes_;
    std::vector<QMenu*> popups_;
    std::map<int, QAction*> actions_;
    std::map<int, bool> checks_;
    QTimer* samplingTimer_ = nullptr;
    QLabel* journalWarning_ = nullptr;
    QLabel* deviceNotice_ = nullptr;

    int closeRuns_ = 0;
    bool closed_ = false;
    bool inClose_ = false;
    bool askBeforeClose_ = true;  // false while the desktop session ends without questions
    std::int64_t constructedAtMs_ = 0;
    std::int64_t firstPaintMs_ = -1;
};

}  // namespace velmor

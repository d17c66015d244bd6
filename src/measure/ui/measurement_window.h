// SPDX-License-Identifier: GPL-3.0-or-later
// MeasurementWindow: the program's one window, a view of the Session. It
// has the status fields, buttons and valve boxes, the menu, the window
// surface and the sampling timer, and shows what the session tells it.
// Every menu command, accelerator, button and check box arrives at
// command(id) and goes to the command table that the composition fills
// (through the session, which holds it back while a reading is in flight).
// What the command modules use of it are small objects (WindowServices).
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/command_ids.h"
#include "measure/ui/window_controls.h"
#include "platform/window_menu.h"
#include "platform/window_services.h"
#include "platform/window_surface.h"
#include "session/session.h"

class QSessionManager;
class QTimer;

namespace velmor {

class CommandTable;
class Prompts;

// What the window gets from the composition: the message boxes it shows
// itself and the command table its menu, buttons and keys send to.
struct WindowSeams {
    Prompts& prompts;
    CommandTable& commands;
};

class MeasurementWindow : public QMainWindow, public SessionObserver, public SessionLoop {
    Q_OBJECT
  public:
    static constexpr int kInitialClientWidth = 820;
    static constexpr int kInitialClientHeight = 560;

    // The window shows `session`; the composition makes the services of the
    // modules around it and sets it up once their commands are installed.
    MeasurementWindow(Session& session, const WindowSeams& seams, QWidget* parent = nullptr);
    ~MeasurementWindow() override;

    Session& session() { return session_; }

    // A menu item, accelerator, button or check box: command `id` of the
    // command table.
    void command(int id);

    // The window's parts: the menu bar, the child controls (with the status
    // fields and the caption), the surface and the window's own events.
    WindowMenu& menu() { return menu_; }
    WindowControls& controls() { return *controls_; }
    WindowSurface& surface() { return *surface_; }
    WindowEvents& events() { return events_; }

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
    void showStatusField(int id, const std::string& text) override {
        controls_->status().set(id, text);
    }
    std::string statusFieldText(int id) const { return controls_->status().text(id); }
    void showValveBoxes(std::uint8_t pattern) override { controls_->setValveBoxes(pattern); }
    void showCaption(const std::string& caption) override;
    void repaintGraph();
    int showMessageCode(int code);
    void showDeviceFault(const std::string& text) override;
    void showDeviceNotice(const std::string& text) override;
    void showJournalState(const std::optional<FileError>& failure,
                          const std::string& message) override;
    std::optional<int> showMessageBox(int code) override { return showMessageCode(code); }
    void showFileMessage(const std::string& text) override;
    void saveForQuestion() override { command(cmd::kSave); }
    // SessionLoop
    void startSamplingTimer(int delayMs) override;
    void stopSamplingTimer() override;
    void postToSession(std::function<void()> job) override;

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

    Session& session_;
    WindowSeams seams_;
    WindowEvents events_;
    WindowMenu menu_;
    WindowSurface* surface_ = nullptr;
    std::unique_ptr<WindowControls> controls_;
    QTimer* samplingTimer_ = nullptr;

    int closeRuns_ = 0;
    bool closed_ = false;
    bool inClose_ = false;
    bool askBeforeClose_ = true;  // false while the desktop session ends without questions
    std::int64_t constructedAtMs_ = 0;
    std::int64_t firstPaintMs_ = -1;
};

}  // namespace velmor

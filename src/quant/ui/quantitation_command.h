// SPDX-License-Identifier: GPL-3.0-or-later
// Work > "Quantitation" (207): one non-modal Quantitation window on the run
// in memory, made at the first use and shown, raised and activated at every
// use. While it is shown it follows the run: right after every command of
// the window (Open, New, Run, the report dialog's Close, the axis and shift
// dialogs, ...) and after a file was loaded, and a few times a second
// otherwise (the samples a run stores, a zoom or shift by the mouse). Each
// look compares a small stamp of what the window reads and computes again
// only when it changed, so a run's sampling never waits for the window.
#pragma once

#include <QPointer>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/units.h"
#include "quant/ui/session_run_source.h"
#include "session/session_observer.h"

namespace velmor {

class QuantitationWindow;
class Session;
class WindowServices;

class QuantitationCommand : public SessionObserver {
  public:
    // How often a shown window looks whether the run changed.
    static constexpr int kFollowMs = 250;

    QuantitationCommand(Session& session, WindowServices& window);
    ~QuantitationCommand() override;
    QuantitationCommand(const QuantitationCommand&) = delete;
    QuantitationCommand& operator=(const QuantitationCommand&) = delete;

    // The command: the window, computed on the run as it is now, in front.
    void open();
    // The window; null before the first use (and after the main window
    // that owns it is gone).
    QuantitationWindow* window() const;
    // While the window is shown: computes again when the run changed since
    // the last time, or in any case when `always`.
    void follow(bool always = false);
    // The timer of the looks a few times a second (active while shown).
    const QTimer& followTimer() const { return timer_; }

    // SessionObserver: the table's own question before the document goes.
    bool mayCloseDocument(bool closing) override;

  private:
    // What the window reads, in a form that is cheap to take and compare.
    struct Stamp {
        std::size_t points = 0;
        double lastTime = 0.0, lastCurrent = 0.0;
        double shift = 0.0;
        AxisRange axis;
        double peakWidth = 0.0, cutOffLevel = 0.0;
        std::int16_t heightMethod = 0;
        std::string path;
        bool measuring = false;  // the run's end makes its last peak count
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp stamp() const;

    Session& session_;
    WindowServices& w_;
    SessionRunSource source_;
    QPointer<QuantitationWindow> window_;
    QTimer timer_;
    Stamp computed_;  // the run as the window last computed it
};

// Installs command 207; the composition keeps what it returns.
std::unique_ptr<QuantitationCommand> installQuantitationCommand(Session& session,
                                                                WindowServices& window);

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// SessionObserver: what the session tells the views that show it (the main
// window, the graph, the Quantitation window, the headless view of
// velmor-tool, a recorder in tests) — what changed, the run as it goes, the
// messages and questions. The session keeps a list; each view registers
// itself. Every call comes on the session's own thread; a view does what
// it shows, never changes the session from inside a call unless it says so.
//
// SessionLoop: the event loop the session runs on (the window's or the
// headless view's); postToSession is the one call from the acquisition
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/safe_file.h"

namespace velmor {

class SessionObserver {
  public:
    // What changed of the document; a view draws what it shows of it again.
    enum class Change {
        Axes,        // the axis texts and ranges
        Method,      // the working method (voltage, shift, damping, ...)
        Valves,      // the valve program
        Settings,    // options, set-ups, the data directory
        GraphSetup,  // the graph's colours and fonts (the curve pen follows)
        File,        // the document as a whole: new, loaded, saved, restored
    };

    virtual ~SessionObserver() = default;

    virtual void changed(Change /*what*/) {}

    // --- the run
    // A fresh run: the empty graph with the new axes, then the run surface.
    virtual void runStarted() {}
    // One new sample of the run (the tick), shown at once.
    virtual void samplePlotted(double /*time*/, double /*current*/) {}
    // Stop: the run surface goes.
    virtual void runEnded() {}
    // A fresh run ends a zoom of the graph: the time-max text to go back
    // into the method before the time axis is parsed again (nothing: not zoomed).
    virtual std::optional<std::string> endZoomForRun() { return std::nullopt; }
    // Status fields 901..906; the text is single-byte (Windows-1252).
    virtual void showStatusField(int /*id*/, const std::string& /*text*/) {}
    // Check boxes 801..804 follow bits 0..3 of the valve byte just sent.
    virtual void showValveBoxes(std::uint8_t /*pattern*/) {}
    // The caption ("Velmor", "Velmor - [RUN1.VLM]"), UTF-8.
    virtual void showCaption(const std::string& /*caption*/) {}
    // The run's recovery journal cannot be written (`failure` says why), or
    // holds the run again (nothing), or has no run left to keep (nothing,
    // `message` empty): once at each change. `message` is for the user.
    virtual void showJournalState(const std::optional<FileError>& /*failure*/,
                                  const std::string& /*message*/) {}
    // A device failed and the run is paused (one line: module, port, reason).
    virtual void showDeviceFault(const std::string& /*text*/) {}
    // Something the user should know that is no fault, once per run (one
    // line: module, port, what happened); empty: a fresh run, nothing to show.
    virtual void showDeviceNotice(const std::string& /*text*/) {}

    // --- messages and questions
    // Message box `code` of the program's message table: the button, from
    // the first observer that shows it (none: 0).
    virtual std::optional<int> showMessageBox(int /*code*/) { return std::nullopt; }
    // A file could not be read or written: the text (UTF-8) in a message box.
    virtual void showFileMessage(const std::string& /*text*/) {}
    // Before the document goes (Exit, New, Open, the end of the desktop
    // session), ahead of the unsaved-data question: each view with unsaved
    // work of its own asks about it (the Quantitation window's table);
    // false keeps everything as it is. `closing`: the program ends.
    virtual bool mayCloseDocument(bool /*closing*/) { return true; }
    // "Yes" to the unsaved-data question: the Save command (which may ask
    // for a name). The session then looks whether the data reached a file.
    virtual void saveForQuestion() {}
};

class SessionLoop {
  public:
    virtual ~SessionLoop() = default;
    // The sampling timer fires once, `delayMs` from now, by calling
    // Session::timerFired (a later start replaces an earlier one).
    virtual void startSamplingTimer(int delayMs) = 0;
    virtual void stopSamplingTimer() = 0;
    // Runs `job` on the session's thread soon (from any thread).
    virtual void postToSession(std::function<void()> job) = 0;
    // True when the session's thread only waits while a reading is in
    // flight (a run without a window on a virtual clock): the reading is then
    // made on it, without the hand-over to the acquisition thread and back.
    virtual bool readsOnSessionThread() const { return false; }
};

}  // namespace velmor

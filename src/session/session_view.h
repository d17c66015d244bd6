// SPDX-License-Identifier: GPL-3.0-or-later
// SessionView: what the session shows and asks, and the event loop it runs
// on. The main window implements it, velmor-tool measure has a headless
// one, tests use a recorder. Every call comes on the session's own thread
// except postToSession, which the acquisition thread calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/method_params.h"
#include "core/safe_file.h"

namespace velmor {

class SessionView {
  public:
    virtual ~SessionView() = default;

    // Status fields 901..906; the text is single-byte (Windows-1252).
    virtual void showStatusField(int id, const std::string& text) = 0;
    virtual std::string statusFieldText(int id) const = 0;
    // Check boxes 801..804 follow bits 0..3 of the valve byte just sent.
    virtual void showValveBoxes(std::uint8_t pattern) = 0;
    // The caption ("Velmor", "Velmor - [RUN1.VLM]"), UTF-8.
    virtual void showCaption(const std::string& caption) = 0;
    // The immediate full redraw of the graph.
    virtual void repaintGraph() = 0;
    // The graph set-up changed: the curve pen is made again, then the redraw.
    virtual void graphSetupChanged() { repaintGraph(); }
    // The live graph of a run: a fresh run's empty frame and run surface,
    // one new sample, the end of the run (Stop).
    virtual void beginRunDrawing() {}
    virtual void plotPoint(double /*time*/, double /*current*/) {}
    virtual void endRunDrawing() {}
    // A fresh run ends a graph zoom: when zoomed, the saved time-max text
    // goes back into `method` before the time axis is parsed again.
    virtual void endZoomForRun(MethodParams& /*method*/) {}
    // Message box `code` of the program's message table; returns the button.
    virtual int showMessageCode(int code) = 0;
    // The run's recovery journal cannot be written (`failure` says why), or
    // holds the run again (nothing), or has no run left to keep (nothing,
    // `message` empty): once at each change. `message` is for the user.
    virtual void showJournalState(const std::optional<FileError>& /*failure*/,
                                  const std::string& /*message*/) {}
    // A file could not be read or written: the text (UTF-8) in a message box.
    virtual void showFileMessage(const std::string& /*text*/) {}
    // Before the document goes (New, Open): each view with unsaved work of
    // its own asks about it; false keeps everything as it is.
    virtual bool mayCloseDocument() { return true; }
    // "Yes" to the unsaved-data question: the Save command (which may ask
    // for a name). The session then looks whether the data reached a file.
    virtual void saveForQuestion() {}
    // A device failed and the run is paused (one line: module, port, reason).
    virtual void showDeviceFault(const std::string& /*text*/) {}
    // Something the user should know that is no fault, once per run (one
    // line: module, port, what happened); empty: a fresh run, nothing to show.
    virtual void showDeviceNotice(const std::string& /*text*/) {}

    // The event loop. The sampling timer fires once, `delayMs` from now,
    // by calling Session::timerFired (a later start replaces an earlier one).
    virtual void startSamplingTimer(int delayMs) = 0;
    virtual void stopSamplingTimer() = 0;
    // Runs `job` on the session's thread soon (from any thread).
    virtual void postToSession(std::function<void()> job) = 0;
};

}  // namespace velmor

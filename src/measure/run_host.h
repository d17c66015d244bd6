// SPDX-License-Identifier: GPL-3.0-or-later
// RunHost: what a run needs of its surroundings. The acquisition engine
// calls it; the Session implements it (and passes it on to its view), tests
// use a recorder.
// New operations get a default body here, so adding one never breaks a host.
#pragma once

#include <cstdint>
#include <string>

#include "core/method_params.h"

namespace velmor {

class RunHost {
  public:
    virtual ~RunHost() = default;
    // The unsaved-data question; false = the caller must not discard the data.
    virtual bool askSaveChanges() = 0;
    // Shows message box `code` of the program's message table; returns the button.
    virtual int showMessageCode(int code) = 0;
    // Status fields 901..906; the text is single-byte (Windows-1252).
    virtual void setStatusField(int id, const std::string& text) = 0;
    // Check boxes 801..804 follow bits 0..3 of the pattern just sent.
    virtual void setValveBoxes(std::uint8_t pattern) = 0;
    virtual void startSamplingTimer(int intervalMs) = 0;
    virtual void stopSamplingTimer() = 0;
    // A fresh run: draw the empty graph with the new axes, then take the run
    // drawing surface (curve pen, clipped to the plot).
    virtual void beginRunDrawing() {}
    // Stop: release the run drawing surface if held.
    virtual void endRunDrawing() {}
    // Draws one new sample on the run surface and shows it at once.
    virtual void plotPoint(double /*time*/, double /*current*/) {}
    virtual void setWindowTitle(const std::string& /*title*/) {}
    // A fresh run ends a zoom of the graph: when zoomed, the saved time-max
    // text goes back into `method` (before the time axis is parsed again)
    // and the zoom flag is cleared.
    virtual void endZoomForRun(MethodParams& /*method*/) {}
    // Valve cycle `cycle` (1 for a fresh run's first) starts on this tick,
    // before the pattern of its time 0 is sent (a sequence moves the sample
    // selector here).
    virtual void valveCycleStarting(std::int64_t /*cycle*/) {}

    // A device failed during the run, which is now paused with its data
    // kept: one line naming the module, its port and the reason.
    virtual void reportDeviceFault(const std::string& /*text*/) {}
    // Something the user should know that is no fault (a reading beyond the
    // range, stored as its full scale): once per run, the run goes on. An
    // empty text at the start of a fresh run takes the last one away.
    virtual void reportDeviceNotice(const std::string& /*text*/) {}
};

}  // namespace velmor

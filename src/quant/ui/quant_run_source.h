// SPDX-License-Identifier: GPL-3.0-or-later
// The run in memory as the Quantitation window sees it: its samples, the
// current shift and current axis the report would use, the report settings
// and the path of its data file. The window's owner implements it and calls
// QuantitationWindow::runChanged() whenever any of these changes.
#pragma once

#include <span>
#include <string>

#include "core/units.h"
#include "files/data_point.h"
#include "report/peak_analysis.h"

namespace velmor {

class QuantRunSource {
  public:
    virtual ~QuantRunSource() = default;
    virtual std::span<const DataPoint> points() const = 0;
    virtual double currentShift() const = 0;
    virtual AxisRange currentAxis() const = 0;
    virtual PeakSettings reportSettings() const = 0;
    // Empty while the run has no file (not loaded or saved yet).
    virtual std::string dataFilePath() const = 0;
    // The run is still measuring (or paused): its last peak may still rise.
    virtual bool measuring() const { return false; }
};

}  // namespace velmor

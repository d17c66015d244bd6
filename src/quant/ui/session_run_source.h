// SPDX-License-Identifier: GPL-3.0-or-later
// The run in memory as the Quantitation window reads it from the Session:
// the sample store, the working method's current shift, the current axis
// (the one the report dialog takes), the report settings of the working
// settings and the data file, which a run has only once it was loaded or
// saved.
#pragma once

#include "quant/ui/quant_run_source.h"

namespace velmor {

class Session;

class SessionRunSource final : public QuantRunSource {
  public:
    explicit SessionRunSource(Session& session) : s_(session) {}
    std::span<const DataPoint> points() const override;
    double currentShift() const override;
    AxisRange currentAxis() const override;
    PeakSettings reportSettings() const override;
    std::string dataFilePath() const override;
    bool measuring() const override;

  private:
    Session& s_;
};

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/ui/session_run_source.h"

#include "session/session.h"

namespace velmor {

std::span<const DataPoint> SessionRunSource::points() const { return s_.points().points(); }

double SessionRunSource::currentShift() const { return s_.method().currentShift(); }

AxisRange SessionRunSource::currentAxis() const { return s_.currentAxis(); }

PeakSettings SessionRunSource::reportSettings() const {
    return PeakSettings::fromGlobal(s_.settings());
}

std::string SessionRunSource::dataFilePath() const {
    return s_.untitled() ? std::string() : s_.dataFile().path;
}

}  // namespace velmor

namespace velmor {

bool SessionRunSource::measuring() const {
    const RunState state = s_.runState();
    return state == RunState::Measuring || state == RunState::Paused;
}

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// RunState: where the acquisition stands. Idle: no run, instrument not held.
// Measuring: the sampling timer runs and points are recorded. Ready: paused
// from Idle, instrument claimed and configured, no run yet. Paused: a run
// was interrupted and can be resumed.
#pragma once

namespace velmor {

enum class RunState { Idle, Measuring, Ready, Paused };

}  // namespace velmor

// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a process is still running, and when it started: how a record
// left by a process (the instrument's owner, a recovery journal) tells a
// live writer from one that is gone, also when its process id was reused.
#pragma once

#include <optional>

namespace velmor {

struct ProcessInfo {
    unsigned long long start = 0;  // clock ticks after boot; 0 when unknown
    bool running = false;          // exists and is no zombie
};

// Nothing when the process does not exist.
std::optional<ProcessInfo> processInfo(long pid);

// The start time of this process (0 when unknown).
unsigned long long selfStartTime();

// True while `pid` runs and (when both are known) started at `start`.
bool processAlive(long pid, unsigned long long start);

}  // namespace velmor
